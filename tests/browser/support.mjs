// What the browser tests and the extension's benchmark share: the build's
// paths, the fixtures served on two origins, a scratch folder per run holding
// the settings, the registry, the scripted dialogs' log and the host's log
// (which the browser hands the host through its environment), and Chromium
// started with the extension.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const source = path.resolve(import.meta.dirname, '../..');
export const build = path.resolve(process.env.KORVANE_BUILD_DIR ?? path.join(source, 'build'));
export const hostProgram = path.join(build, 'src/native_host/korvane-native-host');
export const kHostName = 'korvane.native_host';
const kSettings = 'Olmarine/DORoreraz/.settings/sites.xml';

export function extensionFolder(browser) {
  return path.join(build, 'browser-extension', browser);
}

export function hostManifest(allowed) {
  return JSON.stringify({name: kHostName, description: 'IE Korvane', path: hostProgram,
                         type: 'stdio', ...allowed});
}

// tests/fixtures on two loopback origins, as the Qt tests serve them.
export async function serveFixtures() {
  const origins = [];
  const answer = (req, res) => {
    const name = path.basename(new URL(req.url, 'http://x').pathname);
    const file = path.join(source, 'tests/fixtures', name);
    if (!fs.existsSync(file)) return res.writeHead(404).end('none');
    const text = fs.readFileSync(file, 'utf8')
        .replaceAll('{{ORIGIN_A}}', origins[0]).replaceAll('{{ORIGIN_B}}', origins[1]);
    res.writeHead(200, {'content-type': 'text/html; charset=utf-8'}).end(text);
  };
  const servers = await Promise.all([0, 1].map(() => new Promise((resolve) => {
    const server = http.createServer(answer).listen(0, '127.0.0.1', () => resolve(server));
  })));
  for (const server of servers) origins.push(`http://127.0.0.1:${server.address().port}`);
  return {origins, close: () => servers.forEach((s) => s.close())};
}

// A scratch folder with a settings file holding `sites` ({url, inputs:
// [[record id, value], ...], default: true for the record that serves the
// address under any query}), `options` ({Autoload: '0', ...}) and `common`
// ({firstname: 'Alice', ...}, plain texts), and the environment that points
// there. writeSites(sites) replaces the sites.
export function scratchRun({answers = '', sites = [], options = {}, common = {}} = {}) {
  const scratch = fs.mkdtempSync(path.join(process.env.TMPDIR ?? '/tmp', 'korvane-browser-'));
  const settings = path.join(scratch, 'config', kSettings);
  fs.mkdirSync(path.dirname(settings), {recursive: true});
  const optionText = Object.entries(options).map(([name, value]) => ` ${name}="${value}"`).join('');
  const commonText = Object.entries(common).map(([key, value]) => ` ${key}="${value}"`).join('');
  const writeSites = (list) => {
    const records = list.map(({url, inputs, default: serves}) =>
      `<site url="${url}" host="${url}"${serves ? ' default="-1"' : ''}>` +
        inputs.map(([inputId, value]) => `<inbox id="${inputId}" value="${value}" type="TEXT"/>`)
            .join('') + '</site>');
    fs.writeFileSync(settings,
                     `<korvane><sites>${records.join('')}</sites><options${optionText}/>` +
                       `<commonfields${commonText}/></korvane>`);
  };
  writeSites(sites);
  const env = {...process.env, XDG_CONFIG_HOME: path.join(scratch, 'config'),
               KORVANE_REGISTRY_ROOT: path.join(scratch, 'registry'),
               KORVANE_UI_ANSWERS: answers, KORVANE_UI_LOG: path.join(scratch, 'boxes.log'),
               KORVANE_NATIVE_HOST_LOG: path.join(scratch, 'host.log')};
  delete env.DISPLAY;
  const read = (name) => {
    const file = path.join(scratch, name);
    return fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '';
  };
  return {
    scratch, env, settings: () => fs.readFileSync(settings, 'utf8'), writeSites,
    boxes: () => read('boxes.log'), hostLog: () => read('host.log'),
    remove: () => fs.rmSync(scratch, {recursive: true, force: true}),
  };
}

export const chromiumProgram = process.env.KORVANE_CHROMIUM ?? '/usr/bin/chromium';

// The extension's Chromium id follows from the key in its manifest: the
// first 32 hex digits of the key's SHA-256, written with the letters a to p.
export async function chromiumExtensionId() {
  const file = path.join(extensionFolder('chromium'), 'manifest.json');
  const der = Buffer.from(JSON.parse(fs.readFileSync(file, 'utf8')).key, 'base64');
  const digest = Buffer.from(await crypto.subtle.digest('SHA-256', der)).toString('hex');
  return [...digest.slice(0, 32)].map((c) => String.fromCharCode(97 + parseInt(c, 16))).join('');
}

