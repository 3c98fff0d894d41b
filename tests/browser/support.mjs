// What the browser tests share: the build's paths, the fixtures served on
// two origins, and a scratch folder per run holding the settings, the
// registry, the scripted dialogs' log and the host's log, which the browser
// hands the host through its environment.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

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
// address under any query}) and `options` ({Autoload: '0', ...}), and the
// environment that points there.
export function scratchRun({answers = '', sites = [], options = {}} = {}) {
  const scratch = fs.mkdtempSync(path.join(process.env.TMPDIR ?? '/tmp', 'korvane-browser-'));
  const settings = path.join(scratch, 'config', kSettings);
  fs.mkdirSync(path.dirname(settings), {recursive: true});
  const records = sites.map(({url, inputs, default: serves}) =>
    `<site url="${url}" host="${url}"${serves ? ' default="-1"' : ''}>` +
      inputs.map(([inputId, value]) => `<inbox id="${inputId}" value="${value}" type="TEXT"/>`)
          .join('') + '</site>');
  const optionText = Object.entries(options).map(([name, value]) => ` ${name}="${value}"`).join('');
  fs.writeFileSync(settings,
                   `<korvane><sites>${records.join('')}</sites><options${optionText}/></korvane>`);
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
    scratch, env, settings: () => fs.readFileSync(settings, 'utf8'),
    boxes: () => read('boxes.log'), hostLog: () => read('host.log'),
    remove: () => fs.rmSync(scratch, {recursive: true, force: true}),
  };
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

// frames.html with a record for its top input and its same-origin frame's
// input, and what a page of it holds: the top input, then each frame's
// input by the frame's name (the foreign one is never filled).
export function framesSite(url) {
  return {url, inputs: [['top', 'on top'], ['innerinner.asp', 'in frame']]};
}
export const kFramesFilled = {top: 'on top', same: 'in frame', other: ''};
export async function framesValues(page) {
  const values = {top: await page.$eval('#top', (e) => e.value)};
  for (const frame of page.frames().slice(1))
    values[new URL(frame.url()).searchParams.get('frame')] = await frame.$eval('#inner', (e) => e.value);
  return values;
}
