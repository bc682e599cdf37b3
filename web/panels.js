// SPDX-License-Identifier: MIT
// panels.js -- the page's own text and panels: the game's state as the game
// hands it (level, moves left, score, failures, the latest verdict, the
// code), readable at every size and told to screen readers; what to do
// next, in the page's words (a tap on a touch screen, a click with a
// mouse); Leave offered only while a game or a replay goes on, Pause while
// a replay does; what leaving did, with the new game; the closing screen's
// code to copy; the page's lines of messages.
import { canvas } from './canvas.js';
import { layer } from './layers.js';
import { storage } from './storage.js';

const leave = document.getElementById('leave');
const newGame = document.getElementById('new-game');
const speed = document.getElementById('speed');
const message = document.getElementById('message');
const messageBox = document.getElementById('message-box');
const storageNote = document.getElementById('storage');
const storageBox = document.getElementById('storage-box');
const replayMark = document.getElementById('replay-mark');
const ended = document.getElementById('ended');
const endedText = document.getElementById('ended-text');
const showEndedButton = document.getElementById('show-ended');
const codeBox = document.getElementById('code');
const codeText = document.getElementById('code-text');
const copyCode = document.getElementById('copy-code');
const hint = document.getElementById('hint');
const pause = document.getElementById('pause');
const status = {
  level: document.getElementById('status-level'),
  moves: document.getElementById('status-moves'),
  score: document.getElementById('status-score'),
  failed: document.getElementById('status-failed'),
  verdict: document.getElementById('status-verdict'),
  code: document.getElementById('status-code'),
  codeRow: document.getElementById('status-code-row'),
};

// The game's state as it last handed it.
export const shown = { state: null };

export function showMessage(text) {
  message.textContent = text;
  messageBox.hidden = text === '';
}

export function showStorageNote(text) {
  storageNote.textContent = text;
  storageNote.hidden = false;
  storageBox.hidden = false;
}

for (const box of [messageBox, storageBox]) {
  box.querySelector('.close').addEventListener('click', () => {
    box.hidden = true;
  });
}

const touch = () => document.documentElement.classList.contains('touch');
const plural = (count, one, many) => `${count} ${count === 1 ? one : many}`;

// What the player can do now, in the page's own words: the picture's say
// the mouse's, whatever the screen.
function hintFor(state) {
  if (state.over) {
    return '';
  }
  if (state.watching) {
    return state.paused ? 'The replay is paused: Pause, Space or a tap on the picture goes on.'
      : touch() ? 'Tap the picture to pause the replay; Leave stops it.'
        : 'Space or a click on the picture pauses the replay; Esc or Leave stops it.';
  }
  if (!state.playing) {
    return touch() ? 'Tap the board to begin.' : 'Click the board, or press Enter, to begin.';
  }
  if (state.closing) {
    return touch() ? 'The game is over: Leave ends it.' : 'The game is over: Esc or Leave ends it.';
  }
  return touch() ? 'Tap a block of the left board to flip it and its neighbours; Leave ends the game.'
    : 'Click a block of the left board to flip it and its neighbours; Esc or Leave ends the game.';
}

export function mirror(state) {
  shown.state = state;
  hint.textContent = hintFor(state);
  pause.hidden = !(state.watching && !state.over);
  pause.textContent = state.paused ? 'Resume' : 'Pause';
  pause.setAttribute('aria-pressed', state.paused ? 'true' : 'false');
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
    : `twinflip, the game's picture: level ${state.level}, ${plural(state.movesLeft, 'move', 'moves')} left, ` +
      `score ${state.score}, ${state.failed} failed`);
}

// What leaving did, with the new game and the replay's download, below
// the bar and away from where Leave was; null hides it, as a game starts.
export function showEnded(state) {
  if (state === null) {
    ended.hidden = true;
    endedLayer.hidden();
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
  endedLayer.shown();
  showEndedButton.hidden = true;
  // Leave had the keyboard: the new game takes it.
  if ([leave, canvas, document.body].includes(document.activeElement)) {
    newGame.focus();
  }
}

// The ended panel closes by its Close, Esc or Back, and opens again from the bar.
const endedLayer = layer('ended', {
  hide: () => {
    ended.hidden = true;
    showEndedButton.hidden = false;
  },
});
document.getElementById('ended-close').addEventListener('click', () => {
  ended.hidden = true;
  endedLayer.hidden();
  showEndedButton.hidden = false;
  showEndedButton.focus();
});
showEndedButton.addEventListener('click', () => {
  ended.hidden = false;
  endedLayer.shown();
  showEndedButton.hidden = true;
  newGame.focus();
});

// The closing screen's code, large, to copy; hidden as a game starts.
export function showCode(code) {
  if (code === null) {
    codeBox.hidden = true;
    return;
  }
  codeText.textContent = code;
  copyCode.textContent = 'Copy';
  codeBox.hidden = false;
}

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
