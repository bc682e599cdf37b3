// SPDX-License-Identifier: MIT
// board_bench.js -- a board page's first paint over several loads, and what it
// weighs, in a headless Chromium.
//
// Usage: node board_bench.js URL (bench/web/board_bench.sh runs it)
'use strict';

const puppeteer = require('puppeteer-core');

const kLoads = 9;

async function main() {
  const url = process.argv[2];
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--headless=new'],
  });
  try {
    const paints = [];
    let weight = null;
    // The first load in a fresh browser starts the browser's own machinery
    // too: it is a warm-up, not counted.
    for (let i = -1; i < kLoads; i++) {
      const page = await browser.newPage();
      await page.setCacheEnabled(false);
      await page.goto(url, { waitUntil: 'load' });
      const timing = await page.evaluate(async () => {
        // The paint is reported once it has happened, which may be after load.
        const paint = await new Promise((resolve) => {
          new PerformanceObserver((list) => {
            const entry = list.getEntriesByName('first-contentful-paint')[0];
            if (entry) {
              resolve(entry.startTime);
            }
          }).observe({ type: 'paint', buffered: true });
        });
        const navigation = performance.getEntriesByType('navigation')[0];
        return {
          paint,
          transferred: navigation.transferSize,
          body: navigation.decodedBodySize,
          resources: performance.getEntriesByType('resource').length,
        };
      });
      if (i >= 0) {
        paints.push(timing.paint);
        weight = timing;
      }
      await page.close();
    }
    paints.sort((a, b) => a - b);
    console.log(`first contentful paint over ${kLoads} loads: median ${paints[kLoads >> 1].toFixed(1)} ms, ` +
                `${paints[0].toFixed(1)} to ${paints[kLoads - 1].toFixed(1)} ms`);
    console.log(`the page: ${weight.body} bytes of HTML, ${weight.transferred} bytes transferred, ` +
                `${weight.resources} other files`);
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
