// SPDX-License-Identifier: MIT
// longest_task.js -- the longest task of the page's first 5 s, on fresh
// visits (a browser context each: no cache, no storage, no service worker),
// as the browser's own long task entries (50 ms and over) give them: in all,
// from the first title frame on, and from the title's press to a second into
// the game, where the music first plays.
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
    const longestShown = [];
    const longestStart = [];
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
      const worst = (some) => some.reduce((a, b) => (b.duration > a.duration ? b : a), { start: 0, duration: 0 });
      const after = worst(tasks.filter((task) => task.start >= seen.first));
      longest.push(worst(tasks).duration);
      longestShown.push(after.duration);
      // The title's press, then the first level's first second: the music's
      // first play.
      const box = await page.$eval('#picture', (canvas) => {
        const rect = canvas.getBoundingClientRect();
        return { x: rect.left + rect.width * 74 / 640, y: rect.top + rect.height * 74 / 480 };
      });
      const pressedAt = await page.evaluate(() => performance.now());
      await page.mouse.click(box.x, box.y);
      await page.waitForFunction(() => window.twinflip.state().playing, { timeout: 30000, polling: 50 });
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const started = worst(await page.evaluate((from) => window.longTasks.filter((task) => task.start >= from),
        pressedAt));
      longestStart.push(started.duration);
      console.log(`visit ${i + 1}: first title frame at ${Math.round(seen.first)} ms; longest task ` +
                  `${Math.round(worst(tasks).duration)} ms, after the first frame ${Math.round(after.duration)} ms, ` +
                  `from the press to a second into the game ${Math.round(started.duration)} ms; the first 5 s: ` +
                  tasks.map((task) => `${Math.round(task.start)}+${Math.round(task.duration)}`).join(' '));
      await context.close();
    }
    const summary = (values) => {
      const sorted = [...values].sort((a, b) => a - b);
      return `median ${Math.round(sorted[Math.floor(visits / 2)])} ms, ${Math.round(sorted[0])} to ` +
             `${Math.round(sorted[visits - 1])} ms`;
    };
    console.log(`longest task in the first 5 s, ${visits} fresh visits: ${summary(longest)}`);
    console.log(`the same from the first title frame on: ${summary(longestShown)}`);
    console.log(`from the title's press to a second into the game: ${summary(longestStart)}`);
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
