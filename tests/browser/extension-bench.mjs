// korvane_bench's hands in headless Chromium (BM_LoadUrlExtension,
// BM_PopupToCommand): the extension and the real native host on the
// 300-input page of the fill benchmarks, with a saved record for each of
// its inputs. The benchmark owns the scripts it compares with and the clock
// it reports; this process only runs what it is asked, one JSON object a
// line:
//   out {"ready": true, "values": [...]}   the saved values in page order
//   in  {"clear": "<script>", "hand": "<script>"}  the benchmark's own page scripts
//   in  {"run": "load"}   Load pressed in an open popup, then the hand-written fill:
//                         out {"load_ms", "hand_ms", "hand_page_ms", "loaded", "handed",
//                              "round_trips", "messages", "first_message_ms",
//                              "page_ms", "error"}
//   in  {"run": "cold"}   the same, Load asked for with no popup open (as a
//                         shortcut asks): its host starts with the command
//   in  {"run": "popup"}  out {"popup_load_ms", "click_to_first_ms",
//                              "started_before_click_ms", "error"}
// and {"failed": "<why>"} before it ends on a failure. The end of its input
// ends it.
//   KORVANE_BUILD_DIR=<build> node tests/browser/extension-bench.mjs
import readline from 'node:readline';
import {chromiumExtensionId, extensionWorker, pause, popupFor, serveFixtures, startChromium,
        tabIdOf} from './support.mjs';

const kPage = 'inputs300.html';
const kSettle = 150;  // ms for the hosts' processes to start or end
const kLastInput = '[...document.getElementsByTagName("input")].at(-1).value';

function say(object) {
  process.stdout.write(JSON.stringify(object) + '\n');
}

// Each input's record id (its id and its form's action, as the fill keys
// them) and a value of its own.
async function saveEveryInput(run, page) {
  const keys = await page.evaluate(() => [...document.getElementsByTagName('input')].map(
      (input) => input.id + (input.form?.getAttribute('action') ?? '')));
  const inputs = keys.map((key, index) => [key, `saved value ${index}`]);
  run.writeSites([{url: page.url(), inputs}]);
  return inputs.map(([, value]) => value);
}

// Notes, in the extension's background, each host it starts: when, when
// it was given its command and when its first message came, its messages
// both ways, and the time from each of its requests to the reply (the
// page's share). Installed before the first host starts.
async function watchHosts(worker) {
  await worker.evaluate(() => {
    if (globalThis.korvaneBenchHosts) return;
    const hosts = globalThis.korvaneBenchHosts = [];
    const now = () => performance.timeOrigin + performance.now();
    const connect = chrome.runtime.connectNative.bind(chrome.runtime);
    chrome.runtime.connectNative = (name) => {
      const host = {connectAt: now(), commandAt: 0, firstAt: 0, sent: 0, heard: 0, requests: 0,
                    pageMs: 0};
      hosts.push(host);
      if (hosts.length > 8) hosts.shift();
      const asked = new Map();
      const port = connect(name);
      port.onMessage.addListener((message) => {
        if (!host.firstAt) host.firstAt = now();
        ++host.heard;
        if (message?.type === 'call' || message?.type === 'install') {
          ++host.requests;
          asked.set(message.id, now());
        }
      });
      const post = port.postMessage.bind(port);
      port.postMessage = (message) => {
        ++host.sent;
        if (message?.type === 'command') host.commandAt = now();
        if (message?.type === 'reply' && asked.has(message.id)) host.pageMs += now() - asked.get(message.id);
        post(message);
      };
      return port;
    };
  });
}

// The host of the last command.
function lastHost(bench) {
  return bench.worker.evaluate(() => globalThis.korvaneBenchHosts.filter((h) => h.commandAt).at(-1));
}

