// The page's controls beside the picture, and what is dropped on the page.
import { $, keepInAddress, say, state, touch } from './state.js';
import { layout } from './layout.js';
import { again } from './game.js';
import { chooseTheme } from './themes.js';
import { openSheet } from './sheets.js';
import { openReplay } from './replays.js';
import { wakeAudio } from './audio.js';
import { copyLink } from './link.js';
import { exportTables, importTables } from './tables.js';

export function wire() {
  const theme = $('theme');
  // The arrow keys walk the list without starting a game under the cursor;
  // Enter, a click or leaving the list chooses.
  let walking = false;
  theme.addEventListener('keydown', (e) => {
    if (e.key.startsWith('Arrow') || e.key === 'Home' || e.key === 'End' || e.key === 'PageUp' || e.key === 'PageDown') walking = true;
    if (e.key === 'Enter' && walking) { walking = false; chooseTheme(theme.value); }
  });
  theme.addEventListener('change', () => { if (!walking) { theme.blur(); chooseTheme(theme.value); } });
  theme.addEventListener('blur', () => {
    if (walking) { walking = false; if (!state.run || theme.value !== state.run.theme) chooseTheme(theme.value); }
  });
  $('controls').addEventListener('submit', (e) => e.preventDefault());
  // Keys typed at the page's controls are theirs: the game listens on the
  // window, past which they do not bubble.
  $('side').addEventListener('keydown', (e) => e.stopPropagation());
  $('aspect').checked = state.aspect;
  $('aspect').addEventListener('change', (e) => {
    state.aspect = e.target.checked;
    keepInAddress('aspect', state.aspect ? '1' : '0');
    layout();
  });
  // The choice is for a screen that has fingers.
  $('touch-aim-choice').hidden = !(touch || navigator.maxTouchPoints > 0);
  $('touchpad').checked = state.touchAim === 'touchpad';
  $('touchpad').addEventListener('change', (e) => {
    state.touchAim = e.target.checked ? 'touchpad' : 'direct';
    try { localStorage.setItem('poprange-touch-aim', state.touchAim); } catch { /* kept for this visit */ }
    if (state.game) state.game.touchAim = state.touchAim;
  });
  $('fullscreen').addEventListener('click', (e) => {
    e.target.blur();
    if (document.fullscreenElement) document.exitFullscreen();
    else $('room').requestFullscreen().catch((error) => say('No full screen here: ' + error.message));
  });
  $('sheet').addEventListener('change', (e) => { openSheet(e.target.files[0]); e.target.value = ''; });
  $('replay').addEventListener('change', (e) => { openReplay(e.target.files[0]); e.target.value = ''; });
  $('again').addEventListener('click', (e) => { e.target.blur(); again(); });
  $('copy-link').addEventListener('click', () => copyLink());
  $('export').addEventListener('click', () => exportTables());
  $('import').addEventListener('change', (e) => { importTables(e.target.files[0]); e.target.value = ''; });
  // The game's own way out, for players without an Escape key.
  $('end').addEventListener('click', (e) => {
    e.target.blur();
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true }));
  });
  const room = $('room');
  room.addEventListener('dragover', (e) => { e.preventDefault(); room.classList.add('dropping'); });
  room.addEventListener('dragleave', () => room.classList.remove('dropping'));
  room.addEventListener('drop', (e) => {
    e.preventDefault();
    room.classList.remove('dropping');
    const file = e.dataTransfer.files[0];
    if (file && /\.(txt|rec)$/i.test(file.name)) openReplay(file);
    else openSheet(file);
  });
  $('screen').addEventListener('contextmenu', (e) => e.preventDefault());
  for (const type of ['pointerdown', 'keydown', 'touchstart']) window.addEventListener(type, wakeAudio, true);
  window.addEventListener('resize', layout);
  // The device's keyboard opening and closing, and a page scrolled under it.
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', layout);
    window.visualViewport.addEventListener('scroll', layout);
  }
  document.addEventListener('fullscreenchange', layout);
}
