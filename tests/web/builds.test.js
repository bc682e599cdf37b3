// SPDX-License-Identifier: MIT
// builds.test.js -- the two builds of the page side by side, without a
// browser: the calls only tests make are in the test page and not in the
// page players get, and each build's service worker keeps, and its gzip
// step packs, every file it serves, each module the script imports included.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');

// The page players get is built beside the test page (scripts/web.sh).
const shippedDir = process.env.TWINFLIP_WEB_SHIPPED_PAGE || path.join(h.pageDir, '..', 'page');
const testCalls = ['_page_feed', '_page_scores', '_page_keep_test_games'];

function read(folder, name) {
    return fs.readFileSync(path.join(folder, name), 'utf8');
}

test('the test calls are in the test page only', { skip: !fs.existsSync(shippedDir) && 'no page built' }, () => {
    const shipped = read(shippedDir, 'twinflip.js');
    const tested = read(h.pageDir, 'twinflip.js');
    for (const call of testCalls) {
        assert.ok(tested.includes(call), `the test page has ${call}`);
        assert.ok(!shipped.includes(call), `the page players get has no ${call}`);
    }
});

// Every file a build serves is kept by its service worker (the page itself
// as './') and packed beside itself; whatever module the page's script still
// imports is one of them.
test('each build keeps and packs every file it serves, the modules of its script included', () => {
    const ours = fs.readdirSync(path.join(h.root, 'web'));
    assert.ok(ours.filter((name) => name.endsWith('.js')).length > 2, 'the script is in modules');
    for (const folder of [h.pageDir, shippedDir].filter((folder) => fs.existsSync(folder))) {
        const worker = read(folder, 'service-worker.js');
        const served = fs.readdirSync(folder).filter((name) => !name.endsWith('.gz') && name !== 'service-worker.js');
        for (const name of ['index.html', 'page.js', 'twinflip.js', 'twinflip.wasm', 'sounds_worker.js']) {
            assert.ok(served.includes(name), `${folder} serves ${name}`);
        }
        for (const name of served) {
            const kept = name === 'index.html' ? "'./'" : `'${name}'`;
            assert.ok(worker.includes(kept) || worker.includes(`"${kept.slice(1, -1)}"`),
                `${folder}'s service worker keeps ${name}`);
            assert.ok(fs.existsSync(path.join(folder, name + '.gz')), `${folder} has ${name}.gz`);
        }
        for (const [, module] of read(folder, 'page.js').matchAll(/(?:from|import)\s*["']\.\/([^"']+)["']/g)) {
            assert.ok(served.includes(module), `${folder} serves ${module}, which the page's script imports`);
        }
    }
});
