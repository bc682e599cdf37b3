// SPDX-License-Identifier: MIT
// sizes.test.js -- the page on six screens a player has (two phones upright
// and one on its side, by touch; a tablet; two desktops, by mouse): the
// picture as large as fits and unsmoothed, the game's state in the page's
// own readable text, what to do said in the page's words (a tap on touch);
// "Loading" until the title's first frame; Esc, Back and a press outside
// close what the page has open before they reach the game; the kept game
// listed with its date, score, level and failures, its links named; a
// replay paused and resumed by its button, Space or a tap on the picture.
'use strict';

const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');
const player = require('./player');

const files = h.sessionForThisFile();

const kSizes = [
    { name: 'phone 360x740', width: 360, height: 740, touch: true },
    { name: 'phone 390x844', width: 390, height: 844, touch: true },
    { name: 'phone on its side 844x390', width: 844, height: 390, touch: true },
    { name: 'tablet 820x1180', width: 820, height: 1180, touch: true },
    { name: 'desktop 1440x900', width: 1440, height: 900, touch: false },
    { name: 'desktop 1920x1080', width: 1920, height: 1080, touch: false },
];
// The smallest text a player is asked to read.
const kReadable = 14;
// The game's own text: its 8 pixel font, at the picture's scale.
const kGameFont = 8;

const solved = fs.readFileSync(path.join(h.replayDir, 'solved.replay'), 'utf8');
const leftWithEsc = fs.readFileSync(path.join(h.replayDir, 'left_with_esc.replay'), 'utf8');

// An element's box and whether it is shown.
const box = (page, selector) => page.$eval(selector, (element) => {
    const rect = element.getBoundingClientRect();
    const style = getComputedStyle(element);
    const shown = !element.closest('[hidden]') && style.display !== 'none' && style.visibility !== 'hidden' &&
        rect.width > 0 && rect.height > 0;
    return { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom, shown };
});
const overlaps = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 &&
    b.top < a.bottom - 0.5;

// The page opened as the harness opens it, noting first whether it says it
// is loading before the game's first frame.
async function openNoting(size) {
    const page = await files.session.browser.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    await page.evaluateOnNewDocument(() => {
        document.addEventListener('DOMContentLoaded', () => {
            const note = document.getElementById('loading');
            window.loadingSaid = note !== null && note.getClientRects().length > 0 ? note.textContent : '';
        });
    });
    await page.setViewport({ width: size.width, height: size.height, deviceScaleFactor: 1, hasTouch: size.touch,
        isMobile: size.touch });
    await page.goto(files.session.base + 'index.html', { waitUntil: 'load' });
    await h.waitForGame(page);
    return page;
}

// A press as the screen's player makes one, at a point of the page.
async function pressAt(page, size, x, y) {
    if (size.touch) {
        await page.bringToFront();
        await page.touchscreen.tap(x, y);
    } else {
        await page.mouse.click(x, y);
    }
}
const middle = (where) => [(where.left + where.right) / 2, (where.top + where.bottom) / 2];
// Esc goes to the tab in front: two tabs play at once here.
async function pressEscape(page) {
    await page.bringToFront();
    await page.keyboard.press('Escape');
}

// The game's state in the page's own text: each value there, readable, on
// the screen and clear of the picture.
async function assertStateReadable(page, size) {
    const state = await h.state(page);
    const picture = await box(page, '#picture');
    const shown = await page.evaluate(() => Object.fromEntries(
        ['level', 'moves', 'score', 'failed', 'verdict'].map((name) => {
            const element = document.getElementById('status-' + name);
            const rect = element.getBoundingClientRect();
            return [name, { text: element.textContent, size: parseFloat(getComputedStyle(element).fontSize),
                left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom,
                inside: rect.width > 0 && rect.right <= window.innerWidth + 0.5 &&
                    rect.bottom <= window.innerHeight + 0.5 }];
        })));
    if (state.playing) {
        assert.equal(shown.level.text, String(state.level));
        assert.equal(shown.moves.text, String(state.movesLeft));
        assert.equal(shown.score.text, String(state.score));
        assert.equal(shown.failed.text, String(state.failed));
    }
    for (const [name, one] of Object.entries(shown)) {
        assert.ok(one.size >= kReadable, `${size.name}: ${name} is ${one.size} px`);
        assert.ok(one.inside, `${size.name}: ${name} shows on the screen`);
        assert.ok(!overlaps(one, picture), `${size.name}: ${name} lies clear of the picture`);
    }
    assert.equal(await page.$eval('#status', (element) => element.getAttribute('aria-live')), 'polite');
}

