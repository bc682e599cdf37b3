// SPDX-License-Identifier: MIT
// game.js -- the game's own calls, as its module exports them: its state and
// figures handed over as JSON, the input passed on, replays copied into its
// memory. Every call is a no-op (or empty) until the game's code has started.

export const game = {
  running: false,  // the game's code has started
  // The game's figures (the picture's size, the fastest speed, the largest
  // replay), read from the game once it has started.
  figures: null,
};

function text(pointer) {
  return window.Module.UTF8ToString(pointer);
}

// The game's code has started: its figures are read once.
export function gameStarted() {
  game.figures = JSON.parse(text(window.Module._page_figures()));
  game.running = true;
}

// The game's state (level, score, failures, moves left, the board's size,
// what it shows), or null before the game has started.
export function gameState() {
  return game.running ? JSON.parse(text(window.Module._page_state())) : null;
}

export function replayText() {
  return game.running ? text(window.Module._page_replay_text()) : '';
}

export function replayName() {
  return game.running ? text(window.Module._page_replay_name()) : '';
}

export function code() {
  return game.running ? text(window.Module._page_code()) : '';
}

// The games kept: the scores list's best ten and latest, and every kept
// game's replay, oldest first, as the game reads them from its folder.
export function keptGames() {
  return game.running ? JSON.parse(text(window.Module._page_games()))
    : { finished: 0, best: [], latest: null, kept: [] };
}

// Whether a place in the picture lies on the play board.
export function onBoard(x, y) {
  return game.running && window.Module._page_on_board(x, y) !== 0;
}

export function pointer(x, y, buttons, flags) {
  if (game.running) {
    window.Module._page_pointer(x, y, buttons, flags);
  }
}

export function escape(down) {
  if (game.running) {
    window.Module._page_escape(down ? 1 : 0);
  }
}

export function newGame() {
  if (game.running) {
    window.Module._page_new_game();
  }
}

// A replay being shown paused, or going on again.
export function pauseReplay(pause) {
  if (game.running) {
    window.Module._page_pause_replay(pause ? 1 : 0);
  }
}

// Red blocks marked in the picture, or not, from its next frame on.
export function showMarks(shown) {
  if (game.running) {
    window.Module._page_show_marks(shown ? 1 : 0);
  }
}

export function setSpeed(speed) {
  if (game.running) {
    window.Module._page_set_speed(Number(speed) || 1);
  }
}

// Copies a NUL-ended string of bytes into the game's memory.
export function copyIn(bytes) {
  const at = window.Module._malloc(bytes.length + 1);
  window.Module.HEAPU8.set(bytes, at);
  window.Module.HEAPU8[at + bytes.length] = 0;
  return at;
}

// A replay file's bytes shown at the speed, in place of the game played;
// false, with the reason on the page, when the game refuses it. The game
// reads no replay larger than its largest; a byte more of a larger file is
// enough for it to say so, without copying the rest into its memory.
export function watchBytes(bytes, wanted, name) {
  if (!game.running) {
    return false;
  }
  if (bytes.length > game.figures.largestReplay + 1) {
    bytes = bytes.subarray(0, game.figures.largestReplay + 1);
  }
  const at = copyIn(bytes);
  const called = copyIn(new TextEncoder().encode(name));
  const shown = window.Module._page_watch(called, at, bytes.length, Number(wanted) || 1) !== 0;
  window.Module._free(called);
  window.Module._free(at);
  return shown;
}
