// The page around the game: picks the theme, lays the picture out, keeps the
// score tables in the browser's storage, and starts one run of the program
// at a time. Each of its jobs is a module of web/page/.
import { $, forTools, params, say, state, touch } from './page/state.js';
import { cannotRun, loaded, problemBeforeStart } from './page/loading.js';
import { fetchGame } from './page/wasm.js';
import { layout } from './page/layout.js';
import { wireTyping } from './page/notice.js';
import { sheetName, stop } from './page/program.js';
import { start } from './page/game.js';
import { showTheme } from './page/themes.js';
import { wire } from './page/controls.js';
import { wireLocks } from './page/locks.js';
import { carriedGame, keepOffline } from './page/offline.js';
import { firstGesture } from './page/gesture.js';
import { askToStart, showScreen } from './page/screens.js';
import { forgetLink, recordingAsked, recordingInAddress } from './page/link.js';
import { openRecording } from './page/replays.js';
import { findBoard, wireBoard } from './page/board.js';

async function boot() {
  showScreen('before');
  wire();
  wireBoard();
  wireLocks();
  const boardFound = findBoard();
  const problem = problemBeforeStart();
  if (problem) {
    cannotRun(...problem);
    return;
  }
  const newest = keepOffline();
  try {
    state.themes = await (await fetch('themes.json')).json();
  } catch (e) {
    state.themes = ['RANGE'];
  }
  const wanted = (params.get('theme') || state.themes[0] || 'RANGE').toUpperCase();
  for (const name of state.themes) $('theme').add(new Option(name, name));
  showTheme(wanted);
  layout();
  wireTyping();
  const gesture = firstGesture();
  try {
    await fetchGame();
    loaded();
  } catch (e) {
    cannotRun(e.message || String(e));
    return;
  }
  if (state.begun) return;  // a theme or a sheet chosen meanwhile started a game
  // A game asked for in the last version, before the new one took over.
  const carried = carriedGame();
  if (carried && state.themes.includes(carried)) {
    start({ theme: carried });
    return;
  }
  await newest;
  await boardFound;
  if (state.begun) return;
  // A game shared as a link, or one the address names (the board's
  // "Watch"), is watched at the click.
  let shared = recordingInAddress() || (await recordingAsked(params.get('replay')));
  if (shared && shared.problem) {
    say(shared.problem);
    forgetLink();
    shared = null;
  }
  if (state.begun) return;
  if (shared) showScreen('watch');
  askToStart();
  // A key starts the game while the picture has the focus, as it has now
  // (a touch screen has no keys to give it).
  if (!touch) $('screen').focus({ preventScroll: true });
  await gesture;
  if (state.begun) return;
  if (shared) {
    forgetLink();
    if (shared.name) await openRecording(shared.bytes, shared.name);
    else await openRecording(shared.bytes, 'This link\'s game', { link: true });
    if (state.begun) return;
    // Not one this page can show (its words say why): a game then.
    showScreen('before');
    askToStart();
    await firstGesture();
    if (!state.begun) start({ theme: wanted });
  } else {
    start({ theme: wanted });
  }
}

Object.assign(forTools, { start, stop, sheetName });
boot();
