// SPDX-License-Identifier: MIT
// competition.test.js -- the page's side of a competition, against the real
// twinflip-server of this build: a one-seed competition listed and played on
// its dealt seed, begun at once, a whole game fed through the page and sent
// from its closing screen (its code, Copy, name and Send clear of one
// another at six screen sizes), the entry on the board (JSON and page) and
// watched from there, the address the page's own again once left; the
// panel closed by its Close, Esc and a press outside, clear of its button,
// at the six sizes; a replay file sent from the panel. Served by a plain
// static server, the page shows nothing of competitions and refuses to
// watch another site's replay.
'use strict';

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const h = require('./harness');

// The server program of this build, as the build registering these tests
// passes it; without one, the server's tests are skipped, saying so.
const serverProgram = process.env.TWINFLIP_SERVER;
const noServer = serverProgram && fs.existsSync(serverProgram) ? false
    : 'no twinflip-server built (TWINFLIP_SERVER names none): the competition server is not part of this build';

// Names with what a page must never take for markup.
const kCompetitionName = 'Winter <b>cup</b> & "friends"';
const kEntrant = 'Ann <i>O\'Neil</i>';

const solved = fs.readFileSync(path.join(h.replayDir, 'solved.replay'), 'utf8');

// The screens a player has: phones upright and on its side, by touch; a
// tablet; desktops.
const kSizes = [
    { name: 'phone 360x740', width: 360, height: 740, touch: true },
    { name: 'phone 390x844', width: 390, height: 844, touch: true },
    { name: 'phone on its side 844x390', width: 844, height: 390, touch: true },
    { name: 'tablet 820x1180', width: 820, height: 1180, touch: true },
    { name: 'desktop 1440x900', width: 1440, height: 900, touch: false },
    { name: 'desktop 1920x1080', width: 1920, height: 1080, touch: false },
];

const rectOf = (page, selector) => page.$eval(selector, (element) => {
    const rect = element.getBoundingClientRect();
    return { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom,
        shown: !element.closest('[hidden]') && rect.width > 0 && rect.height > 0 };
});
const overlaps = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 &&
    b.top < a.bottom - 0.5;
const middle = (where) => [(where.left + where.right) / 2, (where.top + where.bottom) / 2];

async function pressAt(page, size, x, y) {
    if (size.touch) {
        await page.bringToFront();
        await page.touchscreen.tap(x, y);
    } else {
        await page.mouse.click(x, y);
    }
}

// Opens the Competitions panel from its button, which it leaves uncovered.
async function openCompetitions(page, size) {
    const opener = await rectOf(page, '#competitions summary');
    await pressAt(page, size, ...middle(opener));
    await page.waitForFunction(() => document.getElementById('competitions').open, { timeout: 5000 });
    const panel = await rectOf(page, '#competitions-panel');
    assert.ok(panel.shown && !overlaps(panel, opener), `${size.name}: the panel ${JSON.stringify(panel)} ` +
        `leaves its button ${JSON.stringify(opener)} uncovered`);
    assert.ok(panel.right <= size.width + 0.5 && panel.bottom <= size.height + 0.5,
        `${size.name}: the panel lies within the screen: ${JSON.stringify(panel)}`);
}
const competitionsOpen = (page) => page.$eval('#competitions', (element) => element.open);

// The closing screen's boxes at a size: the code, Copy, the name and Send
// each shown whole, on the screen once scrolled to, none over another.
async function assertClosingBoxesApart(page, size) {
    // A touch screen's controls are the page's own larger ones (set as the
    // page sets them on a first touch; a viewport made a touch screen
    // would load the page again).
    await page.setViewport({ width: size.width, height: size.height, deviceScaleFactor: 1 });
    await page.evaluate((touch) => document.documentElement.classList.toggle('touch', touch), size.touch);
    // The closing screen draws no new frames: the layout settles by the
    // browser's next two.
    await page.bringToFront();
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const parts = ['#code-text', '#copy-code', '#entry-name', '#entry-send'];
    const boxes = [];
    for (const selector of parts) {
        await page.$eval(selector, (element) => element.scrollIntoView({ block: 'nearest' }));
        const where = await rectOf(page, selector);
        assert.ok(where.shown, `${size.name}: ${selector} shows`);
        assert.ok(where.left >= -0.5 && where.right <= size.width + 0.5, `${size.name}: ${selector} lies ` +
            `within the width: ${JSON.stringify(where)}`);
        const topmost = await page.evaluate((x, y, wanted) => {
            const found = document.elementFromPoint(x, y);
            return found !== null && found.closest(wanted) !== null;
        }, ...middle(where), selector);
        assert.ok(topmost, `${size.name}: nothing covers ${selector}`);
        boxes.push(where);
    }
    const all = await Promise.all(parts.map((selector) => rectOf(page, selector)));
    for (let i = 0; i < all.length; i++) {
        for (let j = i + 1; j < all.length; j++) {
            assert.ok(!overlaps(all[i], all[j]), `${size.name}: ${parts[i]} ${JSON.stringify(all[i])} and ` +
                `${parts[j]} ${JSON.stringify(all[j])} overlap`);
        }
    }
}

