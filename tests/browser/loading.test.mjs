// The page while it loads, and when it cannot: each file it needs held
// back as on a slow network, or missing from the server; opened as a file;
// served under the Content-Security-Policy docs/web.md gives.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { serveSite, siteFolder } from './server.mjs';
import { patience, restsAt, usePage } from './browser.mjs';

// Every file index.html loads, in the order it asks for them.
const pageFiles = ['xterm.css', 'xterm.js', 'addon-fit.js', 'page.js', 'labirint.js', 'labirint.wasm'];
const help = 'Steer @ with the arrow keys (or h j k l, w a s d), or swipe on the maze, and eat every dot.';

const chromium = usePage({ site: false });

// What a player sees: the rendered text, line by line (nothing hidden, no
// blank lines).
function shownText(page) {
  return page.evaluate(() =>
    document.body.innerText
      .split('\n')
      .map((line) => line.trim())
      .filter((line) => line !== ''),
  );
}

async function waitForShown(page, test, what) {
  const until = Date.now() + patience;
  for (;;) {
    const shown = await shownText(page);
    if (test(shown)) {
      return shown;
    }
    if (Date.now() > until) {
      throw new Error(`waited for ${what}; the page shows:\n${shown.join('\n')}`);
    }
    await new Promise((done) => setTimeout(done, 20));
  }
}

// The text of each alert in the page's accessibility tree.
async function alerts(page) {
  const found = [];
  const visit = (node, inAlert) => {
    const alert = inAlert || node.role === 'alert';
    if (node.role === 'alert') {
      found.push('');
    }
    if (alert && node.role === 'StaticText') {
      found[found.length - 1] += node.name;
    }
    (node.children || []).forEach((child) => visit(child, alert));
  };
  visit(await page.accessibility.snapshot({ interestingOnly: false }), false);
  return found;
}

async function newPage() {
  const page = await chromium.browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  return page;
}

describe('a file the page needs, missing from the server, is said, and nothing else', () => {
  for (const file of pageFiles) {
    test(file, async () => {
      const site = await serveSite(siteFolder(), { missing: [file] });
      const page = await newPage();
      try {
        await page.goto(site.url);
        const shown = await waitForShown(
          page,
          (lines) => lines.includes('The game could not load.'),
          `"The game could not load." without ${file}`,
        );
        // Neither "Loading..." left behind nor a terminal half drawn.
        assert.deepEqual(shown, [help, 'The game could not load.']);
        // A screen reader says it at once, unasked.
        assert.deepEqual(await alerts(page), ['The game could not load.']);
      } finally {
        await page.close();
        await site.close();
      }
    });
  }
});

describe('"Loading..." shows at once, in the page\'s first paint, while a file is held back', () => {
  for (const file of pageFiles) {
    test(file, async () => {
      const site = await serveSite(siteFolder(), { held: [file] });
      const page = await newPage();
      try {
        const loaded = page.goto(site.url).catch(() => {});
        await site.asked(file);
        await page.waitForFunction(
          () => performance.getEntriesByName('first-contentful-paint').length > 0,
          { timeout: patience, polling: 20 },
        );
        assert.deepEqual(await shownText(page), [help, 'Loading...']);
        // Once it comes, the game's first frame takes the words' place.
        site.release();
        const shown = await waitForShown(page, (lines) => !lines.includes('Loading...'), '"Loading..." to go');
        assert.ok(shown.includes('############################'), shown.join('\n'));
        assert.ok(shown.includes('Scor: 0'), shown.join('\n'));
        await loaded;
      } finally {
        await page.close();
        await site.close();
      }
    });
  }
});

test('a page opened as a file says so in whole words, and keeps saying it once the game fails', async () => {
  const page = await newPage();
  // The game's fetch of its .wasm, refused, is the page's last error.
  const failed = new Promise((done) => page.once('pageerror', done));
  await page.goto(pathToFileURL(join(siteFolder(), 'index.html')).href);
  await failed;
  const notice = 'Opened as a file, the page cannot load its game: serve this folder with a web server.';
  const split = await page.evaluate((sentence) => {
    const holder = [...document.querySelectorAll('body *')].find(
      (element) => element.childNodes.length === 1 && element.textContent === sentence,
    );
    if (!holder) {
      return ['no element shows the whole notice'];
    }
    // A word broken across two lines has two boxes.
    const text = holder.firstChild;
    const broken = [];
    let at = 0;
    for (const word of sentence.split(' ')) {
      const range = document.createRange();
      range.setStart(text, at);
      range.setEnd(text, at + word.length);
      if (range.getClientRects().length !== 1) {
        broken.push(word);
      }
      at += word.length + 1;
    }
    return broken;
  }, notice);
  assert.deepEqual(split, []);
  assert.deepEqual(await shownText(page), [help, notice]);
  assert.deepEqual(await alerts(page), [notice]);
  await page.close();
});

// docs/web.md gives the policy on a line of its own, in backquotes.
const docs = readFileSync(fileURLToPath(new URL('../../docs/web.md', import.meta.url)), 'utf8');
const policy = docs.match(/^ *`(default-src [^`]+)`$/m)?.[1];

test("the page plays under docs/web.md's Content-Security-Policy, breaking none of it", async () => {
  assert.ok(policy, 'docs/web.md gives a Content-Security-Policy');
  const site = await serveSite(siteFolder(), { headers: { 'Content-Security-Policy': policy } });
  const page = await chromium.browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.violations.push(`${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  try {
    const game = await chromium.openGame(site.url, { page });
    await restsAt(game, 1, 1, 0);
    await game.keyboard.press('ArrowRight');
    await restsAt(game, 1, 26, 10);
    // The rows are drawn with styles of their own: seen, not just there.
    const height = await game.$eval('#terminal .xterm-rows > div', (row) => row.getBoundingClientRect().height);
    assert.ok(height > 0, 'the rows take no room');
    // The service worker, once the game shows, is under the policy too:
    // its violations are its own, seen from inside it once it runs, over
    // a load of the page that goes all through it. Its install, before,
    // fetches the same files the same way.
    await game.waitForFunction(() => navigator.serviceWorker?.controller, { timeout: patience, polling: 50 });
    assert.deepEqual(await game.evaluate(() => window.violations), []);
    const target = await chromium.browser.waitForTarget((each) => each.type() === 'service_worker', { timeout: patience });
    const worker = await target.worker();
    await worker.evaluate(() => {
      self.violations = [];
      self.addEventListener('securitypolicyviolation', (event) => {
        self.violations.push(`${event.violatedDirective} ${event.blockedURI}`);
      });
    });
    await Promise.all([game.waitForNavigation(), game.evaluate(() => location.reload())]);
    await restsAt(game, 1, 1, 0);
    assert.deepEqual(await game.evaluate(() => window.violations), []);
    assert.deepEqual(await worker.evaluate(() => self.violations), []);
  } finally {
    await page.close();
    await site.close();
  }
});
