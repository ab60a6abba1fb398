// The page's service worker over releases: a new build on the server is
// what the page runs while there is a network, and what it keeps for when
// there is none, whatever the server says of its files' freshness.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFile, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveSite, siteFolder } from './server.mjs';
import { patience, restsAt, usePage, waitFor } from './browser.mjs';

const siteFiles = [
  'index.html',
  'offline.js',
  'page.js',
  'labirint.js',
  'labirint.wasm',
  'xterm.js',
  'xterm.css',
  'addon-fit.js',
];

const chromium = usePage({ site: false });

// A site of its own, in a folder of its own, for a new build to replace
// a file in; and a worker known to start from nothing.
async function ownSite(options) {
  const folder = await mkdtemp(join(tmpdir(), 'labirint-site-'));
  await Promise.all(siteFiles.map((file) => copyFile(join(siteFolder(), file), join(folder, file))));
  const site = await serveSite(folder, options);
  return {
    ...site,
    close: async () => {
      await site.close();
      await rm(folder, { recursive: true, force: true });
    },
  };
}

// A new build of page.js, its length the same, which marks the page it
// runs in: the first line, a comment, is made a statement.
async function newRelease(site) {
  const file = join(site.root, 'page.js');
  const text = await readFile(file, 'utf8');
  const [first] = text.split('\n', 1);
  const mark = 'window.release = 2; //';
  assert.ok(first.startsWith('//') && first.length > mark.length, first);
  const changed = mark + first.slice(mark.length);
  await writeFile(file, changed + text.slice(first.length));
}

async function visited(site, page) {
  const game = await chromium.openGame(site.url, { page });
  await game.waitForFunction(() => navigator.serviceWorker?.controller, { timeout: patience, polling: 50 });
  return game;
}

// As New game does it: the page loaded again, its first frame drawn.
async function loadAgain(page) {
  await Promise.all([page.waitForNavigation(), page.evaluate(() => location.reload())]);
  await waitFor(page, (view) => view.firstFrame !== null, 'the first frame again');
  return page.evaluate(() => window.release ?? 1);
}

test('a new build of the same length is what the page keeps for a visit with no network', async () => {
  const site = await ownSite();
  const page = await visited(site);
  try {
    await newRelease(site);
    assert.equal(await loadAgain(page), 2, 'the new build, online');
    await page.setOfflineMode(true);
    await site.close();
    assert.equal(await loadAgain(page), 2, 'the copy kept for no network is the old build');
    await restsAt(page, 1, 1, 0);
  } finally {
    await page.close();
    await site.close();
  }
});

// A browser may keep a file with no Cache-Control a while, on its own
// judgement of its Last-Modified: the worker asks the server each time.
test('a new build served with an old Last-Modified is the one New game starts', async () => {
  const site = await ownSite({ cacheable: true });
  const page = await visited(site);
  try {
    await newRelease(site);
    assert.equal(await loadAgain(page), 2, 'the browser cache hid the new build');
  } finally {
    await page.close();
    await site.close();
  }
});

test('the worker, kept on a first visit, asks for no page the browser already has', async () => {
  const site = await ownSite({ cacheable: true });
  const page = await visited(site);
  try {
    assert.equal(site.requests('index.html'), 1);
    // Kept under the address it was opened by, it opens with no network.
    await page.setOfflineMode(true);
    await site.close();
    assert.equal(await loadAgain(page), 1);
  } finally {
    await page.close();
    await site.close();
  }
});
