// The extension's background: the only part that starts a command. A
// command asked for by the popup (the bar page) or by a shortcut gets a port
// to the native host of its own, held until the host says the command has
// ended, however long its dialogs stay open. The host's page calls go to the
// content script of the command's tab; the tab's address comes from the tabs
// API, never from the page. When a tab's top document has loaded, the
// background itself asks for the bar's automatic fill of it (AUTOLOAD).
// While a popup is open, the host of the next command is started ahead.
'use strict';
const api = globalThis.browser ?? globalThis.chrome;
const kHost = 'korvane.native_host';
const kCommands = new Set(['SAVEURL', 'LOADURL', 'OPTIONS', 'DELETEURL', 'VIEWSOURCES',
                           'VIEWCOOKIES', 'SHOWHELP', 'GENPWD']);
const kShortcuts = {load: 'LOADURL', save: 'SAVEURL', password: 'GENPWD'};
const kAutoFill = 'AUTOLOAD';  // no command of the popup's: only the background asks for it
const kAutoFillRepeat = 10000;  // ms in which a tab's page is not filled by itself again
// How long the host's word that the "Autoload" option is off is believed: a
// host started for every page costs about 15 ms of a processor.
const kAutoloadOffFor = 60000;
const kStopped = 'IE Korvane stopped before the command ended.';
const kNotSetUp =
    'IE Korvane is not set up for this browser: run korvane /regserver once, then try again.';
// What the browsers say when no host started: no manifest of ours where
// they look, one that admits another extension only, or no program where it
// points (Chromium's first text; Firefox's generic last one). A host that
// started and then died gets none of these (Chromium: "Native host has
// exited.", Firefox: no error at all).
const kNoHostTexts = [
  /^Specified native messaging host not found\.$/,
  /^Access to the specified native messaging host is forbidden\.$/,
  /^No such native application /,
  /^An unexpected error occurred$/,
];
let running = null;  // {port, tabId, automatic}: one command at a time
let spare = null;  // {port}: a host started ahead for an open popup's next command
let popups = 0;  // our popups open, each holding a port to the background
const autoFilled = new Map();  // tab id -> Map(page -> when it was filled by itself)
const autoFillWaiting = new Map();  // tab id -> the address that loaded meanwhile
let autoloadOffUntil = 0;

// Our own pages only: a content script's sender is the page it runs in,
// and the popup opened as a tab has a tab too, so the address decides.
function fromOwnPage(sender) {
  return sender.id === api.runtime.id && typeof sender.url === 'string' &&
         sender.url.startsWith(api.runtime.getURL(''));
}

function tell(message) {
  api.runtime.sendMessage(message).catch(() => {});  // no popup open: no one to tell
}

function disconnect(run) {
  try { run.port.disconnect(); } catch (e) { /* gone already */ }
}

// Why a port closed before the host's end message: Chromium says it in
// runtime.lastError, Firefox in the port's error.
function whyGone(port) {
  const last = api.runtime.lastError;  // read, so a missing host is no warning per page
  const error = port?.error ?? last;
  const text = typeof error?.message === 'string' ? error.message : '';
  return kNoHostTexts.some((pattern) => pattern.test(text)) ? kNotSetUp : kStopped;
}

