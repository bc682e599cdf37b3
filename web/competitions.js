// SPDX-License-Identifier: MIT
// competitions.js -- the competitions the page's server lists, when the
// competition server serves the page: each with its days, its terms and
// "Play" (a new game on the competition's terms, its dealt seed where it has
// one, begun at once), in a panel of the bar. Served as a plain static page,
// the list cannot be had and none of it shows.
import { panelLayer } from './layers.js';

const panel = document.getElementById('competitions');
const list = document.getElementById('competition-list');
const fileCompetition = document.getElementById('send-file-competition');

// The competitions the server listed, and the one whose "Play" started the
// latest game, if any: the closing screen offers it first.
export const listed = { competitions: [], chosen: null };

// The game's own calls (page.js sets window.Module and the hook up).
export const game = () => window.twinflip;
export const running = () => game() !== undefined && game().state() !== null;

// The day in UTC, as the server writes a competition's first and last day.
const today = () => new Date().toISOString().slice(0, 10);
export const isOpen = (competition) => competition.from <= today() && today() <= competition.until;
// A one-seed competition can be played only once its seed is dealt.
const playable = (competition) => isOpen(competition) && (!competition.one_seed || competition.seed !== undefined);
export const boardAddress = (competition) => '/competitions/' + encodeURIComponent(competition.id);

const panelShown = panelLayer(panel, 'competitions');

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
  for (const competition of listed.competitions) {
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
    play.setAttribute('aria-label', 'Play for ' + competition.name);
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
    board.setAttribute('aria-label', 'The board of ' + competition.name);
    board.className = 'board';
    row.insertCell().append(play, ' ', board);
  }
  fillChoices(fileCompetition, listed.competitions.filter(isOpen), listed.chosen);
}

export function fillChoices(select, choices, preferred) {
  select.replaceChildren();
  for (const competition of choices) {
    const option = new Option(competition.name, competition.id);
    option.selected = preferred !== null && competition.id === preferred.id;
    select.add(option);
  }
}

// A plain static server has no such address: it answers 404 (or a page),
// and the panel stays hidden.
export async function loadCompetitions() {
  let answered;
  try {
    const answer = await fetch('/api/competitions', { headers: { Accept: 'application/json' } });
    if (!answer.ok || !/^application\/json\b/.test(answer.headers.get('Content-Type') || '')) {
      return;
    }
    answered = await answer.json();
  } catch (error) {
    return;
  }
  if (!Array.isArray(answered)) {
    return;
  }
  listed.competitions = answered.map(readCompetition).filter((c) => c !== null && c.until >= today());
  if (listed.competitions.length === 0) {
    return;
  }
  showList();
  panel.hidden = false;
}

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
  listed.chosen = competition;
  panelShown.close();
  window.Module._page_play_seed(seed >>> 0);
}

// The seed a replay's text was dealt from, or null.
export function replaySeed(text) {
  const found = /^twinflip-replay [^\n]*\nseed (\d+)\n/.exec(text);
  return found === null ? null : Number(found[1]);
}

// The competitions a finished game can be sent to: any open one that lets
// each entrant play their own game, and a one-seed one only with its game.
export function fitting(seed) {
  return listed.competitions.filter((c) => isOpen(c) && (!c.one_seed || (c.seed !== undefined && c.seed === seed)));
}

// The competition a list of choices has chosen, or null.
export function selected(select) {
  return listed.competitions.find((c) => c.id === select.value) || null;
}
