// Keeps the whole site in the browser after the first visit, so that the
// game plays offline and installs to a home screen. The build writes the
// version and the list of files in; a new version is cached whole beside
// the old one and takes over at once, and the page reloads into it before
// its next game rather than mix old and new files. The list of themes is
// the server's to change between builds (a board lists the sheets added to
// it): that one is asked of the server first, and the copy kept only answers
// when the server cannot.
'use strict';

const VERSION = '@POPRANGE_SITE_VERSION@';
const FILES = [@POPRANGE_SITE_FILES@];
const CACHE = 'poprange-' + VERSION;
const THEMES = new URL('themes.json', self.registration.scope).pathname;

self.addEventListener('install', (event) => {
  // Fresh from the server, not from the browser's HTTP cache, or an old file
  // could land in the new version.
  const requests = FILES.map((file) => new Request(file, { cache: 'reload' }));
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(requests)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('poprange-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// The server's answer, kept for the next time; the copy kept when there is
// no answer or a failed one.
async function serverFirst(request) {
  const cache = await caches.open(CACHE);
  let answer = null;
  try {
    answer = await fetch(request, { cache: 'no-cache' });
  } catch {
    // Offline.
  }
  if (answer && answer.ok) {
    await cache.put(request, answer.clone());
    return answer;
  }
  return (await cache.match(request, { ignoreSearch: true })) || answer || Response.error();
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  if (url.pathname === THEMES) {
    event.respondWith(serverFirst(request));
    return;
  }
  // The page's own address carries its settings (?theme=NIGHT): the file is
  // the same whatever they are.
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
