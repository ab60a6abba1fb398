// The end of a won game on the page, and what a screen reader is given:
// keys that race the prompt, a burst of keys, a key with no code, New game
// with no network, the live region.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { serveSite } from './server.mjs';
import { look, mazeRows, patience, restsAt, settle, staysStill, usePage, waitFor } from './browser.mjs';
import { playToTheWin } from './bot.mjs';

const prompt = 'Apasa orice tasta...';
const aGame = { timeout: 4 * patience };

const chromium = usePage();

async function wonGame(url = chromium.url) {
  const page = await chromium.freshGame(url);
  await playToTheWin(page);
  return page;
}

function countNavigations(page) {
  const count = { navigations: 0 };
  page.on('framenavigated', (frame) => {
    count.navigations += frame === page.mainFrame() ? 1 : 0;
  });
  return count;
}

const focused = (page) =>
  page.waitForFunction(() => document.activeElement?.id === 'new-game', { timeout: patience, polling: 50 });

// The first frame of a game that has just begun: the page's own rows.
async function newGameShows(page) {
  const fresh = await waitFor(page, (view) => view.firstFrame !== null, 'a new first frame');
  assert.equal(fresh.newGameShown, false);
  await restsAt(page, 1, 1, 0);
}

test('a tap after the last move, before the prompt shows, answers nothing; one burst ends the game and starts no other', aGame, async () => {
  const page = await chromium.freshGame();
  // A steering tap the moment the terminal has taken in the game's prompt,
  // in the same task: it draws what it was given only in its next
  // animation frame, so the prompt is not on the page yet.
  await page.evaluate((words) => {
    const terminal = Module.terminal;
    const write = terminal.write.bind(terminal);
    const decoder = new TextDecoder();
    window.race = 'not run';
    terminal.write = (data, callback) => {
      const text = typeof data === 'string' ? data : decoder.decode(data);
      if (window.race !== 'not run' || !text.includes(words)) {
        return write(data, callback);
      }
      window.race = 'armed';
      return write(data, () => {
        callback?.();
        window.race = window.__labirintProbe.rows().includes(words) ? 'too late' : 'before the prompt showed';
        for (const type of ['keydown', 'keyup']) {
          const init = { key: 'ArrowLeft', code: 'ArrowLeft', bubbles: true, cancelable: true };
          window.dispatchEvent(new KeyboardEvent(type, init));
        }
      });
    };
  }, prompt);
  await playToTheWin(page);
  const won = await waitFor(page, (view) => view.rows.includes(prompt), 'the prompt');
  await settle(page, 'the prompt drawn');
  assert.equal(await page.evaluate(() => window.race), 'before the prompt showed');
  assert.equal((await look(page)).newGameShown, false, 'a tap the player never saw a prompt for ended the game');
  await staysStill(page);
  // A screen reader hears the end too.
  assert.equal(await page.$eval('#spoken', (region) => region.textContent), `Scor: 500. ${prompt}`);

  // Right ends it, Enter 30 ms later must not press New game.
  const count = countNavigations(page);
  await page.keyboard.press('ArrowRight');
  await new Promise((done) => setTimeout(done, 30));
  await page.keyboard.press('Enter');
  const wonFrame = won.rows.slice(0, mazeRows + 1).join('\n');
  await waitFor(
    page,
    (view) => view.newGameShown && view.rows.slice(0, mazeRows + 1).join('\n') === wonFrame,
    'New game under the won frame',
  );
  // Once the keys rest, the button has the focus, and Enter presses it.
  await focused(page);
  assert.equal(count.navigations, 0, 'the burst that ended the game started another');
  await Promise.all([page.waitForNavigation(), page.keyboard.press('Enter')]);
  await newGameShows(page);
  await page.close();
});

