// The page library in the extension's isolated world of a tab's top
// document (page-library.js runs just before this file). Only the
// extension's own background may call it; the page's scripts cannot see
// this world at all. Same-origin frames are read by the library through
// the top document, as in the Qt page layer; foreign frames are left alone.
'use strict';
(() => {
  const api = globalThis.browser ?? globalThis.chrome;
  // Installed again on request into a document that had it: one listener.
  if (Object.prototype.hasOwnProperty.call(globalThis, 'korvaneContent')) return;
  Object.defineProperty(globalThis, 'korvaneContent', {value: true});
  const library = korvanePageLibrary();
  const own = api.runtime.getURL('');
  api.runtime.onMessage.addListener((message, sender, sendResponse) => {
    if (sender.id !== api.runtime.id || typeof sender.url !== 'string' ||
        !sender.url.startsWith(own))
      return false;
    if (message === null || typeof message !== 'object' || message.korvane !== 'call' ||
        typeof message.args !== 'string')
      return false;
    let args;
    try {
      args = JSON.parse(message.args);
    } catch (e) {
      sendResponse(null);
      return false;
    }
    sendResponse(library(args));
    return false;
  });
})();
