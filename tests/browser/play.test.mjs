// A whole game on the page in headless Chromium, played as a player
// does: the first frame as the README shows it, the maze eaten, the prompt
// answered, New game. The screen is read only as the page shows it, from
// the terminal's rows.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { look, mazeRows, patience, restsAt, settle, staysStill, usePage, waitFor } from './browser.mjs';
import { playToTheWin } from './bot.mjs';

const readme = readFileSync(fileURLToPath(new URL('../../README.md', import.meta.url)), 'utf8');
// The README's picture of the first frame: the block that ends in the score.
const firstFrame = readme
  .split('```')
  .filter((_, index) => index % 2 === 1)
  .map((block) => block.trim().split('\n'))
  .find((lines) => lines.at(-1) === 'Scor: 0');

before(() => {
  assert.ok(firstFrame, 'README.md shows the first frame in a block ending in "Scor: 0"');
});
const chromium = usePage();

test('the first frame is the whole maze and "Scor: 0", as the README shows it', async () => {
  const page = await chromium.openGame();
  const { firstFrame: shown } = await look(page);
  assert.deepEqual(shown.slice(0, firstFrame.length), firstFrame);
  assert.deepEqual(shown.slice(firstFrame.length), ['']);
  await restsAt(page, 1, 1, 0); // heading left, it steps once to the wall
  await page.close();
});

test('a whole game: won, the prompt, a held Enter ends it and the page offers a new one', async () => {
  const page = await chromium.freshGame();
  await playToTheWin(page);
  const won = await waitFor(page, (view) => view.rows.includes('Apasa orice tasta...'), 'the prompt');
  assert.equal(won.rows[mazeRows], 'Scor: 500');
  assert.equal(won.rows[mazeRows + 1], 'Apasa orice tasta...');
  assert.ok(!won.rows.slice(0, mazeRows).join('').includes('.'), 'no dot left');
  assert.equal(won.newGameShown, false);
  await staysStill(page);

  let navigations = 0;
  page.on('framenavigated', (frame) => {
    navigations += frame === page.mainFrame() ? 1 : 0;
  });
  await page.evaluate(() => {
    window.sameDocument = true;
  });
  // Tab and a modifier alone are no answer: the prompt still waits.
  // Tab takes the focus out of the page and back, which redraws it whole.
  await page.keyboard.press('Tab');
  await page.keyboard.press('Shift');
  await settle(page, 'the prompt after Tab');
  await staysStill(page);
  assert.equal((await look(page)).newGameShown, false);
  // Enter held on: its repeats and its release, too, must not go on to
  // press the New game button the page focuses.
  await page.keyboard.down('Enter');
  await page.keyboard.down('Enter');
  await page.keyboard.up('Enter');
  // The button shows at once; the won frame, written again on the main
  // screen, with the terminal's next render.
  const wonFrame = won.rows.slice(0, mazeRows + 1).join('\n');
  await waitFor(
    page,
    (view) => view.newGameShown && view.rows.slice(0, mazeRows + 1).join('\n') === wonFrame,
    'the "New game" button under the won frame',
  ).catch((error) => {
    assert.equal(navigations, 0, 'the Enter that ended the game reloaded the page');
    throw error;
  });
  // The Enter that ended the game must not go on to press the button,
  // focused once the keys rest.
  await page.waitForFunction(() => document.activeElement?.id === 'new-game', { timeout: patience, polling: 50 });
  await settle(page, 'the page with New game focused');
  assert.equal(navigations, 0);
  assert.equal(await page.evaluate(() => window.sameDocument), true);
  assert.deepEqual((await look(page)).rows.slice(0, mazeRows + 1), won.rows.slice(0, mazeRows + 1));
  // The kept frame outlives a window made too small for it and large again.
  await page.setViewport({ width: 800, height: 90 });
  await waitFor(page, (view) => view.rows.length < mazeRows, 'a window too small for the won frame');
  await page.setViewport({ width: 800, height: 600 });
  await waitFor(page, (view) => view.rows.slice(0, mazeRows + 1).join('\n') === wonFrame, 'the won frame back whole');

  await Promise.all([page.waitForNavigation(), page.click('#new-game')]);
  const fresh = await waitFor(page, (view) => view.firstFrame !== null, 'a new first frame');
  assert.deepEqual(fresh.firstFrame.slice(0, firstFrame.length), firstFrame);
  assert.equal(fresh.newGameShown, false);
  await restsAt(page, 1, 1, 0);
  await page.close();
});
