// The service worker of the web game: keeps the game's files so that it starts and plays
// with no network after its first load. The build writes this file with its version (a
// digest of the built files) and the list of files; a new build is a new worker with a
// new cache, which replaces the old one once it has every file.
"use strict";
var VERSION = "@VERSION@";
var FILES = @FILES@;
var CACHE = "armory-run-" + VERSION;

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, {cache: "reload"}); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf("armory-run-") === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

// The game's own files come from the cache (the page whatever its query, e.g. ?autoplay=3);
// anything else goes to the network.
self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request, {ignoreSearch: request.mode === "navigate"}).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
