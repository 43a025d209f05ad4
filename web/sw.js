// Keeps the whole site in the browser after the first visit, so that the
// game plays offline and installs to a home screen. The build writes the
// version and the list of files in; a new version is cached whole beside
// the old one and takes over at once, and the page reloads into it before
// its next game rather than mix old and new files.
'use strict';

const VERSION = '@POPRANGE_SITE_VERSION@';
const FILES = [@POPRANGE_SITE_FILES@];
const CACHE = 'poprange-' + VERSION;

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

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page's own address carries its settings (?theme=NIGHT): the file is
  // the same whatever they are.
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
