// SPDX-License-Identifier: MIT
// page.js -- the page around the game, put together from its parts: the
// picture (canvas.js), the sound (sound.js), the storage (storage.js), the
// "Games" panel (games.js), the page's own text (panels.js), the input
// (input.js), replays (replays.js), what the game calls on (callbacks.js),
// the watchers' hook (hook.js), the layers Esc and Back close (layers.js),
// the option that marks the red blocks (marks.js),
// and the competitions when the page's server has them (competition.js);
// then the game's own module, twinflip.js, loaded once all of them are in place.
import { callbacks } from './callbacks.js';
import { sizePicture, canvas } from './canvas.js';
import { game, gameStarted } from './game.js';
import { showGames } from './games.js';
import { hook } from './hook.js';
import './input.js';
import { handMarks } from './marks.js';
import { showStorageNote } from './panels.js';
import { offerSpeeds } from './replays.js';
import { storage } from './storage.js';
import './competition.js';

window.twinflip = hook;
window.twinflipPage = callbacks;
storage.note = showStorageNote;
storage.changed = showGames;

// The games kept are saved every few seconds while a game is played.
const newGame = document.getElementById('new-game');
setInterval(() => {
  if (game.running && newGame.hidden) {
    storage.save();
  }
}, 3000);
window.addEventListener('pagehide', () => storage.save());

window.Module = {
  canvas,
  print: (text) => console.log(text),
  // What the game says on standard error about keeping its games is the
  // page's one line about its storage.
  printErr: (text) => {
    console.warn(text);
    if (/^twinflip: (cannot keep|cannot add|the replay )/.test(text)) {
      showStorageNote(text.replace(/^twinflip: /, ''));
    }
  },
  onRuntimeInitialized: () => {
    gameStarted();
    handMarks();
    sizePicture(game.figures.width, game.figures.height);
    offerSpeeds();
  },
};

const script = document.createElement('script');
script.src = 'twinflip.js';
document.body.append(script);
