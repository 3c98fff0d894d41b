// The extension and the real native host in Debian's Chromium, headless:
// commands asked for through the popup (the bar page opened as a tab, acting
// on the page's tab), dialogs answered by the scripted dialogs of the
// environment the browser hands the host.
//   KORVANE_BUILD_DIR=<build> node --test tests/browser/chromium.test.mjs
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {extensionWorker, hostProcess, kCommonFields, kHostName, labelledFormFilled, pause, popupFor,
        serveFixtures, startChromium, saveThenLoadFrames} from './support.mjs';

let fixtures;
before(async () => { fixtures = await serveFixtures(); });
after(() => fixtures.close());

// The automatic fill that follows a page's load (with the option off too,
// which only its host can tell) has come and gone: the host a test finds
// next is the one of the user's command.
async function untilNoHost(run) {
  for (let tries = 0; tries < 40 && hostProcess(run) === null; ++tries) await pause(50);
  for (let tries = 0; tries < 200 && hostProcess(run) !== null; ++tries) await pause(50);
}

// Presses the bar's button and waits for the command's end.
async function press(popup, caption) {
  const before = await popup.evaluate(() => window.heard.filter((m) => m.kind === 'done').length);
  await popup.click(`button[title^="${caption}:"]`);
  await popup.waitForFunction((n) => window.heard.filter((m) => m.kind === 'done').length > n,
                              {timeout: 20000}, before);
  return popup.evaluate(() => ({
    done: window.heard.filter((m) => m.kind === 'done').at(-1),
    status: document.getElementById('status').textContent,
  }));
}

async function open(run, file) {
  const page = await run.browser.newPage();
  await page.goto(`${fixtures.origins[0]}/${file}`);
  return page;
}

test('Save through the host\'s dialog, then Load after a new visit fills the page and its own frame, never a foreign one', async () => {
  const run = await startChromium({answers: 'OK', options: {Autoload: '0'}});
  try {
    const page = await open(run, 'frames.html');
    await saveThenLoadFrames(run, page, async (tab, caption) => press(await popupFor(run, tab), caption));
    assert.match(run.boxes(), /^window\tIE Korvane options\t\tOK$/m);
  } finally {
    await run.close();
  }
});

test('Load puts the common fields where the labels and purposes of a page nothing was saved for say', async () => {
  const run = await startChromium({answers: 'OK', options: {Autoload: '0'}, common: kCommonFields});
  try {
    const page = await open(run, 'labelled-form.html');
    await labelledFormFilled(page, async (tab, caption) => press(await popupFor(run, tab), caption));
  } finally {
    await run.close();
  }
});

// Every command has a host of its own, so each answer needs a run of its own.
test('Delete asks: No keeps the record, Yes removes it', async () => {
  const url = `${fixtures.origins[0]}/login.html`;
  for (const {answer, status, kept} of [
    {answer: 'No', status: '', kept: true},
    {answer: 'Yes', status: 'Deleted what was saved for this page.', kept: false},
  ]) {
    const run = await startChromium({answers: answer, sites: [{url, inputs: [['user', 'alice']]}]});
    try {
      const page = await open(run, 'login.html');
      const popup = await popupFor(run, page);
      const result = await press(popup, 'Delete');
      assert.equal(result.done.error, '', answer);
      assert.equal(result.status, status, answer);
      assert.equal(/alice/.test(run.settings()), kept, answer);
      assert.match(run.boxes(), /^yesno\tDelete confirmation\tDo you wish to delete saved information about this site\?\t(No|Yes)/m);
    } finally {
      await run.close();
    }
  }
});

