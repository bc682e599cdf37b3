// SPDX-License-Identifier: MIT
// watching.js -- a stored replay watched from /?watch=PATH (the board's
// "watch" links): fetched from the page's own server only and shown through
// the game's hook; the address back to the page's own once it is left.
import { game, running } from './competitions.js';
import { cleanAddress } from './layers.js';
import { showMessage } from './panels.js';

// The address of a replay to watch, from ?watch=PATH: a path on this page's
// own server, never another's.
function watchedPath() {
  const asked = new URLSearchParams(window.location.search).get('watch');
  if (asked === null) {
    return null;
  }
  if (!/^\/(?![\/\\])/.test(asked) || asked.includes('\\')) {
    return { refused: asked };
  }
  const address = new URL(asked, window.location.origin);
  if (address.origin !== window.location.origin) {
    return { refused: asked };
  }
  return { address };
}

// The name the title gives a stored entry's replay ("entry-12.replay"), or
// the path's last part.
function watchedName(address) {
  const parts = address.pathname.split('/').filter((part) => part !== '');
  const found = /^\/api\/entries\/([^/]+)\/replay$/.exec(address.pathname);
  return found !== null ? 'entry-' + decodeURIComponent(found[1]) + '.replay'
    : decodeURIComponent(parts[parts.length - 1] || 'replay');
}

function say(text) {
  showMessage(text);
}

export async function watchAsked() {
  const asked = watchedPath();
  if (asked === null) {
    return;
  }
  if (asked.refused !== undefined) {
    say('The page shows replays from its own server only, not ' + asked.refused);
    return;
  }
  // The game takes a replay once its first frame is on the screen.
  while (!running() || !game().ready) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  let text;
  try {
    const answer = await fetch(asked.address, { headers: { Accept: 'text/plain' } });
    if (!answer.ok) {
      say('The replay at ' + asked.address.pathname + ' could not be had: the server answered ' + answer.status);
      return;
    }
    text = await answer.text();
  } catch (error) {
    say('The replay at ' + asked.address.pathname + ' could not be had: ' + error.message);
    return;
  }
  if (game().watch(text, document.getElementById('speed').value, watchedName(asked.address))) {
    // Left, the page is the page again: a reload plays, and shows no replay.
    window.addEventListener('twinflip-over', cleanAddress, { once: true });
  }
}
