// korvane_bench's hands in headless Chromium (BM_LoadUrlExtension,
// BM_PopupToCommand): the extension and the real native host on the
// 300-input page of the fill benchmarks, with a saved record for each of
// its inputs. The benchmark owns the scripts it compares with and the clock
// it reports; this process only runs what it is asked, one JSON object a
// line:
//   out {"ready": true, "values": [...]}   the saved values in page order
//   in  {"clear": "<script>", "hand": "<script>"}  the benchmark's own page scripts
//   in  {"run": "load"}   out {"load_ms", "hand_ms", "hand_page_ms", "loaded",
//                              "handed", "round_trips", "messages",
//                              "first_message_ms", "page_ms", "error"}
//   in  {"run": "popup"}  out {"popup_load_ms", "click_to_connect_ms",
//                              "connect_to_first_ms", "first", "error"}
// and {"failed": "<why>"} before it ends on a failure. The end of its input
// ends it.
//   KORVANE_BUILD_DIR=<build> node tests/browser/extension-bench.mjs
import readline from 'node:readline';
import {chromiumExtensionId, extensionWorker, popupFor, serveFixtures, startChromium,
        tabIdOf} from './support.mjs';

const kPage = 'inputs300.html';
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

// Counts, in the extension's background, the messages of each port to the
// host, notes when the port was asked for and its first message came, and
// adds up the time from each request of the host to its reply (the page's
// share). Installed again whenever the browser restarted the service worker.
async function countMessages(worker) {
  await worker.evaluate(() => {
    if (globalThis.korvaneBenchCount) return;
    const count = globalThis.korvaneBenchCount = {};
    const now = () => performance.timeOrigin + performance.now();
    const connect = chrome.runtime.connectNative.bind(chrome.runtime);
    chrome.runtime.connectNative = (name) => {
      Object.assign(count, {connectAt: now(), firstAt: 0, first: '', sent: 0, heard: 0,
                            requests: 0, pageMs: 0});
      const asked = new Map();
      const port = connect(name);
      port.onMessage.addListener((message) => {
        if (!count.firstAt) Object.assign(count, {firstAt: now(), first: String(message?.type)});
        ++count.heard;
        if (message?.type === 'call' || message?.type === 'install') {
          ++count.requests;
          asked.set(message.id, now());
        }
      });
      const post = port.postMessage.bind(port);
      port.postMessage = (message) => {
        ++count.sent;
        if (message?.type === 'reply' && asked.has(message.id)) count.pageMs += now() - asked.get(message.id);
        post(message);
      };
      return port;
    };
  });
}

// Presses the popup's Load and waits for the command's end, timed in the
// popup.
function pressLoad(popup) {
  return popup.evaluate(() => new Promise((resolve) => {
    let start;
    const heard = (message) => {
      if (message?.kind !== 'done') return;
      chrome.runtime.onMessage.removeListener(heard);
      resolve({ms: performance.now() - start, error: message.error,
               origin: performance.timeOrigin, start});
    };
    chrome.runtime.onMessage.addListener(heard);
    start = performance.now();
    document.querySelector('button[title^="Load:"]').click();
  }));
}

async function load(bench) {
  await bench.page.evaluate(bench.scripts.clear);
  await countMessages(bench.worker);
  const pressed = await pressLoad(bench.popup);
  const loaded = await bench.page.evaluate(kLastInput);
  const count = await bench.worker.evaluate(() => globalThis.korvaneBenchCount);
  await bench.page.evaluate(bench.scripts.clear);
  // Timed as the Qt benchmark times it (one round trip into the page), and
  // in the page alone.
  const timedHand = `(() => { const start = performance.now(); const last = ${bench.scripts.hand};` +
                    ' return [performance.now() - start, last]; })()';
  const start = performance.now();
  const [inPage, handed] = await bench.page.evaluate(timedHand);
  const handMs = performance.now() - start;
  return {load_ms: pressed.ms, hand_ms: handMs, hand_page_ms: inPage, loaded, handed,
          round_trips: count.requests, messages: count.sent + count.heard,
          first_message_ms: count.firstAt - (pressed.origin + pressed.start), page_ms: count.pageMs,
          error: pressed.error};
}

// A new popup for the tab: from its navigation's start to its load, then
// from Load pressed to the background's connectNative, and from there to
// the host's first message.
async function popupToCommand(bench) {
  await bench.page.evaluate(bench.scripts.clear);
  await countMessages(bench.worker);
  const popup = await bench.run.browser.newPage();
  try {
    await popup.goto(bench.popupUrl);
    const loadedMs = await popup.evaluate(
        () => performance.getEntriesByType('navigation')[0].loadEventEnd);
    const pressed = await pressLoad(popup);
    const count = await bench.worker.evaluate(() => globalThis.korvaneBenchCount);
    const clickAt = pressed.origin + pressed.start;
    return {popup_load_ms: loadedMs, click_to_connect_ms: count.connectAt - clickAt,
            connect_to_first_ms: count.firstAt - count.connectAt, first: count.first,
            error: pressed.error};
  } finally {
    await popup.close();
  }
}

async function main() {
  const fixtures = await serveFixtures();
  // The page's load must not start an automatic fill of its own.
  const run = await startChromium({options: {Autoload: '0'}});
  try {
    const page = await run.browser.newPage();
    await page.goto(`${fixtures.origins[0]}/${kPage}`);
    const values = await saveEveryInput(run, page);
    const bench = {run, page, worker: await extensionWorker(run), popup: await popupFor(run, page),
                   popupUrl: `chrome-extension://${await chromiumExtensionId()}/popup.html?tab=${
                       await tabIdOf(run, page.url())}`};
    say({ready: true, values});
    for await (const line of readline.createInterface({input: process.stdin})) {
      const asked = JSON.parse(line);
      if (typeof asked.clear === 'string') bench.scripts = {clear: asked.clear, hand: asked.hand};
      else if (asked.run === 'load') say(await load(bench));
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