// `done` is the host's end message, or null when the host went before it,
// for the reason `gone`.
function end(run, done, gone = kStopped) {
  if (run !== running) return;
  running = null;
  disconnect(run);
  if (run.automatic) {
    if (done && done.autoload === false) {
      autoloadOffUntil = Date.now() + kAutoloadOffFor;
      autoFillWaiting.clear();
    }
  } else {
    autoloadOffUntil = 0;  // the user's command may have turned the option on
    if (done) tell({kind: 'done', error: typeof done.error === 'string' ? done.error : ''});
    else tell({kind: 'done', error: gone});
  }
  nextAutoFill();
  keepSpare();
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

// The automatic fill says nothing and goes nowhere.
function fromHost(run, message) {
  if (run !== running || message === null || typeof message !== 'object') return;
  switch (message.type) {
    case 'call': return call(run, message);
    case 'install': return install(run, message);
    case 'status':
      if (!run.automatic) tell({kind: 'status', text: String(message.text)});
      return;
    case 'navigate':
      if (!run.automatic) navigate(run.tabId, String(message.url));
      return;
    case 'done': return end(run, message);
  }
}

// A new host; it is heard once it runs a command.
function launch() {
  const run = {port: api.runtime.connectNative(kHost)};
  run.port.onMessage.addListener((message) => fromHost(run, message));
  run.port.onDisconnect.addListener((port) => {
    const gone = whyGone(port ?? run.port);
    if (run === spare) spare = null;
    end(run, null, gone);
  });
  return run;
}

function connect(name, tab, automatic) {
  const run = spare ?? launch();
  spare = null;
  Object.assign(run, {tabId: tab.id, automatic: automatic});
  running = run;
  run.port.postMessage({type: 'command', name: name, tab: {id: tab.id, url: tab.url ?? ''}});
  return run;
}

// While a popup is open a host waits for its next command: the start of a
// host is most of a short command's time. It is started when a popup opens
// and after each command, and goes when the last popup closes.
function keepSpare() {
  if (popups > 0 && !spare) spare = launch();
}

api.runtime.onConnect.addListener((popup) => {
  if (popup.name !== 'popup' || !fromOwnPage(popup.sender)) return;
  ++popups;
  keepSpare();
  popup.onDisconnect.addListener(() => {
    if (--popups > 0 || !spare) return;
    disconnect(spare);
    spare = null;
  });
});

// The user's command never waits for an automatic fill: one that runs is
// let go (its page may fill again when it loads again), and those that
// waited are dropped, as are loads while the user's command runs.
function stopAutoFill() {
  autoFillWaiting.clear();
  if (!running || !running.automatic) return;
  const run = running;
  running = null;
  disconnect(run);
  autoFilled.get(run.tabId)?.delete(run.page);
}

async function start(name, tabId) {
  if (!kCommands.has(name)) return {error: 'No such command.'};
  if (running && !running.automatic) return {error: 'Another command is running.'};
  const tab = tabId === undefined
      ? (await api.tabs.query({active: true, lastFocusedWindow: true}))[0]
      : await api.tabs.get(tabId);
  if (!tab || tab.id === undefined) return {error: 'No tab to act on.'};
  if (running && !running.automatic) return {error: 'Another command is running.'};
  stopAutoFill();
  connect(name, tab, false);
  return {started: true};
}

// A tab's page is its address without query and fragment: a failed sign-in
// that answers with its own page under a new query each time
// (login?attempt=2) must not be filled, and submitted through its saved
// click, in a loop.
function pageOf(url) {
  try {
    const page = new URL(url);
    page.search = '';
    page.hash = '';
    return page.href;
  } catch (e) {
    return null;
  }
}

// Whether the tab's page may be filled by itself now; if so, it is noted.
function admitAutoFill(tabId, url) {
  const now = Date.now();
  const filled = autoFilled.get(tabId) ?? new Map();
  for (const [page, when] of filled)
    if (now - when >= kAutoFillRepeat) filled.delete(page);
  autoFilled.set(tabId, filled);
  const page = pageOf(url);
  if (page === null || filled.has(page)) return null;
  filled.set(page, now);
  return page;
}

function startAutoFill(tab) {
  if (Date.now() < autoloadOffUntil) return false;
  const page = admitAutoFill(tab.id, tab.url);
  if (page === null) return false;
  connect(kAutoFill, tab, true).page = page;
  return true;
}

// One fill at a time: a page that loaded meanwhile is filled afterwards, if
// its tab still shows it.
async function nextAutoFill() {
  while (!running && autoFillWaiting.size > 0) {
    const [tabId, url] = autoFillWaiting.entries().next().value;
    autoFillWaiting.delete(tabId);
    const tab = await api.tabs.get(tabId).catch(() => null);
    if (!tab || tab.url !== url || tab.status !== 'complete') continue;
    if (running) {
      if (running.automatic && !autoFillWaiting.has(tabId)) autoFillWaiting.set(tabId, url);
      return;
    }
    startAutoFill(tab);
  }
}

// A site's page (http, https, file) whose top document has loaded.
function loaded(tabId, url) {
  if (typeof url !== 'string' || !/^(https?|file):/.test(url)) return;
  if (Date.now() < autoloadOffUntil || (running && !running.automatic)) return;
  if (running) autoFillWaiting.set(tabId, url);
  else startAutoFill({id: tabId, url: url});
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
api.tabs.onUpdated.addListener((tabId, change, tab) => {
  if (running && tabId === running.tabId && typeof change.url === 'string')
    running.port.postMessage({type: 'tab', url: change.url});
  if (change.status === 'complete') loaded(tabId, tab?.url);
});
api.tabs.onRemoved.addListener((tabId) => {
  if (running && tabId === running.tabId) running.port.postMessage({type: 'gone'});
  autoFilled.delete(tabId);
  autoFillWaiting.delete(tabId);
});
