// SPDX-License-Identifier: MIT
// history.test.js -- the page as a player's home: every game kept in the
// browser's storage across reloads and browser launches on one profile, the
// scores list as the desktop's `twinflip --scores` prints it, the newest 100
// games kept in the desktop's order, a storage that refuses costing one line, the closing screen's
// code copied, and the page installable and playing with the server gone.
'use strict';

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const h = require('./harness');

const browserPath = process.env.TWINFLIP_CHROMIUM || '/usr/bin/chromium';
const codeTool = process.env.TWINFLIP_CODE_TOOL || path.join(h.root, 'build-web-tools', 'bin', 'twinflip-code');
const desktopGame = process.env.TWINFLIP_GAME || path.join(h.root, 'build-web-tools', 'bin', 'twinflip');
const solved = fs.readFileSync(path.join(h.replayDir, 'solved.replay'), 'utf8');

let scratch;
let profile;
let server;
let base;
let browser;

function freePort() {
    return new Promise((resolve, reject) => {
        const probe = net.createServer();
        probe.on('error', reject);
        probe.listen(0, '127.0.0.1', () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

// The page served as the harness serves it, but stoppable mid-file, on one
// port for the whole file so the origin (and so the storage) stays the same.
let port;
async function serve() {
    port = port || await freePort();
    server = await serveFolder(h.pageDir, port);
    base = `http://127.0.0.1:${port}/`;
}

async function serveFolder(folder, at) {
    const child = childProcess.spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', String(at),
        '--directory', folder], { stdio: 'ignore' });
    for (let tries = 0; tries < 400; tries++) {
        const up = await fetch(`http://127.0.0.1:${at}/index.html`).then((answer) => answer.ok, () => false);
        if (up) {
            return child;
        }
        await h.sleep(50);
    }
    child.kill('SIGKILL');
    throw new Error('the static server did not answer');
}

function stopServing() {
    server?.kill('SIGKILL');
    server = null;
}

// A browser on the file's own profile, so a second launch finds what the
// first kept.
async function launch() {
    browser = await puppeteer.launch({
        executablePath: browserPath,
        headless: true,
        userDataDir: profile,
        args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--mute-audio',
            '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
            '--disable-backgrounding-occluded-windows'],
        protocolTimeout: h.kProtocolTimeout,
    });
    await browser.defaultBrowserContext().overridePermissions(base,
        ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
}

async function closeBrowser() {
    const child = browser?.process();
    await Promise.race([browser?.close(), h.sleep(5000)]);
    if (child && child.exitCode === null) {
        child.kill('SIGKILL');
    }
    browser = null;
}

async function open({ refuseStorage = false } = {}) {
    const page = await browser.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    if (refuseStorage) {
        await page.evaluateOnNewDocument(() => {
            IDBFactory.prototype.open = () => {
                throw new DOMException('storage is switched off in this test', 'SecurityError');
            };
        });
    }
    await page.setViewport({ width: 1000, height: 700, deviceScaleFactor: 1 });
    await page.goto(base + 'index.html', { waitUntil: 'load' });
    await page.waitForFunction(() => window.twinflip && window.twinflip.ready === true,
        { timeout: 20000, polling: 20 });
    await gamesRead(page);
    return page;
}

// The first game starts once the kept games have been read.
async function gamesRead(page) {
    await page.waitForFunction(() => window.twinflip && window.twinflip.ready === true &&
        window.twinflip.storageOpened(), { timeout: 20000, polling: 20 });
}

// The desktop's order of kept replays: by the second each game began, then
// a later game of one second ("-2" and on, as the fed games here are) after
// an earlier one.
function inDesktopOrder(a, b) {
    const key = (name) => {
        const [, stamp, suffix] = /^(.*Z)(?:-(\d+))?\.replay$/.exec(name);
        return [stamp, Number(suffix || 1)];
    };
    const [stampA, suffixA] = key(a);
    const [stampB, suffixB] = key(b);
    return stampA !== stampB ? (stampA < stampB ? -1 : 1) : suffixA - suffixB;
}

async function kept(page) {
    return page.evaluate(() => window.twinflip.keptGames());
}

async function keptBytes(page, name) {
    return Buffer.from(await page.evaluate((file) => Array.from(window.twinflip.keptBytes(file) || []), name));
}

// What the page's "Games" panel offers to download, each link's bytes.
async function listedDownload(page, name) {
    await page.evaluate(() => {
        const panel = document.getElementById('history');
        panel.open = false;
        panel.open = true;
    });
    await page.waitForSelector(`#kept a.download[data-replay="${name}"]`, { timeout: 5000 });
    return Buffer.from(await page.evaluate(async (file) => {
        const link = document.querySelector(`#kept a.download[data-replay="${file}"]`);
        link.addEventListener('click', (event) => event.preventDefault(), { once: true });
        link.click();
        const answer = await fetch(link.href);
        return Array.from(new Uint8Array(await answer.arrayBuffer()));
    }, name));
}

// The kept game whose bytes are the replay the page recorded of its last game.
async function keptNameOfLastGame(page) {
    return page.evaluate(() => {
        const text = window.twinflip.replayText();
        return window.twinflip.keptGames().find((name) =>
            new TextDecoder().decode(window.twinflip.keptBytes(name)) === text) || null;
    });
}

async function leave(page) {
    // A tab in the background may never answer a click.
    await page.bringToFront();
    await page.click('#leave');
    await h.waitForState(page, (s) => s.over, 'the game to end');
    await page.evaluate(() => window.twinflip.saved());
}

// The title offers no Leave: Esc ends the game there, as on the desktop.
async function leaveTitle(page) {
    await page.bringToFront();
    await page.keyboard.press('Escape');
    await h.waitForState(page, (s) => s.over, 'the game to end on its title');
    await page.evaluate(() => window.twinflip.saved());
}

// Every game is fed from a title just opened. At speed 256 its first level
// may be over before a look at the page sees it: the game has started once
// it is in play, at whichever level.
async function feed(page, text, speed) {
    assert.equal(await page.evaluate((replay, fast) => window.twinflip.feed(replay, fast), text, speed), true);
    await h.waitForState(page, (s) => s.playing && !s.over && !s.closing, 'the fed game to start');
}

before(async () => {
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'twinflip-history-'));
    profile = path.join(scratch, 'profile');
    await serve();
    await launch();
});
after(async () => {
    await closeBrowser();
    stopServing();
    fs.rmSync(scratch, { recursive: true, force: true });
});

