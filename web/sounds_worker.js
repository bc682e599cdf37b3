// SPDX-License-Identifier: MIT
// sounds_worker.js -- the worker that makes the game's six sounds beside the
// page: the page's own program, loaded here without its main (the browser
// has it already, so nothing more is fetched), asked for the sounds once
// it has started. It posts each file's bytes, then whether all were made.
'use strict';

self.Module = {
  noInitialRun: true,
  print: () => {},
  printErr: (text) => console.warn(text),
  onRuntimeInitialized: () => {
    self.Module._page_make_sounds_in_worker();
  },
};
try {
  importScripts('twinflip.js');
} catch (error) {
  postMessage({ made: false });
}