// Some keyboards and remote desktops send key events with no code. Enter
// held on repeats first after about half a second, by when New game may
// have the focus: each repeat, and the release, must still be the prompt's.
test('a held Enter that comes with no code ends the game and presses nothing', aGame, async () => {
  const page = await wonGame();
  await waitFor(page, (view) => view.rows.includes(prompt), 'the prompt');
  const count = countNavigations(page);
  const session = await page.createCDPSession();
  const enter = (type, autoRepeat = false) =>
    session.send('Input.dispatchKeyEvent', {
      type,
      key: 'Enter',
      code: '',
      windowsVirtualKeyCode: 13,
      autoRepeat,
      ...(type === 'keyDown' ? { text: '\r', unmodifiedText: '\r' } : {}),
    });
  await enter('keyDown');
  await waitFor(page, (view) => view.newGameShown, 'New game');
  await focused(page);
  for (let repeat = 0; repeat < 3; ++repeat) {
    await enter('keyDown', true);
  }
  await enter('keyUp');
  await settle(page, 'the page after Enter');
  assert.equal(count.navigations, 0, 'the held Enter pressed New game');
  assert.equal((await look(page)).newGameShown, true);
  await page.close();
});

test('with no network, New game starts a game, and the page once visited opens', aGame, async () => {
  // A site of its own: its service worker is known to start from nothing.
  const own = await serveSite();
  const page = await wonGame(own.url);
  await page.waitForFunction(() => navigator.serviceWorker?.controller, { timeout: patience, polling: 50 });
  await waitFor(page, (view) => view.rows.includes(prompt), 'the prompt');
  await page.setOfflineMode(true);
  await own.close();
  await page.keyboard.press('Enter');
  await waitFor(page, (view) => view.newGameShown, 'New game');
  await Promise.all([page.waitForNavigation(), page.click('#new-game')]);
  await newGameShows(page);
  await page.close();

  const again = await chromium.browser.newPage();
  await again.setOfflineMode(true);
  const reopened = await chromium.openGame(own.url, { page: again });
  await restsAt(reopened, 1, 1, 0);
  await again.close();
});

test('a screen reader is given the maze by name, and the score as it changes', async () => {
  const page = await chromium.freshGame();
  const names = [];
  const collect = (node) => {
    names.push(`${node.role}: ${node.name}`);
    (node.children || []).forEach(collect);
  };
  collect(await page.accessibility.snapshot());
  assert.ok(names.includes('image: The maze'), names.join('\n'));
  assert.ok(names.some((name) => name.endsWith(': Scor: 0')), names.join('\n'));
  const region = () => page.$eval('#spoken', (element) => [element.getAttribute('aria-live'), element.textContent]);
  assert.deepEqual(await region(), ['polite', 'Scor: 0']);
  await page.keyboard.press('ArrowRight');
  await restsAt(page, 1, 26, 10);
  assert.deepEqual(await region(), ['polite', 'Scor: 10']);
  await page.close();
});

// The release of the key that answered the prompt goes to another window
// when the player leaves with it held: back, a press of it is new, and
// presses the button, whether the page saw the focus go or not.
const lostReleases = [
  { name: 'with the focus gone meanwhile', away: (page) => page.evaluate(() => window.dispatchEvent(new Event('blur'))) },
  { name: 'with no sign of it', away: async () => {} },
];
describe('the answer key, released in another window, presses New game when pressed again', () => {
  for (const { name, away } of lostReleases) {
    test(name, aGame, async () => {
      const page = await wonGame();
      await waitFor(page, (view) => view.rows.includes(prompt), 'the prompt');
      const session = await page.createCDPSession();
      const enter = (type) =>
        session.send('Input.dispatchKeyEvent', {
          type,
          key: 'Enter',
          code: 'Enter',
          windowsVirtualKeyCode: 13,
          ...(type === 'keyDown' ? { text: '\r', unmodifiedText: '\r' } : {}),
        });
      await enter('keyDown');
      await waitFor(page, (view) => view.newGameShown, 'New game');
      await focused(page);
      await away(page);
      await Promise.all([page.waitForNavigation({ timeout: patience }), enter('keyDown'), enter('keyUp')]);
      await newGameShows(page);
      await page.close();
    });
  }
});