test('Password, Options, Cookies and Help act on the tab from the host', async () => {
  const url = `${fixtures.origins[0]}/login.html`;
  const run = await startChromium({answers: 'OK'});
  try {
    const page = await open(run, 'login.html');
    const popup = await popupFor(run, page);
    let result = await press(popup, 'Password');
    assert.equal(result.done.error, '');
    assert.match(result.status, /^A new password is in 1 input/);
    assert.match(await page.$eval("#pass", (e) => e.value), /^\S{10}$/);
    assert.equal(await page.$eval('#user', (e) => e.value), '');

    // The dialogs come up in the host, where the scripted answers meet them.
    result = await press(popup, 'Options');
    assert.equal(result.done.error, '');
    assert.match(run.boxes(), /^window\tIE Korvane options\t\tOK$/m);
    assert.match(run.settings(), /<options [^>]*Autoload="/);
    result = await press(popup, 'Cookies');
    assert.equal(result.done.error, '');
    assert.match(run.boxes(), /^window\tIE Korvane Info\t\tOK$/m);
    assert.doesNotMatch(run.settings(), new RegExp(`url="${url}"`));

    result = await press(popup, 'Help');
    assert.equal(result.done.error, '');
    for (let tries = 0; tries < 200 && !/helpeng\.html$/.test(page.url()); ++tries) await pause(50);
    assert.match(page.url(), /^chrome-extension:.*\/helpeng\.html$/);
    assert.equal(run.hostLog(), '');
  } finally {
    await run.close();
  }
});

// The address comes from the browser, never from the page: a page that
// makes its document say it is another site is filled as itself.
test('a page that forges its address is still filled as itself', async () => {
  const url = `${fixtures.origins[0]}/login.html`;
  const forged = `${fixtures.origins[1]}/login.html`;
  const run = await startChromium({sites: [{url: forged, inputs: [['user', 'victim']]},
                                   {url, inputs: [['user', 'own']]}],
                           options: {Autoload: '0'}});
  try {
    const page = await open(run, 'login.html');
    await page.evaluate((address) => {
      for (const name of ['URL', 'documentURI', 'baseURI'])
        Object.defineProperty(document, name, {get: () => address});
    }, forged);
    const {done} = await press(await popupFor(run, page), 'Load');
    assert.equal(done.error, '');
    assert.equal(await page.$eval('#user', (e) => e.value), 'own');
  } finally {
    await run.close();
  }
});

test('a page cannot reach the extension, and the browser\'s own pages are not filled', async () => {
  const run = await startChromium();
  try {
    const page = await open(run, 'login.html');
    assert.equal(await page.evaluate(() => typeof globalThis.chrome?.runtime?.sendMessage), 'undefined');
    const blank = await run.browser.newPage();
    await blank.goto('about:blank');
    const popup = await popupFor(run, blank);
    const {done, status} = await press(popup, 'Load');
    assert.equal(done.error, 'This page cannot be filled.');
    assert.equal(status, 'This page cannot be filled.');
  } finally {
    await run.close();
  }
});

test('a host killed in the middle of a command: the popup says so, nothing is lost, the next command starts a new host', async () => {
  const url = `${fixtures.origins[0]}/login.html`;
  const run = await startChromium({sites: [{url, inputs: [['user', 'alice']]}], options: {Autoload: '0'}});
  try {
    const saved = run.settings();
    const page = await open(run, 'login.html');
    await untilNoHost(run);
    const popup = await popupFor(run, page);
    // A page that hangs for a while keeps Save waiting for its inputs.
    await page.evaluate(() => setTimeout(() => {
      for (const end = Date.now() + 3000; Date.now() < end;);
    }, 100));
    await pause(200);
    await popup.click('button[title^="Save:"]');
    let pid = null;
    for (let tries = 0; tries < 200 && pid === null; ++tries) {
      await pause(50);
      pid = hostProcess(run);
    }
    assert.notEqual(pid, null, 'the host started');
    await pause(500);
    process.kill(pid, 'SIGKILL');
    await popup.waitForFunction(() => window.heard.some((m) => m.kind === 'done'), {timeout: 10000});
    assert.equal(await popup.$eval('#status', (e) => e.textContent),
                 'IE Korvane stopped before the command ended.');
    assert.equal(run.settings(), saved);
    const {done} = await press(popup, 'Load');
    assert.equal(done.error, '');
    assert.equal(await page.$eval('#user', (e) => e.value), 'alice');
  } finally {
    await run.close();
  }
});

test('without a host manifest the popup says how to set IE Korvane up, and the next command finds it once there', async () => {
  const url = `${fixtures.origins[0]}/login.html`;
  const run = await startChromium({sites: [{url, inputs: [['user', 'alice']]}], options: {Autoload: '0'}});
  try {
    const registered = path.join(run.scratch, 'profile', 'NativeMessagingHosts', kHostName + '.json');
    const manifest = fs.readFileSync(registered);
    fs.rmSync(registered);
    const page = await open(run, 'login.html');
    const popup = await popupFor(run, page);
    let result = await press(popup, 'Load');
    const notSetUp = 'IE Korvane is not set up for this browser: run korvane /regserver once, then try again.';
    assert.equal(result.done.error, notSetUp);
    assert.equal(result.status, notSetUp);
    fs.writeFileSync(registered, manifest);
    result = await press(popup, 'Load');
    assert.equal(result.done.error, '');
    assert.equal(await page.$eval('#user', (e) => e.value), 'alice');
  } finally {
    await run.close();
  }
});

test('a saved page is filled by itself when it has loaded, and says nothing', async () => {
  const url = `${fixtures.origins[0]}/login.html`;
  const run = await startChromium({sites: [{url, inputs: [['user', 'alice']]}]});
  try {
    const page = await open(run, 'login.html');
    await page.waitForFunction(() => document.getElementById('user').value === 'alice',
                               {timeout: 10000, polling: 50});
    assert.equal(run.boxes(), '');
    assert.equal(run.hostLog(), '');
  } finally {
    await run.close();
  }
});

test('with the option "Autoload" off a saved page is left as it loaded', async () => {
  const url = `${fixtures.origins[0]}/login.html`;
  const run = await startChromium({sites: [{url, inputs: [['user', 'alice']]}], options: {Autoload: '0'}});
  try {
    const page = await open(run, 'login.html');
    // The background hears from the host that the option is off.
    const background = await extensionWorker(run);
    for (let tries = 0; tries < 200; ++tries) {
      if (await background.evaluate(() => autoloadOffUntil > Date.now())) break;
      await pause(50);
    }
    assert.equal(await background.evaluate(() => autoloadOffUntil > Date.now()), true);
    assert.equal(await page.$eval('#user', (e) => e.value), '');
    // Load still fills it when asked.
    const {done} = await press(await popupFor(run, page), 'Load');
    assert.equal(done.error, '');
    assert.equal(await page.$eval('#user', (e) => e.value), 'alice');
  } finally {
    await run.close();
  }
});

// The page answers its filled form with itself under a new query, as a
// failed sign-in does, and its default record serves every query: filled
// once, then left alone however often it answers.
test('a page that answers its fill with itself under a new query is not filled again at once', async () => {
  const url = `${fixtures.origins[0]}/answers-itself.html`;
  const run = await startChromium({sites: [{url, inputs: [['user', 'alice']], default: true}]});
  try {
    const page = await open(run, 'answers-itself.html');
    for (let tries = 0; tries < 200 && !page.url().includes('attempt=1'); ++tries) await pause(50);
    // Time for a fill that would loop: one takes some 50 ms here.
    await pause(1500);
    assert.deepEqual(await page.evaluate(() => [sessionStorage.getItem('loads'),
                                                sessionStorage.getItem('fills'),
                                                document.getElementById('user').value]),
                     ['2', '1', '']);
    assert.match(page.url(), /answers-itself\.html\?user=alice&attempt=1$/);
    assert.equal(run.boxes(), '');
  } finally {
    await run.close();
  }
});
