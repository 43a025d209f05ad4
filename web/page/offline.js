// The site kept for offline play; a new version takes over before the next game.
import { state } from './state.js';

export function keepOffline() {
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
  const had = Boolean(navigator.serviceWorker.controller);
  navigator.serviceWorker.addEventListener('controllerchange', () => { if (had) state.updated = true; });
  navigator.serviceWorker.register('sw.js').catch((e) => console.warn('poprange: no offline copy:', e.message));
}
