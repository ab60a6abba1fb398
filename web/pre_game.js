// Put at the start of labirint.js: the game draws on the terminal page.js
// makes. Without it (page.js, or a file page.js needs, failed to load) the
// game is not started, and the page says that it could not load.
(function () {
  if (Module['terminal']) {
    return;
  }
  Module['noInitialRun'] = true;
  var status = document.getElementById('status');
  if (status) {
    status.setAttribute('role', 'alert'); // said at once by a screen reader
    status.textContent = 'The game could not load.';
    status.hidden = false;
  }
})();
