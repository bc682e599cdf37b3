// SPDX-License-Identifier: MIT
// harness.js -- the page in a real headless Chromium for the browser tests:
// serves the built page on 127.0.0.1, opens it at a viewport size, reads its
// canvas back, presses on it at picture coordinates, compares the picture with
// the desktop's golden PNGs, and stops the server and the browser however a
// test ends.
'use strict';

const { before, after } = require('node:test');
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { PNG } = require('pngjs');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '..', '..');
// What the ctest registration passes; the defaults suit a run from the
// work tree after scripts/web.sh --build-only.
const pageDir = process.env.TWINFLIP_WEB_PAGE || path.join(root, 'build-web', 'test-page');
const failureDir = process.env.TWINFLIP_WEB_FAILURES || path.join(root, 'build-web', 'tests', 'web-failures');
const browserPath = process.env.TWINFLIP_CHROMIUM || '/usr/bin/chromium';
const goldenDir = path.join(root, 'tests', 'golden');
const replayDir = path.join(root, 'tests', 'replays');

// A wait inside the page (waitForFunction) is one call to the browser that
// lasts as long as the wait: the longest, for a whole game watched on a busy
// machine, is 240 s, and its own timeout, not the call's, must end it.
const kProtocolTimeout = 300000;

const kWidth = 640;
const kHeight = 480;

// Everything started here, stopped by stopAll() and, should the test process
// die first, by its exit.
const started = [];
process.on('exit', () => {
    for (const thing of started) {
        if (thing.kill) {
            thing.kill('SIGKILL');
        }
    }
});

function freePort() {
    return new Promise((resolve, reject) => {
        const probe = net.createServer();
        probe.unref();
        probe.on('error', reject);
        probe.listen(0, '127.0.0.1', () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

function answers(url) {
    return new Promise((resolve) => {
        const request = http.get(url, (response) => {
            response.resume();
            resolve(response.statusCode === 200);
        });
        request.on('error', () => resolve(false));
        request.setTimeout(1000, () => {
            request.destroy();
            resolve(false);
        });
    });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page folder served by Python's static server, as a player would serve
// it: its address once index.html answers.
async function startServer() {
    assert.ok(fs.existsSync(path.join(pageDir, 'index.html')), `no page built in ${pageDir}`);
    const port = await freePort();
    const server = childProcess.spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', String(port),
        '--directory', pageDir], { stdio: ['ignore', 'ignore', 'pipe'] });
    started.push(server);
    let errors = '';
    server.stderr.on('data', (chunk) => {
        errors = (errors + chunk).slice(-4000);
    });
    const base = `http://127.0.0.1:${port}/`;
    // Python takes a few seconds to start on a busy machine.
    for (let tries = 0; tries < 600; tries++) {
        if (server.exitCode !== null) {
            break;
        }
        if (await answers(base + 'index.html')) {
            server.base = base;
            return server;
        }
        await sleep(50);
    }
    server.kill('SIGKILL');
    throw new Error(`the static server did not answer on ${base}: ${errors}`);
}

async function startBrowser() {
    const browser = await puppeteer.launch({
        executablePath: browserPath,
        headless: true,
        args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--mute-audio', '--force-color-profile=srgb',
            // Several pages of one browser play at once: none of them is a
            // background tab whose timers may be slowed.
            '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
            '--disable-backgrounding-occluded-windows'],
        protocolTimeout: kProtocolTimeout,
    });
    started.push(browser.process());
    return browser;
}

// What a test file shares: a session started before its first test and
// closed after its last (`files.session`), and a scratch folder of its own,
// removed after (`files.scratch`).
function sessionForThisFile() {
    const files = {};
    before(async () => {
        files.session = await startSession();
        files.scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'twinflip-web-'));
    });
    after(async () => {
        await files.session?.close();
        if (files.scratch) {
            fs.rmSync(files.scratch, { recursive: true, force: true });
        }
    });
    return files;
}

// A server and a browser for one test file; `close` stops both.
async function startSession() {
    const server = await startServer();
    let browser;
    try {
        browser = await startBrowser();
    } catch (error) {
        server.kill('SIGKILL');
        throw error;
    }
    return {
        base: server.base,
        browser,
        // Opens the page in a new tab of the given CSS size and waits for its
        // first frame.
        async open(size = {}) {
            return openTab(browser, server.base + 'index.html', size);
        },
        async close() {
            try {
                await Promise.race([browser.close(), sleep(5000)]);
            } finally {
                const child = browser.process();
                if (child && child.exitCode === null) {
                    child.kill('SIGKILL');
                }
                server.kill('SIGKILL');
            }
        },
    };
}

