// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps a copy of the whole site, so that Santa comes back without a network, and swaps it
// whole for a new version: the page, the program and its size always belong together.
'use strict';

// Written in when the site is put together: a hash of the site's files, and their list.
const Version = '@VERSION@';
const Files = @FILES@;

// Several sites may share an origin (and its caches): each deletes only its own old copies.
const Prefix = 'bartkringel ' + self.registration.scope + ' ';
const CacheName = Prefix + Version;

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CacheName);
        // Asked of the server each time, so that no stale copy of the browser's enters the
        // new version; an unchanged file costs a revalidation, not a download.
        await cache.addAll(Files.map((file) => new Request(file, { cache: 'no-cache' })));
        await self.skipWaiting();
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name.startsWith(Prefix) && name !== CacheName)
                await caches.delete(name);
        }
        await self.clients.claim();
    })());
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin)
        return;
    event.respondWith((async () => {
        const cache = await caches.open(CacheName);
        // A visit may carry a query (?from=home): the page is the same.
        const navigation = request.mode === 'navigate';
        const cached = await cache.match(request, { ignoreSearch: navigation, ignoreVary: true });
        if (cached)
            return cached;
        return fetch(request);
    })());
});
