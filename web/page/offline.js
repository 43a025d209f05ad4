// The site kept for offline play, and its new versions. One found as the
// page opens is taken before the page asks for the click; one that arrives
// later takes over before the next game, and the click that asked for that
// game starts it in the new version.
import { state } from './state.js';
import { loaded, loading } from './loading.js';

const CARRIED = 'poprange-carried';

// Settles once the page runs the newest version it can get (at most 20 s of
// waiting for a new one to arrive whole).
export function keepOffline() {
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return Promise.resolve();
  const had = Boolean(navigator.serviceWorker.controller);
  let reloading = false;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (!had) return;
    if (state.begun) {
      state.updated = true;
      return;
    }
    // Nothing asked of the visitor yet: straight into the new version.
    reloading = true;
    location.reload();
  });
  return navigator.serviceWorker.register('sw.js').then(async (registration) => {
    if (!had) return;  // the first visit has the newest
    await registration.update().catch(() => {});  // offline: the kept version it is
    const coming = registration.installing || registration.waiting;
    if (coming) {
      loading('Taking the new version of the game…');
      await new Promise((done) => {
        coming.addEventListener('statechange', () => {
          if (coming.state === 'activated' || coming.state === 'redundant') done();
        });
        setTimeout(done, 20000);
      });
      loaded();
    }
    if (reloading) await new Promise(() => {});
  }).catch((e) => console.warn('poprange: no offline copy:', e.message));
}

// Reloads into the new version with the game asked for, when it is one the
// new page can start by itself (a shipped theme; a sheet of one's own is
// not kept over a reload).
export function reloadInto(run) {
  if (!run.replay && !state.own.has(run.theme)) sessionStorage.setItem(CARRIED, run.theme);
  location.reload();
}

// The theme of the game a reload carried over, once.
export function carriedGame() {
  const theme = sessionStorage.getItem(CARRIED);
  sessionStorage.removeItem(CARRIED);
  return theme;
}
