// The extension's scripts against a stand-in of the browser's API (node's
// own test runner, no browser): who may start a command, how the host's
// messages reach the tab and back, when a page is filled by itself, and
// what the content script answers.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import vm from 'node:vm';

const source = (name) => readFileSync(new URL(`../../extension/${name}`, import.meta.url), 'utf8');
const kOwn = 'chrome-extension://ownid/';

function event() {
  const listeners = [];
  return {addListener: (f) => listeners.push(f), fire: (...a) => listeners.map((f) => f(...a))};
}

// The API as the background sees it, recording what the scripts did.
function fakeApi() {
  const api = {
    ports: [], sentToTabs: [], updated: [], told: [], tabReplies: [], shown: {}, clock: {now: 1e6},
    runtime: {
      id: 'ownid', getURL: (path) => kOwn + path, onMessage: event(), onConnect: event(),
      sendMessage: (m) => { api.told.push(m); return Promise.resolve(); },
      connectNative: (name) => {
        const port = {name, posted: [], onMessage: event(), onDisconnect: event(), connected: true,
                      postMessage: (m) => port.posted.push(m),
                      disconnect: () => { port.connected = false; }};
        api.ports.push(port);
        return port;
      },
    },
    tabs: {
      onUpdated: event(), onRemoved: event(),
      query: async () => [{id: 5, url: 'https://example.org/login'}],
      get: async (id) => api.shown[id] ?? {id, url: 'https://example.org/other'},
      sendMessage: (tabId, message, options) => {
        api.sentToTabs.push({tabId, message, options});
        return api.tabReplies.length ? api.tabReplies.shift() : Promise.reject(new Error('none'));
      },
      update: async (tabId, change) => { api.updated.push({tabId, change}); },
    },
    scripting: {executeScript: async () => [{}]},
    commands: {onCommand: event()},
  };
  return api;
}

function background() {
  const api = fakeApi();
  const context = vm.createContext({chrome: api, console, URL, URLSearchParams, clock: api.clock});
  vm.runInContext('Date.now = () => clock.now;', context);
  vm.runInContext(source('background.js'), context, {filename: 'background.js'});
  // Asks as `sender`; answers the background's response, or 'refused'.
  api.ask = (message, sender) => new Promise((resolve) => {
    const kept = api.runtime.onMessage.fire(message, sender, resolve);
    if (kept[0] !== true) resolve('refused');
  });
  return api;
}

// Objects made inside the scripts' own realm compared by their content.
const same = (actual, expected, what) =>
  assert.deepEqual(JSON.parse(JSON.stringify(actual ?? null)), expected, what);

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

test('only the extension\'s own pages start a command', async () => {
  const cases = [
    {what: 'the popup', sender: {id: 'ownid', url: kOwn + 'popup.html'}, started: true},
    {what: 'the popup opened as a tab', sender: {id: 'ownid', url: kOwn + 'popup.html?tab=9', tab: {id: 9}}, started: true},
    {what: 'our content script in a page', sender: {id: 'ownid', url: 'https://evil.example/', tab: {id: 3}}, started: false},
    {what: 'a page that names our address in its path', sender: {id: 'ownid', url: 'https://evil.example/' + kOwn}, started: false},
    {what: 'another extension', sender: {id: 'other', url: 'chrome-extension://other/popup.html'}, started: false},
    {what: 'no address', sender: {id: 'ownid'}, started: false},
  ];
  for (const c of cases) {
    const api = background();
    const answer = await api.ask({kind: 'command', name: 'LOADURL'}, c.sender);
    assert.equal(api.ports.length, c.started ? 1 : 0, c.what);
    same(answer, c.started ? {started: true} : 'refused', c.what);
  }
  const api = background();
  same(await api.ask({kind: 'command', name: 'EVAL'}, {id: 'ownid', url: kOwn}), {error: 'No such command.'});
  assert.equal(api.ports.length, 0);
});

