// Swipes on the maze, on a page with a touch screen.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { look, patience, playerOf, restsAt, settle, staysStill, usePage, waitFor } from './browser.mjs';
import { firstStepToADot, playToTheWin } from './bot.mjs';

const prompt = 'Apasa orice tasta...';

// Every page with a touch screen.
const chromium = usePage({ hasTouch: true });

async function middleOfTheMaze(page) {
  const box = await (await page.$('#terminal')).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

describe('swipes on the maze', () => {
  // In turn, from (1, 1); CSS pixels. Shorter than 24 px is a tap.
  const swipes = [
    { name: 'too short to steer', dx: 14, dy: 4, rest: [1, 1] },
    { name: 'down', dx: 3, dy: 40, rest: [4, 1] },
    { name: 'right', dx: 60, dy: -10, rest: [4, 26] },
    { name: 'up', dx: 0, dy: -24, rest: [1, 26] },
    { name: 'left', dx: -30, dy: 20, rest: [1, 1] },
  ];
  let page;
  before(async () => {
    page = await chromium.freshGame();
  });
  after(() => page.close());
  for (const { name, dx, dy, rest } of swipes) {
    test(name, async () => {
      const { x, y } = await middleOfTheMaze(page);
      await page.touchscreen.touchStart(x, y);
      await page.touchscreen.touchMove(x + dx, y + dy);
      await page.touchscreen.touchEnd();
      await restsAt(page, ...rest);
    });
  }
});

// Steering on the lift, a turn into a passage one cell wide would be luck:
// the finger is still down at each step below.
test('a swipe steers once it is long enough, before the finger lifts, and only once', async () => {
  const page = await chromium.freshGame();
  const { x, y } = await middleOfTheMaze(page);
  await page.touchscreen.touchStart(x, y);
  await page.touchscreen.touchMove(x, y + 10);
  await restsAt(page, 1, 1); // not yet a swipe
  await page.touchscreen.touchMove(x, y + 30);
  await restsAt(page, 4, 1);
  // Going on to the right, the same finger is still the swipe down: a
  // second steer would run "@" along row 4 to (4, 26).
  await page.touchscreen.touchMove(x + 90, y + 40);
  await restsAt(page, 4, 1);
  await page.touchscreen.touchEnd();
  await restsAt(page, 4, 1, 0);
  await page.close();
});

// The swipe that eats the last dot still has its finger down when the
// prompt comes: its lift was meant for the maze, and ends nothing. Only a
// touch begun once the prompt shows answers it.
test('the finger of the last swipe, lifted at the prompt, answers nothing; a tap then does', { timeout: 4 * patience }, async () => {
  const page = await chromium.freshGame();
  const touch = await page.createCDPSession();
  const finger = (type, points) => touch.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  const { x, y } = await middleOfTheMaze(page);
  const towards = { ArrowUp: [0, -40], ArrowDown: [0, 40], ArrowLeft: [-40, 0], ArrowRight: [40, 0] };
  let view = await playToTheWin(page, 490);
  for (let swipes = 0; !view.rows.includes(prompt); ++swipes) {
    assert.ok(swipes < 50, 'too many swipes for the last dot');
    const key = firstStepToADot(view.rows, playerOf(view.rows));
    assert.ok(key !== null, 'no way to the last dot');
    const [dx, dy] = towards[key];
    await finger('touchStart', [{ x, y, id: 1 }]);
    await finger('touchMove', [{ x: x + dx, y: y + dy, id: 1 }]);
    view = await settle(page, 'the swipe run out');
    if (!view.rows.includes(prompt)) {
      await finger('touchEnd', []);
    }
  }
  // The prompt is drawn, and the finger that won is still down.
  await finger('touchEnd', []);
  await settle(page, 'the lift taken in');
  await staysStill(page);
  assert.equal((await look(page)).newGameShown, false, 'the lift of the winning swipe ended the game');
  await finger('touchStart', [{ x, y, id: 2 }]);
  await finger('touchEnd', []);
  await waitFor(page, (now) => now.newGameShown, 'New game after a tap at the prompt');
  await page.close();
});
