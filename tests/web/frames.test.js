// SPDX-License-Identifier: MIT
// frames.test.js -- whole frames of the page against the desktop's golden
// PNGs, read back from the canvas: the title as the game starts, and the
// largest board in play, reached by watching a kept replay at speed 16.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');
const puzzle = require('./puzzle');
const player = require('./player');

const files = h.sessionForThisFile();

test('the title frame equals the desktop\'s, pixel for pixel', async () => {
    const page = await files.session.open({ width: 800, height: 600 });
    // The meter's colour steps through 21 values, one a frame, so the first
    // frame's picture comes round every 21st title frame: the first colour.
    const picture = await h.canvasPixels(page, { x: 305, y: 100, colour: [10, 255, 0] });
    h.assertGolden(picture, 'title_frame', 'title_frame-page');
    const state = await h.state(page);
    assert.equal(state.playing, false);
    // Everything the page needs comes from the folder it is served from.
    assert.deepEqual(page.requests.filter((url) => !url.startsWith(files.session.base) && !/^(data|blob):/.test(url)), []);
    assert.equal(await page.title(), 'twinflip');
    assert.deepEqual(page.errors, []);
    await page.close();
});

// A kept whole game, its moves made quickly, cut short at the look that
// sets level 45 up (the 8 by 8 board of pattern 9), then idle for some looks, the pointer put on cell
// (5, 3) at the last: the replay is over there, so the game leaves and the
// canvas keeps that frame.
function replayCutAtLevel45(lookAfter) {
    const lines = fs.readFileSync(path.join(h.replayDir, 'presses_in_flashes_and_verdicts.replay'), 'utf8').split('\n');
    // The title's click, then the moves of levels 0 to 44: the last brings
    // level 45's set-up, in the same look.
    let budgets = 1;
    for (let level = 0; level < 45; level++) {
        budgets += puzzle.moveBudget(level);
    }
    const kept = [];
    let clicks = 0;
    let setUpAt = -1;
    let pointer = '';
    for (const line of lines) {
        if (line === '') {
            continue;
        }
        const look = Number(line.split(' ')[0]);
        if ((setUpAt >= 0 && look > setUpAt) || line.endsWith(' quit')) {
            break;
        }
        kept.push(line);
        if (line.endsWith(' click') && ++clicks === budgets) {
            setUpAt = look;
        }
        if (line.includes(' at ')) {
            pointer = line.split(' at ')[1];
        }
    }
    assert.ok(setUpAt > 0, 'the kept game reaches level 45');
    const last = setUpAt + lookAfter;
    assert.notEqual(pointer, '180 120');
    kept.push(`${last} at 180 120`);
    return { text: kept.join('\n') + '\n', last };
}

test('the 8 by 8 board in play shows as the desktop draws it', async (t) => {
    const page = await files.session.open({ width: 800, height: 600 });
    const { text } = replayCutAtLevel45(160);
    await h.watchReplay(page, text, 16);
    const ended = await h.waitForState(page, (s) => s.over, 'the replay to end', 60000);
    assert.equal(ended.level, 45);
    assert.equal(ended.movesLeft, 1);
    const picture = await h.canvasPixels(page);
    const boards = puzzle.readBoards(picture);
    assert.equal(boards.size, 8);
    assert.equal(boards.target, puzzle.patternCells(9).cells);
    // The same pattern on the same board, the pointer on the same cell as in
    // the golden frame of the desktop: the target panel, the separator and
    // the help text are the same pixels; so are the highlight's three
    // outlines and the pointer's disc, whatever the play panel's cells hold.
    h.assertGolden(picture, 'level_8x8_in_play', 'level_8x8_right-page', { x0: 314 });
    const onOutline = (x, y, x0, y0, x1, y1) =>
        ((x === x0 || x === x1) && y >= y0 && y <= y1) || ((y === y0 || y === y1) && x >= x0 && x <= x1);
    const highlightOrPointer = (x, y) => (x - 180) ** 2 + (y - 120) ** 2 <= 16 ||
        [0, 1, -1].some((grow) => onOutline(x, y, 170 - grow, 106 - grow, 202 + grow, 138 + grow));
    h.assertGolden(picture, 'level_8x8_in_play', 'level_8x8_pointer-page', { x1: 314, mask: highlightOrPointer });
    // And the whole frame, every pixel, as the desktop draws the same look.
    await t.test('the whole frame equals the desktop\'s of the same look', {
        skip: process.env.TWINFLIP_DESKTOP_FRAME ? false : 'TWINFLIP_DESKTOP_FRAME names no desktop drawing',
    }, () => h.assertPicture(picture, h.desktopFrame(text), 'the desktop\'s frame', 'level_8x8_whole-page'));
    assert.deepEqual(page.errors, []);
    await page.close();
});

// A level's first picture is its set-up's: it must show the scrambled board
// the level is played on, never the board one scramble move short of it (a
// block to press, on a one-move level the answer). Every picture the page
// presents is looked at as it is handed to the canvas: the two after each
// verdict, the set-up's and the first steady one, are kept and must agree.
test('every level\'s first picture is its scrambled board', async () => {
    const page = await files.session.open({ width: 800, height: 600 });
    await page.evaluate(() => {
        const put = CanvasRenderingContext2D.prototype.putImageData;
        const kept = [];
        let after = 0;
        window.picturesAfterVerdicts = kept;
        CanvasRenderingContext2D.prototype.putImageData = function (image, x, y) {
            put.call(this, image, x, y);
            const data = image.data;
            if (after > 0) {
                // The boards' rows, enough to read them.
                const boards = data.subarray(0, 4 * image.width * 290);
                let text = '';
                for (let i = 0; i < boards.length; i += 0x8000) {
                    text += String.fromCharCode.apply(null, boards.subarray(i, i + 0x8000));
                }
                kept[kept.length - 1].push(btoa(text));
                after--;
            }
            // A verdict's second line, on its black box, breaks the
            // separator's white line between y 250 and 257.
            for (let y = 250; y <= 257; y++) {
                if (data[4 * (y * image.width + 316)] === 0) {
                    kept.push([]);
                    after = 2;
                    break;
                }
            }
        };
    });
    await player.startGame(page);
    // Levels of one move, then of two, solved and failed.
    await player.playLevels(page, 3, { failing: [1] });
    const pairs = await page.evaluate(() => window.picturesAfterVerdicts);
    assert.equal(pairs.length, 4, 'four verdicts seen');
    pairs.forEach((pair, level) => {
        assert.equal(pair.length, 2, `two pictures after level ${level}'s verdict`);
        const [setUp, steady] = pair.map((encoded) => {
            const data = Buffer.alloc(4 * 640 * 480);
            Buffer.from(encoded, 'base64').copy(data);
            return puzzle.readBoards({ width: 640, height: 480, data });
        });
        assert.equal(setUp.size, steady.size);
        assert.equal(setUp.target, steady.target);
        assert.equal(setUp.play, steady.play, `level ${level + 1}'s first picture shows its board`);
    });
    assert.deepEqual(page.errors, []);
    await page.close();
});