test('a command holds its port until the host has ended it', async () => {
  const api = background();
  const popup = {id: 'ownid', url: kOwn + 'popup.html'};
  await api.ask({kind: 'command', name: 'LOADURL'}, popup);
  const port = api.ports[0];
  assert.equal(port.name, 'korvane.native_host');
  same(port.posted[0], {type: 'command', name: 'LOADURL', tab: {id: 5, url: 'https://example.org/login'}});
  same(await api.ask({kind: 'command', name: 'SAVEURL'}, popup), {error: 'Another command is running.'});

  // Calls go to the top document of the command's tab; what is not text
  // goes back as null, as does a tab without our content script.
  api.tabReplies.push(Promise.resolve('{"wrote":0}'), Promise.resolve({forged: true}));
  for (const id of [1, 2, 3]) port.onMessage.fire({type: 'call', id, args: '{"op":"bind"}'});
  await settle();
  same(api.sentToTabs.map((s) => [s.tabId, s.options.frameId, s.message.args]),
                   [[5, 0, '{"op":"bind"}'], [5, 0, '{"op":"bind"}'], [5, 0, '{"op":"bind"}']]);
  same(port.posted.slice(1), [
    {type: 'reply', id: 1, reply: '{"wrote":0}'},
    {type: 'reply', id: 2, reply: null},
    {type: 'reply', id: 3, reply: null},
  ]);

  // The tab's own news, and only that tab's.
  api.tabs.onUpdated.fire(6, {url: 'https://elsewhere.example/'});
  api.tabs.onUpdated.fire(5, {status: 'loading'});
  api.tabs.onUpdated.fire(5, {url: 'https://example.org/next'});
  api.tabs.onRemoved.fire(5);
  same(port.posted.slice(4), [{type: 'tab', url: 'https://example.org/next'}, {type: 'gone'}]);

  port.onMessage.fire({type: 'status', text: 'Filled.'});
  // The help page opens from the extension's own copy: the browsers refuse
  // an extension's file: addresses.
  port.onMessage.fire({type: 'navigate', url: 'file:///usr/share/korvane/HTML/helpeng.html'});
  port.onMessage.fire({type: 'navigate', url: 'https://example.org/other'});
  port.onMessage.fire({type: 'done', error: 'It failed.'});
  await settle();
  assert.equal(port.connected, false);
  same(api.updated, [{tabId: 5, change: {url: 'chrome-extension://ownid/helpeng.html'}},
                     {tabId: 5, change: {url: 'https://example.org/other'}}]);
  same(api.told, [{kind: 'status', text: 'Filled.'}, {kind: 'done', error: 'It failed.'}]);

  // The next command gets a host of its own; the old port is not heard.
  await api.ask({kind: 'command', name: 'GENPWD', tabId: 9}, popup);
  assert.equal(api.ports.length, 2);
  same(api.ports[1].posted[0].tab, {id: 9, url: 'https://example.org/other'});
  port.onMessage.fire({type: 'done'});
  assert.equal(api.ports[1].connected, true);
});

test('a host that ends in the middle of a command is told, and the next starts afresh', async () => {
  const api = background();
  api.commands.onCommand.fire('load');
  api.commands.onCommand.fire('open-everything');
  await settle();
  assert.equal(api.ports.length, 1);
  api.ports[0].onDisconnect.fire();
  same(api.told, [{kind: 'done', error: 'IE Korvane stopped before the command ended.'}]);
  api.commands.onCommand.fire('save');
  await settle();
  assert.equal(api.ports.length, 2);
  assert.equal(api.ports[1].posted[0].name, 'SAVEURL');
});

// The port closes as each browser closes it: Chromium names the reason in
// runtime.lastError while its listeners run, Firefox in the port's error.
function closeAs(api, port, {lastError, portError}) {
  if (portError !== undefined) port.error = {message: portError};
  api.runtime.lastError = lastError === undefined ? undefined : {message: lastError};
  port.onDisconnect.fire(port);
  api.runtime.lastError = undefined;
}

