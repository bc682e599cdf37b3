// SPDX-License-Identifier: MIT
// input.js -- the player's pointer, Esc and the page's buttons passed to the
// game as the library would pass them: the pointer in the picture's pixels
// with the library's flags for what changed, Esc down and up (once nothing
// the page opened is left to close), Leave and Back as a tap of Esc, Enter
// or Space on the title as a click at its centre; a replay shown paused and
// resumed by its button, Space or a tap on the picture.
import { canvas, picturePoint } from './canvas.js';
import { escape, game, gameState, newGame, onBoard, pauseReplay, pointer } from './game.js';
import { closeLatest, layer } from './layers.js';
import { shown } from './panels.js';
import { pauseSound, wake } from './sound.js';

const leave = document.getElementById('leave');

// The library's flags for the buttons that changed: left, right, middle are
// 1, 2, 4 in both the browser's and the library's masks.
const kDown = [[1, 2], [2, 8], [4, 32]];
const kUp = [[1, 4], [2, 16], [4, 64]];
let buttons = 0;
let lastX = -1;
let lastY = -1;
// This press is a finger's off the play board: it only moves the framed block.
let hoverOnly = false;

function passPointer(event) {
  if (!game.running) {
    return;
  }
  const [x, y] = picturePoint(event);
  const now = hoverOnly ? 0 : event.buttons & 7;
  let flags = x !== lastX || y !== lastY ? 1 : 0;
  for (const [bit, flag] of kDown) {
    if ((now & bit) && !(buttons & bit)) flags |= flag;
  }
  for (const [bit, flag] of kUp) {
    if (!(now & bit) && (buttons & bit)) flags |= flag;
  }
  buttons = now;
  lastX = x;
  lastY = y;
  if (flags !== 0) {
    pointer(x, y, buttons, flags);
  }
}

// Touch screens get controls a finger can hit.
function noteTouch(event) {
  if (event.pointerType === 'touch') {
    document.documentElement.classList.add('touch');
  }
}
if (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches) {
  document.documentElement.classList.add('touch');
}
window.addEventListener('pointerdown', noteTouch, true);

// A finger has no hover: a tap off the play board while a level is played
// only moves the framed block there, as a mouse's pointer does, and makes
// no move. Where the board lies is the game's to say.
function touchOffBoard(event) {
  const state = shown.state;
  if (event.pointerType !== 'touch' || state === null || !state.playing || state.over || state.watching) {
    return false;
  }
  const [x, y] = picturePoint(event);
  return !onBoard(x, y);
}

// A replay shown: paused and resumed; the game's own pointer is not its.
const pauseButton = document.getElementById('pause');
function watchingLive() {
  const state = shown.state;
  return state !== null && state.watching && !state.over;
}
function togglePause() {
  const pause = !shown.state.paused;
  pauseReplay(pause);
  pauseSound(pause);
}
pauseButton.addEventListener('click', () => {
  if (watchingLive()) {
    togglePause();
  }
});

canvas.addEventListener('pointerdown', (event) => {
  event.preventDefault();
  wake();
  noteTouch(event);
  if (watchingLive()) {
    togglePause();
    return;
  }
  canvas.setPointerCapture(event.pointerId);
  hoverOnly = touchOffBoard(event);
  passPointer(event);
});
canvas.addEventListener('pointermove', (event) => {
  event.preventDefault();
  passPointer(event);
});
canvas.addEventListener('pointerup', (event) => {
  event.preventDefault();
  passPointer(event);
  hoverOnly = false;
});
canvas.addEventListener('pointercancel', (event) => {
  passPointer({ type: 'pointercancel', clientX: event.clientX, clientY: event.clientY, buttons: 0 });
  hoverOnly = false;
});
canvas.addEventListener('contextmenu', (event) => event.preventDefault());
for (const type of ['touchstart', 'touchmove', 'touchend', 'dblclick', 'selectstart']) {
  canvas.addEventListener(type, (event) => event.preventDefault(), { passive: false });
}

// Esc closes what the page has open first, the latest first; only with
// nothing open does it reach the game. Its key coming up goes to the game
// only when its going down did.
let escapeDown = false;
window.addEventListener('keydown', (event) => {
  wake();
  if (event.key === 'Escape') {
    event.preventDefault();
    if (event.repeat) {
      return;
    }
    if (closeLatest()) {
      return;
    }
    if (game.running) {
      escapeDown = true;
      escape(true);
    }
  } else if (event.key === ' ' && watchingLive() &&
             !event.target.closest('button, a, select, input, summary, label, textarea')) {
    event.preventDefault();
    togglePause();
  }
});
window.addEventListener('keyup', (event) => {
  if (event.key === 'Escape' && escapeDown) {
    event.preventDefault();
    escapeDown = false;
    escape(false);
  }
});

// A game or replay going on is a layer of its own: Back ends it, as Esc
// does, rather than leaving the page.
const playing = layer('game', { hide: () => { escape(true); escape(false); }, esc: false });
export function followGame(state) {
  if ((state.playing || state.watching) && !state.over) {
    playing.shown();
  } else {
    playing.hidden();
  }
}

// A tap of Esc.
leave.addEventListener('click', () => {
  leave.style.visibility = 'hidden';
  wake();
  escape(true);
  escape(false);
});
document.getElementById('new-game').addEventListener('click', () => {
  wake();
  newGame();
});

// Enter or Space on the picture, on the title, is a click at its centre.
canvas.addEventListener('keydown', (event) => {
  if ((event.key !== 'Enter' && event.key !== ' ') || !game.running) {
    return;
  }
  event.preventDefault();
  const state = gameState();
  // A replay's Space is the page's own, above.
  if (state.playing || state.over || state.watching) {
    return;
  }
  wake();
  lastX = canvas.width / 2;
  lastY = canvas.height / 2;
  pointer(lastX, lastY, 0, 1);
  pointer(lastX, lastY, 1, 2);
  pointer(lastX, lastY, 0, 4);
});
