// SPDX-License-Identifier: MIT
// title_press.test.js -- the first press on a fresh visit's title: a click or
// a tap at 0, 100 or 500 ms after the first title frame, quick or held, while
// the page still shows its first frames and makes its sounds, starts the
// game, once, with its music. The sounds the page makes beside it are the
// desktop's files, byte for byte.
'use strict';

const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const h = require('./harness');

const files = h.sessionForThisFile();

// The press reaches the browser while the page is busy: the first frame the
// page shows at least `afterMs` after its first title frame blocks the page
// (a request it waits for, as a long task would) until the test has sent the
// press to the browser's input, so that the press waits in the browser for
// the page however slow the machine, and the page takes it only afterwards,
// as it would take one made during a long task of its own.
async function pressServer() {
    const server = http.createServer((request, response) => {
        const answer = () => {
            response.writeHead(200, { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'text/plain' });
            response.end('pressed');
        };
        // The page may show its first frame before the test is ready to press.
        const at = new URL(request.url, 'http://127.0.0.1/').searchParams;
        const point = { x: Number(at.get('x')), y: Number(at.get('y')) };
        server.pressing.then((press) => press(point)).then(answer, answer);
    });
    server.pressing = new Promise((resolve) => {
        server.pressWith = resolve;
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return server;
}

// A fresh visit (a browser context of its own: no cache, no storage, no
// service worker from an earlier one); the page's long tasks and presses
// are noted from the start.
async function freshVisit(touch, afterMs, pressAddress) {
    const context = await files.session.browser.createBrowserContext();
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1, hasTouch: touch, isMobile: touch });
    await page.evaluateOnNewDocument((after, address) => {
        window.longTasks = [];
        new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) {
                window.longTasks.push({ start: entry.startTime, duration: entry.duration });
            }
        }).observe({ type: 'longtask', buffered: true });
        window.notedPresses = [];
        for (const type of ['pointerdown', 'pointerup']) {
            window.addEventListener(type, (event) => window.notedPresses.push({
                type, at: performance.now(), frame: window.twinflip ? window.twinflip.frames : 0,
            }), true);
        }
        let first = null;
        const put = CanvasRenderingContext2D.prototype.putImageData;
        CanvasRenderingContext2D.prototype.putImageData = function (...args) {
            put.apply(this, args);
            const now = performance.now();
            first = first === null ? now : first;
            if (now - first >= after && window.pressBlockedAt === undefined) {
                window.pressBlockedAt = now - first;
                // Where a press on the title lands: a block of its play board.
                const rect = this.canvas.getBoundingClientRect();
                const x = rect.left + rect.width * 74 / 640;
                const y = rect.top + rect.height * 74 / 480;
                const request = new XMLHttpRequest();
                request.open('GET', `${address}?x=${x}&y=${y}`, false);
                request.send();
            }
        };
    }, afterMs, pressAddress);
    // Ready before the page may block: the press goes through it then.
    const client = await page.createCDPSession();
    await page.goto(files.session.base + 'index.html', { waitUntil: 'domcontentloaded' });
    return { context, page, client };
}

// The halves of a press, each sent to the browser's input without waiting
// for the page to take it.
const presses = {
    click(client, point) {
        const send = (type) => client.send('Input.dispatchMouseEvent', {
            type, x: point.x, y: point.y, button: 'left', buttons: type === 'mousePressed' ? 1 : 0, clickCount: 1,
        });
        return { down: () => send('mousePressed'), up: () => send('mouseReleased') };
    },
    tap(client, point) {
        const send = (type, touchPoints) => client.send('Input.dispatchTouchEvent', { type, touchPoints });
        return { down: () => send('touchStart', [point]), up: () => send('touchEnd', []) };
    },
};

// Long enough for the browser to hand the press on to the blocked page.
const kPressOnItsWay = 300;

