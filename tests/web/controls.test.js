// SPDX-License-Identifier: MIT
// controls.test.js -- the page around the picture, on phones and desktops,
// by touch, mouse and keyboard: leaving says what happened and offers the
// new game away from Leave, within a frame even during a verdict; a replay
// loaded during a game asks first, changes speed at once and is marked; a
// finger's tap off the board only frames a block; every panel and note fits
// at 320 px and closes; every control is reached by the keyboard; the game's
// state is readable in the page's own text on a phone.
'use strict';

const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');
const player = require('./player');

const files = h.sessionForThisFile();

const phonePortrait = { width: 390, height: 844, touch: true };
const phoneLandscape = { width: 844, height: 390, touch: true };
const smallPhone = { width: 320, height: 568, touch: true };
const desktop = { width: 1440, height: 900 };

const solved = fs.readFileSync(path.join(h.replayDir, 'solved.replay'), 'utf8');
const leftWithEsc = fs.readFileSync(path.join(h.replayDir, 'left_with_esc.replay'), 'utf8');

// An element's box, and whether it is shown at all.
const box = (page, selector) => page.$eval(selector, (element) => {
    const rect = element.getBoundingClientRect();
    const style = getComputedStyle(element);
    const shown = !element.closest('[hidden]') && style.display !== 'none' && style.visibility !== 'hidden' &&
        rect.width > 0 && rect.height > 0;
    return { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom, width: rect.width,
        height: rect.height, shown };
});

const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// Asserts that the element lies whole within the window and shows all it
// holds: no text or control of it runs past its box.
async function assertFits(page, selector, what) {
    const found = await page.$eval(selector, (element) => {
        const rect = element.getBoundingClientRect();
        let cut = null;
        for (const inner of [element, ...element.querySelectorAll('*')]) {
            const style = getComputedStyle(inner);
            if (inner.closest('[hidden]') || style.display === 'none') {
                continue;
            }
            if (inner.scrollWidth > inner.clientWidth + 1 && style.overflowX !== 'visible') {
                cut = `${inner.id || inner.className || inner.tagName} is ${inner.scrollWidth} px wide in ` +
                    `${inner.clientWidth}`;
                break;
            }
            const own = inner.getBoundingClientRect();
            if (own.width > 0 && (own.right > window.innerWidth + 0.5 || own.left < -0.5)) {
                cut = `${inner.id || inner.className || inner.tagName} runs from ${own.left} to ${own.right}`;
                break;
            }
        }
        return { rect: { left: rect.left, right: rect.right, top: rect.top, bottom: rect.bottom,
            width: rect.width, height: rect.height }, cut, width: window.innerWidth, height: window.innerHeight };
    });
    assert.equal(found.cut, null, `${what}: ${found.cut}`);
    assert.ok(found.rect.left >= 0 && found.rect.right <= found.width + 0.5, `${what} lies within the width: ` +
        JSON.stringify(found.rect));
    assert.ok(found.rect.top >= 0 && found.rect.bottom <= found.height + 0.5, `${what} lies within the height: ` +
        JSON.stringify(found.rect));
    assert.ok(found.rect.width >= 100 && found.rect.height >= 14, `${what} is a box to read: ` +
        JSON.stringify(found.rect));
}

// Clicks the close control of a box as a finger or mouse would, at the
// place on the screen where it shows, which must be that control's.
async function closeBy(page, selector, press, what) {
    const where = await box(page, selector);
    assert.ok(where.shown, `${what}: its close control shows`);
    const x = (where.left + where.right) / 2;
    const y = (where.top + where.bottom) / 2;
    const topmost = await page.evaluate((cx, cy, wanted) => document.elementFromPoint(cx, cy) ===
        document.querySelector(wanted), x, y, selector);
    assert.ok(topmost, `${what}: nothing covers its close control`);
    if (press === 'tap') {
        await page.touchscreen.tap(x, y);
    } else {
        await page.mouse.click(x, y);
    }
}

// Notes when the game plays each sound, to know when a verdict began.
async function noteSoundTimes(page) {
    await page.evaluate(() => {
        window.soundTimes = [];
        const play = window.twinflipPage.play;
        window.twinflipPage.play = function (...given) {
            window.soundTimes.push({ name: given[1], at: performance.now() });
            return play.apply(this, given);
        };
        const over = window.twinflipPage.gameOver;
        window.twinflipPage.gameOver = function (...given) {
            window.overAt = performance.now();
            return over.apply(this, given);
        };
    });
}

