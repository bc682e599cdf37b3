// SPDX-License-Identifier: MIT
// competition.js -- the page's side of a competition, when the competition
// server serves the page: the list and its "Play" (competitions.js), a game
// sent (entries.js), a stored replay watched (watching.js).
import { loadCompetitions } from './competitions.js';
import './entries.js';
import { watchAsked } from './watching.js';

loadCompetitions();
watchAsked();