// A scratch run (scratchRun's options) in a headless Chromium of its own,
// with the extension and, in its profile, the host's manifest.
export async function startChromium(options) {
  const run = scratchRun(options);
  const extension = extensionFolder('chromium');
  const profile = path.join(run.scratch, 'profile');
  fs.mkdirSync(path.join(profile, 'NativeMessagingHosts'), {recursive: true});
  fs.writeFileSync(path.join(profile, 'NativeMessagingHosts', kHostName + '.json'),
                   hostManifest({allowed_origins: [`chrome-extension://${await chromiumExtensionId()}/`]}));
  run.browser = await puppeteer.launch({
    executablePath: chromiumProgram, headless: true, userDataDir: profile, env: run.env,
    args: ['--no-sandbox', `--load-extension=${extension}`, `--disable-extensions-except=${extension}`],
    ignoreDefaultArgs: ['--disable-extensions']});
  run.close = async () => {
    await run.browser.close();
    run.remove();
  };
  // A page that loads before the background's first run has registered its
  // listeners passes unseen.
  const background = await extensionWorker(run);
  for (let tries = 0; tries < 200; ++tries) {
    if (await background.evaluate(() => chrome.tabs.onUpdated.hasListeners())) break;
    await pause(50);
  }
  return run;
}

// The extension's service worker in a run of startChromium.
export async function extensionWorker(run) {
  const own = `chrome-extension://${await chromiumExtensionId()}/`;
  const target = await run.browser.waitForTarget(
      (t) => t.type() === 'service_worker' && t.url().startsWith(own));
  return target.worker();
}

// The page's tab as the extension knows it.
export async function tabIdOf(run, url) {
  const worker = await extensionWorker(run);
  return worker.evaluate(async (address) =>
    (await chrome.tabs.query({})).find((tab) => tab.url === address)?.id, url);
}

// The popup (the bar page opened as a tab) acting on the page's tab,
// recording in window.heard what the background tells it.
export async function popupFor(run, page) {
  const tabId = await tabIdOf(run, page.url());
  const popup = await run.browser.newPage();
  await popup.goto(`chrome-extension://${await chromiumExtensionId()}/popup.html?tab=${tabId}`);
  await popup.evaluate(() => {
    window.heard = [];
    chrome.runtime.onMessage.addListener((message) => { window.heard.push(message); });
  });
  return popup;
}

// The host's process of a run: found by the log path that only that run's
// environment names, so that a test ends no process but its own.
export function hostProcess(run) {
  const log = `KORVANE_NATIVE_HOST_LOG=${path.join(run.scratch, 'host.log')}`;
  for (const pid of fs.readdirSync('/proc').filter((name) => /^[0-9]+$/.test(name))) {
    try {
      if (fs.readlinkSync(`/proc/${pid}/exe`) !== hostProgram) continue;
      if (fs.readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(log)) return Number(pid);
    } catch { /* gone meanwhile, or not ours to read */ }
  }
  return null;
}

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The common fields that labelledFormFilled expects, and what it finds.
export const kCommonFields = {firstname: 'Alice', email: 'alice@example.com', password: 'secret',
                              address: '1 High St'};
// On labelled-form.html, a page nothing was saved for, Load puts the common
// fields where the labels (German, one of them beyond ASCII) and the
// declared purposes say, and no password into a security answer.
export async function labelledFormFilled(page, press) {
  const result = await press(page, 'Load');
  assert.equal(result.done.error, '');
  const values = await page.evaluate(() => Object.fromEntries(
    ['a1', 'a3', 'a10', 'a11', 'a18'].map((id) => [id, document.getElementById(id).value])));
  assert.deepEqual(values, {a1: 'Alice', a3: 'alice@example.com', a10: '', a11: 'secret',
                            a18: '1 High St'});
}

// What a page of frames.html holds: the top input, then each frame's input
// by the frame's name (the foreign one is never filled).
export const kFramesFilled = {top: 'on top', same: 'in frame', other: ''};
export async function framesValues(page) {
  const values = {top: await page.$eval('#top', (e) => e.value)};
  for (const frame of page.frames().slice(1))
    values[new URL(frame.url()).searchParams.get('frame')] = await frame.$eval('#inner', (e) => e.value);
  return values;
}

// On frames.html, typed into every input: Save (the run's scripted dialogs
// answer OK) keeps the top's and its own frame's, never the foreign one's;
// after a new visit Load puts them back. `press(page, caption)` presses the
// bar's button for the page in the browser's own way.
export async function saveThenLoadFrames(run, page, press) {
  const typed = {top: 'on top', same: 'in frame', other: 'foreign'};
  await page.type('#top', typed.top);
  for (const frame of page.frames().slice(1))
    await frame.type('#inner', typed[new URL(frame.url()).searchParams.get('frame')]);
  let result = await press(page, 'Save');
  assert.equal(result.done.error, '');
  assert.equal(result.status, 'Saved. Load puts it back into this page.');
  assert.match(run.settings(), /value="on top"/);
  assert.match(run.settings(), /value="in frame"/);
  assert.doesNotMatch(run.settings(), /foreign/);

  await page.goto(page.url());
  assert.deepEqual(await framesValues(page), {top: '', same: '', other: ''});
  result = await press(page, 'Load');
  assert.equal(result.done.error, '');
  assert.equal(result.status, 'Filled in what was saved for this page.');
  assert.deepEqual(await framesValues(page), kFramesFilled);
  assert.equal(run.hostLog(), '');
}
