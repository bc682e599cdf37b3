// SPDX-License-Identifier: MIT
// play.test.js -- levels 0 to 5 played in the page by clicks at the canvas's
// cells, at scale 1 and at scale 2, one level failed on purpose: the boards,
// the verdicts, the pattern numbers and the sounds as the desktop has them;
// the last frame against the desktop's drawing of the same looks, every
// pixel, and on the screen as large as fits, unsmoothed; then the page's leave
// control, and the replay the page offers: downloaded
// for real, read by the desktop's verifier to the same levels and score,
// and written again by the desktop game watching it to the same bytes.
'use strict';

const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');
const player = require('./player');
const puzzle = require('./puzzle');

const files = h.sessionForThisFile();

// The desktop's organisers' tool and game, as the build registering these
// tests passes them.
const codeTool = process.env.TWINFLIP_CODE_TOOL;
const desktopGame = process.env.TWINFLIP_GAME;

// The verifier's table of a replay file: one row a level.
function verifierLevels(file) {
    const run = childProcess.spawnSync(codeTool, ['--summary', '--replay', file], { encoding: 'utf8' });
    assert.notEqual(run.status, 2, `${codeTool} --replay ${file}: ${run.stderr}`);
    const [table, totals] = run.stdout.split('\n\n');
    const rows = table.trim().split('\n').slice(1).map((line) => line.split('\t'));
    const totalsByName = Object.fromEntries(totals.trim().split('\n').map((line) => line.split('\t')));
    return { rows, totals: totalsByName };
}

// Clicks the download control and waits for the file the browser saves.
async function downloadReplay(page, folder) {
    fs.mkdirSync(folder, { recursive: true });
    const client = await page.browser().target().createCDPSession();
    await client.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
    await page.click('#download-replay');
    const end = Date.now() + 15000;
    while (Date.now() < end) {
        const done = fs.readdirSync(folder).filter((name) => !name.endsWith('.crdownload'));
        if (done.length > 0) {
            await client.detach();
            return path.join(folder, done[0]);
        }
        await h.sleep(50);
    }
    throw new Error('no replay was downloaded');
}

const visible = (page, selector) => page.$eval(selector, (element) => {
    const style = getComputedStyle(element);
    return !element.hidden && style.display !== 'none' && style.visibility !== 'hidden' &&
        element.getClientRects().length > 0;
});

// One game of levels 0 to 5 at a viewport whose picture is about `scale`
// times the game's, failing the level named, then left with the page's control.
async function playShortGame(name, { width, height, scale, failing }) {
    const page = await files.session.open({ width, height });
    const shown = await h.assertFillsStage(page, name);
    assert.ok(shown > scale * 0.8 && shown < scale * 1.5, `the picture about ${scale} times the game's: ${shown}`);
    await player.startGame(page);
    const played = await player.playLevels(page, 5, { failing: [failing] });

    // The pattern numbers as the desktop prints them: five levels a
    // pattern, and the set-up of level 6 printed as level 5 ends.
    const numbers = puzzle.patternNumbers(7);
    assert.deepEqual(await h.hook(page, 'patterns'), numbers);
    assert.equal(await h.hook(page, 'output'), numbers.join(''));
    assert.equal(page.consoleLines.filter((line) => /^[0-9]+$/.test(line)).join(''), numbers.join(''),
        'the pattern numbers in the console');

    // The music from the first level, a click cue each move, a verdict's cue each level.
    const sounds = [{ name: 'musica', loop: true }];
    for (const level of played) {
        for (let i = 0; i < puzzle.moveBudget(level.level); i++) {
            sounds.push({ name: 'change', loop: false });
        }
        sounds.push({ name: level.solved ? 'ok' : 'fail', loop: false });
    }
    const heard = (await h.hook(page, 'sounds')).map(({ name, loop }) => ({ name, loop: Boolean(loop) }));
    assert.deepEqual(heard, sounds);

    const reached = await h.state(page);
    assert.equal(reached.level, 6);
    assert.equal(reached.failed, 1);
    await page.click('#leave');
    const over = await h.waitForState(page, (s) => s.over, 'the game to end');
    assert.equal(over.score, reached.score);
    assert.ok(await visible(page, '#new-game'), 'a new game offered');
    assert.ok(await visible(page, '#download-replay'), 'the replay offered');

    // The canvas keeps the game's last frame: the picture to hold against
    // the desktop's, and, on the screen, the picture scaled unsmoothed.
    const picture = await h.canvasPixels(page);
    await h.assertShownCrisply(page, picture, `${name}-screen`);

    const text = await page.evaluate(() => window.twinflip.replayText());
    const downloaded = await downloadReplay(page, path.join(files.scratch, name));
    assert.match(path.basename(downloaded), /^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}-[0-9]{2}-[0-9]{2}Z\.replay$/);
    assert.equal(fs.readFileSync(downloaded, 'utf8'), text, 'the download holds the replay text');
    assert.deepEqual(page.errors, []);
    await page.close();
    return { played, shown: reached, text, file: downloaded, picture };
}

