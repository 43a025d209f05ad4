// The game starts on a click or a tap on the picture, or on a key while the
// picture has the focus: its 90 seconds do not run before anyone looks, and
// a keyboard walking the page's controls starts nothing. A gamepad's button
// starts it as well.
import { $, state } from './state.js';

export const SILENT_START = 'No sound yet: the browser starts it only after a click, a tap or a key.';

// The keys the browser keeps (Tab moves on, F5 reloads, shortcuts) start
// nothing, nor does a modifier alone.
export function browsersKey(e) {
  return e.ctrlKey || e.metaKey || e.altKey || /^F\d+$/.test(e.key) ||
    ['Tab', 'Escape', 'Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'ContextMenu'].includes(e.key);
}

export function firstGesture() {
  const screen = $('screen');
  return new Promise((begin) => {
    const press = (e) => done(e.type === 'touchstart' || e.pointerType === 'touch' ? 'touch' : 'keys');
    const key = (e) => {
      if (browsersKey(e)) return;
      e.preventDefault();  // a Space would scroll the page
      done('keys');
    };
    // A gamepad's button starts it too; the browser lets no sound start on one.
    let watching = true;
    const pads = () => {
      if (!watching) return;
      const any = [...(navigator.getGamepads ? navigator.getGamepads() : [])]
        .some((pad) => pad && pad.buttons.some((b) => b.pressed));
      if (!any) { requestAnimationFrame(pads); return; }
      state.silentStart = !state.audio || state.audio.state !== 'running';
      done('pad');
    };
    requestAnimationFrame(pads);
    // The game's first words name the device that started it.
    function done(by) {
      state.startedBy = by;
      watching = false;
      screen.removeEventListener('pointerdown', press);
      screen.removeEventListener('touchstart', press);
      screen.removeEventListener('keydown', key);
      begin();
    }
    screen.addEventListener('pointerdown', press);
    screen.addEventListener('touchstart', press, { passive: true });
    screen.addEventListener('keydown', key);
  });
}