// A JSON answer of the server, its status and body.
function getJson(address) {
    return new Promise((resolve, reject) => {
        const request = http.get(address, (response) => {
            let body = '';
            response.setEncoding('utf8');
            response.on('data', (chunk) => { body += chunk; });
            response.on('end', () => resolve({ status: response.statusCode, body: JSON.parse(body) }));
        });
        request.on('error', reject);
        request.setTimeout(20000, () => request.destroy(new Error(`no answer from ${address}`)));
    });
}

function today() {
    return new Date().toISOString().slice(0, 10);
}

// The server of this build on a free port of 127.0.0.1, serving the built
// page, its data in a folder of the test's: its address once it prints it.
function startServer(data) {
    // Its scratch folder for the entries it checks in the test's own, where
    // nothing else on the machine clears it away.
    const server = childProcess.spawn(serverProgram, ['--port', '0', '--data', data, '--page', h.pageDir],
        { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, TMPDIR: path.dirname(data) } });
    h.started.push(server);
    let said = '';
    let errors = '';
    server.stderr.on('data', (chunk) => { errors = (errors + chunk).slice(-4000); });
    return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`the server printed no address: ${errors}`)), 60000);
        server.stdout.on('data', (chunk) => {
            said += chunk;
            const found = /^(http:\/\/127\.0\.0\.1:[0-9]+\/)$/m.exec(said);
            if (found) {
                clearTimeout(timer);
                server.base = found[1];
                resolve(server);
            }
        });
        server.on('exit', (status) => reject(new Error(`the server ended with status ${status}: ${errors}`)));
    });
}

async function visible(page, selector) {
    return page.$eval(selector, (element) => !element.hidden && element.getClientRects().length > 0)
        .catch(() => false);
}

// One browser for the file, with the plain static server beside it; the
// competition's server is started by the cases that need it.
const files = h.sessionForThisFile();