// Opens the Games panel from its button: over the page, clear of the button.
async function openGames(page, size) {
    const opener = await box(page, '#history summary');
    await pressAt(page, size, ...middle(opener));
    await page.waitForFunction(() => document.getElementById('history').open, { timeout: 5000 });
    const panel = await box(page, '#history-panel');
    assert.ok(panel.shown, `${size.name}: the Games panel shows`);
    assert.ok(!overlaps(panel, opener), `${size.name}: the Games panel ${JSON.stringify(panel)} leaves its ` +
        `button ${JSON.stringify(opener)} uncovered`);
    assert.ok(panel.right <= size.width + 0.5 && panel.bottom <= size.height + 0.5,
        `${size.name}: the Games panel lies within the screen: ${JSON.stringify(panel)}`);
}
const gamesOpen = (page) => page.$eval('#history', (element) => element.open);
// The page's entries in the browser's history as many as it has layers open.
const historySettled = (page, depth) => page.waitForFunction((wanted) => history.state !== null &&
    history.state.twinflipDepth === wanted, { timeout: 5000 }, depth);

describe('six screens', { concurrency: 2 }, () => {
    for (const size of kSizes) {
        test(`${size.name}: readable, panels closed before the game, a replay paused`, async () => {
            const page = await openNoting(size);
            assert.equal(await page.evaluate(() => window.loadingSaid), 'Loading twinflip…',
                'the page says it is loading before the first frame');
            assert.equal(await page.$('#loading'), null, 'and no longer once the title shows');

            // The picture as large as fits; the game's own text on it too
            // small at most sizes, so the page's carries the state.
            const scale = await h.assertFillsStage(page, size.name);
            const gameText = kGameFont * scale;
            await assertStateReadable(page, size);
            const hint = await page.$eval('#hint', (element) => element.textContent);
            if (size.touch) {
                assert.match(hint, /^Tap the board to begin/, `${size.name}, the game's text ${gameText} px`);
            } else {
                assert.match(hint, /^Click the board/, hint);
            }

            await player.startGame(page, size.touch ? 'tap' : 'click');
            await h.waitFrames(page, 2);
            await assertStateReadable(page, size);
            assert.match(await page.$eval('#picture', (canvas) => canvas.getAttribute('aria-label')),
                /level 0, 1 move left,/);
            assert.match(await page.$eval('#hint', (element) => element.textContent),
                size.touch ? /^Tap a block/ : /Esc or Leave ends the game/);

            // Esc, a press outside and Back each close the Games panel; the
            // game plays on, no move made.
            await historySettled(page, 1);
            await openGames(page, size);
            await pressEscape(page);
            assert.equal(await gamesOpen(page), false, 'Esc closes the Games panel');
            await openGames(page, size);
            const picture = await box(page, '#picture');
            const outside = await page.evaluate(() => {
                const panel = document.getElementById('history-panel').getBoundingClientRect();
                const canvas = document.getElementById('picture').getBoundingClientRect();
                // The picture's corner farthest from the panel.
                const x = canvas.right - panel.right > panel.left - canvas.left ? canvas.right - 4 : canvas.left + 4;
                const y = canvas.bottom - panel.bottom > panel.top - canvas.top ? canvas.bottom - 4 : canvas.top + 4;
                return [x, y];
            });
            assert.ok(outside[0] > picture.left && outside[1] > picture.top);
            await pressAt(page, size, ...outside);
            await page.waitForFunction(() => !document.getElementById('history').open, { timeout: 5000 });
            // Its entry in the history taken back, as before a person's next press.
            await historySettled(page, 1);
            await openGames(page, size);
            await historySettled(page, 2);
            await page.goBack();
            await page.waitForFunction(() => !document.getElementById('history').open, { timeout: 5000 });
            await h.waitFrames(page, 3);
            let now = await h.state(page);
            assert.ok(now.playing && !now.over, `${size.name}: the game plays on: ${JSON.stringify(now)}`);
            assert.equal(now.movesLeft, 1, 'the press that closed the panel made no move');

            // A replay loaded asks first; Esc is "keep playing".
            const file = path.join(files.scratch, `${size.width}x${size.height}.replay`);
            fs.writeFileSync(file, leftWithEsc);
            await (await page.$('#load-replay')).uploadFile(file);
            await page.waitForSelector('#ask:not([hidden])', { timeout: 5000 });
            await pressEscape(page);
            await page.waitForSelector('#ask', { hidden: true, timeout: 5000 });
            now = await h.state(page);
            assert.ok(now.playing && !now.over && !now.watching, 'the game plays on after Esc on the question');

            // With nothing open, Back ends the game as Esc would, and the page stays.
            await historySettled(page, 1);
            await page.goBack();
            const over = await h.waitForState(page, (s) => s.over, 'Back to end the game');
            await page.waitForSelector('#ended:not([hidden])', { timeout: 5000 });
            assert.match(page.url(), /index\.html$/);
            // The last frame stays on the canvas, still: every screen pixel
            // of it one of the picture's, unblended.
            await h.assertShownCrisply(page, await h.canvasPixels(page), `${size.name}-ended`);
            await pressEscape(page);
            await page.waitForSelector('#ended', { hidden: true, timeout: 5000 });

            // The kept game, listed with its date, score, level and failures.
            await openGames(page, size);
            const row = await page.$eval('#kept tr', (tr) => ({
                cells: [...tr.cells].map((cell) => cell.textContent),
                labels: [...tr.querySelectorAll('a, button')].map((control) => control.getAttribute('aria-label')),
            }));
            assert.match(row.cells[0], /20[0-9][0-9]/, `the date: ${row.cells}`);
            assert.deepEqual(row.cells.slice(1, 4), [`score ${over.score}`, 'level 0', '0 failed']);
            assert.match(row.labels[0], /^Download the replay of the game begun /);
            assert.match(row.labels[1], /^Watch the game begun /);
            await pressEscape(page);
            assert.equal(await gamesOpen(page), false);

            // A replay shown: paused by a tap on the picture or Space, the
            // game's frames stand still; its button resumes it.
            await h.watchReplay(page, solved, 4);
            await h.waitFrames(page, 10);
            if (size.touch) {
                await h.tapAt(page, 320, 400);
            } else {
                await page.bringToFront();
                await page.focus('#picture');
                await page.keyboard.press(' ');
            }
            await h.waitForState(page, (s) => s.paused, 'the replay paused', 5000);
            assert.ok((await box(page, '#pause')).shown);
            assert.equal(await page.$eval('#pause', (button) => button.getAttribute('aria-pressed')), 'true');
            await h.sleep(100);
            const stillAt = await page.evaluate(() => [window.twinflip.frames, window.twinflip.replayText().length]);
            await h.sleep(600);
            assert.deepEqual(await page.evaluate(() => [window.twinflip.frames,
                window.twinflip.replayText().length]), stillAt, 'nothing moves while paused');
            await page.click('#pause');
            await h.waitForState(page, (s) => !s.paused, 'the replay resumed', 5000);
            await h.waitFrames(page, 5);
            await page.click('#leave');
            await h.waitForState(page, (s) => s.over, 'the replay left');
            assert.deepEqual(page.errors, []);
            await page.close();
        });
    }
});

