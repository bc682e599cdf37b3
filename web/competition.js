// SPDX-License-Identifier: MIT
// competition.js -- the page's side of a competition, when the competition
// server serves it: the open competitions listed with "Play" (a new game on
// the competition's terms, its dealt seed where it has one), the finished
// game sent from the closing screen with the entrant's name, a replay file
// sent from the panel, and a stored replay watched from /?watch=PATH. Served
// as a plain static page, the list cannot be had and none of it shows.

const kLongestName = 40;

const panel = document.getElementById('competitions');
const list = document.getElementById('competition-list');
const entry = document.getElementById('entry');
const entryName = document.getElementById('entry-name');
const entryCompetition = document.getElementById('entry-competition');
const entrySend = document.getElementById('entry-send');
const sendFile = document.getElementById('send-file');
const fileReplay = document.getElementById('send-file-replay');
const fileCompetition = document.getElementById('send-file-competition');
const fileName = document.getElementById('send-file-name');
const fileCode = document.getElementById('send-file-code');

// The competitions the server listed, and the one whose "Play" started the
// latest game, if any: the closing screen offers it first.
let competitions = [];
let chosen = null;

// The game's own calls (page.js sets window.Module and the hook up).
const game = () => window.twinflip;
const running = () => game() !== undefined && game().state() !== null;

// The day in UTC, as the server writes a competition's first and last day.
const today = () => new Date().toISOString().slice(0, 10);
const isOpen = (competition) => competition.from <= today() && today() <= competition.until;
// A one-seed competition can be played only once its seed is dealt.
const playable = (competition) => isOpen(competition) && (!competition.one_seed || competition.seed !== undefined);
const boardAddress = (competition) => '/competitions/' + encodeURIComponent(competition.id);

// ------------------------------------------------------------- the list --

// A competition as the server describes it, or null for anything else: the
// page shows only what it understands.
function readCompetition(item) {
  if (item === null || typeof item !== 'object') {
    return null;
  }
  const day = /^\d{4}-\d\d-\d\d$/;
  if ((typeof item.id !== 'number' && typeof item.id !== 'string') || typeof item.name !== 'string' ||
      !day.test(item.from) || !day.test(item.until)) {
    return null;
  }
  const competition = { id: String(item.id), name: item.name, from: item.from, until: item.until,
    one_seed: item.one_seed === true };
  if (competition.one_seed && Number.isInteger(item.seed) && item.seed >= 0 && item.seed <= 0xffffffff) {
    competition.seed = item.seed;
  }
  return competition;
}

function showList() {
  list.replaceChildren();
  for (const competition of competitions) {
    const row = list.insertRow();
    row.dataset.competition = competition.id;
    row.insertCell().textContent = competition.name;
    const days = competition.from === competition.until ? competition.from
      : competition.from + ' to ' + competition.until;
    row.insertCell().textContent = days + ' (UTC)';
    // The dealt seed is shown too: the desktop game plays it with --seed.
    row.insertCell().textContent = !competition.one_seed ? 'any game'
      : competition.seed === undefined ? 'one game for everyone'
        : 'one game for everyone: seed ' + competition.seed + ' (twinflip --seed ' + competition.seed + ')';
    const play = document.createElement('button');
    play.type = 'button';
    play.className = 'play';
    play.textContent = 'Play';
    play.disabled = !playable(competition);
    if (!isOpen(competition)) {
      play.title = 'Opens on ' + competition.from + ' (UTC)';
    } else if (play.disabled) {
      play.title = 'Its game is dealt as its first day begins';
    }
    play.addEventListener('click', () => playFor(competition));
    const board = document.createElement('a');
    board.href = boardAddress(competition);
    board.textContent = 'board';
    board.className = 'board';
    row.insertCell().append(play, ' ', board);
  }
  fillChoices(fileCompetition, competitions.filter(isOpen), chosen);
}

function fillChoices(select, choices, preferred) {
  select.replaceChildren();
  for (const competition of choices) {
    const option = new Option(competition.name, competition.id);
    option.selected = preferred !== null && competition.id === preferred.id;
    select.add(option);
  }
}