// Leave pressed as soon as a verdict's sound is heard: the game must end
// before the verdict's 1.5 s rest would have, which it can only by leaving
// within that rest.
async function leaveDuringVerdict(page, press, t) {
    await page.waitForFunction(() => window.soundTimes.some((s) => s.name === 'ok' || s.name === 'fail'),
        { timeout: 60000, polling: 5 });
    const pressedAt = await page.evaluate(() => performance.now());
    if (press === 'tap') {
        const where = await box(page, '#leave');
        await page.touchscreen.tap((where.left + where.right) / 2, (where.top + where.bottom) / 2);
    } else {
        await page.click('#leave');
    }
    await h.waitForState(page, (s) => s.over, 'the game to end');
    const { verdictAt, overAt } = await page.evaluate(() => ({
        verdictAt: window.soundTimes.find((s) => s.name === 'ok' || s.name === 'fail').at,
        overAt: window.overAt,
    }));
    t.diagnostic(`Leave pressed ${(pressedAt - verdictAt).toFixed(0)} ms into the verdict, the game over at ` +
        `${(overAt - verdictAt).toFixed(0)} ms`);
    assert.ok(pressedAt - verdictAt < 1000, 'Leave was pressed during the verdict');
    assert.ok(overAt - verdictAt < 1500, `the game ended ${(overAt - verdictAt).toFixed(0)} ms after its verdict ` +
        `began, Leave pressed at ${(pressedAt - verdictAt).toFixed(0)} ms: within the verdict's rest`);
}

describe('leaving', { concurrency: 2 }, () => {
    for (const [name, size, press] of [['a phone by touch', phonePortrait, 'tap'], ['a desktop', desktop, 'click']]) {
        test(`on ${name}: no Leave on the title; leaving says what ended and what was kept, the new game away from Leave`,
            async () => {
                const page = await files.session.open(size);
                await h.waitFrames(page, 3);
                assert.equal((await box(page, '#leave')).shown, false, 'no Leave before the game has begun');
                await player.startGame(page, press);
                await h.waitFrames(page, 2);
                const leaveBox = await box(page, '#leave');
                assert.ok(leaveBox.shown, 'Leave once the game has begun');
                await player.playLevels(page, 0, { press });
                const shown = await h.state(page);
                if (press === 'tap') {
                    await page.touchscreen.tap((leaveBox.left + leaveBox.right) / 2,
                        (leaveBox.top + leaveBox.bottom) / 2);
                } else {
                    await page.click('#leave');
                }
                const over = await h.waitForState(page, (s) => s.over, 'the game to end');
                await page.waitForSelector('#ended:not([hidden])', { timeout: 5000 });
                const said = await page.$eval('#ended-text', (element) => element.textContent);
                assert.match(said, new RegExp(`ended at level ${shown.level}: score ${over.score}, ` +
                    `${over.failed} failed`), said);
                assert.ok(over.kept !== '' && said.includes(over.kept), `says what was kept: ${said}`);
                const offered = await box(page, '#new-game');
                assert.ok(offered.shown, 'a new game offered');
                assert.ok(!overlaps(offered, leaveBox), `New game ${JSON.stringify(offered)} lies away from ` +
                    `where Leave was ${JSON.stringify(leaveBox)}`);
                // A second tap where Leave was meets no control.
                const under = await page.evaluate((x, y) => {
                    const element = document.elementFromPoint(x, y);
                    return element.closest('button, a, select, summary, label') ? element.outerHTML : null;
                }, (leaveBox.left + leaveBox.right) / 2, (leaveBox.top + leaveBox.bottom) / 2);
                assert.equal(under, null, 'nothing to press where Leave was');
                await assertFits(page, '#ended', 'the ended panel');
                // The panel closes, and opens again from the bar.
                await closeBy(page, '#ended-close', press, 'the ended panel');
                assert.equal((await box(page, '#ended')).shown, false);
                await page.click('#show-ended');
                assert.ok((await box(page, '#new-game')).shown);
                await page.click('#new-game');
                await h.waitForState(page, (s) => !s.over && !s.playing, 'a new title');
                assert.equal((await box(page, '#ended')).shown, false, 'the panel goes with a new game');
                assert.deepEqual(page.errors, []);
                await page.close();
            });
    }

    test('Leave during a verdict ends the game within the verdict\'s rest', async (t) => {
        const page = await files.session.open(desktop);
        await noteSoundTimes(page);
        await player.startGame(page, 'click');
        // Level 0 takes one move: the move is the verdict.
        const boards = await player.boardsShown(page, 0);
        const plan = require('./puzzle').solvingMoves(boards.size, boards.play, boards.target, 1);
        await h.clickAt(page, ...player.cellCentre(plan[0]));
        await leaveDuringVerdict(page, 'click', t);
        assert.deepEqual(page.errors, []);
        await page.close();
    });
});

