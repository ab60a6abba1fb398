// The game's looks on the page, read from the terminal's own cells
// (xterm.js's buffer), not guessed from the rows' text: walls bold
// magenta, dots bold red, "@" bold in the terminal's own colour, and every
// other cell in the terminal's own look, on the maze as "@" moves over it,
// at the prompt and in the won frame kept on the page; and each look drawn
// legibly against the terminal's background, the walls the least bright.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mazeRows, restsAt, settle, usePage, waitFor } from './browser.mjs';
import { playToTheWin } from './bot.mjs';

const chromium = usePage();

// Each glyph's look on the maze; any other glyph, the blank floor
// included, and every cell under the maze (the score, the prompt and its
// dots) are in the terminal's own ("default").
const looks = { '#': 'magenta bold', '.': 'red bold', '@': 'default bold' };
const lookOf = (glyph, row) => (row < mazeRows ? looks[glyph] : undefined) ?? 'default';

// The terminal's rows as cells, each its glyph and its look: the colour by
// its name in the 8-colour palette, "default", or another colour by its
// number; " bold"; and " on ..." for a background not the terminal's own.
function cellsOf(page) {
  return page.evaluate(() => {
    const names = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white'];
    const colour = (isDefault, isPalette, number) => {
      if (isDefault) {
        return 'default';
      }
      return isPalette && number < names.length ? names[number] : `colour ${number}`;
    };
    const terminal = window.Module.terminal;
    const buffer = terminal.buffer.active;
    const rows = [];
    for (let y = 0; y < terminal.rows; ++y) {
      const line = buffer.getLine(buffer.viewportY + y);
      const cells = [];
      for (let x = 0; x < terminal.cols; ++x) {
        const cell = line.getCell(x);
        let look = colour(cell.isFgDefault(), cell.isFgPalette(), cell.getFgColor());
        look += cell.isBold() ? ' bold' : '';
        look += cell.isBgDefault() ? '' : ` on ${colour(false, cell.isBgPalette(), cell.getBgColor())}`;
        cells.push({ glyph: cell.getChars() || ' ', look });
      }
      rows.push(cells);
    }
    return rows;
  });
}

// Every cell whose look is not its glyph's, named by where it is.
function wrongLooks(rows) {
  const wrong = [];
  rows.forEach((cells, row) =>
    cells.forEach(({ glyph, look }, column) => {
      if (look !== lookOf(glyph, row)) {
        wrong.push(`(${row}, ${column}) "${glyph}" is ${look}, not ${lookOf(glyph, row)}`);
      }
    }),
  );
  return wrong;
}

const textOf = (rows) => rows.map((cells) => cells.map((cell) => cell.glyph).join('').trimEnd());

async function looksRight(page, what) {
  const rows = await cellsOf(page);
  assert.deepEqual(wrongLooks(rows), [], `${what}:\n${textOf(rows).join('\n')}`);
  return textOf(rows);
}