describe('a one-seed competition played and entered from the page', { skip: noServer }, () => {
    let scratch;
    let data;
    let server;
    const browser = () => files.session.browser;
    let id;

    before(async () => {
        scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'twinflip-competition-'));
        data = path.join(scratch, 'data');
        const added = childProcess.spawnSync(serverProgram, ['competition', 'add', kCompetitionName, '--from', today(),
            '--until', today(), '--one-seed', '--data', data], { encoding: 'utf8', timeout: 60000 });
        assert.equal(added.status, 0, `competition add: ${added.stderr}`);
        id = added.stdout.trim();
        assert.match(id, /^[0-9]+$/, `competition add prints the id alone: '${added.stdout}'`);
        server = await startServer(data);
    });
    after(async () => {
        server?.kill('SIGKILL');
        if (scratch) {
            fs.rmSync(scratch, { recursive: true, force: true });
        }
    });

    test('listed, played on its seed, sent from the closing screen, on the board and watched', async () => {
        const listed = await getJson(server.base + 'api/competitions');
        assert.equal(listed.status, 200);
        const competition = listed.body.find((c) => String(c.id) === id);
        assert.ok(competition, `competition ${id} listed: ${JSON.stringify(listed.body)}`);
        assert.equal(competition.one_seed, true);
        assert.ok(Number.isInteger(competition.seed), 'the seed is dealt on its first day');

        const page = await h.openTab(browser(), server.base);
        await page.waitForFunction(() => !document.getElementById('competitions').hidden, { timeout: 20000 });
        const row = `#competition-list tr[data-competition="${id}"]`;
        // The name exactly as given, shown as text, never as markup.
        assert.equal(await page.$eval(`${row} td`, (cell) => cell.textContent), kCompetitionName);
        assert.equal(await page.$$eval('#competition-list b, #competition-list i', (found) => found.length), 0);
        // The seed dealt, for entrants who play it on the desktop.
        assert.match(await page.$eval(row, (tr) => tr.textContent), new RegExp(`twinflip --seed ${competition.seed}\\)`));

        await page.click('#competitions summary');
        await page.click(`${row} button.play`);
        await page.waitForFunction((seed) => window.twinflip.replayText().startsWith(
            `twinflip-replay 1 `) && window.twinflip.replayText().includes(`\nseed ${seed}\n`),
        { timeout: 20000, polling: 50 }, competition.seed);
        // "Play" begins the game: no second press on its title.
        const begun = await h.waitForState(page, (s) => s.playing && !s.over, 'the new game begun');
        assert.equal(begun.level, 0);
        assert.equal(await competitionsOpen(page), false, 'the panel gone from over the board');

        // A whole game on the dealt seed: the kept game's presses, fed
        // through the page's input as fast as the page goes.
        const fed = solved.replace(/^seed [0-9]+$/m, `seed ${competition.seed}`);
        assert.equal(await page.evaluate((text) => window.twinflip.feed(text, 256), fed), true);
        const closing = await h.waitForState(page, (s) => s.closing, 'the closing screen', 180000);
        const code = await page.evaluate(() => window.twinflip.code());
        assert.match(code, /^[0-9A-Za-z]{12}$/);
        assert.ok((await page.evaluate(() => window.twinflip.replayText())).includes(`\nseed ${competition.seed}\n`));

        await page.waitForFunction(() => !document.getElementById('entry').hidden, { timeout: 20000 });
        assert.equal(await page.$eval('#entry-send', (button) => button.textContent), `Send to ${kCompetitionName}`);
        for (const size of kSizes) {
            await assertClosingBoxesApart(page, size);
        }
        // The kept game's own Esc ends it on its closing screen, which opens
        // what leaving did over the form: Esc closes the latest first, then
        // the form, and the code's box offers the form again.
        await h.waitForState(page, (s) => s.over, 'the fed game\'s own Esc');
        await page.waitForSelector('#ended:not([hidden])', { timeout: 5000 });
        await page.bringToFront();
        await page.focus('#entry-name');
        await page.keyboard.press('Escape');
        await page.waitForSelector('#ended', { hidden: true, timeout: 5000 });
        assert.equal(await visible(page, '#entry'), true, 'the form stays while a later layer closes');
        await page.keyboard.press('Escape');
        await page.waitForSelector('#entry', { hidden: true, timeout: 5000 });
        await page.click('#offer-entry');
        await page.waitForSelector('#entry:not([hidden])', { timeout: 5000 });
        await page.bringToFront();
        await page.$eval('#entry-name', (input) => { input.value = ''; });
        await page.type('#entry-name', kEntrant);
        await page.click('#entry-send');
        await page.waitForFunction(() => /^(Sent|Not sent)/.test(document.querySelector('#entry .answer').textContent),
            { timeout: 60000, polling: 50 });
        const answer = await page.$eval('#entry .answer', (line) => line.textContent);
        assert.match(answer, new RegExp(`^Sent to .* and kept: a score of ${closing.score}\\.`), answer);
        assert.equal(await page.$eval('#entry .answer a', (link) => link.getAttribute('href')), `/competitions/${id}`);
        assert.equal(await visible(page, '#entry-send'), false, 'a game is sent once');

        // On the board, as JSON and as the page for people.
        const board = await getJson(`${server.base}api/competitions/${id}/board`);
        assert.equal(board.status, 200);
        assert.equal(board.body.length, 1, JSON.stringify(board.body));
        assert.equal(board.body[0].rank, 1);
        assert.equal(board.body[0].name, kEntrant);
        assert.equal(board.body[0].score, closing.score);
        const entry = board.body[0].entry;

        await page.click('#entry .answer a');
        await page.waitForFunction((name) => document.body.textContent.includes(name), { timeout: 20000 }, kEntrant);
        assert.equal(await page.$$eval('i', (found) => found.length), 0, 'the name shown as text');
        const watch = await page.$$eval('a', (links) =>
            links.filter((link) => link.textContent.trim() === 'watch').map((link) => link.getAttribute('href')));
        assert.deepEqual(watch, [`/?watch=/api/entries/${entry}/replay`]);

        // "watch": the page's replay view on the stored replay.
        await Promise.all([page.waitForNavigation({ waitUntil: 'load' }),
            page.evaluate(() => [...document.querySelectorAll('a')].find((link) =>
                link.textContent.trim() === 'watch').click())]);
        await h.waitForGame(page);
        await page.waitForFunction((name) => document.title === `twinflip: replay of ${name}`,
            { timeout: 30000, polling: 50 }, `entry-${entry}.replay`);
        const shown = await h.state(page);
        assert.equal(shown.over, false);
        assert.equal(shown.watching, true, 'a replay shown, which the closing screen offers to send nowhere');
        assert.match(page.url(), /\?watch=/);
        // Left, the address is the page's own again.
        await page.click('#leave');
        await h.waitForState(page, (s) => s.over, 'the replay left');
        await page.waitForFunction(() => window.location.search === '', { timeout: 5000 });
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test('the panel at six sizes: clear of its button, closed by Close, Esc and a press outside', async () => {
        for (const size of kSizes) {
            const page = await h.openTab(browser(), server.base, size);
            await page.waitForFunction(() => !document.getElementById('competitions').hidden, { timeout: 20000 });
            await openCompetitions(page, size);
            // The competition a replay file is sent to has a name.
            const named = await page.accessibility.snapshot({ root: await page.$('#send-file-competition'),
                interestingOnly: false });
            assert.match(named.name, /competition/i);
            await pressAt(page, size, ...middle(await rectOf(page, '#competitions-close')));
            await page.waitForFunction(() => !document.getElementById('competitions').open, { timeout: 5000 });
            await openCompetitions(page, size);
            await page.keyboard.press('Escape');
            await page.waitForFunction(() => !document.getElementById('competitions').open, { timeout: 5000 });
            await openCompetitions(page, size);
            // A press on the picture's corner away from the panel closes it
            // and starts no game.
            const outside = await page.evaluate(() => {
                const panel = document.getElementById('competitions-panel').getBoundingClientRect();
                const canvas = document.getElementById('picture').getBoundingClientRect();
                const x = canvas.right - panel.right > panel.left - canvas.left ? canvas.right - 4 : canvas.left + 4;
                const y = canvas.bottom - panel.bottom > panel.top - canvas.top ? canvas.bottom - 4 : canvas.top + 4;
                return [x, y];
            });
            await pressAt(page, size, ...outside);
            await page.waitForFunction(() => !document.getElementById('competitions').open, { timeout: 5000 });
            await h.waitFrames(page, 3);
            const now = await h.state(page);
            assert.ok(!now.playing && !now.over, `${size.name}: the title goes on: ${JSON.stringify(now)}`);
            assert.deepEqual(page.errors, []);
            await page.close();
        }
    });

    test('a replay file sent from the panel is answered with the check\'s verdict', async () => {
        const page = await h.openTab(browser(), server.base);
        await page.waitForFunction(() => !document.getElementById('competitions').hidden, { timeout: 20000 });
        await page.click('#competitions summary');
        const file = path.join(scratch, 'kept.replay');
        fs.writeFileSync(file, solved);
        const chooser = await page.$('#send-file-replay');
        await chooser.uploadFile(file);
        await page.type('#send-file-name', 'Bo');
        // The kept game's own code, but not the competition's game.
        await page.type('#send-file-code', '9EmX2GYaBP0E');
        await page.click('#send-file button[type=submit]');
        await page.waitForFunction(() => /^(Sent|Not sent)/.test(document.querySelector('#send-file .answer').textContent),
            { timeout: 60000, polling: 50 });
        const answer = await page.$eval('#send-file .answer', (line) => line.textContent);
        assert.match(answer, /^Sent to .*, but refused: /, answer);
        const board = await getJson(`${server.base}api/competitions/${id}/board`);
        assert.equal(board.body.length, 1, 'a refused entry is not on the board');
        assert.deepEqual(page.errors, []);
        await page.close();
    });
});

describe('the page served as plain files', () => {

    test('shows nothing of competitions and plays on', async () => {
        const page = await files.session.open();
        // The list was asked for, and the static server has none.
        await page.waitForFunction(() => performance.getEntriesByType('resource').some((entry) =>
            entry.name.endsWith('/api/competitions')), { timeout: 20000, polling: 50 });
        await h.sleep(200);
        assert.equal(await visible(page, '#competitions'), false);
        assert.equal(await visible(page, '#entry'), false);
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test('watches a replay from its own server only', async () => {
        const page = await h.openTab(files.session.browser,
            files.session.base + 'index.html?watch=' + encodeURIComponent('//example.com/game.replay'));
        await page.waitForFunction(() => document.getElementById('message').textContent !== '', { timeout: 20000 });
        assert.equal(await page.$eval('#message', (line) => line.textContent),
            'The page shows replays from its own server only, not //example.com/game.replay');
        assert.deepEqual(page.requests.filter((address) => new URL(address).hostname !== '127.0.0.1'), [],
            'nothing fetched from elsewhere');
        const state = await h.state(page);
        assert.equal(state.over, false);
        await page.close();
    });
});