describe('replays', { concurrency: 2 }, () => {
    test('a replay loaded during a game asks first; kept playing, the game goes on; watched, it is marked', async () => {
        const page = await files.session.open(desktop);
        await player.startGame(page, 'click');
        assert.equal((await box(page, '#replay-mark')).shown, false, 'no Replay mark on a game played');
        const file = path.join(files.scratch, 'asked.replay');
        fs.writeFileSync(file, leftWithEsc);
        const input = await page.$('#load-replay');
        await input.uploadFile(file);
        await page.waitForSelector('#ask:not([hidden])', { timeout: 5000 });
        await assertFits(page, '#ask', 'the question');
        let now = await h.state(page);
        assert.ok(now.playing && !now.watching && !now.over, 'the game plays on while the page asks');
        await page.click('#ask-keep');
        await h.waitFrames(page, 3);
        now = await h.state(page);
        assert.ok(now.playing && !now.watching && !now.over, 'kept playing');
        await player.playLevels(page, 0);

        await input.uploadFile(file);
        await page.waitForSelector('#ask:not([hidden])', { timeout: 5000 });
        await page.click('#ask-watch');
        await page.waitForFunction(() => document.title.startsWith('twinflip: replay of'), { timeout: 20000 });
        await h.waitForState(page, (s) => s.watching && !s.over, 'the replay shown');
        await h.waitFrames(page, 2);
        assert.ok((await box(page, '#replay-mark')).shown, 'the Replay mark while it is shown');
        assert.ok((await box(page, '#leave')).shown, 'a replay may be left from its title on');
        await page.click('#leave');
        await h.waitForState(page, (s) => s.over, 'the replay stopped');
        assert.equal((await box(page, '#replay-mark')).shown, false, 'no mark once it has stopped');
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test('the speed changes at once while a replay is shown; Leave stops it within a verdict', async (t) => {
        const page = await files.session.open(desktop);
        await noteSoundTimes(page);
        await h.watchReplay(page, solved, 1);
        assert.equal((await h.state(page)).speed, 1);
        await page.select('#speed', '16');
        const quick = await h.waitForState(page, (s) => s.speed === 16, 'the replay at speed 16', 5000);
        assert.equal(quick.watching, true);
        assert.match(await page.title(), /at 16 times speed$/);
        await page.select('#speed', '1');
        await h.waitForState(page, (s) => s.speed === 1, 'the replay back at speed 1', 5000);
        assert.equal(await page.title(), 'twinflip: replay of replay');
        await leaveDuringVerdict(page, 'click', t);
        assert.deepEqual(page.errors, []);
        await page.close();
    });
});

describe('touch', { concurrency: 2 }, () => {
    test('a tap off the play board frames a block and makes no move; a tap on it moves', async () => {
        const page = await files.session.open(phonePortrait);
        await player.startGame(page, 'tap');
        await h.waitFrames(page, 2);
        const start = await h.state(page);
        const { size } = await player.boardsShown(page, 0);
        const boardEnd = 10 + 32 * size;
        const changes = async () => (await h.hook(page, 'sounds')).filter((s) => s.name === 'change').length;
        const heard = await changes();
        // The target board, the black below the boards, the picture's corner.
        for (const [x, y] of [[boardEnd + 100, 60], [100, boardEnd + 40], [630, 470]]) {
            const before = await h.canvasPixels(page);
            await h.tapAt(page, x, y);
            await h.waitFrames(page, 4);
            const after = await h.canvasPixels(page);
            const now = await h.state(page);
            assert.equal(now.movesLeft, start.movesLeft, `a tap at (${x}, ${y}) makes no move`);
            assert.equal(now.level, start.level);
            assert.equal(await changes(), heard, `no click cue for a tap at (${x}, ${y})`);
            // The framed block followed the finger, as the mouse's pointer would.
            const moved = h.differences(after, before, { x0: 10, y0: 10, x1: boardEnd + 1, y1: boardEnd + 1 });
            assert.ok(moved.length > 0 || x === 630, `the framed block moves to the tap at (${x}, ${y})`);
        }
        assert.equal(start.size, size, 'the state says the board\'s size');
        // A tap on the board moves as before.
        await player.playLevels(page, 1, { press: 'tap' });
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test('a mouse click off the board still moves the nearest block', async () => {
        const page = await files.session.open(desktop);
        await player.startGame(page, 'click');
        const { size } = await player.boardsShown(page, 0);
        await h.clickAt(page, 10 + 32 * size + 100, 60);
        await h.waitForState(page, (s) => s.level === 1, 'the click to make level 0\'s one move');
        await page.close();
    });
});

describe('fit at 320 px and up', { concurrency: 2 }, () => {
    test('at 320 px: the games panel fits and closes, a refused replay\'s note fits and closes', async () => {
        const page = await files.session.open(smallPhone);
        await page.bringToFront();
        await page.keyboard.press('Escape');
        await h.waitForState(page, (s) => s.over, 'the title left');
        await page.evaluate(() => window.twinflip.keepGames(3, 1700000000, true));
        await page.click('#history summary');
        await page.waitForFunction(() => document.querySelectorAll('#kept tr').length >= 3, { timeout: 5000 });
        await assertFits(page, '#history-panel', 'the games panel');
        await closeBy(page, '#history-close', 'tap', 'the games panel');
        assert.equal(await page.$eval('#history', (element) => element.open), false, 'the games panel closed');
        await assertFits(page, '#ended', 'the ended panel at 320');

        const file = path.join(files.scratch, 'bad.replay');
        fs.writeFileSync(file, leftWithEsc.slice(0, 100));
        await (await page.$('#load-replay')).uploadFile(file);
        await page.waitForSelector('#message-box:not([hidden])', { timeout: 5000 });
        await assertFits(page, '#message-box', 'the refused replay\'s note');
        await closeBy(page, '#message-box .close', 'tap', 'the note');
        assert.equal((await box(page, '#message-box')).shown, false);
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test('at 320 px the closing code fits; on touch screens every control is 44 px tall', async () => {
        const page = await files.session.open(smallPhone);
        assert.equal(await page.evaluate((text) => window.twinflip.feed(text, 256), solved), true);
        await h.waitForState(page, (s) => s.closing, 'the closing screen', 120000);
        await page.waitForSelector('#code:not([hidden])', { timeout: 5000 });
        await assertFits(page, '#code', 'the code box');
        // The page's own text says the code too, from the game's state.
        const code = (await h.state(page)).code;
        assert.match(code, /^[0-9A-Za-z]{12}$/);
        await page.waitForFunction((wanted) => document.getElementById('status-code').textContent === wanted,
            { timeout: 5000 }, code);
        const shortest = await page.evaluate(() => {
            let found = null;
            for (const element of document.querySelectorAll('button, .button, select, summary')) {
                const rect = element.getBoundingClientRect();
                if (rect.width > 0 && (found === null || rect.height < found.height)) {
                    found = { id: element.id || element.textContent, height: rect.height };
                }
            }
            return found;
        });
        assert.ok(shortest.height >= 44, `the shortest control, ${shortest.id}, is ${shortest.height} px tall`);
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test('a second tab\'s note fits on a desktop and closes', async () => {
        const first = await files.session.open(desktop);
        await first.waitForFunction(() => window.twinflip.storageOpened(), { timeout: 20000 });
        const second = await files.session.open(desktop);
        await second.waitForSelector('#storage:not([hidden])', { timeout: 20000 });
        await assertFits(second, '#storage', 'the second tab\'s note');
        await closeBy(second, '#storage-box .close', 'click', 'the note');
        await second.close();
        await first.close();
    });
});

describe('keyboard', { concurrency: 2 }, () => {
    test('Tab reaches every control, each with a ring; Enter opens the file chooser and starts the game', async (t) => {
        const page = await files.session.open(desktop);
        await page.bringToFront();
        // The picture's name for a screen reader is its own, not the fallback text.
        const named = await page.accessibility.snapshot({ root: await page.$('#picture') });
        assert.equal(named.role, 'image');
        assert.match(named.name, /twinflip/);
        assert.doesNotMatch(named.name, /needs a browser/);

        // The chooser is awaited before the key goes, which may otherwise
        // come first.
        const choosing = page.waitForFileChooser({ timeout: 5000 });
        await page.focus('#watch');
        await page.keyboard.press('Enter');
        await (await choosing).cancel();

        await h.waitFrames(page, 7);
        await page.focus('#picture');
        await page.keyboard.press('Enter');
        await h.waitForState(page, (s) => s.playing, 'Enter on the picture to begin the game');

        const reached = [];
        for (let i = 0; i < 20; i++) {
            await page.keyboard.press('Tab');
            const focused = await page.evaluate(() => {
                const element = document.activeElement;
                const rect = element.getBoundingClientRect();
                const style = getComputedStyle(element);
                return { id: element.id || element.tagName, width: rect.width, height: rect.height,
                    ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 };
            });
            if (reached.some((one) => one.id === focused.id)) {
                break;
            }
            // Past the last control the browser's own bar has the focus, then the first again.
            if (focused.id !== 'BODY') {
                reached.push(focused);
            }
        }
        const ids = reached.map((one) => one.id);
        t.diagnostic(`Tab reaches ${ids.join(', ')}`);
        for (const wanted of ['leave', 'watch', 'speed', 'SUMMARY', 'picture']) {
            assert.ok(ids.includes(wanted), `Tab reaches ${wanted}: ${ids}`);
        }
        for (const one of reached) {
            assert.ok(one.width > 4 && one.height > 4, `${one.id} shows: ${JSON.stringify(one)}`);
            assert.ok(one.ring, `${one.id} has a focus ring`);
        }

        assert.deepEqual(page.errors, []);
        await page.close();
    });
});

describe('phones', { concurrency: 2 }, () => {
    test('on its side the picture takes the whole height, the state readable beside it', async () => {
        const page = await files.session.open(phoneLandscape);
        assert.doesNotMatch(await page.$eval('meta[name=viewport]', (meta) => meta.content),
            /user-scalable=no|maximum-scale/, 'zooming allowed');
        const picture = await box(page, '#picture');
        assert.ok(picture.height >= phoneLandscape.height - 1, `the picture is ${picture.height} px tall`);
        await player.startGame(page, 'tap');
        const played = await player.playLevels(page, 1, { press: 'tap' });
        await h.waitFrames(page, 2);
        const now = await h.state(page);
        const shown = await page.evaluate(() => Object.fromEntries(
            ['level', 'moves', 'score', 'failed', 'verdict'].map((name) => {
                const element = document.getElementById('status-' + name);
                const rect = element.getBoundingClientRect();
                return [name, { text: element.textContent, size: parseFloat(getComputedStyle(element).fontSize),
                    inside: rect.width > 0 && rect.right <= window.innerWidth && rect.bottom <= window.innerHeight }];
            })));
        assert.equal(shown.level.text, String(now.level));
        assert.equal(shown.moves.text, String(now.movesLeft));
        assert.equal(shown.score.text, String(now.score));
        assert.equal(shown.failed.text, String(now.failed));
        const last = played[played.length - 1];
        assert.equal(shown.verdict.text, `Level 1 finished: you got ${last.after.score - last.before.score} points`);
        for (const [name, one] of Object.entries(shown)) {
            assert.ok(one.size >= 14, `${name} is ${one.size} px`);
            assert.ok(one.inside, `${name} shows on the screen`);
            const over = overlaps(await box(page, `#status-${name}`), picture);
            assert.ok(!over, `${name} lies beside the picture`);
        }
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test('upright, the picture fills the width and the page hints at turning the phone', async () => {
        const page = await files.session.open(phonePortrait);
        const picture = await box(page, '#picture');
        assert.ok(picture.width >= phonePortrait.width - 1, `the picture is ${picture.width} px wide`);
        assert.ok((await box(page, '#turn-hint')).shown, 'a hint to turn the phone');
        assert.ok((await box(page, '#status-level')).shown, 'the state below the picture');
        await page.close();
    });
});