test('a host the browser cannot find says how to set it up; one that started and died says it stopped', async () => {
  const notSetUp = 'IE Korvane is not set up for this browser: run korvane /regserver once, then try again.';
  const stopped = 'IE Korvane stopped before the command ended.';
  const cases = [
    {what: 'Chromium, no manifest or no program', lastError: 'Specified native messaging host not found.', told: notSetUp},
    {what: 'Chromium, a manifest for another extension', lastError: 'Access to the specified native messaging host is forbidden.', told: notSetUp},
    {what: 'Firefox, no manifest', portError: 'No such native application korvane.native_host', told: notSetUp},
    {what: 'Firefox, no program', portError: 'An unexpected error occurred', told: notSetUp},
    {what: 'Chromium, the host died', lastError: 'Native host has exited.', told: stopped},
    {what: 'Firefox, the host died', told: stopped},
    {what: 'a text that only ends like a missing host', lastError: 'Oops: No such native application x', told: stopped},
  ];
  for (const c of cases) {
    const api = background();
    api.commands.onCommand.fire('load');
    await settle();
    closeAs(api, api.ports[0], c);
    same(api.told, [{kind: 'done', error: c.told}], c.what);
    // The next command tries again: the user may have set it up meanwhile.
    api.commands.onCommand.fire('save');
    await settle();
    assert.equal(api.ports.length, 2, c.what);
  }
  // An automatic fill that finds no host says nothing.
  let api = background();
  load(api, 4, 'https://example.org/login');
  closeAs(api, api.ports[0], {lastError: 'Specified native messaging host not found.'});
  same(api.told, []);

  // Nor does the host started ahead for an open popup; the popup's command
  // then says it, and the next host started ahead is tried once, not in a loop.
  api = background();
  const notFound = {lastError: 'Specified native messaging host not found.'};
  openPopup(api);
  closeAs(api, api.ports[0], notFound);
  same(api.told, []);
  await api.ask({kind: 'command', name: 'LOADURL'}, {id: 'ownid', url: kOwn + 'popup.html'});
  assert.equal(api.ports.length, 2);
  closeAs(api, api.ports[1], notFound);
  same(api.told, [{kind: 'done', error: notSetUp}]);
  assert.equal(api.ports.length, 3);
  closeAs(api, api.ports[2], notFound);
  assert.equal(api.ports.length, 3);
});

// A popup's port to the background, as the background sees it.
function openPopup(api, sender = {id: 'ownid', url: kOwn + 'popup.html'}, name = 'popup') {
  const port = {name, sender, onDisconnect: event()};
  api.runtime.onConnect.fire(port);
  return port;
}

test('while a popup is open a host waits for its next command, and goes with the last popup', async () => {
  const api = background();
  openPopup(api, {id: 'ownid', url: 'https://evil.example/', tab: {id: 3}});
  openPopup(api, {id: 'other', url: 'chrome-extension://other/popup.html'});
  openPopup(api, undefined, 'another');
  assert.equal(api.ports.length, 0, 'only our popups keep a host');

  const popups = [openPopup(api), openPopup(api)];
  assert.equal(api.ports.length, 1);
  same(api.ports[0].posted, []);
  const popup = {id: 'ownid', url: kOwn + 'popup.html'};
  await api.ask({kind: 'command', name: 'LOADURL'}, popup);
  assert.equal(api.ports.length, 1, 'the command takes the waiting host');
  assert.equal(api.ports[0].posted[0].name, 'LOADURL');
  api.ports[0].onMessage.fire({type: 'done'});
  assert.equal(api.ports.length, 2, 'the next one waits once the command has ended');
  same(api.ports[1].posted, []);

  // A waiting host that goes ends no command, and none takes its place
  // before the next command.
  api.ports[1].onDisconnect.fire();
  same(api.told, [{kind: 'done', error: ''}]);
  assert.equal(api.ports.length, 2);
  await api.ask({kind: 'command', name: 'GENPWD'}, popup);
  assert.equal(api.ports[2].posted[0].name, 'GENPWD');
  api.ports[2].onMessage.fire({type: 'done'});
  assert.equal(api.ports.length, 4);

  popups[0].onDisconnect.fire();
  assert.equal(api.ports[3].connected, true);
  popups[1].onDisconnect.fire();
  assert.equal(api.ports[3].connected, false);
});

