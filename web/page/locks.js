// What the page asks of the browser during play, each refusable without
// changing anything else: the screen kept awake (Screen Wake Lock), and on a
// desktop the pointer held to the picture (Pointer Lock), asked on a click
// on the picture while a game is in play, with unadjusted movement where
// the browser gives it. Escape, the browser's own way out, still ends the game.
import { $, touch } from './state.js';

let playing = false;
let wake = null;

async function holdAwake() {
  if (wake || !navigator.wakeLock || document.visibilityState !== 'visible') return;
  try {
    const lock = await navigator.wakeLock.request('screen');
    if (!playing) { lock.release(); return; }
    wake = lock;
    wake.addEventListener('release', () => { if (wake === lock) wake = null; });
  } catch { /* refused: the screen may sleep, the game goes on */ }
}

function letSleep() {
  if (wake) wake.release().catch(() => {});
  wake = null;
}

function lockPointer() {
  const screen = $('screen');
  if (!playing || touch || !screen.requestPointerLock || document.pointerLockElement === screen) return;
  const unlocked = () => {};
  try {
    const asked = screen.requestPointerLock({ unadjustedMovement: true });
    // Where unadjusted movement is not given, the plain lock; refused, play goes on unlocked.
    if (asked && asked.catch) {
      asked.catch((error) => {
        if (error && error.name === 'NotSupportedError') {
          const plain = screen.requestPointerLock();
          if (plain && plain.catch) plain.catch(unlocked);
        }
      });
    }
  } catch { unlocked(); }
}

// The game's screens say when play begins and ends (screens.js).
export function playScreen(name) {
  playing = name === 'play';
  if (playing) holdAwake();
  else {
    letSleep();
    if (document.pointerLockElement && document.exitPointerLock) document.exitPointerLock();
  }
}

export function wireLocks() {
  // A lock the browser let go of while the page was hidden is asked again.
  document.addEventListener('visibilitychange', () => { if (playing) holdAwake(); });
  $('screen').addEventListener('mousedown', (e) => { if (e.button === 0) lockPointer(); });
}