// Asks for Load in `page` (the popup's button, or a message of an own page
// that is no popup) and waits for the command's end, timed there.
function askLoad(page, tabId) {
  return page.evaluate((tab) => new Promise((resolve) => {
    let start;
    const heard = (message) => {
      if (message?.kind !== 'done') return;
      chrome.runtime.onMessage.removeListener(heard);
      resolve({ms: performance.now() - start, error: message.error,
               at: performance.timeOrigin + start});
    };
    chrome.runtime.onMessage.addListener(heard);
    start = performance.now();
    if (tab === null) document.querySelector('button[title^="Load:"]').click();
    else chrome.runtime.sendMessage({kind: 'command', name: 'LOADURL', tabId: tab});
  }), tabId);
}

async function closePopup(bench) {
  if (bench.popup) await bench.popup.close();
  bench.popup = null;
}

// One Load, then the hand-written fill of the same values, each on a
// cleared page. Timed as the Qt benchmark times the hand-written fill (one
// round trip into the page), and in the page alone.
async function load(bench, cold) {
  if (cold) await closePopup(bench);
  else bench.popup ??= await popupFor(bench.run, bench.page);
  await bench.page.evaluate(bench.scripts.clear);
  const pressed = cold ? await askLoad(bench.own, bench.tabId) : await askLoad(bench.popup, null);
  const loaded = await bench.page.evaluate(kLastInput);
  const host = await lastHost(bench);
  // The host that ended, and the one started for the popup's next command,
  // must not share the processors with the hand-written fill.
  await pause(kSettle);
  await bench.page.evaluate(bench.scripts.clear);
  const timedHand = `(() => { const start = performance.now(); const last = ${bench.scripts.hand};` +
                    ' return [performance.now() - start, last]; })()';
  const start = performance.now();
  const [inPage, handed] = await bench.page.evaluate(timedHand);
  const handMs = performance.now() - start;
  return {load_ms: pressed.ms, hand_ms: handMs, hand_page_ms: inPage, loaded, handed,
          round_trips: host.requests, messages: host.sent + host.heard,
          first_message_ms: host.firstAt - pressed.at, page_ms: host.pageMs, error: pressed.error};
}

// A new popup for the tab, no other open: from its navigation's start to
// its load, then from Load pressed to the host's first message.
async function popupToCommand(bench) {
  await closePopup(bench);
  await bench.page.evaluate(bench.scripts.clear);
  await pause(kSettle);  // the last popup's host ends
  const popup = await bench.run.browser.newPage();
  try {
    await popup.goto(bench.popupUrl);
    const loadedMs = await popup.evaluate(
        () => performance.getEntriesByType('navigation')[0].loadEventEnd);
    const pressed = await askLoad(popup, null);
    const host = await lastHost(bench);
    return {popup_load_ms: loadedMs, click_to_first_ms: host.firstAt - pressed.at,
            started_before_click_ms: pressed.at - host.connectAt, error: pressed.error};
  } finally {
    await popup.close();
  }
}

async function main() {
  const fixtures = await serveFixtures();
  // The page's load must not start an automatic fill of its own.
  const run = await startChromium({options: {Autoload: '0'}});
  try {
    const worker = await extensionWorker(run);
    await watchHosts(worker);
    const page = await run.browser.newPage();
    await page.goto(`${fixtures.origins[0]}/${kPage}`);
    const values = await saveEveryInput(run, page);
    const own = `chrome-extension://${await chromiumExtensionId()}/`;
    const tabId = await tabIdOf(run, page.url());
    // The help page, an own page that is no popup, asks as a shortcut does.
    const ownPage = await run.browser.newPage();
    await ownPage.goto(`${own}helpeng.html`);
    const bench = {run, page, worker, tabId, own: ownPage, popup: null,
                   popupUrl: `${own}popup.html?tab=${tabId}`};
    say({ready: true, values});
    for await (const line of readline.createInterface({input: process.stdin})) {
      const asked = JSON.parse(line);
      if (typeof asked.clear === 'string') bench.scripts = {clear: asked.clear, hand: asked.hand};
      else if (asked.run === 'load' || asked.run === 'cold') say(await load(bench, asked.run === 'cold'));
      else if (asked.run === 'popup') say(await popupToCommand(bench));
      else throw new Error(`not a request: ${line}`);
    }
  } finally {
    await run.close();
    fixtures.close();
  }
}

main().catch((error) => {
  say({failed: String(error?.stack ?? error)});
  process.exit(1);
});
