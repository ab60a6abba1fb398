// The page around the game: it makes the terminal the game draws on, fits
// it to its box, says what is loading or could not load, and offers a new
// game once the game has ended. The game (labirint.js) finds all it needs
// on Module.
'use strict';

// What the game needs: 28 columns by 11 lines. The font is the largest that
// fits them in the box, down to a size still legible; a box too small even
// then gets fewer cells, and the game its too-small notice.
const gameColumns = 28;
const gameLines = 11;
const largestFont = 32;
const smallestFont = 10;
// The terminal's colours, matched by the page around it (index.html). The
// game draws walls in bold magenta and dots in bold red, which xterm.js
// shows in the bright colours, and "@" in the terminal's own colour, bold.
// The walls are a muted purple that sits back, the dots a warm pinkish red
// that stands out against it, and "@" the lightest of all. Against the
// background, as WCAG counts contrast: walls 3.7:1, dots 6.5:1, "@" and
// the score 16:1 (docs/web.md). The plain magenta and red, for a look drawn
// without the bright colours, are a shade darker, still over 3:1 and 4.5:1.
const theme = {
  background: '#0d1117',
  foreground: '#e6edf3',
  red: '#e5536c',
  brightRed: '#ff5f7a',
  magenta: '#6c58ad',
  brightMagenta: '#7560b8',
};
// Keys typed in one burst with the one that ended the game must not go on
// to press New game: the button takes the focus only once the keyboard has
// rested this long, in milliseconds.
const restBeforeFocus = 500;

const box = document.getElementById('terminal');
const status = document.getElementById('status');
const spoken = document.getElementById('spoken');
const newGame = document.getElementById('new-game');

// The page's own words, over the terminal's box: they need none of the
// files still to come, so they show while those load, or when one fails.
// Opened as a file, the page is refused its .wasm, without an error its
// scripts may see: it says why at once.
const fileNotice =
  'Opened as a file, the page cannot load its game: serve this folder with a web server.';
let started = false;
// A failure is an alert, which a screen reader says at once, unasked.
function sayFailure(text) {
  status.setAttribute('role', 'alert');
  status.textContent = text;
  status.hidden = false;
}
function cannotLoad() {
  if (!started) {
    sayFailure(location.protocol === 'file:' ? fileNotice : 'The game could not load.');
  }
}
if (location.protocol === 'file:') {
  sayFailure(fileNotice);
}
// A script that fails to load fires an error that does not bubble: seen
// here, in the capture phase, for the files after this one (labirint.js).
window.addEventListener(
  'error',
  (event) => {
    if (event.target !== window) {
      cannotLoad();
    }
  },
  true,
);
window.addEventListener('unhandledrejection', cannotLoad);

// The files before this one have loaded, or failed, by now: the style
// sheet holds every script after it until it is settled. One that failed
// still leaves an empty sheet behind; opened as a file, the sheet may not
// be read at all, and is taken as there.
function stylesLoaded() {
  const styles = document.querySelector('link[href="xterm.css"]');
  if (styles === null || styles.sheet === null) {
    return false;
  }
  try {
    return styles.sheet.cssRules.length > 0;
  } catch {
    return true;
  }
}

function pageFilesLoaded() {
  return typeof Terminal === 'function' && typeof FitAddon === 'object' && stylesLoaded();
}

function openTerminal() {
  const terminal = new Terminal({
    convertEol: true, // the game ends its lines with '\n' alone, as ONLCR allows
    cursorBlink: false,
    disableStdin: true,
    scrollback: 0,
    fontSize: largestFont,
    theme,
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
  // Its rows are a picture to a screen reader, named; the score and the end
  // are said by the live region.
  terminal.element.setAttribute('role', 'img');
  terminal.element.setAttribute('aria-label', 'The maze');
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
  const fit = () => {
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
  };
  fit();
  return { terminal, fit };
}

// Once the game has shown itself, the page's files are kept for a visit
// with no network, and for New game then (a secure origin only: https, or
// this machine).
function keepForOffline() {
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('offline.js').catch(() => {});
  }
}

let lastKeyAt = -Infinity;
for (const type of ['keydown', 'keyup']) {
  window.addEventListener(
    type,
    (event) => {
      lastKeyAt = event.timeStamp;
    },
    true,
  );
}
function focusWhenKeysRest() {
  const wait = lastKeyAt + restBeforeFocus - performance.now();
  if (wait > 0) {
    setTimeout(focusWhenKeysRest, wait);
  } else {
    newGame.focus();
  }
}

// A game's state lives in the module, so a new game is a new page.
newGame.addEventListener('click', () => location.reload());

// Without its terminal the game is not started: labirint.js sees no
// Module.terminal, and says the same if this file is the one missing.
var Module = {};
if (pageFilesLoaded()) {
  const { terminal, fit } = openTerminal();
  Module = {
    terminal: terminal,
    fitTerminal: fit,
    onAbort: cannotLoad,
    onRuntimeInitialized: function () {
      started = true;
      // The words leave with the game's first frame drawn, not before.
      const first = terminal.onRender(() => {
        first.dispose();
        status.hidden = true;
        keepForOffline();
      });
    },
    announce: function (text) {
      spoken.textContent = text;
    },
    offerNewGame: function () {
      newGame.hidden = false;
      focusWhenKeysRest();
    },
  };
} else {
  cannotLoad();
}
