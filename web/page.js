// The page around the game: it makes the terminal the game draws on, fits
// it to its box, and offers a new game once the game has ended. The game
// (labirint.js) finds all three on Module.
'use strict';

// What the game needs: 28 columns by 11 lines. The font is the largest that
// fits them in the box, down to a size still legible; a box too small even
// then gets fewer cells, and the game its too-small notice.
const gameColumns = 28;
const gameLines = 11;
const largestFont = 32;
const smallestFont = 10;

const box = document.getElementById('terminal');
const terminal = new Terminal({
  convertEol: true, // the game ends its lines with '\n' alone, as ONLCR allows
  cursorBlink: false,
  disableStdin: true,
  scrollback: 0,
  fontSize: largestFont,
});
const fitter = new FitAddon.FitAddon();
terminal.loadAddon(fitter);
terminal.open(box);
// The game takes its keys from the page: the terminal's own text box would
// take Tab, F5 or Ctrl-R for itself. Taps on the maze are swipes, not a
// request for the phone's keyboard.
terminal.attachCustomKeyEventHandler(() => false);
terminal.textarea.tabIndex = -1;
terminal.textarea.setAttribute('inputmode', 'none');
terminal.textarea.setAttribute('aria-hidden', 'true');
// A drag over the maze selects nothing: the mouse never reaches the
// terminal, which would start a selection of its own.
box.addEventListener(
  'mousedown',
  (event) => {
    event.preventDefault();
    event.stopPropagation();
  },
  true,
);
// Shown until the game draws its first frame over it. Opened as a file,
// the page is refused its .wasm, without an error its scripts may see.
fitTerminal();
terminal.write(
  location.protocol === 'file:'
    ? 'Opened as a file, the page cannot load its game: serve this folder with a web server.'
    : 'Loading...',
);

function fitTerminal() {
  let proposed;
  for (let size = largestFont; size >= smallestFont; --size) {
    terminal.options.fontSize = size;
    proposed = fitter.proposeDimensions();
    if (!proposed || (proposed.cols >= gameColumns && proposed.rows >= gameLines)) {
      break;
    }
  }
  const columns = proposed ? Math.min(proposed.cols, gameColumns) : gameColumns;
  const lines = proposed ? Math.min(proposed.rows, gameLines) : gameLines;
  if (columns !== terminal.cols || lines !== terminal.rows) {
    terminal.resize(Math.max(columns, 1), Math.max(lines, 1));
  }
}

// A game's state lives in the module, so a new game is a new page.
const newGame = document.getElementById('new-game');
newGame.addEventListener('click', () => location.reload());

// A game that cannot load says so, rather than leave a black box.
let loaded = false;
function cannotLoad() {
  if (!loaded) {
    terminal.write('\x1b[2J\x1b[HThe game could not load.');
  }
}
window.addEventListener('unhandledrejection', cannotLoad);

var Module = {
  terminal: terminal,
  fitTerminal: fitTerminal,
  onAbort: cannotLoad,
  onRuntimeInitialized: function () {
    loaded = true;
  },
  offerNewGame: function () {
    newGame.hidden = false;
    newGame.focus();
  },
};
