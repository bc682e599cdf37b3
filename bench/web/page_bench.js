// SPDX-License-Identifier: MIT
// page_bench.js -- the page's timings and memory, read in a headless Chromium
// through the page's hook: load to the first title frame over several loads,
// the game's work between two rests (a frame's look, drawing and presenting)
// on an idle level and through a whole replay, and the tab's memory.
//
// Usage: node page_bench.js URL REPLAY (bench/web/page_bench.sh runs it)
'use strict';

const fs = require('fs');
const puppeteer = require('puppeteer-core');

const kLoads = 7;
const kFrames = 600;

function percentile(values, fraction) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
}

function ms(value) {
  return value.toFixed(2) + ' ms';
}

// The memory of the tab: the largest of the browser's renderer processes
// that show a page (not its own user interface), resident and proportional
// (shared pages counted in part), in kilobytes.
function tabKilobytes(browserPid) {
  let largest = { resident: 0, proportional: 0 };
  const walk = (pid) => {
    let children = [];
    try {
      children = fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean);
    } catch (error) {
      return;
    }
    for (const child of children) {
      try {
        const command = fs.readFileSync(`/proc/${child}/cmdline`, 'utf8');
        if (command.includes('--type=renderer') && !command.includes('top-chrome-webui')) {
          const rollup = fs.readFileSync(`/proc/${child}/smaps_rollup`, 'utf8');
          const resident = Number(/^Rss:\s+(\d+)/m.exec(rollup)[1]);
          if (resident > largest.resident) {
            largest = { resident, proportional: Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]) };
          }
        }
      } catch (error) {
        // gone meanwhile
      }
      walk(child);
    }
  };
  walk(browserPid);
  return largest;
}

async function main() {
  const [url, replayPath] = process.argv.slice(2);
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--headless=new', '--enable-precise-memory-info'],
  });
  try {
    // The first load in a fresh browser starts the browser's own machinery
    // too: it is a warm-up, not counted.
    const loads = [];
    for (let i = -1; i < kLoads; i++) {
      const page = await browser.newPage();
      await page.setViewport({ width: 700, height: 560 });
      await page.goto(url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.twinflip.ready, { timeout: 20000 });
      const firstFrameAt = await page.evaluate(() => window.twinflip.firstFrameAt);
      if (i >= 0) {
        loads.push(firstFrameAt);
      }
      await page.close();
    }
    console.log(`load to the first title frame, ${kLoads} loads: median ${ms(percentile(loads, 0.5))},` +
                ` fastest ${ms(Math.min(...loads))}, slowest ${ms(Math.max(...loads))}`);

    const page = await browser.newPage();
    await page.setViewport({ width: 700, height: 560 });
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.twinflip.ready && window.twinflip.state() !== null);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const box = await (await page.$('#picture')).boundingBox();
    await page.mouse.click(box.x + 320, box.y + 240);
    await page.waitForFunction(() => window.twinflip.state().playing);
    await page.evaluate(() => { window.twinflip.work.length = 0; });
    await page.waitForFunction((frames) => window.twinflip.work.length >= frames, { timeout: 120000, polling: 500 },
                               kFrames);
    const idle = (await page.evaluate(() => window.twinflip.work.slice())).slice(0, kFrames);
    console.log(`a frame of play, level 0 idle, ${kFrames} frames: median ${ms(percentile(idle, 0.5))},` +
                ` 99th percentile ${ms(percentile(idle, 0.99))}`);

    const replay = fs.readFileSync(replayPath, 'utf8');
    await page.evaluate((text) => window.twinflip.watch(text, 16, 'solved.replay'), replay);
    await page.waitForFunction(() => window.twinflip.state().playing === false);
    await page.evaluate(() => { window.twinflip.work.length = 0; });
    await page.waitForFunction(() => window.twinflip.state().over, { timeout: 600000, polling: 1000 });
    const watched = await page.evaluate(() => window.twinflip.work.slice());
    // Only frames: a rest that follows a move's flash or a verdict ends a
    // part of a frame, which the median and percentile barely see.
    console.log(`a frame of a whole replay at speed 16 (board 4 by 4 to 8 by 8), ${watched.length} rests:` +
                ` median ${ms(percentile(watched, 0.5))}, 99th percentile ${ms(percentile(watched, 0.99))}`);

    const memory = await page.evaluate(() => ({
      wasm: Module.HEAPU8.length,
      js: performance.memory ? performance.memory.usedJSHeapSize : 0,
    }));
    const tab = tabKilobytes(browser.process().pid);
    console.log(`memory after the replay: the tab's renderer ${(tab.resident / 1024).toFixed(0)} MiB resident,` +
                ` ${(tab.proportional / 1024).toFixed(0)} MiB proportional; the game's memory` +
                ` ${(memory.wasm / 1048576).toFixed(0)} MiB, JavaScript heap ${(memory.js / 1048576).toFixed(1)} MiB`);
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
