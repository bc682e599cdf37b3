// SPDX-License-Identifier: MIT
// input.js -- the player's pointer, Esc and the page's buttons passed to the
// game as the library would pass them: the pointer in the picture's pixels
// with the library's flags for what changed, Esc down and up, Leave as a tap
// of Esc, Enter or Space on the title as a click at its centre.
import { canvas, picturePoint } from './canvas.js';
import { escape, game, gameState, newGame, onBoard, pointer } from './game.js';
import { shown } from './panels.js';
import { wake } from './sound.js';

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

canvas.addEventListener('pointerdown', (event) => {
  event.preventDefault();
  wake();
  noteTouch(event);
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

window.addEventListener('keydown', (event) => {
  wake();
  if (event.key === 'Escape' && game.running) {
    event.preventDefault();
    if (!event.repeat) {
      escape(true);
    }
  }
});
window.addEventListener('keyup', (event) => {
  if (event.key === 'Escape' && game.running) {
    event.preventDefault();
    escape(false);
  }
});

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
