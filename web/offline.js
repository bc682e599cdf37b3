// SPDX-License-Identifier: MIT
// offline.js -- the service worker keeps the page's files for visits
// without a network.

export function workOffline() {
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('service-worker.js').catch((error) => {
      console.warn('twinflip: the page will not work offline: ' + error);
    });
  }
}