// WCAG's contrast ratio of two CSS rgb() colours.
function contrast(one, other) {
  const luminance = (css) => {
    const [r, g, b] = css.match(/\d+/g).map((part) => {
      const value = Number(part) / 255;
      return value <= 0.03928 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [lighter, darker] = [luminance(one), luminance(other)].sort((a, b) => b - a);
  return (lighter + 0.05) / (darker + 0.05);
}

test('the first frames: walls, dots and "@" in their looks, every other cell in the terminal\'s own, each legible', async () => {
  const page = await chromium.openGame();
  const shown = await looksRight(page, 'the first frame');
  const maze = shown.slice(0, mazeRows).join('');
  for (const glyph of Object.keys(looks)) {
    assert.ok(maze.includes(glyph), `"${glyph}" on the maze`);
  }
  assert.equal(shown[mazeRows], 'Scor: 0');

  // As drawn: each look's colour against the first background behind it.
  // Walls need only be seen; the small dots and "@" must be read. The
  // walls sit back: the dots stand out from them, and "@" from the dots.
  const drawn = await page.evaluate(() => {
    const colours = {};
    for (const span of document.querySelectorAll('#terminal .xterm-rows span')) {
      const glyph = span.textContent.trim()[0];
      if (glyph !== undefined && !(glyph in colours)) {
        let behind = span;
        while (getComputedStyle(behind).backgroundColor.match(/[\d.]+/g).length === 4) {
          behind = behind.parentElement;
        }
        colours[glyph] = { colour: getComputedStyle(span).color, background: getComputedStyle(behind).backgroundColor };
      }
    }
    return colours;
  });
  const ratios = {};
  for (const [glyph, least] of [
    ['#', 3],
    ['.', 4.5],
    ['@', 4.5],
    ['S', 4.5],
  ]) {
    const { colour, background } = drawn[glyph];
    ratios[glyph] = contrast(colour, background);
    assert.ok(ratios[glyph] >= least, `"${glyph}" in ${colour} on ${background}: ${ratios[glyph].toFixed(2)}:1, under ${least}:1`);
  }
  const shownAs = (glyph) => `"${glyph}" ${ratios[glyph].toFixed(2)}:1 in ${drawn[glyph].colour}`;
  assert.ok(ratios['#'] < ratios['.'], `the walls outshine the dots: ${shownAs('#')}, ${shownAs('.')}`);
  assert.ok(ratios['.'] < ratios['@'], `the dots outshine "@": ${shownAs('.')}, ${shownAs('@')}`);
  await page.close();
});

test('the cells "@" leaves, and the dots it eats, become floor in the terminal\'s own look', async () => {
  const page = await chromium.freshGame();
  await page.keyboard.press('ArrowDown');
  await restsAt(page, 4, 1, 0);
  await looksRight(page, 'after a run down');
  // Along row 4, over its dots, to the east wall and back.
  await page.keyboard.press('ArrowRight');
  await restsAt(page, 4, 26, 110);
  await looksRight(page, 'after a run east over the dots');
  await page.keyboard.press('ArrowLeft');
  await restsAt(page, 4, 1, 110);
  const shown = await looksRight(page, 'after the run back west');
  assert.equal(shown[4], `#@${' '.repeat(25)}#`);
  await page.close();
});

test('a won game: the prompt in the terminal\'s own look, the won frame kept in colour, also cut to a small window, and plain text after it', async () => {
  const page = await chromium.freshGame();
  await playToTheWin(page);
  await waitFor(page, (view) => view.rows[mazeRows + 1] === 'Apasa orice tasta...', 'the prompt');
  await settle(page, 'the prompt drawn');
  await looksRight(page, 'at the prompt');

  await page.keyboard.press('Enter');
  const won = await waitFor(
    page,
    (view) => view.newGameShown && view.rows[mazeRows] === 'Scor: 500' && view.rows[mazeRows + 1] === '',
    'the won frame kept, without the prompt',
  );
  await settle(page, 'the kept frame drawn');
  const kept = await looksRight(page, 'the kept frame');
  assert.deepEqual(kept.slice(0, mazeRows + 1), won.rows.slice(0, mazeRows + 1));
  assert.ok(kept.slice(0, mazeRows).join('').includes('#'), 'walls kept');

  // Cut to a window too small for it, the kept frame ends on a wall, not
  // on the score: whatever the terminal is given next still starts in its
  // own look.
  await page.setViewport({ width: 800, height: 90 });
  await waitFor(page, (view) => view.rows.length < mazeRows, 'a window too small for the won frame');
  const cut = await settle(page, 'the kept frame cut');
  assert.deepEqual((await looksRight(page, 'the kept frame cut')).slice(0, cut.rows.length), cut.rows);
  await page.evaluate(() => new Promise((written) => window.Module.terminal.write('\x1b[Hx', written)));
  assert.deepEqual((await cellsOf(page))[0][0], { glyph: 'x', look: 'default' });
  await page.setViewport({ width: 800, height: 600 });
  await waitFor(page, (view) => view.rows[mazeRows] === 'Scor: 500', 'the won frame back whole');
  await settle(page, 'the kept frame drawn again');
  assert.deepEqual((await looksRight(page, 'the kept frame drawn again')).slice(0, mazeRows + 1), kept.slice(0, mazeRows + 1));
  await page.close();
});