// The marks: off unless asked, so the picture stays the game's; turned on,
// the red blocks of both boards carry them from the next frame; turned off,
// the boards are the game's again; the page remembers the choice.
test('the marks drawn only when asked, and remembered', async () => {
    const page = await files.session.open({ width: 1440, height: 900 });
    const named = await page.accessibility.snapshot({ root: await page.$('#marks'), interestingOnly: false });
    assert.match(named.name, /red blocks/);
    assert.equal(await page.$eval('#marks', (box) => box.checked), false, 'off at first');
    await player.startGame(page, 'click');
    const { size } = await player.boardsShown(page, 0);
    // Both boards, without the meter between them, whose colour shimmers.
    const boards = [{ x0: 10, y0: 10, x1: 11 + 32 * size, y1: 11 + 32 * size },
        { x0: 632 - 32 * size, y0: 10, x1: 633, y1: 11 + 32 * size }];
    const boardDifferences = (a, b) => boards.reduce((count, region) => count + h.differences(a, b, region).length, 0);
    const plain = await h.canvasPixels(page);
    await page.click('#marks');
    await h.waitFrames(page, 3);
    const marked = await h.canvasPixels(page);
    assert.ok(boardDifferences(marked, plain) > 0, 'the marks drawn once asked for');
    await page.click('#marks');
    await h.waitFrames(page, 3);
    assert.equal(boardDifferences(await h.canvasPixels(page), plain), 0, 'no marks once turned off');
    await page.click('#marks');
    await page.reload({ waitUntil: 'load' });
    await h.waitForGame(page);
    assert.equal(await page.$eval('#marks', (box) => box.checked), true, 'remembered by the page');
    await page.click('#marks');
    assert.deepEqual(page.errors, []);
    await page.close();
});
