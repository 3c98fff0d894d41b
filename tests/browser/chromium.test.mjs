// The extension and the real native host in Debian's Chromium, headless:
// commands asked for through the popup (the bar page opened as a tab, acting
// on the page's tab), dialogs answered by the scripted dialogs of the
// environment the browser hands the host.
//   KORVANE_BUILD_DIR=<build> node --test tests/browser/chromium.test.mjs
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {hostProcess, pause, popupFor, serveFixtures, startChromium, framesSite, framesValues,
        kFramesFilled} from './support.mjs';

let fixtures;
before(async () => { fixtures = await serveFixtures(); });
after(() => fixtures.close());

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

test('Load fills the page and its own frame, never a foreign one', async () => {
  const url = `${fixtures.origins[0]}/frames.html`;
  const run = await startChromium({sites: [framesSite(url)]});
  try {
    const page = await open(run, 'frames.html');
    const popup = await popupFor(run, page);
    const {done, status} = await press(popup, 'Load');
    assert.equal(done.error, '');
    assert.equal(status, 'Filled in what was saved for this page.');
    assert.deepEqual(await framesValues(page), kFramesFilled);
    assert.equal(run.boxes(), '');
    assert.equal(run.hostLog(), '');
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
  const run = await startChromium({sites: [{url, inputs: [['user', 'alice']]}]});
  try {
    const saved = run.settings();
    const page = await open(run, 'login.html');
    const popup = await popupFor(run, page);
    // Save opens the options dialog, which waits for a user.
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