// A plain static server has no such address: it answers 404 (or a page),
// and the panel stays hidden.
async function loadCompetitions() {
  let listed;
  try {
    const answer = await fetch('/api/competitions', { headers: { Accept: 'application/json' } });
    if (!answer.ok || !/^application\/json\b/.test(answer.headers.get('Content-Type') || '')) {
      return;
    }
    listed = await answer.json();
  } catch (error) {
    return;
  }
  if (!Array.isArray(listed)) {
    return;
  }
  competitions = listed.map(readCompetition).filter((c) => c !== null && c.until >= today());
  if (competitions.length === 0) {
    return;
  }
  showList();
  panel.hidden = false;
}

// ------------------------------------------------------------- playing --

// A new game on the competition's terms: its dealt seed, or the clock's.
function playFor(competition) {
  // The game takes a new one once its first frame is on the screen.
  if (!running() || !game().ready || !playable(competition)) {
    return;
  }
  const state = game().state();
  if (state.playing && !state.over && !state.closing &&
      !window.confirm('End the game being played and start one for ' + competition.name + '?')) {
    return;
  }
  const seed = competition.one_seed ? competition.seed : Math.floor(Date.now() / 1000);
  chosen = competition;
  panel.open = false;
  window.Module._page_play_seed(seed >>> 0);
}

// The seed a replay's text was dealt from, or null.
function replaySeed(text) {
  const found = /^twinflip-replay [^\n]*\nseed (\d+)\n/.exec(text);
  return found === null ? null : Number(found[1]);
}

// The competitions a finished game can be sent to: any open one that lets
// each entrant play their own game, and a one-seed one only with its game.
function fitting(seed) {
  return competitions.filter((c) => isOpen(c) && (!c.one_seed || (c.seed !== undefined && c.seed === seed)));
}

// ------------------------------------------------------------- sending --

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
  fillChoices(entryCompetition, choices, chosen);
  entryCompetition.hidden = choices.length === 1;
  namedButton();
  entry.querySelector('.answer').replaceChildren();
  entrySend.hidden = false;
  if (entryName.value === '') {
    entryName.value = rememberedName();
  }
  entry.hidden = false;
}

function selected(select) {
  return competitions.find((c) => c.id === select.value) || null;
}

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
  if (competitions.length > 0) {
    setTimeout(() => offerEntry(event.detail.code), 0);
  }
});
window.addEventListener('twinflip-playing', () => {
  entry.hidden = true;
  finished = null;
});

// ------------------------------------------------------------- watching --

// The address of a replay to watch, from ?watch=PATH: a path on this page's
// own server, never another's.
function watchedPath() {
  const asked = new URLSearchParams(window.location.search).get('watch');
  if (asked === null) {
    return null;
  }
  if (!/^\/(?![\/\\])/.test(asked) || asked.includes('\\')) {
    return { refused: asked };
  }
  const address = new URL(asked, window.location.origin);
  if (address.origin !== window.location.origin) {
    return { refused: asked };
  }
  return { address };
}

// The name the title gives a stored entry's replay ("entry-12.replay"), or
// the path's last part.
function watchedName(address) {
  const parts = address.pathname.split('/').filter((part) => part !== '');
  const found = /^\/api\/entries\/([^/]+)\/replay$/.exec(address.pathname);
  return found !== null ? 'entry-' + decodeURIComponent(found[1]) + '.replay'
    : decodeURIComponent(parts[parts.length - 1] || 'replay');
}

function say(text) {
  window.twinflipPage.message(text);
}

async function watchAsked() {
  const asked = watchedPath();
  if (asked === null) {
    return;
  }
  if (asked.refused !== undefined) {
    say('The page shows replays from its own server only, not ' + asked.refused);
    return;
  }
  // The game takes a replay once its first frame is on the screen.
  while (!running() || !game().ready) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  let text;
  try {
    const answer = await fetch(asked.address, { headers: { Accept: 'text/plain' } });
    if (!answer.ok) {
      say('The replay at ' + asked.address.pathname + ' could not be had: the server answered ' + answer.status);
      return;
    }
    text = await answer.text();
  } catch (error) {
    say('The replay at ' + asked.address.pathname + ' could not be had: ' + error.message);
    return;
  }
  game().watch(text, document.getElementById('speed').value, watchedName(asked.address));
}

loadCompetitions();
watchAsked();
