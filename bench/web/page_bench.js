// SPDX-License-Identifier: MIT
// page_bench.js -- the page's timings and memory, read in a headless Chromium
// through the page's hook: first visits in a fresh browser (load to the
// first title frame, the bytes on the wire, service worker included, and the
// longest task of the first 5 s), later visits over several loads, the
// game's work between two rests (a frame's look, drawing and presenting) on
// an idle level and through a whole replay, and the tab's memory.
//
// Usage: node page_bench.js URL REPLAY (bench/web/page_bench.sh runs it)
'use strict';

const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const kColdLoads = 5;
const kLoads = 7;
const kFrames = 600;
const kLongTaskWindow = 5000;  // ms from the page's start

// A pass-through between the browser and the page's server that counts
// what crosses it: the bytes on the wire, headers included, each way, and
// the requests made with their answers' status, whoever made them (the page
// or its service worker). Counts start again with reset().
function startCountingProxy(target) {
  const counts = { received: 0, sent: 0, requests: [] };
  const server = net.createServer((client) => {
    const upstream = net.connect(Number(target.port), target.hostname);
    // A connection's answers come in the order of its requests.
    const waiting = [];
    client.on('data', (data) => {
      counts.sent += data.length;
      for (const match of data.toString('latin1').matchAll(/^(GET|HEAD|POST) (\S+) HTTP/gm)) {
        const request = { path: match[2], status: '?' };
        counts.requests.push(request);
        waiting.push(request);
      }
      upstream.write(data);
    });
    upstream.on('data', (data) => {
      counts.received += data.length;
      for (const match of data.toString('latin1').matchAll(/^HTTP\/1\.[01] (\d{3})/gm)) {
        if (waiting.length > 0) {
          waiting.shift().status = match[1];
        }
      }
      client.write(data);
    });
    client.on('end', () => upstream.end());
    upstream.on('end', () => client.end());
    client.on('error', () => upstream.destroy());
    upstream.on('error', () => client.destroy());
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}${target.pathname}`,
        counts,
        reset() {
          counts.received = 0;
          counts.sent = 0;
          counts.requests = [];
        },
        close() {
          server.close();
        },
      });
    });
  });
}

// Set before any of the page's scripts runs: every long task (50 ms or
// more on the page's thread) from the page's start on.
function watchLongTasks() {
  window.longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      window.longTasks.push({ start: entry.startTime, duration: entry.duration });
    }
  }).observe({ type: 'longtask', buffered: true });
}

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

const kBrowserArgs = ['--no-sandbox', '--headless=new', '--enable-precise-memory-info'];

// One first visit: a browser started for it with a profile of its own,
// empty (no cache, no service worker). Its figures: load to the first
// title frame, where the time before it went (the page's own file, the
// script and the game's files arrived, the game started), the longest task
// in the first 5 s, and what crossed the wire until the service worker had
// filled its cache and the network was quiet.
async function coldVisit(proxy) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'twinflip-bench-profile-'));
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', args: kBrowserArgs,
                                           userDataDir: profile });
  try {
    proxy.reset();
    const page = await browser.newPage();
    await page.setViewport({ width: 700, height: 560 });
    await page.evaluateOnNewDocument(watchLongTasks);
    await page.goto(proxy.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.twinflip.ready, { timeout: 20000 });
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction((end) => performance.now() >= end, { timeout: 20000 }, kLongTaskWindow);
    // The service worker's cache filled, then nothing more for a second.
    let before = -1;
    while (before !== proxy.counts.received) {
      before = proxy.counts.received;
      await new Promise((resolve) => setTimeout(resolve, 1000));
    }
    const figures = await page.evaluate((end) => {
      const arrived = (name) => {
        const entry = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/' + name));
        return entry ? entry.responseEnd : NaN;
      };
      const navigation = performance.getEntriesByType('navigation')[0];
      const early = window.longTasks.filter((task) => task.start < end);
      return {
        firstFrameAt: window.twinflip.firstFrameAt,
        html: navigation.responseEnd,
        domContentLoaded: navigation.domContentLoadedEventEnd,
        script: arrived('twinflip.js'),
        wasm: arrived('twinflip.wasm'),
        longest: early.length ? Math.max(...early.map((task) => task.duration)) : 0,
        longTasks: early.length,
      };
    }, kLongTaskWindow);
    figures.received = proxy.counts.received;
    figures.sent = proxy.counts.sent;
    figures.requests = proxy.counts.requests.map((request) => `${request.path} ${request.status}`);
    return figures;
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function coldVisits(url) {
  const proxy = await startCountingProxy(new URL(url));
  const visits = [];
  try {
    for (let i = 0; i < kColdLoads; i++) {
      visits.push(await coldVisit(proxy));
    }
  } finally {
    proxy.close();
  }
  const median = (key) => percentile(visits.map((visit) => visit[key]), 0.5);
  const range = (key) => `${ms(Math.min(...visits.map((visit) => visit[key])))} to ` +
                         `${ms(Math.max(...visits.map((visit) => visit[key])))}`;
  console.log(`first visit, a fresh browser and profile each, ${kColdLoads} visits:`);
  console.log(`  load to the first title frame: median ${ms(median('firstFrameAt'))} (${range('firstFrameAt')})`);
  console.log(`  before it, medians: index.html in ${ms(median('html'))}, page parsed ${ms(median('domContentLoaded'))},` +
              ` twinflip.js in ${ms(median('script'))}, twinflip.wasm in ${ms(median('wasm'))}`);
  console.log(`  longest task in the first ${kLongTaskWindow / 1000} s: median ${ms(median('longest'))}` +
              ` (${range('longest')}); long tasks in them: ${visits.map((visit) => visit.longTasks).join(', ')}`);
  console.log(`  on the wire, headers included, until the service worker had filled its cache:` +
              ` ${visits.map((visit) => visit.received).join(', ')} bytes received,` +
              ` ${visits.map((visit) => visit.sent).join(', ')} sent`);
  console.log(`  requests of the first of them: ${visits[0].requests.join(', ')}`);
}

async function main() {
  const [url, replayPath] = process.argv.slice(2);
  await coldVisits(url);
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', args: kBrowserArgs });
  try {
    // Later visits: the first load in this browser fills its caches and
    // starts the service worker, a warm-up not counted; each load after it
    // comes from them.
    const loads = [];
    const longest = [];
    for (let i = -1; i < kLoads; i++) {
      const page = await browser.newPage();
      await page.setViewport({ width: 700, height: 560 });
      await page.evaluateOnNewDocument(watchLongTasks);
      await page.goto(url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.twinflip.ready, { timeout: 20000 });
      if (i >= 0) {
        await page.waitForFunction((end) => performance.now() >= end, { timeout: 20000 }, kLongTaskWindow);
        const figures = await page.evaluate((end) => ({
          firstFrameAt: window.twinflip.firstFrameAt,
          longest: Math.max(0, ...window.longTasks.filter((task) => task.start < end).map((task) => task.duration)),
        }), kLongTaskWindow);
        loads.push(figures.firstFrameAt);
        longest.push(figures.longest);
      }
      await page.close();
    }
    console.log(`later visits (warm caches and service worker), ${kLoads} loads: load to the first title frame` +
                ` median ${ms(percentile(loads, 0.5))}, fastest ${ms(Math.min(...loads))},` +
                ` slowest ${ms(Math.max(...loads))}; longest task in the first ${kLongTaskWindow / 1000} s` +
                ` median ${ms(percentile(longest, 0.5))} (${ms(Math.min(...longest))} to ${ms(Math.max(...longest))})`);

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