// A tab's top document has loaded: the browser's news, with the tab as the
// tabs API shows it.
function load(api, tabId, url) {
  api.shown[tabId] = {id: tabId, url, status: 'complete'};
  api.tabs.onUpdated.fire(tabId, {status: 'complete'}, api.shown[tabId]);
}
const automaticFills = (api) => api.ports.map((p) => p.posted[0])
    .filter((m) => m.name === 'AUTOLOAD').map((m) => `${m.tab.id} ${m.tab.url}`);

test('a site\'s page that has loaded is filled by itself, once in ten seconds per tab and page', async () => {
  const api = background();
  const cases = [
    {url: 'https://example.org/login?attempt=1', filled: true},
    {url: 'https://example.org/login?attempt=2', filled: false, what: 'a new query'},
    {url: 'https://example.org/login#failed', filled: false, what: 'a fragment'},
    {url: 'https://example.org/login/', filled: true, what: 'another path'},
    {url: 'http://example.org/login', filled: true},
    {url: 'file:///home/u/form.html', filled: true},
    {url: 'chrome://newtab/', filled: false},
    {url: 'about:blank', filled: false},
    {url: 'chrome-extension://ownid/popup.html', filled: false},
    {url: 'data:text/html,<input>', filled: false},
    {url: 'view-source:https://example.org/login', filled: false},
  ];
  for (const c of cases) {
    const before = api.ports.length;
    load(api, 5, c.url);
    assert.equal(api.ports.length - before, c.filled ? 1 : 0, c.what ?? c.url);
    if (c.filled) {
      same(api.ports.at(-1).posted[0], {type: 'command', name: 'AUTOLOAD', tab: {id: 5, url: c.url}});
      api.ports.at(-1).onMessage.fire({type: 'done', autoload: true});
      assert.equal(api.ports.at(-1).connected, false);
    }
  }
  // Another tab is a page of its own; news that is no load starts nothing.
  load(api, 6, 'https://example.org/login?attempt=3');
  api.ports.at(-1).onMessage.fire({type: 'done', autoload: true});
  api.tabs.onUpdated.fire(5, {title: 'Sign in'}, {id: 5, url: 'https://example.org/login'});
  api.tabs.onUpdated.fire(5, {status: 'loading'}, {id: 5, url: 'https://example.org/login'});
  api.clock.now += 9999;
  load(api, 5, 'https://example.org/login?attempt=4');
  api.clock.now += 1;
  load(api, 5, 'https://example.org/login?attempt=5');
  same(automaticFills(api).slice(4), ['6 https://example.org/login?attempt=3',
                                      '5 https://example.org/login?attempt=5']);
  same(api.told, []);  // the popup hears nothing of it
});

test('the host\'s word that the option is off spares a host per page for a minute, or until the user\'s next command', async () => {
  const api = background();
  const popup = {id: 'ownid', url: kOwn + 'popup.html'};
  load(api, 5, 'https://a.example/');
  api.ports[0].onMessage.fire({type: 'done', autoload: false});
  load(api, 5, 'https://b.example/');
  api.clock.now += 59999;
  load(api, 5, 'https://c.example/');
  assert.equal(api.ports.length, 1);
  api.clock.now += 1;
  load(api, 5, 'https://d.example/');
  assert.equal(api.ports.length, 2);
  api.ports[1].onMessage.fire({type: 'done', autoload: false});

  // The options dialog may have turned it on.
  await api.ask({kind: 'command', name: 'OPTIONS'}, popup);
  api.ports[2].onMessage.fire({type: 'done'});
  load(api, 5, 'https://e.example/');
  same(automaticFills(api), ['5 https://a.example/', '5 https://d.example/', '5 https://e.example/']);
});

