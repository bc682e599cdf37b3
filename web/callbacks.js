// SPDX-License-Identifier: MIT
// callbacks.js -- `window.twinflipPage`, what the game's code calls on in
// the page: a frame presented, a rest begun and ended, a sound played or
// stopped, a line printed, its state handed over, the storage opened and
// saved, the closing screen's code shown, a game begun and ended; the first
// frame ends the page's "Loading".
import { present } from './canvas.js';
import { replayText } from './game.js';
import { hook } from './hook.js';
import { followGame } from './input.js';
import { workOffline } from './offline.js';
import { mirror, showCode, showEnded, showMessage } from './panels.js';
import { play, silence, stop } from './sound.js';
import { rememberOutcome, storage } from './storage.js';

const download = document.getElementById('download-replay');
const loading = document.getElementById('loading');
let wokeAt = null;  // when the game's latest rest ended

export const callbacks = {
  present(pixels, width, height) {
    present(pixels, width, height);
    hook.frames++;
    if (!hook.ready) {
      hook.ready = true;
      hook.firstFrameAt = performance.now();
      loading.remove();
      // Once the title shows, the service worker keeps the page's files:
      // the browser has them all by then, so it takes them from its own
      // cache instead of asking the network again.
      workOffline();
    }
  },
  restBegins() {
    if (wokeAt !== null) {
      if (hook.work.length === 20000) {
        hook.work.shift();
      }
      hook.work.push(performance.now() - wokeAt);
    }
  },
  restEnds() {
    wokeAt = performance.now();
  },
  play(number, name, loop, bytes, bits, channels, rate) {
    hook.sounds.push({ name, loop });
    play(number, loop, bytes, bits, channels, rate);
  },
  stop(number, asked) {
    if (asked) {
      hook.stops++;
    }
    stop(number);
  },
  silence() {
    silence();
  },
  output(text) {
    hook.output += text;
    console.log(text);
    if (/^[0-9]+$/.test(text)) {
      hook.patterns.push(Number(text));
    }
  },
  message(text) {
    showMessage(text);
  },
  state(json) {
    const state = JSON.parse(json);
    mirror(state);
    followGame(state);
    rememberOutcome(state);
  },
  openStorage(folder) {
    storage.open(folder);
  },
  storageOpened() {
    return storage.opened ? 1 : 0;
  },
  saveStorage() {
    storage.save();
  },
  showCode(code) {
    showCode(code);
    window.dispatchEvent(new CustomEvent('twinflip-closing', { detail: { code } }));
  },
  playing() {
    window.dispatchEvent(new CustomEvent('twinflip-playing'));
    showCode(null);
    showEnded(null);
  },
  gameOver(name) {
    wokeAt = null;
    if (download.href.startsWith('blob:')) {
      URL.revokeObjectURL(download.href);
    }
    download.href = URL.createObjectURL(new Blob([replayText()], { type: 'text/plain' }));
    download.download = name;
    showEnded(hook.state());
    window.dispatchEvent(new CustomEvent('twinflip-over'));
  },
};
