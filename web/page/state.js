// What the page's modules share: its elements, the settings its address
// carries, and the one game it runs at a time.
export const DATA = '/poprange';                   // the sheets, read-only as an installed game's
export const USER = '/home/web_user/poprange';     // the user folder, kept in IndexedDB
export const GAME = '/game';                        // this run's recording and trace

export const $ = (id) => document.getElementById(id);
export const params = new URLSearchParams(location.search);
export const touch = window.matchMedia('(pointer: coarse)').matches;

// A setting kept in the browser, or null where storage is refused.
function stored(name) {
  try { return localStorage.getItem(name); } catch { return null; }
}

export const state = {
  game: null, exited: null, themes: [], aspect: params.get('aspect') === '1', audio: null,
  wasm: null,          // the game's WebAssembly, fetched once for every run
  own: new Map(),      // the sheets of one's own opened in this visit, by theme name
  updated: false,      // a new version of the site has taken over: reload before the next game
  begun: false,        // a game has been asked for
  run: null,           // what the game in play (or the last one) was started with
  startedBy: null,     // what started the first game: 'keys' (a click or a key), 'touch', 'pad'
  device: null,        // the device the game last said was used: 'keys', 'touch', 'pad'
  // How a finger aims: as a touchpad (the finger never covers the target), the
  // phones' default, or where it touches.
  touchAim: params.get('touch') || stored('poprange-touch-aim') || (touch ? 'touchpad' : 'direct'),
};

// For tools and tests: the running game's module, its theme, its end.
export const forTools = (window.poprange = { begun: false });

export function say(text) { $('status').textContent = text; }

// Keeps the page's settings in its address.
export function keepInAddress(name, value) {
  params.set(name, value);
  history.replaceState(null, '', '?' + params.toString());
}