describe('every game kept in the browser', { concurrency: false }, () => {

    test('a game played and left keeps its replay, the same bytes, through a reload and a new launch', async () => {
        let page = await open();
        assert.equal((await kept(page)).length, 0, 'a new profile keeps nothing while the game is on its title');
        // The first few levels of a whole game, then the leave control.
        await feed(page, solved, 256);
        await h.waitForState(page, (s) => s.level >= 2, 'two levels played', 30000);
        await leave(page);
        const names = await kept(page);
        const leftName = await keptNameOfLastGame(page);
        assert.equal(names.length, 1, 'the game played is kept');
        assert.ok(names.includes(leftName), `${leftName} is kept`);
        const leftBytes = Buffer.from(await page.evaluate(() => window.twinflip.replayText()));
        assert.deepEqual(await keptBytes(page, leftName), leftBytes, 'the kept replay is what the game recorded');
        assert.ok(leftBytes.toString().startsWith('twinflip-replay 1 '));
        const shown = await h.state(page);

        await page.reload({ waitUntil: 'load' });
        await gamesRead(page);
        assert.deepEqual(await listedDownload(page, leftName), leftBytes, 'listed after a reload');
        await page.close();

        await closeBrowser();
        await launch();
        page = await open();
        assert.deepEqual(await listedDownload(page, leftName), leftBytes, 'listed after the browser reopened');
        if (fs.existsSync(codeTool)) {
            const file = path.join(scratch, leftName);
            fs.writeFileSync(file, leftBytes);
            // A game left early draws no code, which the verifier says, failing.
            const read = childProcess.spawnSync(codeTool, ['--replay', file], { encoding: 'utf8' }).stdout;
            assert.match(read, new RegExp(`^score: ${shown.score}$`, 'm'), `the verifier's reading: ${read}`);
            // The levels before the one on the screen when the game was left.
            assert.match(read, new RegExp(`^levels played: ${shown.level}$`, 'm'), `the verifier's reading: ${read}`);
        }
        await page.close();
    });

    test('visits that never leave the title keep no game and push none out', async () => {
        let page = await open();
        const before = await kept(page);
        await page.close();
        for (let visit = 0; visit < 3; visit++) {
            page = await open();
            // Long enough on the title for the page's saves every 3 s.
            await h.sleep(3500);
            await page.evaluate(() => window.twinflip.saved());
            await page.close();
        }
        page = await open();
        assert.deepEqual(await kept(page), before);
        await page.close();
    });

    test('a finished game leaves its line with the code shown, which the copy button copies', async () => {
        const page = await open();
        await feed(page, solved, 256);
        await h.waitForState(page, (s) => s.closing, 'the closing screen', 80000);
        const code = await page.evaluate(() => window.twinflip.code());
        assert.match(code, /^[0-9A-Za-z]{12}$/);
        await page.waitForSelector('#code:not([hidden])', { timeout: 5000 });
        assert.equal(await page.$eval('#code-text', (element) => element.textContent), code);
        const size = await page.$eval('#code-text', (element) => parseFloat(getComputedStyle(element).fontSize));
        assert.ok(size >= 24, `the code is large: ${size}px`);

        await page.bringToFront();
        await page.click('#copy-code');
        await page.waitForFunction(() => document.getElementById('copy-code').textContent === 'Copied',
            { timeout: 5000 });
        assert.equal(await page.evaluate(() => navigator.clipboard.readText()), code);

        await page.evaluate(() => window.twinflip.saved());
        const scores = await page.evaluate(() => window.twinflip.scores());
        const state = await h.state(page);
        assert.match(scores, new RegExp(`\\s${state.score}\\s+${state.failed}\\s+${code}\\s`), scores);
        await page.keyboard.press('Escape');
        await h.waitForState(page, (s) => s.over, 'the closing screen left');
        await page.evaluate(() => window.twinflip.saved());
        // The page's input, fed look by look, played the very game the
        // replay holds: the kept replay is its lines, under this version's header.
        assert.notEqual(await keptNameOfLastGame(page), null, 'the finished game is kept');
        const recorded = await page.evaluate(() => window.twinflip.replayText());
        assert.equal(recorded.slice(recorded.indexOf('\n')), solved.slice(solved.indexOf('\n')));
        await page.close();
    });

    test('the list orders the best ten and the latest as the desktop does; the newest 100 games stay', async () => {
        const page = await open();
        await leaveTitle(page);
        const before = await kept(page);
        // 101 games kept at once by the game's own keeping code, a second apart.
        // Older than any game played here, so that these are the ones that go
        // as later tests start games.
        const first = 1600000000;
        assert.equal(await page.evaluate((at) => window.twinflip.keepGames(101, at, true), first), 101);
        const names = await kept(page);
        assert.equal(names.length, 100);
        const all = [...before, ...Array.from({ length: 101 }, (_, i) =>
            new Date((first + i) * 1000).toISOString().replace(/:/g, '-').replace('.000', '') + '.replay')]
            .sort(inDesktopOrder);
        assert.deepEqual(names, all.slice(all.length - 100), 'the oldest games went');

        // The desktop's own --scores over the same folder prints the same table.
        const scores = await page.evaluate(() => window.twinflip.scores());
        const data = path.join(scratch, 'data');
        fs.mkdirSync(path.join(data, 'twinflip', 'games'), { recursive: true });
        const files = await page.evaluate(() => {
            const folder = '/twinflip-data/twinflip';
            const read = (file) => new TextDecoder().decode(FS.readFile(`${folder}/${file}`));
            return { scores: read('scores.tsv'), games: FS.readdir(`${folder}/games`).filter((n) => n.endsWith('.replay')) };
        });
        fs.writeFileSync(path.join(data, 'twinflip', 'scores.tsv'), files.scores);
        for (const name of files.games) {
            fs.writeFileSync(path.join(data, 'twinflip', 'games', name), '');
        }
        if (fs.existsSync(desktopGame)) {
            const desktop = childProcess.execFileSync(desktopGame, ['--scores'],
                { encoding: 'utf8', env: { ...process.env, XDG_DATA_HOME: data } });
            assert.equal(scores.split(data).join('/twinflip-data'), desktop.split(data).join('/twinflip-data'));
        }
        // The page's table lists those rows in that order, each to download and watch.
        await page.evaluate(() => {
            document.getElementById('history').open = true;
        });
        await page.waitForSelector('#scores tr.latest', { timeout: 5000 });
        const rows = await page.$$eval('#scores tr.best, #scores tr.latest', (trs) => trs.map((tr) =>
            [tr.className, ...Array.from(tr.cells).slice(0, 5).map((cell) => cell.textContent)].join(' ')));
        const printed = scores.split('\n').filter((line) => /^\s*\d+\s+\d{4}-/.test(line))
            .map((line) => line.trim().split(/\s+/).slice(0, 6));
        assert.equal(rows.length, 11, `${rows.join('\n')}\n${scores}`);
        assert.deepEqual(rows.map((row) => row.split(' ').slice(1, 7)), printed);
        assert.deepEqual(rows.map((row) => row.split(' ')[0]), [...Array(10).fill('best'), 'latest']);
        // A game whose replay has gone is listed without one.
        const stillKept = scores.split('\n').filter((line) => /^\s*\d+\s+\d{4}-/.test(line) &&
            !line.endsWith('(no longer kept)')).length;
        assert.equal(await page.$$eval('#scores button.watch', (buttons) => buttons.length), stillKept);
        assert.equal(await page.$$eval('#scores a.download', (links) => links.length), stillKept);

        // "watch" shows the kept game at the chosen speed.
        await page.select('#speed', '4');
        await page.click('#scores tr.latest button.watch');
        await page.waitForFunction(() => / at 4 times speed$/.test(document.title), { timeout: 10000 });
        await page.close();
    });

    test('two games begun in one second are listed in the order the desktop keeps them', async () => {
        const page = await open();
        await leaveTitle(page);
        // The desktop's history names the second game of a second "-2" and
        // counts it after the first, which a plain sort of the names does not.
        const second = 1700000000;
        for (let game = 0; game < 2; game++) {
            assert.equal(await page.evaluate((at) => window.twinflip.keepGames(1, at, false), second), 1);
        }
        const stamp = new Date(second * 1000).toISOString().replace(/:/g, '-').replace('.000', '');
        const [first, next] = [`${stamp}.replay`, `${stamp}-2.replay`];
        const names = await kept(page);
        assert.ok(names.includes(first) && names.indexOf(next) === names.indexOf(first) + 1, names.join('\n'));
        // The "Games" panel lists them newest first.
        await page.evaluate(() => {
            const panel = document.getElementById('history');
            panel.open = false;
            panel.open = true;
        });
        await page.waitForSelector(`#kept a.download[data-replay="${next}"]`, { timeout: 5000 });
        const listed = await page.$$eval('#kept a.download', (links) => links.map((link) => link.dataset.replay));
        assert.equal(listed.indexOf(first), listed.indexOf(next) + 1, listed.join('\n'));
        await page.close();
    });

    test('a browser that refuses its storage costs one line; the game plays on', async () => {
        const page = await open({ refuseStorage: true });
        const line = await page.$eval('#storage', (element) => (element.hidden ? '' : element.textContent));
        assert.match(line, /keeps no games/);
        assert.equal(line.split('\n').length, 1);
        await feed(page, solved, 256);
        await h.waitForState(page, (s) => s.level >= 1, 'a level played', 30000);
        await leave(page);
        assert.equal((await kept(page)).length, 1, 'the game played kept for the visit');
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test('a second tab of the game says so in one line and leaves the first one\'s games alone', async () => {
        const first = await open();
        const second = await open();
        assert.equal(await first.$eval('#storage', (element) => element.hidden), true);
        assert.match(await second.$eval('#storage', (element) => (element.hidden ? '' : element.textContent)),
            /open in another tab/);
        await feed(first, solved, 256);
        await h.waitForState(first, (s) => s.level >= 1, 'a level played in the first tab', 30000);
        await leave(first);
        await leaveTitle(second);
        const kept = await keptNameOfLastGame(first);
        assert.notEqual(kept, null);
        await second.close();
        await first.reload({ waitUntil: 'load' });
        await gamesRead(first);
        assert.ok((await first.evaluate(() => window.twinflip.keptGames())).includes(kept),
            'the second tab did not write over the first one\'s games');
        await first.close();
    });

    test('installable, and with the server gone it loads, plays level 0 and keeps its game', async () => {
        const page = await open();
        await page.evaluate(() => navigator.serviceWorker.ready);
        const cdp = await page.createCDPSession();
        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, []);
        const manifest = await cdp.send('Page.getAppManifest');
        assert.deepEqual(manifest.errors, []);
        const before = await kept(page);

        stopServing();
        await page.reload({ waitUntil: 'load' });
        await gamesRead(page);
        await feed(page, solved, 256);
        await h.waitForState(page, (s) => s.level >= 1, 'level 0 played offline', 30000);
        assert.equal(await page.evaluate(() => window.Module.soundWorker), 1, 'the sounds made by their worker offline');
        await leave(page);
        assert.notEqual(await keptNameOfLastGame(page), null, 'the game played offline is kept');
        assert.equal(before.length, 100);
        assert.deepEqual(page.errors, []);
        await page.close();
        await serve();
    });
});

describe('a new version of the page', () => {
    test('is cached whole beside the old, and replaces it whole once no page of the old one is open', async () => {
        // A copy of the page on an origin of its own, rebuilt in place below.
        const site = path.join(scratch, 'site');
        fs.cpSync(h.pageDir, site, { recursive: true });
        const sitePort = await freePort();
        const siteServer = await serveFolder(site, sitePort);
        const address = `http://127.0.0.1:${sitePort}/index.html`;
        const visit = async () => {
            const page = await browser.newPage();
            await page.goto(address, { waitUntil: 'load' });
            await page.waitForFunction(() => window.twinflip && window.twinflip.ready === true,
                { timeout: 20000, polling: 20 });
            return page;
        };
        const style = (page) => page.evaluate(() => fetch('page.css').then((answer) => answer.text()));
        const cacheNames = (page) => page.evaluate(() => caches.keys());
        try {
            let page = await visit();
            await page.evaluate(() => navigator.serviceWorker.ready);
            const oldNames = await cacheNames(page);
            assert.equal(oldNames.length, 1);
            assert.match(oldNames[0], /^twinflip-\d+\.\d+-[0-9a-f]{16}$/);
            const oldStyle = await style(page);

            // The new build: one file changed, the worker's list and name made again.
            fs.appendFileSync(path.join(site, 'page.css'), '/* the new version */\n');
            childProcess.execFileSync('cmake', [`-DPAGE_FOLDER=${site}`,
                `-DTEMPLATE=${path.join(h.root, 'src', 'web', 'service-worker.js.in')}`, '-DVERSION=1.1', '-P',
                path.join(h.root, 'src', 'web', 'cache_name.cmake')]);

            // The next visit is still the old version, every file of it,
            // while the new one is cached beside it.
            await page.reload({ waitUntil: 'load' });
            await page.waitForFunction(async () => {
                const registration = await navigator.serviceWorker.getRegistration();
                return registration && registration.waiting !== null;
            }, { timeout: 30000, polling: 100 });
            assert.equal(await style(page), oldStyle);
            const both = await cacheNames(page);
            assert.equal(both.length, 2);
            assert.ok(both.includes(oldNames[0]));
            await page.close();

            // With the old page closed, the next visit is the new version,
            // and the old cache is gone. The browser lets the new version
            // take over a moment after the old page's last client (its
            // sounds' worker included) has gone: a visit made before then is
            // still the old version, whole, and the next one is the new.
            page = await visit();
            for (let tries = 0; tries < 20 && (await style(page)) === oldStyle; tries++) {
                await page.close();
                await h.sleep(250);
                page = await visit();
            }
            assert.match(await style(page), /the new version/);
            await page.waitForFunction((old) => caches.keys().then((names) => names.length === 1 && names[0] !== old),
                { timeout: 10000, polling: 100 }, oldNames[0]);
            await page.close();
        } finally {
            siteServer.kill('SIGKILL');
        }
    });
});
