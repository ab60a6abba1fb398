// The letters that steer on the game's page, as the arrows do: h j k l and
// w a s d, small, with Shift and as Caps Lock types them; held, and let go;
// with Ctrl, Alt or Meta they are the browser's.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { restsAt, usePage } from './browser.mjs';

const chromium = usePage();

// A letter as a player types it: with Shift held, puppeteer sends the
// capital of the key's place (KeyJ gives "J"); alone, the name as given,
// which for a capital is what Caps Lock makes.
function typeLetter(page, { key, shift }) {
  return shift ? withHeld(page, 'Shift', () => page.keyboard.press(key)) : page.keyboard.press(key);
}

async function withHeld(page, modifier, action) {
  await page.keyboard.down(modifier);
  await action();
  await page.keyboard.up(modifier);
}

// Each set in the order Down, Right, Up, Left: round the maze's outer
// corridor from (1, 1) back to it, every turn at a wall.
const letterSets = [
  { name: 'h j k l', keys: ['j', 'l', 'k', 'h'].map((key) => ({ key })) },
  { name: 'w a s d', keys: ['s', 'd', 'w', 'a'].map((key) => ({ key })) },
  { name: 'H J K L with Shift', keys: ['KeyJ', 'KeyL', 'KeyK', 'KeyH'].map((key) => ({ key, shift: true })) },
  { name: 'W A S D with Caps Lock', keys: ['S', 'D', 'W', 'A'].map((key) => ({ key })) },
];
const corners = [
  [4, 1],
  [4, 26],
  [1, 26],
  [1, 1],
];

describe('letters steer as the arrows', () => {
  for (const { name, keys } of letterSets) {
    test(name, async () => {
      const page = await chromium.freshGame();
      for (const [turn, letter] of keys.entries()) {
        await typeLetter(page, letter);
        await restsAt(page, ...corners[turn]);
      }
      await page.close();
    });
  }
});

const hold = (key) => (page) => page.keyboard.down(key);
const release = (key) => (page) => page.keyboard.up(key);
const press = (key) => (page) => page.keyboard.press(key);
const still = (row, column) => (page) => restsAt(page, row, column);

// Each from a fresh game, "@" at rest at (1, 1); where it comes to rest.
const heldCases = [
  {
    // The release of k not counted, Up would hold "@" against the wall.
    name: 'two letters held: k wins into the wall; let go, the held l runs',
    steps: [press('j'), still(4, 1), hold('k'), hold('l'), still(1, 1), release('k')],
    rest: [1, 26, 10],
  },
  {
    // k's release taken as Up's, the l held behind would run "@" east.
    name: 'k pressed and let go while the Up arrow is held leaves Up held',
    steps: [hold('ArrowUp'), hold('l'), still(1, 1), press('k'), still(1, 1), release('ArrowUp')],
    rest: [1, 26, 10],
  },
  {
    // Taken, either would run "@" down to (4, 1) first, and l along row 4.
    name: 'j with Ctrl and s with Alt steer nothing; a plain l then does',
    steps: [
      (page) => withHeld(page, 'Control', () => page.keyboard.press('j')),
      (page) => withHeld(page, 'Alt', () => page.keyboard.press('s')),
      press('l'),
    ],
    rest: [1, 26, 10],
  },
];

describe('letters held, let go, and with modifiers', () => {
  for (const { name, steps, rest } of heldCases) {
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

test("with Ctrl, Alt or Meta a letter keeps the browser's meaning; alone, the game takes it", async () => {
  const page = await chromium.freshGame();
  // Seen after the game's own listener, on the way back up.
  await page.evaluate(() => {
    window.seen = [];
    window.addEventListener('keydown', (event) => window.seen.push([event.key, event.defaultPrevented]));
  });
  const typed = [
    { modifier: 'Control', key: 'j', prevented: false },
    { modifier: 'Alt', key: 'h', prevented: false },
    { modifier: 'Meta', key: 'k', prevented: false },
    { modifier: null, key: 'k', prevented: true },
    { modifier: null, key: 'K', prevented: true },
    { modifier: null, key: 'x', prevented: false },
  ];
  for (const { modifier, key } of typed) {
    await (modifier ? withHeld(page, modifier, () => page.keyboard.press(key)) : page.keyboard.press(key));
  }
  const seen = await page.evaluate(() => window.seen.filter(([key]) => key.length === 1));
  assert.deepEqual(
    seen,
    typed.map(({ key, prevented }) => [key, prevented]),
  );
  await page.close();
});
