// SPDX-License-Identifier: MIT
// page.js -- the page around the game: the canvas scaled by whole steps, the
// pointer and Esc passed to the game, Web Audio, the controls, and the hook
// `window.twinflip` that tells a watcher what the game did.
'use strict';

(function () {
  const kWidth = 640;
  const kHeight = 480;
  const canvas = document.getElementById('picture');
  const context = canvas.getContext('2d', { alpha: false });
  const stage = document.getElementById('stage');
  const leave = document.getElementById('leave');
  const newGame = document.getElementById('new-game');
  const download = document.getElementById('download-replay');
  const loadReplay = document.getElementById('load-replay');
  const speed = document.getElementById('speed');
  const message = document.getElementById('message');

  for (let n = 1; n <= 16; n++) {
    speed.add(new Option(String(n), String(n)));
  }

  let running = false;  // the game's code has started
  const hook = {
    ready: false,
    frames: 0,
    firstFrameAt: null,  // milliseconds from the page's start to its first frame
    work: [],            // milliseconds the game worked between two rests, the latest 20000
    patterns: [],
    output: '',
    sounds: [],
    stops: 0,
    state() {
      return running ? JSON.parse(Module.UTF8ToString(Module._page_state())) : null;
    },
    replayText() {
      return running ? Module.UTF8ToString(Module._page_replay_text()) : '';
    },
    watch(text, speed, name) {
      return watchBytes(new TextEncoder().encode(text), speed, name || 'replay');
    },
    code() {
      return running ? Module.UTF8ToString(Module._page_code()) : '';
    },
    // A whole game played from a replay's pointer places, clicks and quit,
    // handed to the page's input look by look, the clock `speed` times as
    // quick; it is kept as any game played here. False for no replay.
    feed(text, speed) {
      if (!running) {
        return false;
      }
      const bytes = new TextEncoder().encode(text);
      const at = copyIn(bytes);
      const fed = Module._page_feed(at, bytes.length, Number(speed) || 1) !== 0;
      Module._free(at);
      return fed;
    },
    // Between games: `count` games kept at once by the game's own code,
    // started a second apart from `first` (seconds since 1970), each with a
    // line in the scores when `finished`. Resolves to the number kept once
    // the storage has them.
    keepGames(count, first, finished) {
      const kept = running ? Module._page_keep_test_games(count, first, finished ? 1 : 0) : 0;
      return storage.saved().then(() => kept);
    },
    // The kept games' file names, oldest first, and one's bytes.
    keptGames() {
      return keptNames();
    },
    keptBytes(name) {
      return keptReplay(name);
    },
    // `twinflip --scores` as the page's copy of the game prints it.
    scores() {
      return running ? Module.UTF8ToString(Module._page_scores()) : '';
    },
    // Resolves once every save asked of the storage so far has ended.
    saved() {
      return storage.saved();
    },
    storageRefused: null,  // the reason, when the browser keeps nothing
    // Whether the kept games have been read (or the storage refused), which
    // the first game waits for.
    storageOpened() {
      return storage.opened;
    },
  };
  window.twinflip = hook;

  // ------------------------------------------------------------ the picture --

  // The largest whole scale that fits the stage; on a stage smaller than the
  // picture, the picture fits it, still without smoothing.
  function fit() {
    const width = stage.clientWidth;
    const height = stage.clientHeight;
    let scale = Math.floor(Math.min(width / kWidth, height / kHeight));
    if (scale < 1) {
      scale = Math.min(width / kWidth, height / kHeight);
    }
    canvas.style.width = kWidth * scale + 'px';
    canvas.style.height = kHeight * scale + 'px';
  }
  window.addEventListener('resize', fit);
  new ResizeObserver(fit).observe(stage);
  fit();

  let image = null;
  let wokeAt = null;

  // ------------------------------------------------------------- the sound --

  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  let audio = null;
  let level = null;
  try {
    audio = new AudioContextClass();
    // The library gives each side half of a sound played in the centre.
    level = audio.createGain();
    level.gain.value = 0.5;
    level.connect(audio.destination);
  } catch (error) {
    audio = null;
  }
  const buffers = new Map();  // the game's number of a sound -> its AudioBuffer
  const voices = new Map();   // the game's number of a sound -> its voices playing

  // Browsers start a page's sound suspended until the player does something.
  function wake() {
    if (audio !== null && audio.state === 'suspended') {
      audio.resume();
    }
  }

  function bufferOf(number, bytes, bits, channels, rate) {
    let buffer = buffers.get(number);
    if (buffer !== undefined) {
      return buffer;
    }
    const data = bytes();
    const frames = Math.floor(data.length / (channels * bits / 8));
    buffer = audio.createBuffer(channels, Math.max(frames, 1), rate);
    const view = new DataView(data.buffer, data.byteOffset, data.byteLength);
    for (let channel = 0; channel < channels; channel++) {
      const out = buffer.getChannelData(channel);
      for (let i = 0; i < frames; i++) {
        const at = i * channels + channel;
        out[i] = bits === 16 ? view.getInt16(at * 2, true) / 32768 : (data[at] - 128) / 128;
      }
    }
    buffers.set(number, buffer);
    return buffer;
  }

  function stopVoices(number) {
    const playing = voices.get(number);
    if (playing !== undefined) {
      for (const voice of playing) {
        voice.stop();
      }
      playing.clear();
    }
  }

  // ---------------------------------------------------------- the storage --

  // The player's data folder lives in the game's memory and is saved to the
  // browser's IndexedDB (emscripten's IDBFS) whenever the game has written
  // to it: a game's start and end, its closing screen, and every few seconds
  // while it plays (the game flushes its replay at each level's end).
  const storage = {
    folder: null,
    opened: false,
    refused: false,
    readOnly: false,  // another page of the game keeps the games
    busy: false,
    again: false,
    waiting: [],
    open(folder) {
      this.folder = folder;
      const refuse = (error) => {
        this.refused = true;
        this.opened = true;
        const why = (error && (error.message || error.name)) || String(error);
        hook.storageRefused = why;
        showStorageNote(
          'This browser keeps no games for twinflip (' + why + '): they last until the page is closed.');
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
            showHistory();
          });
        } catch (error) {
          refuse(error);
        }
      };
      // Saving writes the whole folder as this page knows it, so one page
      // at a time keeps the games: the first open, for as long as it is.
      // Another shows what was kept when it opened and keeps its own games
      // for its visit only.
      if (!navigator.locks) {
        read();
        return;
      }
      navigator.locks.request('twinflip-games', { ifAvailable: true }, (lock) => {
        if (lock === null) {
          this.readOnly = true;
          showStorageNote(
            'twinflip is open in another tab, which keeps the games: this one\'s last until it is closed.');
          read();
          return null;
        }
        read();
        return new Promise(() => {});
      }).catch(() => read());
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
          showStorageNote('This browser did not save the latest games (' + why + ').');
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
      showHistory();
    },
    saved() {
      if (!this.busy) {
        return Promise.resolve();
      }
      return new Promise((resolve) => this.waiting.push(resolve));
    },
  };
  setInterval(() => {
    if (running && newGame.hidden) {
      storage.save();
    }
  }, 3000);
  window.addEventListener('pagehide', () => storage.save());

  function gamesFolder() {
    return storage.folder + '/twinflip/games';
  }

  function keptNames() {
    try {
      return FS.readdir(gamesFolder()).filter((name) => name.endsWith('.replay')).sort();
    } catch (error) {
      return [];
    }
  }

  function keptReplay(name) {
    try {
      return FS.readFile(gamesFolder() + '/' + name);
    } catch (error) {
      return null;
    }
  }

  // ---------------------------------------------------------- the history --

  // The ten best finished games and the latest, as `twinflip --scores`
  // prints them (the page asks the game's own code for the table), and every
  // kept game, newest first; each to download or watch.
  const history = document.getElementById('history');
  const scoresTable = document.getElementById('scores');
  const keptList = document.getElementById('kept');
  const storageNote = document.getElementById('storage');
  const codeBox = document.getElementById('code');
  const codeText = document.getElementById('code-text');
  const copyCode = document.getElementById('copy-code');
  const kRow = /^\s*(\d+)\s+(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)\s+(\d+)\s+(\d+)\s+(\S+)\s+(.*)$/;

  function replayActions(name, kept) {
    const cell = document.createElement('td');
    if (!kept) {
      cell.textContent = name + ' (no longer kept)';
      return cell;
    }
    const link = document.createElement('a');
    link.textContent = 'download';
    link.className = 'download';
    link.download = name;
    link.href = '#';
    link.dataset.replay = name;
    link.addEventListener('click', () => {
      const bytes = keptReplay(name);
      if (bytes !== null) {
        if (link.href.startsWith('blob:')) {
          URL.revokeObjectURL(link.href);
        }
        link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
      }
    });
    const watch = document.createElement('button');
    watch.type = 'button';
    watch.textContent = 'watch';
    watch.className = 'watch';
    watch.dataset.replay = name;
    watch.addEventListener('click', () => {
      const bytes = keptReplay(name);
      if (bytes !== null) {
        history.open = false;
        askThenWatch(bytes, name);
      }
    });
    cell.append(link, ' ', watch);
    return cell;
  }

  function showHistory() {
    if (!running || !history.open) {
      return;
    }
    const text = hook.scores();
    scoresTable.replaceChildren();
    let section = null;
    for (const line of text.split('\n')) {
      const row = kRow.exec(line);
      if (row === null) {
        if (line.startsWith('The best') || line.startsWith('The latest') || line.startsWith('No finished')) {
          section = line.startsWith('The latest') ? 'latest' : 'best';
          const heading = scoresTable.insertRow();
          const cell = heading.insertCell();
          cell.colSpan = 6;
          cell.className = 'heading';
          cell.textContent = line.startsWith('The best') ? line.replace(/, from .*/, ':') : line;
        }
        continue;
      }
      const [, rank, finished, score, failed, code, where] = row;
      const tr = scoresTable.insertRow();
      tr.className = section;
      for (const value of [rank, finished, score, failed, code]) {
        tr.insertCell().textContent = value;
      }
      const lost = where.endsWith(' (no longer kept)');
      const name = (lost ? where.slice(0, -' (no longer kept)'.length) : where).replace(/^.*\//, '');
      tr.append(replayActions(name, !lost));
    }
    keptList.replaceChildren();
    for (const name of keptNames().reverse()) {
      const tr = keptList.insertRow();
      tr.insertCell().textContent = name.replace(/\.replay$/, '');
      tr.append(replayActions(name, true));
    }
  }
  history.addEventListener('toggle', showHistory);

  copyCode.addEventListener('click', () => {
    const text = codeText.textContent;
    navigator.clipboard.writeText(text).then(
      () => { copyCode.textContent = 'Copied'; },
      () => {
        // Without the clipboard, the code is selected for the player to copy.
        const range = document.createRange();
        range.selectNodeContents(codeText);
        window.getSelection().removeAllRanges();
        window.getSelection().addRange(range);
      });
  });

  // ------------------------------------------------ what the game calls on --

  window.twinflipPage = {
    present(pixels, width, height) {
      if (image === null) {
        image = context.createImageData(width, height);
      }
      image.data.set(pixels);
      context.putImageData(image, 0, 0);
      hook.frames++;
      if (!hook.ready) {
        hook.ready = true;
        hook.firstFrameAt = performance.now();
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
      if (audio === null) {
        return;
      }
      const source = audio.createBufferSource();
      source.buffer = bufferOf(number, bytes, bits, channels, rate);
      source.loop = loop;
      source.connect(level);
      if (!voices.has(number)) {
        voices.set(number, new Set());
      }
      const playing = voices.get(number);
      playing.add(source);
      source.onended = () => playing.delete(source);
      source.start();
    },
    stop(number, asked) {
      if (asked) {
        hook.stops++;
      }
      stopVoices(number);
    },
    silence() {
      for (const number of voices.keys()) {
        stopVoices(number);
      }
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
      mirror(JSON.parse(json));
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
      codeText.textContent = code;
      copyCode.textContent = 'Copy';
      codeBox.hidden = false;
      window.dispatchEvent(new CustomEvent('twinflip-closing', { detail: { code } }));
    },
    playing() {
      window.dispatchEvent(new CustomEvent('twinflip-playing'));
      codeBox.hidden = true;
      showEnded(null);
    },
    gameOver(name) {
      wokeAt = null;
      if (download.href.startsWith('blob:')) {
        URL.revokeObjectURL(download.href);
      }
      download.href = URL.createObjectURL(new Blob([hook.replayText()], { type: 'text/plain' }));
      download.download = name;
      showEnded(hook.state());
    },
  };

  // ------------------------------------------------------------- the input --

  // The pointer in the picture's pixels, held to the picture.
  function picturePoint(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) * kWidth / box.width);
    const y = Math.floor((event.clientY - box.top) * kHeight / box.height);
    return [Math.min(Math.max(x, 0), kWidth - 1), Math.min(Math.max(y, 0), kHeight - 1)];
  }

  // The library's flags for the buttons that changed: left, right, middle are
  // 1, 2, 4 in both the browser's and the library's masks.
  const kDown = [[1, 2], [2, 8], [4, 32]];
  const kUp = [[1, 4], [2, 16], [4, 64]];
  let buttons = 0;
  let lastX = -1;
  let lastY = -1;
  // This press is a finger's off the play board: it only moves the framed block.
  let hoverOnly = false;

  function pointer(event) {
    if (!running) {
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
      Module._page_pointer(x, y, buttons, flags);
    }
  }

  canvas.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    wake();
    noteTouch(event);
    canvas.setPointerCapture(event.pointerId);
    hoverOnly = touchOffBoard(event);
    pointer(event);
  });
  canvas.addEventListener('pointermove', (event) => {
    event.preventDefault();
    pointer(event);
  });
  canvas.addEventListener('pointerup', (event) => {
    event.preventDefault();
    pointer(event);
    hoverOnly = false;
  });
  canvas.addEventListener('pointercancel', (event) => {
    pointer({ type: 'pointercancel', clientX: event.clientX, clientY: event.clientY, buttons: 0 });
    hoverOnly = false;
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  for (const type of ['touchstart', 'touchmove', 'touchend', 'dblclick', 'selectstart']) {
    canvas.addEventListener(type, (event) => event.preventDefault(), { passive: false });
  }

  window.addEventListener('keydown', (event) => {
    wake();
    if (event.key === 'Escape' && running) {
      event.preventDefault();
      if (!event.repeat) {
        Module._page_escape(1);
      }
    }
  });
  window.addEventListener('keyup', (event) => {
    if (event.key === 'Escape' && running) {
      event.preventDefault();
      Module._page_escape(0);
    }
  });

  // A tap of Esc.
  leave.addEventListener('click', () => {
    leave.style.visibility = 'hidden';
    wake();
    if (running) {
      Module._page_escape(1);
      Module._page_escape(0);
    }
  });
  newGame.addEventListener('click', () => {
    wake();
    if (running) {
      Module._page_new_game();
    }
  });

  // ----------------------------------------------------------- the replays --

  // Copies a NUL-ended string of bytes into the game's memory.
  function copyIn(bytes) {
    const at = Module._malloc(bytes.length + 1);
    Module.HEAPU8.set(bytes, at);
    Module.HEAPU8[at + bytes.length] = 0;
    return at;
  }

  // The game reads no replay larger than this; a byte more of a larger file
  // is enough for it to say so, without copying the rest into its memory.
  const kLargestReplay = 8 << 20;

  function watchBytes(bytes, wanted, name) {
    if (!running) {
      return false;
    }
    if (bytes.length > kLargestReplay + 1) {
      bytes = bytes.subarray(0, kLargestReplay + 1);
    }
    const text = copyIn(bytes);
    const called = copyIn(new TextEncoder().encode(name));
    const shown = Module._page_watch(called, text, bytes.length, Number(wanted) || 1) !== 0;
    Module._free(called);
    Module._free(text);
    return shown;
  }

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

  // The service worker keeps the page's files for visits without a network.
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('service-worker.js').catch((error) => {
      console.warn('twinflip: the page will not work offline: ' + error);
    });
  }

  // ------------------------------------------- the page's own text and panels --

  // The game hands its state to the page at every change (level, moves left,
  // score, failures, the latest verdict, the code): the page shows it in its
  // own text, readable where the picture is small, and offers Leave only
  // while a game or a replay goes on.
  const messageBox = document.getElementById('message-box');
  const storageBox = document.getElementById('storage-box');
  const replayMark = document.getElementById('replay-mark');
  const ended = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const showEndedButton = document.getElementById('show-ended');
  const ask = document.getElementById('ask');
  const askText = document.getElementById('ask-text');
  const watchButton = document.getElementById('watch');
  const status = {
    level: document.getElementById('status-level'),
    moves: document.getElementById('status-moves'),
    score: document.getElementById('status-score'),
    failed: document.getElementById('status-failed'),
    verdict: document.getElementById('status-verdict'),
    code: document.getElementById('status-code'),
    codeRow: document.getElementById('status-code-row'),
  };
  let shown = null;  // the game's state as it last handed it

  function showMessage(text) {
    message.textContent = text;
    messageBox.hidden = text === '';
  }

  function showStorageNote(text) {
    storageNote.textContent = text;
    storageNote.hidden = false;
    storageBox.hidden = false;
  }

  for (const box of [messageBox, storageBox]) {
    box.querySelector('.close').addEventListener('click', () => {
      box.hidden = true;
    });
  }

  function mirror(state) {
    shown = state;
    const live = !state.over;
    // Once the game has ended, Leave's place stays empty, so that a second
    // tap there meets nothing.
    const begun = state.playing || state.watching;
    leave.hidden = !begun;
    leave.style.visibility = live ? '' : 'hidden';
    replayMark.hidden = !(live && state.watching);
    if (live && state.watching && document.activeElement !== speed) {
      speed.value = String(state.speed);
    }
    const dash = (value) => (state.playing ? String(value) : '-');
    status.level.textContent = dash(state.level);
    status.moves.textContent = state.playing && live && !state.closing ? String(state.movesLeft) : '-';
    status.score.textContent = dash(state.score);
    status.failed.textContent = dash(state.failed);
    status.verdict.textContent = state.verdict || '-';
    status.code.textContent = state.code;
    status.codeRow.hidden = state.code === '';
    canvas.setAttribute('aria-label', !state.playing && live && !state.watching
      ? 'twinflip, the game\'s picture: press Enter or Space to begin'
      : `twinflip, the game's picture: level ${state.level}, ${state.movesLeft} moves left, ` +
        `score ${state.score}, ${state.failed} failed`);
  }

  // What leaving did, with the new game and the replay's download, below
  // the bar and away from where Leave was; null hides it, as a game starts.
  function showEnded(state) {
    if (state === null) {
      ended.hidden = true;
      showEndedButton.hidden = true;
      return;
    }
    mirror(state);
    let text;
    if (state.watching) {
      text = 'The replay has stopped.';
    } else if (!state.playing) {
      text = 'Game ended on its title, before it began.';
    } else if (state.closing) {
      text = `Game over: score ${state.score}, ${state.failed} failed` + (state.code ? `, code ${state.code}.` : '.');
    } else {
      text = `Game ended at level ${state.level}: score ${state.score}, ${state.failed} failed.`;
    }
    if (!state.watching) {
      if (state.kept === '') {
        text += ' Nothing was kept.';
      } else if (storage.refused || storage.readOnly) {
        text += ` Kept as ${state.kept} until this page is closed.`;
      } else {
        text += ` Kept in this browser as ${state.kept}.`;
      }
    }
    endedText.textContent = text;
    ended.hidden = false;
    showEndedButton.hidden = true;
    // Leave had the keyboard: the new game takes it.
    if ([leave, canvas, document.body].includes(document.activeElement)) {
      newGame.focus();
    }
  }

  document.getElementById('ended-close').addEventListener('click', () => {
    ended.hidden = true;
    showEndedButton.hidden = false;
    showEndedButton.focus();
  });
  showEndedButton.addEventListener('click', () => {
    ended.hidden = false;
    showEndedButton.hidden = true;
    newGame.focus();
  });

  // A replay loaded while a game is played asks first: watching it ends the game.
  let waitingReplay = null;

  function askThenWatch(bytes, name) {
    const state = running ? hook.state() : null;
    if (state === null || state.over || state.watching || !state.playing) {
      watchBytes(bytes, speed.value, name);
      return;
    }
    waitingReplay = { bytes, name };
    askText.textContent = `Watching ${name} ends the game you are playing, at level ${state.level}.`;
    ask.hidden = false;
    document.getElementById('ask-keep').focus();
  }

  document.getElementById('ask-watch').addEventListener('click', () => {
    ask.hidden = true;
    const asked = waitingReplay;
    waitingReplay = null;
    if (asked !== null) {
      watchBytes(asked.bytes, speed.value, asked.name);
    }
  });
  document.getElementById('ask-keep').addEventListener('click', () => {
    ask.hidden = true;
    waitingReplay = null;
    canvas.focus();
  });

  // The file chooser opens from a button of its own, which the keyboard reaches.
  watchButton.addEventListener('click', () => loadReplay.click());

  // A replay's speed changes as soon as it is chosen.
  speed.addEventListener('change', () => {
    if (running) {
      Module._page_set_speed(Number(speed.value) || 1);
    }
  });

  // The games kept close from their own panel, which may cover the bar.
  document.getElementById('history-close').addEventListener('click', () => {
    history.open = false;
    history.querySelector('summary').focus();
  });

  // Enter or Space on the picture, on the title, is a click at its centre.
  canvas.addEventListener('keydown', (event) => {
    if ((event.key !== 'Enter' && event.key !== ' ') || !running) {
      return;
    }
    event.preventDefault();
    const state = hook.state();
    if (state.playing || state.over || state.watching) {
      return;
    }
    wake();
    lastX = kWidth / 2;
    lastY = kHeight / 2;
    Module._page_pointer(lastX, lastY, 0, 1);
    Module._page_pointer(lastX, lastY, 1, 2);
    Module._page_pointer(lastX, lastY, 0, 4);
  });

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
  // no move. The board's cells lie at 10 + 32 * i, each 33 pixels with its
  // borders, the board's size a side.
  const kBoardFirst = 10;
  const kCellStep = 32;

  function touchOffBoard(event) {
    if (event.pointerType !== 'touch' || shown === null || !shown.playing || shown.over || shown.watching) {
      return false;
    }
    const [x, y] = picturePoint(event);
    const last = kBoardFirst + kCellStep * shown.size;
    return x < kBoardFirst || y < kBoardFirst || x > last || y > last;
  }

  // ------------------------------------------------------------ the module --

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
      running = true;
    },
  };
})();
