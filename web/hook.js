// SPDX-License-Identifier: MIT
// hook.js -- `window.twinflip`, which tells a watcher (the browser tests,
// the page's benchmark, the competition's script) what the game did: its
// frames, the time it worked between rests, the patterns it printed, the
// sounds it played, its state; and lets it watch a replay. The calls for
// tests alone (a whole game fed, games kept at once, `--scores`) answer
// only in the test build of the page, which has the game's side of them.
import { code, copyIn, game, gameState, keptGames, replayText, watchBytes } from './game.js';
import { keptReplay, storage } from './storage.js';

function testCall(name) {
  return game.running && typeof window.Module[name] === 'function' ? window.Module[name] : null;
}

export const hook = {
  ready: false,
  frames: 0,
  firstFrameAt: null,  // milliseconds from the page's start to its first frame
  work: [],            // milliseconds the game worked between two rests, the latest 20000
  patterns: [],
  output: '',
  sounds: [],
  stops: 0,
  state() {
    return gameState();
  },
  replayText() {
    return replayText();
  },
  watch(text, speed, name) {
    return watchBytes(new TextEncoder().encode(text), speed, name || 'replay');
  },
  code() {
    return code();
  },
  // A whole game played from a replay's pointer places, clicks and quit,
  // handed to the page's input look by look, the clock `speed` times as
  // quick; it is kept as any game played here. False for no replay.
  feed(text, speed) {
    const feed = testCall('_page_feed');
    if (feed === null) {
      return false;
    }
    const bytes = new TextEncoder().encode(text);
    const at = copyIn(bytes);
    const fed = feed(at, bytes.length, Number(speed) || 1) !== 0;
    window.Module._free(at);
    return fed;
  },
  // Between games: `count` games kept at once by the game's own code,
  // started a second apart from `first` (seconds since 1970), each with a
  // line in the scores when `finished`. Resolves to the number kept once
  // the storage has them.
  keepGames(count, first, finished) {
    const keep = testCall('_page_keep_test_games');
    const kept = keep === null ? 0 : keep(count, first, finished ? 1 : 0);
    return storage.saved().then(() => kept);
  },
  // The kept games' file names, oldest first, and one's bytes.
  keptGames() {
    return keptGames().kept;
  },
  keptBytes(name) {
    return keptReplay(name);
  },
  // `twinflip --scores` as the page's copy of the game prints it.
  scores() {
    const scores = testCall('_page_scores');
    return scores === null ? '' : window.Module.UTF8ToString(scores());
  },
  // Resolves once every save asked of the storage so far has ended.
  saved() {
    return storage.saved();
  },
  // The reason, when the browser keeps nothing.
  get storageRefused() {
    return storage.refusedWhy;
  },
  // Whether the kept games have been read (or the storage refused), which
  // the first game waits for.
  storageOpened() {
    return storage.opened;
  },
};
