// The extension and the real native host in Debian's Firefox ESR, headless.
// Firefox's quirks: the extension is installed for the run (a temporary
// install, under a fixed internal address), the host's manifest is found
// under $HOME, and the popup page, opened as a tab, never reports its load:
// it is polled.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import {extensionFolder, hostManifest, kCommonFields, kHostName, labelledFormFilled, pause,
        scratchRun, serveFixtures, saveThenLoadFrames} from './support.mjs';

const firefox = process.env.KORVANE_FIREFOX ?? '/usr/bin/firefox-esr';
const manifest = JSON.parse(fs.readFileSync(path.join(extensionFolder('firefox'), 'manifest.json'), 'utf8'));
const geckoId = manifest.browser_specific_settings.gecko.id;
const kUuid = '3c2c0b0e-6b1f-4a39-9a43-2f7b0a6c1d11';

let fixtures;
before(async () => { fixtures = await serveFixtures(); });
after(() => fixtures.close());

async function start(options) {
  const run = scratchRun(options);
  const home = path.join(run.scratch, 'home');
  fs.mkdirSync(path.join(home, '.mozilla/native-messaging-hosts'), {recursive: true});
  fs.writeFileSync(path.join(home, '.mozilla/native-messaging-hosts', kHostName + '.json'),
                   hostManifest({allowed_extensions: [geckoId]}));
  run.browser = await puppeteer.launch({
    browser: 'firefox', executablePath: firefox, headless: true, env: {...run.env, HOME: home},
    args: ['--remote-allow-system-access'],
    extraPrefsFirefox: {'extensions.webextensions.uuids': JSON.stringify({[geckoId]: kUuid})}});
  await run.browser.installExtension(extensionFolder('firefox'));
  run.close = async () => {
    await run.browser.close();
    run.remove();
  };
  return run;
}

async function until(condition, what, milliseconds = 20000) {
  for (const end = Date.now() + milliseconds; Date.now() < end; await pause(50)) {
    try {
      if (await condition()) return;
    } catch { /* the document is still changing */ }
  }
  assert.fail(`waited in vain: ${what}`);
}

// The popup opened as a tab, acting on the page's tab.
async function popupFor(run, page) {
  const popup = await run.browser.newPage();
  const base = `moz-extension://${kUuid}/popup.html`;
  popup.goto(base).catch(() => {});
  await until(() => popup.evaluate(() => document.readyState === 'complete' && !!browser.tabs), 'the popup');
  const tabId = await popup.evaluate(async (address) =>
    (await browser.tabs.query({})).find((tab) => tab.url === address)?.id, page.url());
  popup.goto(`${base}?tab=${tabId}`).catch(() => {});
  await until(() => popup.evaluate(() => location.search !== '' && document.readyState === 'complete'),
              'the popup for the tab');
  await popup.evaluate(() => {
    window.heard = [];
    browser.runtime.onMessage.addListener((message) => { window.heard.push(message); });
  });
  return popup;
}

async function press(popup, caption) {
  await popup.evaluate((c) => document.querySelector(`button[title^="${c}:"]`).click(), caption);
  await until(() => popup.evaluate(() => window.heard.some((m) => m.kind === 'done')), 'the end');
  return popup.evaluate(() => ({
    done: window.heard.find((m) => m.kind === 'done'),
    status: document.getElementById('status').textContent,
  }));
}

test('Save through the host\'s dialog, then Load after a new visit fills the page and its own frame, never a foreign one; the page has no extension API', async () => {
  const url = `${fixtures.origins[0]}/frames.html`;
  const run = await start({answers: 'OK', options: {Autoload: '0'}});
  try {
    const page = await run.browser.newPage();
    await page.goto(url);
    assert.equal(await page.evaluate(() => typeof globalThis.browser?.runtime?.sendMessage), 'undefined');
    await saveThenLoadFrames(run, page, async (tab, caption) => press(await popupFor(run, tab), caption));
  } finally {
    await run.close();
  }
});

test('Load puts the common fields where the labels and purposes of a page nothing was saved for say', async () => {
  const run = await start({answers: 'OK', options: {Autoload: '0'}, common: kCommonFields});
  try {
    const page = await run.browser.newPage();
    await page.goto(`${fixtures.origins[0]}/labelled-form.html`);
    await labelledFormFilled(page, async (tab, caption) => press(await popupFor(run, tab), caption));
  } finally {
    await run.close();
  }
});

test('Delete with Yes removes the record', async () => {
  const url = `${fixtures.origins[0]}/login.html`;
  const run = await start({answers: 'Yes', sites: [{url, inputs: [['user', 'alice']]}]});
  try {
    const page = await run.browser.newPage();
    await page.goto(url);
    const {done, status} = await press(await popupFor(run, page), 'Delete');
    assert.equal(done.error, '');
    assert.equal(status, 'Deleted what was saved for this page.');
    assert.doesNotMatch(run.settings(), /alice/);
  } finally {
    await run.close();
  }
});

// The page's tab as Firefox's tabs API gives it to the background decides
// the automatic fill; and a page that answers its fill with itself under a
// new query is filled once.
test('without a host manifest the popup says how to set IE Korvane up, and the next command finds it once there', async () => {
  const url = `${fixtures.origins[0]}/login.html`;
  const run = await start({sites: [{url, inputs: [['user', 'alice']]}], options: {Autoload: '0'}});
  try {
    const registered = path.join(run.scratch, 'home', '.mozilla/native-messaging-hosts', kHostName + '.json');
    const manifest = fs.readFileSync(registered);
    fs.rmSync(registered);
    const page = await run.browser.newPage();
    await page.goto(url);
    let result = await press(await popupFor(run, page), 'Load');
    const notSetUp = 'IE Korvane is not set up for this browser: run korvane /regserver once, then try again.';
    assert.equal(result.done.error, notSetUp);
    assert.equal(result.status, notSetUp);
    fs.writeFileSync(registered, manifest);
    result = await press(await popupFor(run, page), 'Load');
    assert.equal(result.done.error, '');
    assert.equal(await page.$eval('#user', (e) => e.value), 'alice');
  } finally {
    await run.close();
  }
});

test('a saved page is filled by itself when it has loaded, and not again when it answers with itself', async () => {
  const url = `${fixtures.origins[0]}/answers-itself.html`;
  const run = await start({sites: [{url, inputs: [['user', 'alice']], default: true}]});
  try {
    // A page that loads before the background has run passes unseen.
    const popup = await run.browser.newPage();
    popup.goto(`moz-extension://${kUuid}/popup.html`).catch(() => {});
    await until(() => popup.evaluate(async () => (await browser.runtime.getBackgroundPage()) !== null),
                'the background');
    const page = await run.browser.newPage();
    await page.goto(url);
    await until(() => page.url().includes('attempt=1'), 'the page answering its fill');
    await pause(1500);
    assert.deepEqual(await page.evaluate(() => [sessionStorage.getItem('loads'),
                                                sessionStorage.getItem('fills')]), ['2', '1']);
    assert.equal(run.boxes(), '');
    assert.equal(run.hostLog(), '');
  } finally {
    await run.close();
  }
});