// Opens the page at the address in a new tab of the given CSS size and waits
// for its first frame. Console lines, page errors and the addresses asked
// for are kept on the page.
async function openTab(browser, address, { width = 800, height = 600, touch = false } = {}) {
    const page = await browser.newPage();
    page.consoleLines = [];
    page.errors = [];
    page.requests = [];
    page.on('console', (message) => page.consoleLines.push(message.text()));
    page.on('pageerror', (error) => page.errors.push(String(error)));
    page.on('request', (request) => page.requests.push(request.url()));
    await page.setViewport({ width, height, deviceScaleFactor: 1, hasTouch: touch, isMobile: touch });
    await page.goto(address, { waitUntil: 'load' });
    // Five tabs opening at once on a busy machine (the replays test) may
    // each take many seconds to compile the game and start it.
    await waitForGame(page);
    return page;
}

// Waits for the game's first frame on a page just loaded.
async function waitForGame(page) {
    await page.waitForFunction(() => window.twinflip && window.twinflip.ready === true,
        { timeout: 90000, polling: 20 });
}

// The canvas's pixels as the game drew them: 640 by 480, RGBA. Given the
// colour of a pixel, waits (up to 15 s) for a frame that shows it there and
// takes that frame, read in the same turn of the page's loop as the pixel.
async function canvasPixels(page, { x = 0, y = 0, colour = null } = {}) {
    const encoded = await page.evaluate(async (at) => {
        const canvas = document.getElementById('picture');
        const context = canvas.getContext('2d');
        const end = Date.now() + 15000;
        while (at.colour !== null) {
            const [r, g, b] = context.getImageData(at.x, at.y, 1, 1).data;
            if (r === at.colour[0] && g === at.colour[1] && b === at.colour[2]) {
                break;
            }
            if (Date.now() > end) {
                throw new Error(`no frame showed ${at.colour} at (${at.x}, ${at.y})`);
            }
            await new Promise((resolve) => setTimeout(resolve, 2));
        }
        const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000) {
            text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        }
        return { width: canvas.width, height: canvas.height, data: btoa(text) };
    }, { x, y, colour });
    assert.equal(encoded.width, kWidth);
    assert.equal(encoded.height, kHeight);
    return { width: encoded.width, height: encoded.height, data: Buffer.from(encoded.data, 'base64') };
}

function pixel(picture, x, y) {
    const i = 4 * (y * picture.width + x);
    return [picture.data[i], picture.data[i + 1], picture.data[i + 2]];
}

function readPng(file) {
    const png = PNG.sync.read(fs.readFileSync(file));
    return { width: png.width, height: png.height, data: png.data };
}

function savePng(picture, name) {
    fs.mkdirSync(failureDir, { recursive: true });
    const png = new PNG({ width: picture.width, height: picture.height });
    picture.data.copy(png.data);
    const file = path.join(failureDir, name + '.png');
    fs.writeFileSync(file, PNG.sync.write(png));
    return file;
}

// Pixels where two pictures differ in red, green or blue, within the
// rectangle [x0, x1) by [y0, y1) (the whole picture by default) and, given a
// mask, where it holds.
function differences(picture, expected, { x0 = 0, y0 = 0, x1 = kWidth, y1 = kHeight, mask = null } = {}) {
    const found = [];
    for (let y = y0; y < y1; y++) {
        for (let x = x0; x < x1; x++) {
            if (mask && !mask(x, y)) {
                continue;
            }
            const a = pixel(picture, x, y);
            const b = pixel(expected, x, y);
            if (a[0] !== b[0] || a[1] !== b[1] || a[2] !== b[2]) {
                found.push({ x, y, page: a, golden: b });
            }
        }
    }
    return found;
}

// Asserts that the picture equals the expected one in the region; saves the
// picture under the failures folder when it does not.
function assertPicture(picture, expected, what, savedName, region) {
    assert.equal(expected.width, kWidth);
    assert.equal(expected.height, kHeight);
    const found = differences(picture, expected, region);
    if (found.length > 0) {
        const saved = savePng(picture, savedName);
        const first = found[0];
        assert.fail(`${found.length} pixels differ from ${what}, the first at (${first.x}, ${first.y}): ` +
            `page ${first.page}, expected ${first.golden}; the page's picture is in ${saved}`);
    }
}

