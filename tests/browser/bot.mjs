// A player that wins from what the page shows alone: from where "@" is,
// the way to the nearest dot over the maze rows, and a tap of its first
// step's arrow. "@" keeps running after a tap, so it may overshoot or stop
// against a wall; each look plans again from wherever it is.
import { look, mazeRows, playerOf, scoreOf, waitFor } from './browser.mjs';

const steps = [
  { key: 'ArrowUp', row: -1, column: 0 },
  { key: 'ArrowDown', row: 1, column: 0 },
  { key: 'ArrowLeft', row: 0, column: -1 },
  { key: 'ArrowRight', row: 0, column: 1 },
];

// The arrow of the first step on a shortest way to a dot, or null.
export function firstStepToADot(rows, from) {
  const open = (row, column) =>
    row >= 0 && row < mazeRows && column >= 0 && column < rows[row].length && rows[row][column] !== '#';
  const seen = new Map([[`${from.row},${from.column}`, null]]);
  let frontier = [{ ...from, first: null }];
  while (frontier.length > 0) {
    const next = [];
    for (const cell of frontier) {
      for (const step of steps) {
        const row = cell.row + step.row;
        const column = cell.column + step.column;
        const name = `${row},${column}`;
        if (!open(row, column) || seen.has(name)) {
          continue;
        }
        const first = cell.first || step.key;
        if (rows[row][column] === '.') {
          return first;
        }
        seen.set(name, first);
        next.push({ row, column, first });
      }
    }
    frontier = next;
  }
  return null;
}

// Taps until the score line says 500; fails if the dots run out first or
// the game stops answering.
export async function playToTheWin(page, won = 500) {
  let view = await look(page);
  for (let taps = 0; scoreOf(view.rows) < won; ++taps) {
    assert(taps < 2000, 'too many taps for one maze');
    const me = playerOf(view.rows);
    assert(me !== null, 'no "@" on the page');
    const key = firstStepToADot(view.rows, me);
    assert(key !== null, `no dot to reach at score ${scoreOf(view.rows)}`);
    await page.keyboard.press(key);
    const before = view.rows.join('\n');
    // Either the page moved on, or the game parked with nothing left to
    // draw: then plan again from the same screen.
    view = await waitFor(page, (now) => now.rows.join('\n') !== before || now.pending === 0, 'a move');
  }
  return view;
}

function assert(holds, message) {
  if (!holds) {
    throw new Error(message);
  }
}
