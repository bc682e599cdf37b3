// SPDX-License-Identifier: MIT
// player.js -- a player for the browser tests: starts a game from the title,
// reads each level's boards from the canvas and solves or fails it with
// presses at the cells' centres (clicks, quick clicks or taps), checking what
// the page shows on the way.
'use strict';

const assert = require('node:assert/strict');
const h = require('./harness');
const puzzle = require('./puzzle');

// The centre of a cell of the play panel, in the picture.
const cellCentre = (centre) => puzzle.cellMiddle(centre.column, centre.row);

const presses = {
    click: (page, x, y) => h.clickAt(page, x, y),
    quick: (page, x, y) => h.quickClicksAt(page, x, y, 1),
    tap: (page, x, y) => h.tapAt(page, x, y),
};

// Starts a game from the title on the page, which takes a press only from
// its sixth frame on; the title is silent and the music begins with the
// first level.
async function startGame(page, press = 'click') {
    await h.waitForState(page, (s) => !s.playing && !s.over, 'the title');
    const heard = (await h.hook(page, 'sounds')).length;
    await h.waitFrames(page, 7);
    assert.equal((await h.hook(page, 'sounds')).length, heard, 'the title is silent');
    await presses[press](page, 74, 74);
    const started = await h.waitForState(page, (s) => s.playing, 'the first level');
    assert.equal(started.level, 0);
    await h.waitFrames(page, 2);
    const sounds = (await h.hook(page, 'sounds')).slice(heard);
    assert.deepEqual(sounds.map(({ name, loop }) => ({ name, loop: Boolean(loop) })),
        [{ name: 'musica', loop: true }], 'the music with the first level');
    return started;
}

// The boards as the canvas shows them now, the target panel checked against
// the pattern the level must show, pixel for pixel.
async function boardsShown(page, level) {
    const picture = await h.canvasPixels(page);
    const boards = puzzle.readBoards(picture);
    const pattern = puzzle.patternCells(Math.floor(level / 5));
    assert.equal(boards.size, pattern.size, `level ${level}'s board size`);
    assert.equal(boards.target, pattern.cells, `level ${level}'s target`);
    assert.deepEqual(puzzle.targetPanelDifferences(picture, boards.size, boards.target), [],
        `level ${level}'s target panel drawn as the game draws a panel`);
    return boards;
}

// Makes one move with the press and waits until the page has taken it.
async function move(page, centre, press) {
    const before = await h.state(page);
    await presses[press](page, ...cellCentre(centre));
    return h.waitForState(page, (s) => s.level !== before.level || s.movesLeft === before.movesLeft - 1 || s.over,
        `the move at (${centre.column}, ${centre.row}) of level ${before.level}`);
}

// Plays the level shown: solves it, or fails it when asked. Returns what the
// level did: its number, whether it was solved, the score before and after.
async function playLevel(page, { fail = false, press = 'click' } = {}) {
    const start = await h.state(page);
    assert.equal(start.movesLeft, puzzle.moveBudget(start.level), `level ${start.level}'s moves`);
    const boards = await boardsShown(page, start.level);
    const plan = (fail ? puzzle.failingMoves : puzzle.solvingMoves)(boards.size, boards.play, boards.target,
        start.movesLeft);
    assert.ok(plan, `level ${start.level} has an answer`);
    for (const centre of plan) {
        await move(page, centre, press);
    }
    const after = await h.waitForState(page, (s) => s.level === start.level + 1 || s.over,
        `the verdict of level ${start.level}`);
    // The next level's first frame is on the canvas once two more are.
    await h.waitFrames(page, 2);
    return { level: start.level, solved: !fail, before: start, after };
}

// What a level's verdict does to the score and the failures, as the rules
// have it; the meter's share of a finished level is 0 to 460 less a frame a
// move.
function checkVerdict(played) {
    const { level, solved, before, after } = played;
    if (solved) {
        const points = after.score - before.score;
        const least = 1003 + 6 * level;
        assert.ok(points >= least && points <= least + 460 - before.movesLeft,
            `level ${level} finished for ${points} points`);
        assert.equal(after.failed, before.failed);
    } else {
        assert.equal(after.score, Math.max(0, before.score - 100), `level ${level} failed`);
        assert.equal(after.failed, before.failed + 1);
    }
}

// Plays levels from the one shown up to `last`, failing those named, and
// checks each verdict. Returns what each level did.
async function playLevels(page, last, { failing = [], press = 'click' } = {}) {
    const played = [];
    for (let level = (await h.state(page)).level; level <= last; level++) {
        const one = await playLevel(page, { fail: failing.includes(level), press });
        checkVerdict(one);
        played.push(one);
    }
    return played;
}

module.exports = { cellCentre, presses, startGame, boardsShown, move, playLevel, checkVerdict, playLevels };
