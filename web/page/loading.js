// The picture's place while the game arrives, and the words for a page that
// cannot run.
import { $, say } from './state.js';

export function loading(what, done) {
  const box = $('loading');
  box.hidden = false;
  box.classList.remove('problem');
  $('loading-what').textContent = what;
  const bar = $('loading-bar');
  if (done === undefined) bar.removeAttribute('value');
  else bar.value = done;
}

export function loaded() { $('loading').hidden = true; }

// Stops the page with a reason and what to do, in place of the picture.
export function cannotRun(text, command) {
  const box = $('loading');
  box.hidden = false;
  box.classList.add('problem');
  const what = $('loading-what');
  what.textContent = text;
  if (command) {
    what.append('\n');
    const code = document.createElement('code');
    code.textContent = command;
    what.append(code);
  }
  say(text + (command ? ' ' + command : ''));
}

// (A page opened from the disk loads no module: disk.js says so.)
export function problemBeforeStart() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function')
    return ['This browser cannot run WebAssembly, which the game is made of. ' +
            'Any current Chrome, Edge, Firefox or Safari can.'];
  if (typeof window.createPoprange !== 'function')
    return ['The game\'s file poprange.js did not load. If you host this page, copy every file of the site ' +
            '(build/web/site, made by ./build.sh web) to the server.'];
  return null;
}