// The same against a golden PNG of the desktop's.
function assertGolden(picture, goldenName, savedName, region) {
    assertPicture(picture, readPng(path.join(goldenDir, goldenName + '.png')), goldenName + '.png', savedName, region);
}

// The desktop's picture of a replay's last look, drawn headless by the
// library from the same looks (the program TWINFLIP_DESKTOP_FRAME names).
function desktopFrame(replayText) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'twinflip-web-'));
    try {
        const replay = path.join(folder, 'look.replay');
        const frame = path.join(folder, 'frame.png');
        fs.writeFileSync(replay, replayText);
        const run = childProcess.spawnSync(process.env.TWINFLIP_DESKTOP_FRAME, [], { encoding: 'utf8',
            env: { ...process.env, TWINFLIP_REPLAY: replay, TWINFLIP_FRAME: frame }, timeout: 60000 });
        assert.equal(run.status, 0, `the desktop's frame: ${run.stdout}${run.stderr}`);
        return readPng(frame);
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
}

// What the page shows of its canvas on the screen, read from a screenshot
// of the canvas's box: each screen pixel must be the colour of the picture's
// pixel under it (nearest neighbour; at an edge between two, either), never
// a blend of them, whatever the scale.
async function assertShownCrisply(page, picture, savedName) {
    const { box } = await pagePoint(page, 0, 0);
    const clip = { x: Math.ceil(box.left), y: Math.ceil(box.top),
        width: Math.floor(box.left + box.width) - Math.ceil(box.left),
        height: Math.floor(box.top + box.height) - Math.ceil(box.top) };
    const shot = PNG.sync.read(await page.screenshot({ type: 'png', clip }));
    const sx = kWidth / box.width;
    const sy = kHeight / box.height;
    const under = (at, start, step, most) => {
        const centre = (at + 0.5 + start) * step;
        return [Math.floor(centre), Math.floor(centre - 0.5), Math.floor(centre + 0.5)]
            .map((value) => Math.min(Math.max(value, 0), most - 1));
    };
    let wrong = 0;
    let first = '';
    for (let y = 0; y < shot.height; y++) {
        const rows = under(y, clip.y - box.top, sy, kHeight);
        for (let x = 0; x < shot.width; x++) {
            const i = 4 * (y * shot.width + x);
            const seen = [shot.data[i], shot.data[i + 1], shot.data[i + 2]];
            const columns = under(x, clip.x - box.left, sx, kWidth);
            const matched = rows.some((row) => columns.some((column) => {
                const want = pixel(picture, column, row);
                return want[0] === seen[0] && want[1] === seen[1] && want[2] === seen[2];
            }));
            if (!matched && wrong++ === 0) {
                first = `(${x}, ${y}) shows ${seen}, the picture ${pixel(picture, columns[0], rows[0])}`;
            }
        }
    }
    if (wrong > 0) {
        const saved = savePng({ width: shot.width, height: shot.height, data: shot.data }, savedName);
        assert.fail(`${wrong} screen pixels are not their picture pixel's colour, the first ${first}; ` +
            `the screenshot is in ${saved}`);
    }
}

// The picture as large as the stage lets it be: its width or its height
// that of the stage, within a device pixel, and its shape the game's.
async function assertFillsStage(page, what) {
    // Sized once the page's text around it has settled, by the browser's
    // next two frames.
    await page.bringToFront();
    const found = await page.evaluate(async () => {
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        const stage = document.getElementById('stage');
        const canvas = document.getElementById('picture').getBoundingClientRect();
        return { stageWidth: stage.clientWidth, stageHeight: stage.clientHeight, width: canvas.width,
            height: canvas.height };
    });
    const fills = found.stageWidth - found.width < 1.01 || found.stageHeight - found.height < 1.01;
    assert.ok(fills && found.width <= found.stageWidth + 0.01 && found.height <= found.stageHeight + 0.01,
        `${what}: the picture fills its stage: ${JSON.stringify(found)}`);
    assert.ok(Math.abs(found.width * kHeight - found.height * kWidth) <= 2 * kWidth,
        `${what}: the picture keeps its shape: ${JSON.stringify(found)}`);
    return found.width / kWidth;
}

