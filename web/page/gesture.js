// The game starts on a click or a tap on the picture, or on a key while the
// picture has the focus: its 90 seconds do not run before anyone looks, and
// a keyboard walking the page's controls starts nothing.
import { $ } from './state.js';

// The keys the browser keeps (Tab moves on, F5 reloads, shortcuts) start
// nothing, nor does a modifier alone.
export function browsersKey(e) {
  return e.ctrlKey || e.metaKey || e.altKey || /^F\d+$/.test(e.key) ||
    ['Tab', 'Escape', 'Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'ContextMenu'].includes(e.key);
}

export function firstGesture() {
  const screen = $('screen');
  return new Promise((begin) => {
    const press = () => done();
    const key = (e) => {
      if (browsersKey(e)) return;
      e.preventDefault();  // a Space would scroll the page
      done();
    };
    function done() {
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
