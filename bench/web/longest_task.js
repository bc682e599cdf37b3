// SPDX-License-Identifier: MIT
// longest_task.js -- the longest task of the page's first 5 s, on fresh
// visits (a browser context each: no cache, no storage, no service worker),
// as the browser's own long task entries (50 ms and over) give them.
//
// Usage: node longest_task.js URL [VISITS] (bench/web/longest_task.sh runs it)
'use strict';

const puppeteer = require('puppeteer-core');

async function main() {
  const [url, visitsText] = process.argv.slice(2);
  const visits = Number(visitsText) || 5;
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--headless=new', '--mute-audio'],
  });
  try {
    const longest = [];
    for (let i = 0; i < visits; i++) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width: 800, height: 600 });
      await page.evaluateOnNewDocument(() => {
        window.longTasks = [];
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) {
            window.longTasks.push({ start: entry.startTime, duration: entry.duration });
          }
        }).observe({ type: 'longtask', buffered: true });
      });
      await page.goto(url, { waitUntil: 'load' });
      await page.waitForFunction(() => performance.now() >= 5000, { timeout: 60000, polling: 100 });
      const seen = await page.evaluate(() => ({ first: window.twinflip.firstFrameAt, tasks: window.longTasks }));
      const tasks = seen.tasks.filter((task) => task.start < 5000);
      const worst = tasks.reduce((a, b) => (b.duration > a.duration ? b : a), { start: 0, duration: 0 });
      longest.push(worst.duration);
      console.log(`visit ${i + 1}: first title frame at ${Math.round(seen.first)} ms; longest task ` +
                  `${Math.round(worst.duration)} ms from ${Math.round(worst.start)} ms; all: ` +
                  tasks.map((task) => `${Math.round(task.start)}+${Math.round(task.duration)}`).join(' '));
      await context.close();
    }
    longest.sort((a, b) => a - b);
    console.log(`longest task in the first 5 s, ${visits} fresh visits: median ` +
                `${Math.round(longest[Math.floor(visits / 2)])} ms, ${Math.round(longest[0])} to ` +
                `${Math.round(longest[visits - 1])} ms`);
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