// Where a point of the picture lies in the page, through the canvas's box and
// its CSS scale.
async function pagePoint(page, x, y) {
    const box = await page.evaluate(() => {
        const canvas = document.getElementById('picture');
        const rect = canvas.getBoundingClientRect();
        const style = getComputedStyle(canvas);
        // The picture fills the content box: borders and padding lie outside it.
        const left = rect.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
        const top = rect.top + parseFloat(style.borderTopWidth) + parseFloat(style.paddingTop);
        const width = rect.width - parseFloat(style.borderLeftWidth) - parseFloat(style.borderRightWidth) -
            parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        const height = rect.height - parseFloat(style.borderTopWidth) - parseFloat(style.borderBottomWidth) -
            parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
        return { left, top, width, height };
    });
    const scaleX = box.width / kWidth;
    const scaleY = box.height / kHeight;
    return { x: box.left + (x + 0.5) * scaleX, y: box.top + (y + 0.5) * scaleY, scale: scaleX, box };
}

// The CSS scale of the picture.
async function pictureScale(page) {
    return (await pagePoint(page, 0, 0)).scale;
}

// A mouse click at a point of the picture: the pointer moves there, then the
// left button goes down and up.
async function clickAt(page, x, y) {
    const point = await pagePoint(page, x, y);
    await page.mouse.move(point.x, point.y);
    await page.mouse.down();
    await sleep(10);
    await page.mouse.up();
}

// Presses given straight to the browser's input, all sent at once, so the
// down and up of each come within a millisecond or so: `count` clicks.
async function quickClicksAt(page, x, y, count) {
    const point = await pagePoint(page, x, y);
    await page.mouse.move(point.x, point.y);
    const client = await page.createCDPSession();
    const sends = [];
    for (let i = 0; i < count; i++) {
        for (const type of ['mousePressed', 'mouseReleased']) {
            sends.push(client.send('Input.dispatchMouseEvent', {
                type, x: point.x, y: point.y, button: 'left', buttons: type === 'mousePressed' ? 1 : 0,
                clickCount: i + 1,
            }));
        }
    }
    await Promise.all(sends);
    await client.detach();
}

// Notes when the page's canvas gets each press and release, and which frame
// was on the canvas then: to show the presses a test sent were quick ones.
async function notePresses(page) {
    await page.evaluate(() => {
        window.notedPresses = [];
        for (const type of ['pointerdown', 'pointerup']) {
            window.addEventListener(type, (event) => window.notedPresses.push({
                type, at: performance.now(), frame: window.twinflip.frames,
            }), true);
        }
    });
}

// A tap of a finger at a point of the picture.
async function tapAt(page, x, y) {
    // A tab in the background may never answer a touch: this one comes to the front.
    await page.bringToFront();
    const point = await pagePoint(page, x, y);
    await page.touchscreen.tap(point.x, point.y);
}

async function state(page) {
    return page.evaluate(() => window.twinflip.state());
}

async function hook(page, name) {
    return page.evaluate((key) => {
        const value = window.twinflip[key];
        return JSON.parse(JSON.stringify(value));
    }, name);
}

// Waits until the page's state passes the test; returns it.
async function waitForState(page, test, what, timeout = 20000) {
    const end = Date.now() + timeout;
    let last;
    while (Date.now() < end) {
        last = await state(page);
        // null until the game's code has started
        if (last && test(last)) {
            return last;
        }
        await sleep(20);
    }
    throw new Error(`waited ${timeout} ms for ${what}; the state is ${JSON.stringify(last)}`);
}

// Has the page show the replay at the speed, as loading its file does, and
// waits until it does: the game on the page ends first.
async function watchReplay(page, text, speed) {
    assert.equal(await page.evaluate((replay, fast) => window.twinflip.watch(replay, fast), text, speed), true,
        'the page takes the replay');
    await page.waitForFunction(() => document.title.startsWith('twinflip: replay of'), { timeout: 20000, polling: 20 });
    // A short replay at speed may already have ended by now: what matters
    // is that the game on the page is the replay.
    const shown = await state(page);
    assert.equal(shown.watching, true);
}

// Waits until the page has presented `count` more frames.
async function waitFrames(page, count) {
    const from = await page.evaluate(() => window.twinflip.frames);
    await page.waitForFunction((until) => window.twinflip.frames >= until, { timeout: 20000, polling: 10 },
        from + count);
}

module.exports = {
    kProtocolTimeout, kWidth, kHeight, root, pageDir, failureDir, goldenDir, replayDir,
    sleep, startBrowser, startSession, sessionForThisFile, openTab, waitForGame, started, canvasPixels, pixel, readPng, savePng, differences, assertPicture, assertGolden, desktopFrame, assertShownCrisply, assertFillsStage,
    pagePoint, pictureScale, clickAt, quickClicksAt, notePresses, tapAt, state, hook, waitForState, watchReplay, waitFrames,
};
