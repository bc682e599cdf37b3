// SPDX-License-Identifier: MIT
// entries.js -- a game sent to a competition: from the closing screen, the
// game just finished with the entrant's name (a form Esc or Back closes and
// the code's box offers again), or a replay file from the competitions'
// panel; the server's answer in plain words with a link to the board.
import { boardAddress, fillChoices, fitting, game, listed, replaySeed, selected } from './competitions.js';
import { layer } from './layers.js';

const kLongestName = 40;

const entry = document.getElementById('entry');
const entryName = document.getElementById('entry-name');
const entryCompetition = document.getElementById('entry-competition');
const entrySend = document.getElementById('entry-send');
const offer = document.getElementById('offer-entry');
const sendFile = document.getElementById('send-file');
const fileReplay = document.getElementById('send-file-replay');
const fileCompetition = document.getElementById('send-file-competition');
const fileName = document.getElementById('send-file-name');
const fileCode = document.getElementById('send-file-code');

// The answer to an entry, in plain words, and a link to the board.
function showAnswer(where, competition, status, body) {
  const line = where.querySelector('.answer');
  line.replaceChildren();
  let words;
  if (status === 201 && body && typeof body.verdict === 'string') {
    if (body.verdict === 'kept') {
      words = 'Sent to ' + competition.name + ' and kept: a score of ' + body.score + '. ';
    } else {
      words = 'Sent to ' + competition.name + ', but ' + body.verdict + ': ' + (body.reason || 'no reason given') + '. ';
    }
  } else if (body && typeof body.error === 'string') {
    const why = { 400: 'Not sent', 404: 'Not sent', 413: 'Not sent: the replay is too large',
      429: 'Not sent: too many entries from here just now, try again in a minute',
      503: 'Not sent: the competition cannot take entries just now' }[status] || 'Not sent';
    words = why + ' (' + body.error + '). ';
  } else {
    words = 'Not sent: the server answered ' + status + '. ';
  }
  const board = document.createElement('a');
  board.href = boardAddress(competition);
  board.textContent = 'See the board';
  line.append(words, board);
}

// Sends an entry as a form, the replay as its file; resolves to the status
// and the server's JSON (null when it sent none), or rejects when no answer
// came.
async function send(competition, name, code, replay, replayName) {
  const form = new FormData();
  form.append('name', name);
  form.append('code', code);
  form.append('replay', replay, replayName || 'game.replay');
  const answer = await fetch('/api/competitions/' + encodeURIComponent(competition.id) + '/entries',
    { method: 'POST', body: form });
  let body = null;
  try {
    body = await answer.json();
  } catch (error) {
    body = null;
  }
  return { status: answer.status, body };
}

// A name the server takes: not empty, at most 40 characters, no control
// characters. The reason when not.
function nameProblem(name) {
  if (name.trim() === '') {
    return 'Your name, please: it goes on the board.';
  }
  if ([...name].length > kLongestName) {
    return 'A name of at most ' + kLongestName + ' characters, please.';
  }
  if (/[\u0000-\u001f\u007f-\u009f]/.test(name)) {
    return 'A name without control characters, please.';
  }
  return null;
}

function rememberName(name) {
  try {
    localStorage.setItem('twinflip-entrant', name);
  } catch (error) {
    // A browser that keeps nothing asks for the name each time.
  }
}

function rememberedName() {
  try {
    return localStorage.getItem('twinflip-entrant') || '';
  } catch (error) {
    return '';
  }
}

async function sendFrom(where, button, competition, name, code, replay, replayName) {
  const problem = nameProblem(name);
  if (problem !== null) {
    where.querySelector('.answer').textContent = problem;
    return false;
  }
  rememberName(name);
  button.disabled = true;
  where.querySelector('.answer').textContent = 'Sending…';
  try {
    const { status, body } = await send(competition, name, code, replay, replayName);
    showAnswer(where, competition, status, body);
    return status === 201;
  } catch (error) {
    where.querySelector('.answer').textContent = 'Not sent: the server could not be reached (' + error.message + ').';
    return false;
  } finally {
    button.disabled = false;
  }
}

// The closing screen: the game just finished, sent to the competition it
// was played for (or another it fits) with the entrant's name.
let finished = null;

function offerEntry(code) {
  // A replay shown is someone's game already, never one to send.
  if (game().state().watching) {
    return;
  }
  const choices = fitting(replaySeed(game().replayText()));
  if (choices.length === 0) {
    return;
  }
  finished = { code, name: window.Module.UTF8ToString(window.Module._page_replay_name()) };
  fillChoices(entryCompetition, choices, listed.chosen);
  entryCompetition.hidden = choices.length === 1;
  namedButton();
  entry.querySelector('.answer').replaceChildren();
  entrySend.hidden = false;
  if (entryName.value === '') {
    entryName.value = rememberedName();
  }
  showForm();
}

// The form closes by Esc or Back, and the code's box offers it again.
const form = layer('entry', {
  hide: () => {
    entry.hidden = true;
    offer.hidden = finished === null;
  },
});
function showForm() {
  entry.hidden = false;
  offer.hidden = true;
  form.shown();
}
offer.addEventListener('click', () => {
  showForm();
  entryName.focus();
});

function namedButton() {
  const competition = selected(entryCompetition);
  entrySend.textContent = competition === null ? 'Send' : 'Send to ' + competition.name;
}

entryCompetition.addEventListener('change', namedButton);
entry.addEventListener('submit', async (event) => {
  event.preventDefault();
  const competition = selected(entryCompetition);
  if (finished === null || competition === null) {
    return;
  }
  // The replay as far as the game has written it: the closing screen
  // reached, which is all the check needs.
  const replay = new Blob([game().replayText()], { type: 'text/plain' });
  if (await sendFrom(entry, entrySend, competition, entryName.value, finished.code, replay, finished.name)) {
    // One entry a game from here: sent again it would count twice.
    entrySend.hidden = true;
  }
});

sendFile.addEventListener('submit', async (event) => {
  event.preventDefault();
  const competition = selected(fileCompetition);
  const file = fileReplay.files[0];
  if (competition === null || file === undefined) {
    return;
  }
  const button = sendFile.querySelector('button[type=submit]');
  await sendFrom(sendFile, button, competition, fileName.value, fileCode.value.trim(), file, file.name);
});

// Told while the game draws its closing screen: the game is asked for its
// replay once it has handed the page its frame.
window.addEventListener('twinflip-closing', (event) => {
  if (listed.competitions.length > 0) {
    setTimeout(() => offerEntry(event.detail.code), 0);
  }
});
window.addEventListener('twinflip-playing', () => {
  finished = null;
  entry.hidden = true;
  offer.hidden = true;
  form.hidden();
});