// The desktop's verifier reads the page's replay to the levels, verdicts,
// points and score the page showed.
function checkWithVerifier(game) {
    const { rows, totals } = verifierLevels(game.file);
    // Levels 0 to 5 judged, level 6 set up and left unplayed.
    assert.equal(rows.length, 7);
    game.played.forEach((level, i) => {
        const [number, size, budget, outcome, points] = rows[i];
        assert.equal(Number(number), level.level);
        assert.equal(Number(size), puzzle.patternCells(Math.floor(level.level / 5)).size);
        assert.equal(Number(budget), puzzle.moveBudget(level.level));
        assert.equal(outcome, level.solved ? 'solved' : 'failed', `level ${level.level}'s verdict`);
        assert.equal(Number(points), level.after.score - level.before.score, `level ${level.level}'s points`);
    });
    assert.equal(rows[6][3], 'unfinished');
    assert.equal(Number(totals.score), game.shown.score);
    assert.equal(Number(totals.levels_failed), 1);
}

// An X server of its own for the desktop game, as the window tests start
// one: it picks a free display itself and says which.
async function startXvfb() {
    const server = childProcess.spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '800x600x24', '-nolisten', 'tcp'],
        { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let said = '';
    const display = await new Promise((resolve, reject) => {
        server.stdio[3].on('data', (chunk) => {
            said += chunk;
            if (said.includes('\n')) {
                resolve(`:${said.trim()}`);
            }
        });
        server.on('exit', (status) => reject(new Error(`Xvfb ended with status ${status}`)));
        setTimeout(() => reject(new Error('Xvfb named no display')), 30000);
    });
    return { display, stop: () => server.kill('SIGKILL') };
}

// The desktop game watching the page's replay records the looks it plays
// into a replay of its own: the same bytes as the page's.
async function checkDesktopRecording(game, name) {
    const recorded = path.join(files.scratch, `${name}-desktop.replay`);
    // A home of its own whose sound goes nowhere, so no sound card is needed.
    // As in the window tests, the few bytes the library's ALSA driver never
    // frees are not the game's: the sanitized build's leak check passes over
    // them, and only them.
    const home = path.join(files.scratch, `${name}-home`);
    fs.mkdirSync(home, { recursive: true });
    fs.writeFileSync(path.join(home, '.asoundrc'), 'pcm.!default {\n    type null\n}\n');
    const suppressions = path.join(home, 'leaks.supp');
    fs.writeFileSync(suppressions, 'leak:install_sound\n');
    const leakOptions = [process.env.LSAN_OPTIONS, `suppressions=${suppressions}`, 'fast_unwind_on_malloc=0',
        'print_suppressions=0'].filter(Boolean).join(':');
    const x = await startXvfb();
    try {
        const run = await new Promise((resolve) => {
            childProcess.execFile(desktopGame, ['--replay', game.file, '--speed', '16', '--record', recorded], {
                encoding: 'utf8', timeout: 60000, cwd: files.scratch,
                env: {
                    ...process.env, DISPLAY: x.display, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'),
                    XDG_DATA_HOME: path.join(files.scratch, 'data'), LSAN_OPTIONS: leakOptions,
                },
            }, (error, stdout, stderr) => resolve({ status: error ? error.code : 0, stderr }));
        });
        assert.equal(run.status, 0, `the desktop game watching the page's replay: ${run.stderr}`);
    } finally {
        x.stop();
    }
    assert.equal(fs.readFileSync(recorded, 'utf8'), game.text);
}

describe('levels 0 to 5 played by clicks', { concurrency: 2 }, () => {
    const viewports = [
        { name: 'scale-1', width: 800, height: 600, scale: 1, failing: 2 },
        { name: 'scale-2', width: 1600, height: 1200, scale: 2, failing: 4 },
    ];
    for (const viewport of viewports) {
        test(`at ${viewport.name}, level ${viewport.failing} failed, then left and its replay downloaded`,
            async (t) => {
                const game = await playShortGame(viewport.name, viewport);
                await t.test('the desktop\'s verifier reads the replay to what the page showed', {
                    skip: codeTool ? false : 'TWINFLIP_CODE_TOOL names no verifier',
                }, () => checkWithVerifier(game));
                await t.test('the last frame shown equals the desktop\'s of the same looks, every pixel', {
                    skip: process.env.TWINFLIP_DESKTOP_FRAME ? false : 'TWINFLIP_DESKTOP_FRAME names no desktop drawing',
                }, () => h.assertPicture(game.picture, h.desktopFrame(game.text), 'the desktop\'s frame',
                    `${viewport.name}-last-frame`));
                await t.test('the desktop game watching it records the same bytes', {
                    skip: desktopGame ? false : 'TWINFLIP_GAME names no desktop game',
                }, () => checkDesktopRecording(game, viewport.name));
            });
    }
});
