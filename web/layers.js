// SPDX-License-Identifier: MIT
// layers.js -- what opens over the game (a panel, a dialog, the send form,
// and the game itself once begun), closed the one way whatever closes it:
// its own Close, Esc (the latest open first; the game only when nothing else
// is open), the browser's Back, and for a panel a tap outside it. Each open
// layer has an entry in the browser's history, so that Back closes it rather
// than leaving the page; closed any other way, its entry is taken back.

const open = [];       // the layers open, the latest last
let entries = 0;       // the history entries of ours below the one shown, as the browser last said
let moving = false;    // a step back of ours is on its way
let cleanWanted = false;

const depthOf = (state) => (state && Number.isInteger(state.twinflipDepth) ? state.twinflipDepth : 0);

// The history brought in line with the layers open: the entries of layers
// closed since taken back, an entry added for each layer opened since. One
// step at a time: a step asked while another is on its way would be lost.
function reconcile() {
  if (moving) {
    return;
  }
  const wanted = open.reduce((most, one) => Math.max(most, one.depth), 0);
  if (entries > wanted) {
    moving = true;
    history.go(wanted - entries);
    return;
  }
  // The address without its query (a replay's ?watch=...), once no
  // layer's entry stands above the page's own: the entries added after
  // take it as it is then.
  if (cleanWanted && entries === 0) {
    cleanWanted = false;
    history.replaceState(history.state, '', location.pathname + location.hash);
  }
  for (const one of open) {
    if (one.depth === 0) {
      entries += 1;
      one.depth = entries;
      history.pushState({ twinflipDepth: entries }, '');
    }
  }
}

export function cleanAddress() {
  cleanWanted = location.search !== '';
  reconcile();
}

// A layer: `hide` takes it off the page (it is told nothing back), `element`
// and `opener` say what a tap outside is; `esc` false for the game, which
// takes Esc itself.
export function layer(name, { hide, element = null, opener = null, outside = false, esc = true }) {
  const one = {
    name, hide, element, opener, outside, esc, isOpen: false, depth: 0,
    // Shown, whatever showed it.
    shown() {
      if (!one.isOpen) {
        one.isOpen = true;
        one.depth = 0;
        open.push(one);
        reconcile();
      }
    },
    // Hidden by the page or the player's own control: its entry is taken back.
    hidden() {
      if (one.isOpen) {
        one.isOpen = false;
        open.splice(open.indexOf(one), 1);
        reconcile();
      }
    },
    // Closed from outside it: Esc, Back, a tap elsewhere.
    close() {
      if (one.isOpen) {
        one.hidden();
        one.hide();
      }
    },
  };
  return one;
}

// Esc: the latest layer open that takes it closes. False when none did.
export function closeLatest() {
  for (let i = open.length - 1; i >= 0; i--) {
    if (open[i].esc) {
      open[i].close();
      return true;
    }
  }
  return false;
}

window.addEventListener('popstate', (event) => {
  entries = depthOf(event.state);
  if (moving) {
    moving = false;
  } else {
    // Back: every layer whose entry was passed closes, the latest first.
    for (const one of [...open].reverse()) {
      if (one.depth > entries) {
        one.isOpen = false;
        open.splice(open.indexOf(one), 1);
        one.hide();
      }
    }
  }
  reconcile();
});

// A press outside an open panel closes it; a press on the picture that did
// so goes no further, so that it makes no move.
window.addEventListener('pointerdown', (event) => {
  const target = event.target;
  for (const one of [...open].reverse()) {
    if (!one.outside || one.element.contains(target) || (one.opener && one.opener.contains(target))) {
      continue;
    }
    one.close();
    if (target.id === 'picture') {
      event.preventDefault();
      event.stopPropagation();
    }
  }
}, true);

// A panel placed over the page below the button that opened it, or above it
// when there is more room there: never over it.
export function placeBeside(panel, opener) {
  const from = opener.getBoundingClientRect();
  const below = window.innerHeight - from.bottom;
  panel.style.left = '8px';
  if (below >= from.top || below >= 240) {
    panel.style.top = from.bottom + 4 + 'px';
    panel.style.bottom = 'auto';
    panel.style.maxHeight = Math.max(below - 12, 80) + 'px';
  } else {
    panel.style.top = 'auto';
    panel.style.bottom = window.innerHeight - from.top + 4 + 'px';
    panel.style.maxHeight = Math.max(from.top - 12, 80) + 'px';
  }
}

// A panel of the bar (a <details>): a layer opened and closed with it,
// placed clear of its button, closed by its Close too.
export function panelLayer(details, name) {
  const summary = details.querySelector('summary');
  const panel = details.querySelector('.panel');
  const one = layer(name, {
    hide: () => { details.open = false; },
    element: panel,
    opener: summary,
    outside: true,
  });
  details.addEventListener('toggle', () => {
    if (details.open) {
      placeBeside(panel, summary);
      one.shown();
    } else {
      one.hidden();
    }
  });
  panel.querySelector('.close').addEventListener('click', () => {
    details.open = false;
    summary.focus();
  });
  return one;
}

// A page reloaded over entries of ours starts with no layer open.
entries = depthOf(history.state);
reconcile();