async function pressAfterTheFirstFrame(t, { afterMs, kind, held }) {
    const server = await pressServer();
    const { context, page, client } = await freshVisit(kind === 'tap', afterMs,
        `http://127.0.0.1:${server.address().port}/press`);
    try {
        let press = null;
        const sent = [];
        server.pressWith(async (point) => {
            press = presses[kind](client, point);
            sent.push(press.down().catch(() => {}));
            if (!held) {
                sent.push(press.up().catch(() => {}));
            }
            await h.sleep(kPressOnItsWay);
        });
        await h.waitForGame(page);
        if (held) {
            await h.waitForState(page, (s) => s.playing, `the game started by a press held from ${afterMs} ms`, 30000);
            await Promise.all(sent);
            await press.up();
        }
        const started = await h.waitForState(page, (s) => s.playing, `the game started by a press at ${afterMs} ms`,
            30000);
        await Promise.all(sent);
        await h.waitFrames(page, 6);
        const now = await h.state(page);
        assert.equal(now.level, 0);
        assert.equal(now.movesLeft, started.movesLeft, 'the press started the game and made no move');
        const sounds = await h.hook(page, 'sounds');
        assert.deepEqual(sounds.map(({ name, loop }) => ({ name, loop: Boolean(loop) })),
            [{ name: 'musica', loop: true }], 'the music with the first level, and nothing before it');
        assert.deepEqual(page.errors, []);
        await client.detach();
    } finally {
        const seen = await page.evaluate(() => ({ first: window.twinflip.firstFrameAt, blocked: window.pressBlockedAt,
            tasks: window.longTasks, presses: window.notedPresses })).catch(() => null);
        if (seen) {
            const from = (ms) => Math.round(ms - seen.first);
            t.diagnostic(`blocked for the press at ${Math.round(seen.blocked)} ms; long tasks from the first frame: ` +
                `${seen.tasks.map((task) => `${from(task.start)} + ${Math.round(task.duration)}`).join(', ')} ms`);
            t.diagnostic(`presses: ${seen.presses.map((p) => `${p.type} at ${from(p.at)} ms, frame ${p.frame}`)
                .join('; ')}`);
        }
        await context.close();
        server.close();
    }
}

describe('the first press on a fresh visit\'s title', { concurrency: 1 }, () => {
    const cases = [
        { afterMs: 0, kind: 'click', held: false },
        { afterMs: 100, kind: 'click', held: false },
        { afterMs: 500, kind: 'click', held: false },
        { afterMs: 0, kind: 'tap', held: false },
        { afterMs: 100, kind: 'tap', held: false },
        { afterMs: 500, kind: 'tap', held: false },
        { afterMs: 100, kind: 'click', held: true },
    ];
    for (const which of cases) {
        const what = `${which.held ? 'held' : 'quick'} ${which.kind} ${which.afterMs} ms after the first title frame`;
        test(`a ${what} starts the game, once`, (t) => pressAfterTheFirstFrame(t, which));
    }
});

// The desktop build's own sound files (the folder TWINFLIP_SOUNDS names).
const desktopSounds = process.env.TWINFLIP_SOUNDS;

test('the sounds made beside the page are the desktop\'s files, byte for byte', {
    skip: desktopSounds && fs.existsSync(desktopSounds) ? false : 'TWINFLIP_SOUNDS names no folder of sound files',
}, async () => {
    const context = await files.session.browser.createBrowserContext();
    try {
        const page = await h.openTab(context, files.session.base + 'index.html');
        const names = ['musica.wav', 'musica2.wav', 'musica3.wav', 'change.wav', 'ok.wav', 'fail.wav'];
        // Made, and every file written into the page's memory.
        await page.waitForFunction(() => window.Module.soundWorker === 1, { timeout: 60000, polling: 50 });
        for (const name of names) {
            const made = Buffer.from(await page.evaluate((file) => btoa(Array.from(FS.readFile('/sounds/' + file),
                (byte) => String.fromCharCode(byte)).join('')), name), 'base64');
            const desktop = fs.readFileSync(path.join(desktopSounds, name));
            assert.ok(made.equals(desktop), `${name}: ${made.length} bytes made beside the page, ` +
                `${desktop.length} in the desktop's file, and they differ`);
        }
    } finally {
        await context.close();
    }
});
