// Debian's Chromium, headless, driven by puppeteer-core, and what a test
// needs to play the page: the screen as the page shows it, the page's own
// timers and DOM changes counted, and waits for a state rather than sleeps.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';
import { serveSite } from './server.mjs';

export async function launchBrowser() {
  // A profile of its own each time: nothing kept from an earlier run, and
  // no run reads another's.
  const profile = await mkdtemp(join(tmpdir(), 'labirint-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.LABIRINT_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// Runs in the page before any of its scripts. It counts the page's timers
// and keeps the ones still pending: with none pending, the game is parked
// and the terminal has drawn all it was given, since the game's pauses,
// the terminal's writes and its renders all go through them. It watches
// #terminal too, for the first frame drawn and for every change after.
function instrument() {
  const probe = {
    timerCalls: 0,
    mutations: 0,
    pending: new Set(),
    firstFrame: null,
    firstFrameAt: null,
    keyAt: null,
    shownAt: null,
    // Blanks at the end of a row are not seen, and the renderer keeps some.
    rows: () =>
      Array.from(document.querySelectorAll('#terminal .xterm-rows > div'), (row) =>
        row.textContent.replace(/\u00a0/g, ' ').trimEnd(),
      ),
  };
  Object.defineProperty(window, '__labirintProbe', { value: probe });

  const track = (start, stop, tag, repeats) => {
    const realStart = window[start].bind(window);
    const realStop = window[stop].bind(window);
    window[start] = function (callback, ...rest) {
      probe.timerCalls += 1;
      let id = null;
      const wrapped =
        typeof callback === 'function' && !repeats
          ? function (...args) {
              probe.pending.delete(tag + id);
              return callback.apply(this, args);
            }
          : callback;
      id = realStart(wrapped, ...rest);
      probe.pending.add(tag + id);
      return id;
    };
    window[stop] = function (id) {
      probe.pending.delete(tag + id);
      return realStop(id);
    };
  };
  track('setTimeout', 'clearTimeout', 't', false);
  track('setInterval', 'clearInterval', 'i', true);
  track('requestAnimationFrame', 'cancelAnimationFrame', 'r', false);

  // Registered before the game's own listener, so it sees every key first.
  window.addEventListener(
    'keydown',
    (event) => {
      probe.keyAt = event.timeStamp;
      probe.shownAt = null;
    },
    true,
  );

  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver((records) => {
      const now = performance.now();
      probe.mutations += records.length;
      if (probe.keyAt !== null && probe.shownAt === null) {
        probe.shownAt = now;
      }
      if (probe.firstFrame === null) {
        const rows = probe.rows();
        if (rows.some((row) => row.startsWith('Scor:'))) {
          probe.firstFrame = rows;
          probe.firstFrameAt = now;
        }
      }
    }).observe(document.getElementById('terminal'), {
      subtree: true,
      childList: true,
      attributes: true,
      characterData: true,
    });
  });
}

// One look at the page: its rows as shown, whether anything is pending, and
// the counters, all taken in one task so that they agree with each other.
export function look(page) {
  return page.evaluate(() => {
    const probe = window.__labirintProbe;
    return {
      rows: probe.rows(),
      pending: probe.pending.size,
      timerCalls: probe.timerCalls,
      mutations: probe.mutations,
      firstFrame: probe.firstFrame,
      newGameShown: !document.getElementById('new-game').hidden,
    };
  });
}

const pollEvery = 20;
export const patience = 30000; // shared, noisy machines: generous

// Polls until `test(view)` holds; fails with the last screen seen.
export async function waitFor(page, test, what, timeout = patience) {
  const until = Date.now() + timeout;
  let view;
  for (;;) {
    view = await look(page);
    if (test(view)) {
      return view;
    }
    if (Date.now() > until) {
      throw new Error(`waited ${timeout} ms for ${what}; the page shows:\n${view.rows.join('\n')}`);
    }
    await new Promise((done) => setTimeout(done, pollEvery));
  }
}

// The game parked and everything it wrote drawn: nothing pending, and the
// same rows in two looks running.
export async function settle(page, what = 'the game to stand still') {
  let before = null;
  return waitFor(
    page,
    (view) => {
      const same = before !== null && view.rows.join('\n') === before;
      before = view.rows.join('\n');
      return same && view.pending === 0;
    },
    what,
  );
}

export const mazeRows = 9;

export function playerOf(rows) {
  for (let row = 0; row < mazeRows; ++row) {
    const column = (rows[row] || '').indexOf('@');
    if (column >= 0) {
      return { row, column };
    }
  }
  return null;
}

export function scoreOf(rows) {
  const line = rows.find((row) => /^Scor: \d+/.test(row));
  return line ? Number(line.match(/^Scor: (\d+)/)[1]) : null;
}

// A new page, or `page` when the test has prepared one.
export async function openGame(browser, url, { hasTouch = false, page: prepared = null } = {}) {
  const page = prepared ?? (await browser.newPage());
  await page.setViewport({ width: 800, height: 600, hasTouch });
  await page.evaluateOnNewDocument(instrument);
  await page.goto(url);
  await waitFor(page, (view) => view.firstFrame !== null, 'the first frame');
  return page;
}

// One test file's browser, and the built site it plays unless it serves its
// own (`site: false`): up before the file's first test, closed after its
// last, so its fields are set by the time a test runs.
export function usePage({ site: served = true, hasTouch = false } = {}) {
  const shared = { browser: null, url: null };
  shared.openGame = (url = shared.url, options = {}) => openGame(shared.browser, url, { hasTouch, ...options });
  // A fresh game, "@" already against the west wall where it stops at once.
  shared.freshGame = async (url = shared.url) => {
    const page = await shared.openGame(url);
    await restsAt(page, 1, 1, 0);
    return page;
  };
  let site = null;
  let chromium = null;
  before(async () => {
    site = served ? await serveSite() : null;
    chromium = await launchBrowser();
    Object.assign(shared, { browser: chromium.browser, url: site?.url });
  });
  after(async () => {
    await chromium?.close();
    await site?.close();
  });
  return shared;
}

// Keys sent in one task of the page: the game cannot run between them, so
// all of them fall between the same two frames. Events made by a script,
// where the ones a player types come one task each.
export function keysInOneTask(page, events) {
  return page.evaluate((list) => {
    const target = document.activeElement || document.body;
    for (const [type, key] of list) {
      target.dispatchEvent(new KeyboardEvent(type, { key, code: key, bubbles: true, cancelable: true }));
    }
  }, events);
}

export const tap = (key) => [
  ['keydown', key],
  ['keyup', key],
];

export async function restsAt(page, row, column, score) {
  const view = await settle(page, `the player to stand still at (${row}, ${column})`);
  assert.deepEqual(playerOf(view.rows), { row, column }, view.rows.join('\n'));
  if (score !== undefined) {
    assert.equal(scoreOf(view.rows), score);
  }
  return view;
}

// Nothing at all over a second and a half: no change under #terminal and
// no timer asked for, the game's pauses and the terminal's renders alike.
export async function staysStill(page) {
  const start = await look(page);
  await new Promise((done) => setTimeout(done, 1500));
  const end = await look(page);
  assert.equal(end.mutations - start.mutations, 0, 'DOM changes under #terminal');
  assert.equal(end.timerCalls - start.timerCalls, 0, 'setTimeout, setInterval, requestAnimationFrame calls');
  assert.deepEqual(end.rows, start.rows);
}
