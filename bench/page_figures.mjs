// What the game's page costs a player, measured on the built site in the
// same headless Chromium the browser tests use: what it loads (gzipped),
// how soon the first frame shows, how soon a key shows its move, and how
// much CPU the page takes while the game stands still.
//
//   npm ci --prefix tests/browser
//   node bench/page_figures.mjs      (LABIRINT_SITE: the site, build/web)
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser, openGame, settle, playerOf } from '../tests/browser/browser.mjs';
import { serveSite } from '../tests/browser/server.mjs';

const loads = 10;
const keys = 24;
const parkedSeconds = 5;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

async function loadedFiles(browser, site) {
  const page = await browser.newPage();
  const paths = [];
  page.on('response', (response) => {
    const url = new URL(response.url());
    if (url.origin + '/' === site.url && response.status() === 200) {
      paths.push(url.pathname === '/' ? 'index.html' : url.pathname.slice(1));
    }
  });
  await page.goto(site.url);
  await page.waitForFunction(() => document.querySelector('#terminal .xterm-rows')?.textContent.includes('Scor'), {
    timeout: 30000,
  });
  await page.close();
  const files = [];
  for (const path of [...new Set(paths)]) {
    const body = await readFile(join(site.root, path));
    files.push({ path, bytes: body.length, gzipped: gzipSync(body, { level: 9 }).length });
  }
  return files;
}

// Navigation start is the page's time origin: performance.now() in the
// observer that saw the first frame drawn is the time it took. A first
// visit is a context of its own, with no service worker; a player who
// comes back has one, which every request then goes through.
async function firstFrameTimes(browser, site, visited) {
  const times = [];
  const context = visited ? await browser.createBrowserContext() : null;
  if (visited) {
    const first = await openGame(context, site.url);
    await first.waitForFunction(() => navigator.serviceWorker?.controller, { timeout: 30000 });
    await first.close();
  }
  for (let i = 0; i < loads; ++i) {
    const own = visited ? null : await browser.createBrowserContext();
    const page = await openGame(visited ? context : own, site.url);
    times.push(await page.evaluate(() => window.__labirintProbe.firstFrameAt));
    await page.close();
    await own?.close();
  }
  await context?.close();
  return times;
}

// Taps of Down and Up in turn, each with the game parked at the end of
// the last run: the keydown's time stamp to the first change of the rows.
// The first key after the load is given apart: on a first visit it comes
// while the service worker, just registered, fetches and keeps the page's
// files, which slows it.
async function keyToMoveTimes(browser, site) {
  const page = await openGame(browser, site.url);
  const times = [];
  for (let i = 0; i < keys; ++i) {
    const view = await settle(page);
    const key = playerOf(view.rows).row === 1 ? 'ArrowDown' : 'ArrowUp';
    await page.keyboard.press(key);
    const after = await settle(page);
    if (after.rows.join() === view.rows.join()) {
      throw new Error(`${key} did not move "@"`);
    }
    times.push(await page.evaluate(() => window.__labirintProbe.shownAt - window.__labirintProbe.keyAt));
  }
  await page.close();
  return times;
}

async function cpuOver(page) {
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const read = async () => {
    const { metrics } = await session.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map(({ name, value }) => [name, value]));
  };
  const start = await read();
  await new Promise((done) => setTimeout(done, parkedSeconds * 1000));
  const end = await read();
  await session.detach();
  return {
    task: (end.TaskDuration - start.TaskDuration) * 1000,
    script: (end.ScriptDuration - start.ScriptDuration) * 1000,
  };
}

async function parkedCpu(browser, site) {
  const game = await openGame(browser, site.url);
  await settle(game);
  const parked = await cpuOver(game);
  await game.close();
  const blank = await browser.newPage();
  await blank.goto('about:blank');
  const idle = await cpuOver(blank);
  await blank.close();
  return { parked, idle };
}

const site = await serveSite();
const { browser, close } = await launchBrowser();
try {
  const files = await loadedFiles(browser, site);
  console.log(`site: ${site.root}\n\nloaded files (gzip -9):`);
  for (const { path, bytes, gzipped } of files) {
    console.log(`  ${path.padEnd(16)} ${kib(bytes).padStart(11)} -> ${kib(gzipped).padStart(10)}`);
  }
  const total = files.reduce((sum, file) => sum + file.gzipped, 0);
  const raw = files.reduce((sum, file) => sum + file.bytes, 0);
  console.log(`  total gzipped   ${kib(total)} (goal 200 KiB or less)`);
  // What a server that does not compress sends, python3 -m http.server one.
  console.log(`  total as is     ${kib(raw)}`);

  for (const [visited, what] of [[false, 'first visit'], [true, 'visited before']]) {
    const first = await firstFrameTimes(browser, site, visited);
    console.log(`${visited ? '' : '\n'}navigation start to the first frame, ${what}, ${loads} loads:` +
      ` median ${ms(median(first))}, best ${ms(Math.min(...first))}, worst ${ms(Math.max(...first))}`);
  }

  const [first, ...moves] = await keyToMoveTimes(browser, site);
  console.log(`keydown to the move on the page, the first key after the load: ${ms(first)}`);
  console.log(`  the ${moves.length} keys after it: median ${ms(median(moves))},` +
    ` worst ${ms(Math.max(...moves))} (goal 20 ms or less, the first key too)`);

  const { parked, idle } = await parkedCpu(browser, site);
  console.log(`\nrenderer CPU over ${parkedSeconds} s, TaskDuration / ScriptDuration:`);
  console.log(`  game parked      ${ms(parked.task)} / ${ms(parked.script)}`);
  console.log(`  about:blank      ${ms(idle.task)} / ${ms(idle.script)}`);
} finally {
  await close();
  await site.close();
}
