// SPDX-License-Identifier: MIT
// games.js -- the "Games" panel: the ten best finished games and the latest,
// as `twinflip --scores` lists them, and every kept game, newest first, in
// the desktop's order, with its date, score, level reached and failures as
// far as the page saw it played; each to download or watch. The game hands
// the page both lists as data.
import { game, keptGames } from './game.js';
import { panelLayer } from './layers.js';
import { askThenWatch } from './replays.js';
import { forgetOutcomesBut, keptReplay, outcomes, storage } from './storage.js';

const history = document.getElementById('history');
const scoresTable = document.getElementById('scores');
const keptList = document.getElementById('kept');

// When a kept game began, from its replay's name (the time in UTC), in the
// player's own time; the name itself for one that says no time.
function began(name) {
  const found = /^(\d{4}-\d\d-\d\d)T(\d\d)-(\d\d)-(\d\d)Z/.exec(name);
  if (found === null) {
    return name.replace(/\.replay$/, '');
  }
  const when = new Date(`${found[1]}T${found[2]}:${found[3]}:${found[4]}Z`);
  return when.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });
}

function replayActions(name, kept) {
  const cell = document.createElement('td');
  if (!kept) {
    cell.textContent = name + ' (no longer kept)';
    return cell;
  }
  const link = document.createElement('a');
  link.textContent = 'download';
  link.setAttribute('aria-label', `Download the replay of the game begun ${began(name)}`);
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
  watch.setAttribute('aria-label', `Watch the game begun ${began(name)}`);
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

function heading(text) {
  const cell = scoresTable.insertRow().insertCell();
  cell.colSpan = 6;
  cell.className = 'heading';
  cell.textContent = text;
}

function scoresRow(game, section) {
  const tr = scoresTable.insertRow();
  tr.className = section;
  // The time it finished as `--scores` prints it, in UTC.
  const finished = game.finished.slice(0, 10) + ' ' + game.finished.slice(11, 19);
  for (const value of [game.rank, finished, game.score, game.failed, game.code]) {
    tr.insertCell().textContent = String(value);
  }
  tr.append(replayActions(game.replay, game.kept));
}

// The panel filled afresh whenever it is open and the games may have changed.
export function showGames() {
  if (!game.running || !history.open) {
    return;
  }
  const games = keptGames();
  scoresTable.replaceChildren();
  if (games.latest === null) {
    heading('No finished game yet: a game is listed here once it reaches its closing screen.');
  } else {
    heading(`The best of ${games.finished} finished games:`);
    for (const row of games.best) {
      scoresRow(row, 'best');
    }
    heading('The latest:');
    scoresRow(games.latest, 'latest');
  }
  if (storage.opened && !storage.refused && !storage.readOnly) {
    forgetOutcomesBut(games.kept);
  }
  const reached = outcomes();
  keptList.replaceChildren();
  for (const name of [...games.kept].reverse()) {
    const tr = keptList.insertRow();
    tr.insertCell().textContent = began(name);
    const outcome = reached[name];
    const said = outcome === undefined ? ['', '', '']
      : [`score ${outcome.score}`, outcome.finished ? 'finished' : `level ${outcome.level}`,
        `${outcome.failed} failed`];
    for (const text of said) {
      tr.insertCell().textContent = text;
    }
    tr.append(replayActions(name, true));
  }
}
history.addEventListener('toggle', showGames);

// Closed by its Close, Esc, Back or a tap outside it.
panelLayer(history, 'games');