test('an automatic fill never stands in the way of the user\'s command, and never speaks', async () => {
  const api = background();
  const popup = {id: 'ownid', url: kOwn + 'popup.html'};
  load(api, 5, 'https://example.org/login');
  const automatic = api.ports[0];
  automatic.onMessage.fire({type: 'status', text: 'Filled.'});
  automatic.onMessage.fire({type: 'navigate', url: 'https://elsewhere.example/'});
  same(api.told, []);
  same(api.updated, []);

  // The user asks meanwhile: the fill is let go, the command starts at once.
  same(await api.ask({kind: 'command', name: 'SAVEURL'}, popup), {started: true});
  assert.equal(automatic.connected, false);
  const command = api.ports[1];
  assert.equal(command.posted[0].name, 'SAVEURL');
  automatic.onMessage.fire({type: 'done', autoload: true});
  automatic.onDisconnect.fire();
  assert.equal(command.connected, true);
  same(api.told, []);

  // Pages that load while the user's command runs are left alone.
  load(api, 6, 'https://example.org/news');
  command.onMessage.fire({type: 'done'});
  await settle();
  same(api.told, [{kind: 'done', error: ''}]);
  assert.equal(api.ports.length, 2);

  // The page whose fill was let go is filled when it loads again; a host
  // that ends in the middle of an automatic fill is no news to the user.
  load(api, 5, 'https://example.org/login');
  assert.equal(api.ports.length, 3);
  api.ports[2].onDisconnect.fire();
  await settle();
  same(api.told, [{kind: 'done', error: ''}]);
});

test('pages that load during an automatic fill wait their turn, if their tab still shows them', async () => {
  const api = background();
  load(api, 5, 'https://a.example/');
  load(api, 6, 'https://b.example/');
  load(api, 7, 'https://c.example/');
  load(api, 8, 'https://d.example/');
  load(api, 6, 'https://b.example/two');  // the later load of a tab stands for it
  api.shown[7] = {id: 7, url: 'https://c.example/moved', status: 'loading'};
  api.tabs.onRemoved.fire(8);
  assert.equal(api.ports.length, 1);
  api.ports[0].onMessage.fire({type: 'done', autoload: true});
  await settle();
  same(automaticFills(api), ['5 https://a.example/', '6 https://b.example/two']);
  api.ports[1].onMessage.fire({type: 'done', autoload: true});
  await settle();
  assert.equal(api.ports.length, 2);
});

test('the content script answers the background only, with the library\'s reply', () => {
  const onMessage = event();
  const calls = [];
  const context = vm.createContext({
    chrome: {runtime: {id: 'ownid', getURL: (p) => kOwn + p, onMessage}},
    korvanePageLibrary: () => (args) => { calls.push(args); return 'reply to ' + args.op; },
  });
  vm.runInContext(source('content.js'), context);
  vm.runInContext(source('content.js'), context);  // installed again: still one listener
  const ask = (message, sender) => {
    let answer = 'none';
    onMessage.fire(message, sender, (a) => { answer = a; });
    return answer;
  };
  const fromBackground = {id: 'ownid', url: kOwn + 'background.js'};
  const cases = [
    {what: 'a call', message: {korvane: 'call', args: '{"op":"bind"}'}, sender: fromBackground, answer: 'reply to bind'},
    {what: 'arguments that are no JSON', message: {korvane: 'call', args: '{op'}, sender: fromBackground, answer: null},
    {what: 'arguments that are no text', message: {korvane: 'call', args: {op: 'bind'}}, sender: fromBackground, answer: 'none'},
    {what: 'another extension', message: {korvane: 'call', args: '{"op":"x"}'}, sender: {id: 'other', url: 'chrome-extension://other/'}, answer: 'none'},
    {what: 'a page', message: {korvane: 'call', args: '{"op":"x"}'}, sender: {id: 'ownid', url: 'https://evil.example/', tab: {id: 1}}, answer: 'none'},
  ];
  for (const c of cases) same(ask(c.message, c.sender), c.answer, c.what);
  same(calls, [{op: 'bind'}]);
});
