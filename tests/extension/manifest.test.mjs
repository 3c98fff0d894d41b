// The extension's folder for each browser as the build makes it
// (MakeExtension.cmake run by cmake -P into a scratch folder): the icons it
// names are there at their sizes, each browser's own keys add to the common
// ones, and no suggested shortcut is one the browsers keep for themselves.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const root = fileURLToPath(new URL('../..', import.meta.url));
const cmake = process.env.CMAKE_COMMAND ?? 'cmake';

function made(browser) {
  const output = fs.mkdtempSync(path.join(os.tmpdir(), `korvane-extension-${browser}-`));
  execFileSync(cmake, [
    `-DSOURCE=${path.join(root, 'extension')}`, `-DBROWSER=${browser}`, `-DOUTPUT=${output}`,
    `-DPAGE_LIBRARY=${['common-fields.js', 'page-library.js']
        .map((file) => path.join(root, 'src/platform/html', file)).join(',')}`,
    `-DBAR_PAGE=${path.join(root, 'HTML/dororeraz.html')}`,
    `-DHELP_PAGE=${path.join(root, 'HTML/helpeng.html')}`,
    `-DICONS=${path.join(root, 'data/icons')}`, '-DVERSION=1.06',
    '-P', path.join(root, 'extension/MakeExtension.cmake')]);
  const manifest = JSON.parse(fs.readFileSync(path.join(output, 'manifest.json'), 'utf8'));
  return {output, manifest, remove: () => fs.rmSync(output, {recursive: true, force: true})};
}

// A PNG's width and height, from its header chunk; null for anything else.
function pngSize(file) {
  const data = fs.readFileSync(file);
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (data.length < 24 || !data.subarray(0, 8).equals(signature) ||
      data.toString('latin1', 12, 16) !== 'IHDR')
    return null;
  return [data.readUInt32BE(16), data.readUInt32BE(20)];
}

test('each browser\'s folder holds the icons its manifest names, at their sizes', () => {
  for (const browser of ['chromium', 'firefox']) {
    const {output, manifest, remove} = made(browser);
    try {
      const named = [...Object.entries(manifest.icons ?? {}),
                     ...Object.entries(manifest.action?.default_icon ?? {})];
      assert.deepEqual(Object.keys(manifest.icons).sort(), ['128', '16', '32', '48'], browser);
      for (const [size, file] of named)
        assert.deepEqual(pngSize(path.join(output, file)), [Number(size), Number(size)],
                         `${browser}: ${file}`);
    } finally {
      remove();
    }
  }
});

test('a browser\'s own keys add to the common ones, object by object', () => {
  const chromium = made('chromium');
  const firefox = made('firefox');
  try {
    for (const {manifest} of [chromium, firefox]) {
      assert.equal(manifest.action.default_popup, 'popup.html');
      assert.equal(manifest.action.default_title, 'IE Korvane');
      assert.equal(manifest.version, '1.6');
    }
    assert.equal(firefox.manifest.action.default_area, 'navbar');
    assert.equal(chromium.manifest.action.default_area, undefined);
    assert.deepEqual(chromium.manifest.background, {service_worker: 'background.js'});
    assert.deepEqual(firefox.manifest.background, {scripts: ['background.js']});
    assert.equal(firefox.manifest.key, undefined);
  } finally {
    chromium.remove();
    firefox.remove();
  }
});

// Seen on Debian's Chromium 156 and Firefox ESR 153 (en-US): Chromium
// leaves an extension's suggested Alt+Shift+<letter> unassigned for these
// letters; Firefox opens its own menus (File, Edit, View, History,
// Bookmarks, Profiles, Tools, Help) for these.
const kTakenByChromium = [...'ABCNPRTWXZ'];
const kTakenByFirefox = [...'BEFHPSTV'];

test('every command has a suggested key that neither browser keeps for itself', () => {
  const {manifest, remove} = made('chromium');
  remove();
  const keys = Object.values(manifest.commands).map((command) => command.suggested_key?.default);
  assert.equal(new Set(keys).size, keys.length);
  for (const key of keys) {
    const match = /^Alt\+Shift\+([A-Z0-9])$/.exec(key ?? '');
    assert.ok(match, `${key}: Alt+Shift and a letter or digit`);
    assert.ok(!kTakenByChromium.includes(match[1]), `${key}: Chromium keeps it`);
    assert.ok(!kTakenByFirefox.includes(match[1]), `${key}: Firefox keeps it`);
  }
});
