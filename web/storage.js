// SPDX-License-Identifier: MIT
// storage.js -- the player's data folder lives in the game's memory and is
// saved to the browser's IndexedDB (emscripten's IDBFS) whenever the game
// has written to it: a game's start and end, its closing screen, and every
// few seconds while it plays (the game flushes its replay at each level's end).

// The lock that lets one page at a time keep the games: true when this page
// has it, false when another does, null without locks. index.html asks for
// it as the page arrives (and starts IndexedDB), beside the game's download.
const lockHeld = window.twinflipEarly ? window.twinflipEarly.lock : Promise.resolve(null);

export const storage = {
  folder: null,
  opened: false,
  refused: false,
  refusedWhy: null,  // the reason, when the browser keeps nothing
  readOnly: false,   // another page of the game keeps the games
  busy: false,
  again: false,
  waiting: [],
  // What the page does with a line about the storage, and once the kept
  // games may have changed (page.js sets both).
  note: (text) => {},
  changed: () => {},
  open(folder) {
    this.folder = folder;
    const refuse = (error) => {
      this.refused = true;
      this.opened = true;
      const why = (error && (error.message || error.name)) || String(error);
      this.refusedWhy = why;
      this.note('This browser keeps no games for twinflip (' + why + '): they last until the page is closed.');
    };
    const read = () => {
      try {
        if (typeof indexedDB === 'undefined' || indexedDB === null) {
          throw new Error('no IndexedDB');
        }
        FS.mount(IDBFS, {}, folder);
        FS.syncfs(true, (error) => {
          if (error) {
            refuse(error);
          } else {
            this.opened = true;
          }
          this.changed();
        });
      } catch (error) {
        refuse(error);
      }
    };
    // Saving writes the whole folder as this page knows it, so one page
    // at a time keeps the games: the first open, for as long as it is.
    // Another shows what was kept when it opened and keeps its own games
    // for its visit only.
    lockHeld.then((held) => {
      if (held === false) {
        this.readOnly = true;
        this.note('twinflip is open in another tab, which keeps the games: this one\'s last until it is closed.');
      }
      read();
    });
  },
  save() {
    if (this.refused || this.readOnly || !this.opened) {
      return;
    }
    if (this.busy) {
      this.again = true;
      return;
    }
    this.busy = true;
    FS.syncfs(false, (error) => {
      this.busy = false;
      if (error) {
        // A full or withdrawn storage: said once, in the page's line for it.
        const why = error.message || error.name || String(error);
        this.note('This browser did not save the latest games (' + why + ').');
      }
      if (this.again) {
        this.again = false;
        this.save();
        return;
      }
      const waiting = this.waiting;
      this.waiting = [];
      for (const resolve of waiting) {
        resolve();
      }
    });
    this.changed();
  },
  // Resolves once every save asked so far has ended.
  saved() {
    if (!this.busy) {
      return Promise.resolve();
    }
    return new Promise((resolve) => this.waiting.push(resolve));
  },
};

// A kept game's replay, its bytes; null when it is kept no longer.
export function keptReplay(name) {
  try {
    return FS.readFile(storage.folder + '/twinflip/games/' + name);
  } catch (error) {
    return null;
  }
}

// What each kept game reached (its score, level and failures), as the page
// last saw it played: the replay alone does not say, and the scores list
// only for finished games. Kept in the browser's local storage by the
// replay's name; a browser that keeps nothing lists the games without it.
const kOutcomes = 'twinflip-outcomes';
let outcomesSeen = null;

export function outcomes() {
  if (outcomesSeen === null) {
    try {
      outcomesSeen = JSON.parse(localStorage.getItem(kOutcomes) || '{}') || {};
    } catch (error) {
      outcomesSeen = {};
    }
  }
  return outcomesSeen;
}

function saveOutcomes() {
  try {
    localStorage.setItem(kOutcomes, JSON.stringify(outcomesSeen));
  } catch (error) {
    // Kept for this visit only.
  }
}

export function rememberOutcome(state) {
  if (state.watching || !state.playing || state.kept === '') {
    return;
  }
  const known = outcomes();
  const now = { score: state.score, level: state.level, failed: state.failed, finished: state.closing };
  const before = known[state.kept];
  if (before === undefined || before.score !== now.score || before.level !== now.level ||
      before.failed !== now.failed || before.finished !== now.finished) {
    known[state.kept] = now;
    saveOutcomes();
  }
}

// Only the games still kept are remembered.
export function forgetOutcomesBut(names) {
  const known = outcomes();
  const keep = new Set(names);
  let dropped = false;
  for (const name of Object.keys(known)) {
    if (!keep.has(name)) {
      delete known[name];
      dropped = true;
    }
  }
  if (dropped) {
    saveOutcomes();
  }
}
