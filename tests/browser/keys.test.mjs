// The keys on the game's page in headless Chromium, pressed as a player
// presses them: taps, held arrows, a window made too small, the focus
// lost, the page at rest. The screen is read only as the page shows it,
// from the terminal's rows.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  keysInOneTask,
  look,
  playerOf,
  restsAt,
  staysStill,
  tap,
  usePage,
  waitFor,
} from './browser.mjs';

const chromium = usePage();

const press = (key) => (page) => page.keyboard.press(key);
const hold = (key) => (page) => page.keyboard.down(key);
const release = (key) => (page) => page.keyboard.up(key);
const between2Frames = (...keys) => (page) => keysInOneTask(page, keys.flatMap(tap));
const still = (row, column) => (page) => restsAt(page, row, column);

// Each from a fresh game, "@" at rest at (1, 1); where it comes to rest.
const keyCases = [
  {
    name: 'a tap steers, and its direction holds after the release, up to a wall',
    steps: [press('ArrowDown')],
    rest: [4, 1, 0],
  },
  {
    // Right first would run down column 2 to (4, 2); the later press lost,
    // "@" would stop at (4, 1).
    name: 'two taps between two frames: Down, first in the poll order, wins; Right steers the next frame',
    steps: [between2Frames('ArrowRight', 'ArrowDown')],
    rest: [2, 22, 10],
  },
  {
    // Up counted again would keep "@" against the north wall.
    name: 'a tap counts once: Up into the wall takes one frame, the Down tapped with it the next',
    steps: [between2Frames('ArrowUp', 'ArrowDown')],
    rest: [4, 1, 0],
  },
  {
    name: 'two held: Up wins every frame, into the wall too; released, the held Right runs',
    steps: [
      press('ArrowDown'),
      still(4, 1),
      hold('ArrowUp'),
      hold('ArrowRight'),
      still(1, 1),
      release('ArrowUp'),
    ],
    rest: [1, 26, 10],
  },
  {
    // Held Right taken as a tap would leave "@" running up, to (1, 22).
    name: 'an arrow held into a wall turns "@" as soon as its way opens',
    steps: [between2Frames('ArrowDown', 'ArrowRight'), still(2, 22), hold('ArrowRight'), still(2, 22), press('ArrowUp')],
    rest: [1, 26, 20],
  },
  {
    // Alt+Left is the browser's Back: with Alt, Ctrl or Meta an arrow is the
    // browser's, not the game's. Taken, Down would run "@" to (4, 1) first.
    name: 'an arrow with Alt or Ctrl steers nothing; a plain one then does',
    steps: [
      hold('Alt'),
      press('ArrowDown'),
      release('Alt'),
      hold('Control'),
      press('ArrowDown'),
      release('Control'),
      press('ArrowRight'),
    ],
    rest: [1, 26, 10],
  },
];

describe('the arrow keys', () => {
  for (const { name, steps, rest } of keyCases) {
    test(name, async () => {
      const page = await chromium.freshGame();
      for (const step of steps) {
        await step(page);
      }
      await restsAt(page, ...rest);
      await page.close();
    });
  }
});

test('a window too small shows the notice, keys typed at it are forgotten, and the maze comes back', async () => {
  const page = await chromium.freshGame();
  const { rows: maze } = await look(page);
  await page.setViewport({ width: 800, height: 90 });
  const small = await waitFor(page, (view) => view.rows[0] === 'Terminal prea mic (28x11)', 'the notice');
  assert.ok(!small.rows.join('').includes('#'), small.rows.join('\n'));
  await page.keyboard.press('ArrowDown');
  await page.setViewport({ width: 800, height: 600 });
  await waitFor(page, (view) => playerOf(view.rows) !== null, 'the maze again');
  const back = await restsAt(page, 1, 1, 0);
  assert.deepEqual(back.rows, maze);
  await page.close();
});

describe('standing still, the page does nothing', () => {
  const cases = [
    { name: 'at rest against the west wall', steps: [] },
    { name: 'with Up held into the north wall and Right held behind it', steps: [hold('ArrowUp'), hold('ArrowRight')] },
  ];
  for (const { name, steps } of cases) {
    test(name, async () => {
      const page = await chromium.freshGame();
      for (const step of steps) {
        await step(page);
      }
      await restsAt(page, 1, 1);
      await staysStill(page);
      await page.close();
    });
  }
});

// The ways the page loses the focus: each must forget the arrows.
const lose = [
  {
    name: 'another tab brought to the front',
    away: async (page) => {
      const other = await chromium.browser.newPage();
      await other.bringToFront();
      await other.close();
      await page.bringToFront();
    },
  },
  {
    name: 'the window alone losing focus',
    away: (page) => page.evaluate(() => window.dispatchEvent(new Event('blur'))),
  },
  {
    name: 'the page alone hidden',
    away: (page) =>
      page.evaluate(() => {
        const flip = (hidden) => {
          Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
          Object.defineProperty(document, 'visibilityState', {
            configurable: true,
            get: () => (hidden ? 'hidden' : 'visible'),
          });
          document.dispatchEvent(new Event('visibilitychange'));
        };
        flip(true);
        flip(false);
      }),
  },
];

describe('an arrow held when the focus goes is forgotten', () => {
  for (const { name, away } of lose) {
    // Down still taken as held would win every frame against the south
    // wall and keep the tapped Right from ever steering.
    test(name, async () => {
      const page = await chromium.freshGame();
      await page.keyboard.press('ArrowDown');
      await page.keyboard.down('ArrowDown');
      await restsAt(page, 4, 1);
      await away(page);
      await page.keyboard.press('ArrowRight');
      await restsAt(page, 4, 26, 110);
      await page.keyboard.up('ArrowDown');
      await page.close();
    });
  }
});

describe('an arrow pressed behind a held one is forgotten with the focus', () => {
  // Left, held into the west wall at the start, wins every poll over the
  // Right behind it. A Right kept past the focus would steer "@" east,
  // before the Down tapped once the focus is back (which then turns it down
  // another column) or after it; forgotten, the Down alone runs "@" down
  // column 1 to (4, 1), over no dot.
  const behind = [
    { name: 'Right tapped', right: press('ArrowRight') },
    { name: 'Right held', right: hold('ArrowRight') },
  ];
  for (const { name: pressed, right } of behind) {
    for (const { name, away } of lose) {
      test(`${pressed}, ${name}`, async () => {
        const page = await chromium.freshGame();
        await page.keyboard.down('ArrowLeft');
        await right(page);
        await restsAt(page, 1, 1, 0);
        await away(page);
        await page.keyboard.press('ArrowDown');
        await restsAt(page, 4, 1, 0);
        await page.close();
      });
    }
  }
});

test('a drag over the maze selects nothing', async () => {
  const page = await chromium.freshGame();
  const rows = await page.$eval('#terminal .xterm-rows', (element) => {
    const { left, top, width, height } = element.getBoundingClientRect();
    return { left, top, width, height };
  });
  await page.mouse.move(rows.left + 2, rows.top + 2);
  await page.mouse.down();
  await page.mouse.move(rows.left + rows.width - 2, rows.top + rows.height - 2, { steps: 5 });
  await page.mouse.up();
  assert.equal(await page.evaluate(() => window.getSelection().toString()), '');
  await page.close();
});
