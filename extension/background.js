// The extension's background: the only part that starts a command. A
// command asked for by the popup (the bar page) or by a shortcut gets a port
// to the native host of its own, held until the host says the command has
// ended, however long its dialogs stay open. The host's page calls go to the
// content script of the command's tab; the tab's address comes from the tabs
// API, never from the page.
'use strict';
const api = globalThis.browser ?? globalThis.chrome;
const kHost = 'korvane.native_host';
const kCommands = new Set(['SAVEURL', 'LOADURL', 'OPTIONS', 'DELETEURL', 'VIEWSOURCES',
                           'VIEWCOOKIES', 'SHOWHELP', 'GENPWD']);
const kShortcuts = {load: 'LOADURL', save: 'SAVEURL', password: 'GENPWD'};
let running = null;  // {port, tabId}: one command at a time

// Our own pages only: a content script's sender is the page it runs in,
// and the popup opened as a tab has a tab too, so the address decides.
function fromOwnPage(sender) {
  return sender.id === api.runtime.id && typeof sender.url === 'string' &&
         sender.url.startsWith(api.runtime.getURL(''));
}

function tell(message) {
  api.runtime.sendMessage(message).catch(() => {});  // no popup open: no one to tell
}

function end(error) {
  if (!running) return;
  const port = running.port;
  running = null;
  try { port.disconnect(); } catch (e) { /* gone already */ }
  tell({kind: 'done', error: error ?? ''});
}

function reply(port, id, text) {
  port.postMessage({type: 'reply', id: id, reply: typeof text === 'string' ? text : null});
}

// The top document's content script answers; null where it has none.
function call(run, message) {
  api.tabs.sendMessage(run.tabId, {korvane: 'call', args: message.args}, {frameId: 0})
      .then((text) => reply(run.port, message.id, text), () => reply(run.port, message.id, null));
}

function install(run, message) {
  api.scripting.executeScript({target: {tabId: run.tabId, frameIds: [0]},
                               files: ['page-library.js', 'content.js']})
      .then(() => reply(run.port, message.id, 'true'), () => reply(run.port, message.id, null));
}

// The browsers open a file: address from an extension only where the user
// allowed it; the help page the host names there travels with the
// extension, in the same version, so its copy is opened instead.
function navigate(tabId, url) {
  const target = /^file:\/\/.*\/helpeng\.html$/.test(url) ? api.runtime.getURL('helpeng.html') : url;
  api.tabs.update(tabId, {url: target}).catch(() => {});
}

function fromHost(run, message) {
  if (run !== running || message === null || typeof message !== 'object') return;
  switch (message.type) {
    case 'call': return call(run, message);
    case 'install': return install(run, message);
    case 'status': return tell({kind: 'status', text: String(message.text)});
    case 'navigate': return navigate(run.tabId, String(message.url));
    case 'done': return end(typeof message.error === 'string' ? message.error : '');
  }
}

async function start(name, tabId) {
  if (!kCommands.has(name)) return {error: 'No such command.'};
  if (running) return {error: 'Another command is running.'};
  const tab = tabId === undefined
      ? (await api.tabs.query({active: true, lastFocusedWindow: true}))[0]
      : await api.tabs.get(tabId);
  if (!tab || tab.id === undefined) return {error: 'No tab to act on.'};
  const port = api.runtime.connectNative(kHost);
  const run = {port: port, tabId: tab.id};
  running = run;
  port.onMessage.addListener((message) => fromHost(run, message));
  port.onDisconnect.addListener(() => {
    if (run === running) end('IE Korvane stopped before the command ended.');
  });
  port.postMessage({type: 'command', name: name, tab: {id: tab.id, url: tab.url ?? ''}});
  return {started: true};
}

api.runtime.onMessage.addListener((message, sender, sendResponse) => {
  if (!fromOwnPage(sender) || message === null || typeof message !== 'object' ||
      message.kind !== 'command')
    return false;
  const tabId = Number.isInteger(message.tabId) ? message.tabId : undefined;
  start(String(message.name), tabId).then(sendResponse, (e) => sendResponse({error: String(e)}));
  return true;
});

api.commands.onCommand.addListener((shortcut) => {
  if (Object.prototype.hasOwnProperty.call(kShortcuts, shortcut)) start(kShortcuts[shortcut]);
});

// While a command runs, the host hears of its tab's new address and of its
// end: a page must not be filled under another page's record.
api.tabs.onUpdated.addListener((tabId, change) => {
  if (running && tabId === running.tabId && typeof change.url === 'string')
    running.port.postMessage({type: 'tab', url: change.url});
});
api.tabs.onRemoved.addListener((tabId) => {
  if (running && tabId === running.tabId) running.port.postMessage({type: 'gone'});
});
