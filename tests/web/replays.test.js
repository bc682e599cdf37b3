// SPDX-License-Identifier: MIT
// replays.test.js -- replays in the page: the games kept from version 1.0,
// watched at speed 16, reach the outcomes their recording game wrote down,
// and the page writes down the looks it played as the desktop does; a damaged
// file is refused with the verifier's reason and the page plays on.
'use strict';

const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');
const player = require('./player');

const files = h.sessionForThisFile();

// outcomes.tsv: file, finished, levels, score, failed, code, last look.
function keptOutcomes() {
    return fs.readFileSync(path.join(h.replayDir, 'outcomes.tsv'), 'utf8').split('\n')
        .filter((line) => line !== '' && !line.startsWith('#'))
        .map((line) => {
            const [file, finished, levels, score, failed, code] = line.split('\t');
            return { file, finished: finished === 'yes', levels: Number(levels), score: Number(score),
                failed: Number(failed), code };
        });
}

// The version the page says it is, as a replay's header names it.
async function pageVersion(page) {
    const text = await page.$eval('#version', (element) => element.textContent);
    const found = /twinflip ([0-9]+\.[0-9]+)/.exec(text);
    assert.ok(found, `#version says '${text}'`);
    return found[1];
}

// Damaged replays, each with the reason the verifier gives for it.
const damages = [
    ['a seed with a leading zero', (text) => text.replace(/^seed /m, 'seed 0')],
    ['a Windows line end on one line alone', (text) => text.replace('\n', '\r\n')],
    ['cut short', (text) => text.slice(0, 100)],
];

function verifierReason(file) {
    const run = childProcess.spawnSync(process.env.TWINFLIP_CODE_TOOL, ['--replay', file], { encoding: 'utf8' });
    const found = /replay '[^']*' (.*)/.exec(run.stderr);
    assert.ok(found, `the verifier's word on ${file}: ${run.stderr}`);
    return found[1];
}

describe('replays in the page', { concurrency: 5 }, () => {
    for (const kept of keptOutcomes()) {
        test(`${kept.file} reaches its outcome`, async () => {
            const page = await files.session.open({ width: 800, height: 600 });
            const text = fs.readFileSync(path.join(h.replayDir, kept.file), 'utf8');
            await h.watchReplay(page, text, 16);
            let code = '-';
            if (kept.finished) {
                // The closing screen shows until the replay's Esc: take its code then.
                await page.waitForFunction(() => window.twinflip.state().closing && window.twinflip.code() !== '',
                    { timeout: 240000, polling: 5 });
                code = await page.evaluate(() => window.twinflip.code());
            }
            const end = await h.waitForState(page, (s) => s.over, 'the replay to end', 240000);
            assert.deepEqual({ finished: end.closing, levels: end.level, score: end.score, failed: end.failed, code },
                { finished: kept.finished, levels: kept.levels, score: kept.score, failed: kept.failed,
                    code: kept.code });
            // The looks it played, written down again as the desktop
            // writes them: the same lines under this version's header.
            const version = await pageVersion(page);
            const written = await page.evaluate(() => window.twinflip.replayText());
            assert.equal(written, text.replace(/^twinflip-replay 1 [^\n]*\n/, `twinflip-replay 1 ${version}\n`));
            assert.deepEqual(page.errors, []);
            await page.close();
        });
    }

    test('a damaged replay is refused with its reason and the page plays on', async () => {
        const page = await files.session.open({ width: 800, height: 600 });
        const kept = fs.readFileSync(path.join(h.replayDir, 'left_with_esc.replay'), 'utf8');
        // Refused on the title, and again once a game has ended.
        for (const [what, damage] of [...damages, ['after a game', damages[0][1]]]) {
            if (what === 'after a game') {
                await player.startGame(page);
                await page.click('#leave');
                await h.waitForState(page, (s) => s.over, 'the game to end');
            }
            const before = await h.state(page);
            const file = path.join(files.scratch, `${what.replace(/ /g, '-')}.replay`);
            fs.writeFileSync(file, damage(kept));
            await page.$eval('#message', (element) => {
                element.textContent = '';
            });
            const input = await page.$('#load-replay');
            await input.uploadFile(file);
            await page.waitForFunction(() => document.getElementById('message').textContent.trim() !== '',
                { timeout: 5000, polling: 20 });
            const message = await page.$eval('#message', (element) => element.textContent);
            if (process.env.TWINFLIP_CODE_TOOL) {
                assert.ok(message.includes(verifierReason(file)), `${what}: the page says '${message}'`);
            }
            assert.deepEqual(await h.state(page), before, `${what}: nothing else changes`);
        }
        // The page's new game: its title takes the first press.
        await page.click('#new-game');
        await player.startGame(page);
        await player.playLevels(page, 0);
        assert.deepEqual(page.errors, []);
        await page.close();
    });
});
