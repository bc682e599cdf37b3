// SPDX-License-Identifier: MIT
// marks.js -- the option that marks every red block with a sign of its own,
// so the two colours differ without colour: off unless the player turns it
// on, remembered by the browser, handed to the game (its picture draws the
// marks) once the game has started and whenever it changes.
import { game, showMarks } from './game.js';

const kRemembered = 'twinflip-marks';
const marks = document.getElementById('marks');

function remembered() {
  try {
    return localStorage.getItem(kRemembered) === 'on';
  } catch (error) {
    return false;
  }
}

marks.checked = remembered();

// The game started: the player's choice from the last visit.
export function handMarks() {
  showMarks(marks.checked);
}

marks.addEventListener('change', () => {
  try {
    localStorage.setItem(kRemembered, marks.checked ? 'on' : 'off');
  } catch (error) {
    // Remembered for this visit only.
  }
  if (game.running) {
    showMarks(marks.checked);
  }
});
