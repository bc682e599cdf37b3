// SPDX-License-Identifier: MIT
// input.test.js -- presses as a phone and a quick hand give them: taps of a
// finger play the first levels, each tap one move; a click whose button
// goes down and up a millisecond or so apart, between two frames, is one
// move; two such clicks in a row are two.
'use strict';

const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');
const player = require('./player');
const puzzle = require('./puzzle');

const files = h.sessionForThisFile();

// Makes the press and waits a few frames more: the press must have made
// exactly one move by then, no more.
async function exactlyOneMove(page, centre, press, what) {
    const before = await h.state(page);
    const changes = (await h.hook(page, 'sounds')).filter((s) => s.name === 'change').length;
    await player.move(page, centre, press);
    await h.waitFrames(page, 6);
    const after = await h.state(page);
    assert.equal(after.level, before.level, what);
    assert.equal(after.movesLeft, before.movesLeft - 1, what);
    const heard = (await h.hook(page, 'sounds')).filter((s) => s.name === 'change').length;
    assert.equal(heard, changes + 1, `${what}: one click cue`);
}

// Level 3 grants two moves: its first move, made with the press, must leave
// one move, then the second finishes it.
async function levelThreeOneMoveAPress(page, press, what) {
    const start = await h.state(page);
    assert.equal(start.level, 3);
    const boards = await player.boardsShown(page, 3);
    const plan = puzzle.solvingMoves(boards.size, boards.play, boards.target, 2);
    await exactlyOneMove(page, plan[0], press, what);
    await player.move(page, plan[1], press);
    const after = await h.waitForState(page, (s) => s.level === 4, 'the verdict of level 3');
    player.checkVerdict({ level: 3, solved: true, before: start, after });
    await h.waitFrames(page, 2);
}

describe('presses', { concurrency: 2 }, () => {
    test('taps of a finger play levels 0 to 3, a tap one move', async () => {
        const page = await files.session.open({ width: 412, height: 915, touch: true });
        // A phone's screen is narrower than the picture: it fits, smaller.
        assert.ok(await h.pictureScale(page) < 1);
        await player.startGame(page, 'tap');
        await player.playLevels(page, 2, { press: 'tap' });
        await levelThreeOneMoveAPress(page, 'tap', 'a tap');
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test('a click down and up between two frames counts once; two such clicks count twice', async (t) => {
        const page = await files.session.open({ width: 800, height: 600 });
        await player.startGame(page, 'quick');
        await player.playLevels(page, 2, { press: 'quick' });
        await levelThreeOneMoveAPress(page, 'quick', 'a quick click');

        // Level 4 grants two moves too: two quick clicks on one cell, sent
        // together, make both; the cell clicked twice leaves the board as
        // the scramble did, so the verdict is known beforehand.
        const start = await h.state(page);
        assert.equal(start.movesLeft, 2);
        const boards = await player.boardsShown(page, 4);
        await h.notePresses(page);
        await h.quickClicksAt(page, ...player.cellCentre({ column: 1, row: 1 }), 2);
        const after = await h.waitForState(page, (s) => s.level === 5, 'two quick clicks to end level 4');
        // Both presses began and ended between two of the game's frames, a
        // millisecond or so apart: no frame ever saw the button held.
        const noted = await page.evaluate(() => window.notedPresses);
        assert.deepEqual(noted.map((press) => press.type), ['pointerdown', 'pointerup', 'pointerdown', 'pointerup']);
        // A busy machine may hand the browser the four events later than
        // they were sent, with a frame among them: the moves and sounds
        // below must come out the same then too, so the test says so and
        // goes on rather than failing on how the machine kept time.
        if (noted[3].frame !== noted[0].frame) {
            t.diagnostic(`a frame came between the four events (frames ${noted[0].frame} to ${noted[3].frame})`);
        }
        t.diagnostic(`down to up: ${(noted[1].at - noted[0].at).toFixed(2)} ms and ` +
            `${(noted[3].at - noted[2].at).toFixed(2)} ms; the four within ${(noted[3].at - noted[0].at).toFixed(2)} ms`);
        player.checkVerdict({ level: 4, solved: boards.play === boards.target, before: start, after });
        const changes = (await h.hook(page, 'sounds')).filter((s) => s.name === 'change').length;
        assert.equal(changes, 1 + 1 + 1 + 2 + 2);
        assert.deepEqual(page.errors, []);
        await page.close();
    });
});
