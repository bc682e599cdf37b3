// SPDX-License-Identifier: MIT
// replays.js -- replays loaded into the page: a file chosen from the
// player's own, shown at the speed chosen; a replay loaded while a game is
// played asks first, since watching it ends the game.
import { canvas } from './canvas.js';
import { game, gameState, setSpeed, watchBytes } from './game.js';
import { layer } from './layers.js';

const loadReplay = document.getElementById('load-replay');
const speed = document.getElementById('speed');
const ask = document.getElementById('ask');
const askText = document.getElementById('ask-text');
let waitingReplay = null;

// The question closed by Esc or Back is the game kept on.
const asking = layer('ask', {
  hide: () => {
    ask.hidden = true;
    waitingReplay = null;
  },
});

// The speeds a replay is shown at, once the game has said its fastest.
export function offerSpeeds() {
  speed.replaceChildren();
  for (let n = 1; n <= game.figures.fastestSpeed; n++) {
    speed.add(new Option(String(n), String(n)));
  }
}

// The replay's bytes shown at the chosen speed, once the player agrees.
export function askThenWatch(bytes, name) {
  const state = gameState();
  if (state === null || state.over || state.watching || !state.playing) {
    watchBytes(bytes, speed.value, name);
    return;
  }
  waitingReplay = { bytes, name };
  askText.textContent = `Watching ${name} ends the game you are playing, at level ${state.level}.`;
  ask.hidden = false;
  asking.shown();
  document.getElementById('ask-keep').focus();
}

document.getElementById('ask-watch').addEventListener('click', () => {
  ask.hidden = true;
  asking.hidden();
  const asked = waitingReplay;
  waitingReplay = null;
  if (asked !== null) {
    watchBytes(asked.bytes, speed.value, asked.name);
  }
});
document.getElementById('ask-keep').addEventListener('click', () => {
  ask.hidden = true;
  asking.hidden();
  waitingReplay = null;
  canvas.focus();
});

loadReplay.addEventListener('change', () => {
  const file = loadReplay.files[0];
  if (file === undefined) {
    return;
  }
  file.arrayBuffer().then((contents) => {
    askThenWatch(new Uint8Array(contents), file.name);
    loadReplay.value = '';
  });
});

// The file chooser opens from a button of its own, which the keyboard reaches.
document.getElementById('watch').addEventListener('click', () => loadReplay.click());

// A replay's speed changes as soon as it is chosen.
speed.addEventListener('change', () => setSpeed(speed.value));
