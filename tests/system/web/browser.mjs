// What the browser tests share: the page served on this machine, Chromium
// through puppeteer-core, and reading the game back from its canvas with the
// pictures cut from the theme's own sheet (the layout of docs/themes.md).
// A test file exits 77 (CTest: skipped) with the reason when something it
// needs is missing.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { after } from 'node:test';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
export const source = resolve(here, '../../..');
export const site = process.env.POPRANGE_SITE || join(source, 'build/web/site');
export const desktop = process.env.POPRANGE_EXE || join(source, 'build/poprange');
export const scratchRoot = process.env.POPRANGE_SCRATCH || join(source, 'build/scratch/web_browser');

export function skip(reason) {
  console.log(`SKIPPED: ${reason}`);
  process.exit(77);
}

function findChromium() {
  if (process.env.POPRANGE_CHROMIUM) return process.env.POPRANGE_CHROMIUM;
  for (const dir of (process.env.PATH || '/usr/bin').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      if (dir && existsSync(join(dir, name))) return join(dir, name);
    }
  }
  return null;
}

// Everything a browser test needs, or a skip that says what is missing.
export async function needs() {
  mkdirSync(scratchRoot, { recursive: true });
  if (!existsSync(join(site, 'poprange.wasm'))) skip(`no web build at ${site} (emscripten missing?)`);
  const chromium = findChromium();
  if (!chromium) skip('Chromium is not installed (Debian: apt-get install chromium)');
  let puppeteer;
  try {
    puppeteer = (await import('puppeteer-core')).default;
  } catch {
    skip(`puppeteer-core is not installed: run npm ci in ${here}`);
  }
  return { chromium, puppeteer };
}

export function scratch(name) {
  const dir = join(scratchRoot, name);
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  return dir;
}

// The page (or another folder) on a free port of this machine; stop() ends
// the server.
export async function serve(folder = site) {
  const server = spawn(process.execPath, [join(source, 'scripts/web-serve.mjs'), folder, '0'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise((ok, fail) => {
    server.stdout.once('data', (line) => ok(String(line).trim()));
    server.once('exit', () => fail(new Error('the server did not start')));
  });
  return { url, stop: () => server.kill() };
}

// Chromium as the machine's own probe starts it: no network of its own, a
// fresh profile (so fresh browser storage) unless one is given.
export async function launch({ chromium, puppeteer }, profile) {
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile || mkdtempSync(join(scratchRoot, 'profile-'))}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium will not start as root without it
  return puppeteer.launch({ executablePath: chromium, headless: true, args });
}

// One page server and one Chromium (a fresh profile) for every test of a
// file, both ended after its last test.
export async function browserForFile() {
  const tools = await needs();
  const server = await serve();
  const browser = await launch(tools).catch((e) => {
    server.stop();
    throw e;
  });
  after(async () => {
    await browser.close();
    server.stop();
  });
  return { tools, server, browser };
}

// A page server and a Chromium with its profile in `profile` for one test:
// run(browser, server), then both ended however it ended.
export async function browserForTest(tools, profile, run) {
  const server = await serve();
  try {
    const browser = await launch(tools, profile);
    try {
      return await run(browser, server);
    } finally {
      await browser.close();
    }
  } finally {
    server.stop();
  }
}

export async function open(browser, url, { touch = false } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800, hasTouch: touch });
  page.on('pageerror', (e) => console.log('page error:', e.message));
  page.on('console', (m) => { if (m.type() === 'error') console.log('page says:', m.text()); });
  await page.goto(url);
  return page;
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// --- the game's progress -------------------------------------------------

export async function framesShown(page) {
  return page.evaluate(() => (window.poprange.game && window.poprange.game.framesShown) || 0);
}

// Waits until n more game frames have been shown.
export async function waitFrames(page, n, timeoutMs = 30000) {
  const start = await framesShown(page);
  await page.waitForFunction(
    (target) => ((window.poprange.game && window.poprange.game.framesShown) || 0) >= target,
    { timeout: timeoutMs, polling: 20 }, start + n);
}

// The visitor's first click (a tap on a touch screen), which starts the
// game, once the page asks for it.
export async function begin(page) {
  await page.waitForFunction(() => window.poprange && (window.poprange.begun ||
    / to (play|watch the game)$/.test(document.getElementById('notice').textContent)), { timeout: 60000, polling: 50 });
  if (await page.evaluate(() => window.poprange.begun)) return;
  if (page.viewport()?.hasTouch) await page.tap('#screen');
  else await page.click('#screen');
}

// Until a game of the theme is in play, a few frames on.
export async function waitForPlay(page, theme) {
  await begin(page);
  await page.waitForFunction((t) => window.poprange && window.poprange.theme === t && window.poprange.game &&
    window.poprange.game.framesShown > 5, { timeout: 60000, polling: 50 }, theme);
}

export async function waitForEnd(page, timeoutMs = 60000) {
  return page.evaluate((ms) => Promise.race([window.poprange.exited,
    new Promise((done) => setTimeout(() => done({ status: 'still running' }), ms))]), timeoutMs);
}

// --- the picture ------------------------------------------------------------

// The picture canvas as RGBA bytes.
export async function grab(page) {
  const shot = await page.evaluate(() => {
    const c = document.getElementById('picture');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, data: btoa(text) };
  });
  return { width: shot.width, height: shot.height, rgba: Buffer.from(shot.data, 'base64') };
}

// Where game pixel (x, y) is on the page.
export async function pagePoint(page, x, y) {
  const box = await (await page.$('#screen')).boundingBox();
  return { x: box.x + ((x + 0.5) * box.width) / 320, y: box.y + ((y + 0.5) * box.height) / 200 };
}

// A theme's sheet: indices and the colours the game shows them in (the
// palette goes to the VGA's 6 bits a component and back).
export function readSheet(bytes) {
  const b = Buffer.from(bytes);
  const pixels = b.readUInt32LE(10);
  const width = b.readInt32LE(18), height = b.readInt32LE(22);
  const colours = [];
  for (let i = 0; i < 256; ++i) {
    const at = 54 + 4 * i;
    const six = (v) => v >> 2;
    const eight = (v) => (v << 2) | (v >> 4);
    colours.push([eight(six(b[at + 2])), eight(six(b[at + 1])), eight(six(b[at]))]);
  }
  const stride = (width + 3) & ~3;
  const index = (x, y) => b[pixels + (height - 1 - y) * stride + x];
  // A picture: its opaque pixels (colour 0 is transparent) with their colours.
  const cut = (x0, y0, w, h) => {
    const opaque = [];
    for (let y = 0; y < h; ++y)
      for (let x = 0; x < w; ++x) {
        const i = index(x0 + x, y0 + y);
        if (i !== 0) opaque.push([x, y, colours[i]]);
      }
    return { w, h, opaque };
  };
  return {
    crosshair: cut(198, 0, 32, 32),
    shotMark: cut(297, 0, 5, 5),
    target: (frame) => cut(33 * frame, 33, 32, 32),
    loadedShell: cut(99, 66, 5, 25),
    ammoPanel: cut(0, 66, 98, 48),
  };
}

// The share of the picture's opaque pixels that the frame shows at (x, y),
// leaving out those `skip` says are drawn over.
export function match(frame, picture, x, y, skip = () => false) {
  let same = 0, counted = 0;
  for (const [px, py, rgb] of picture.opaque) {
    if (skip(px, py)) continue;
    const fx = x + px, fy = y + py;
    if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height) continue;
    ++counted;
    const at = 4 * (fy * frame.width + fx);
    if (frame.rgba[at] === rgb[0] && frame.rgba[at + 1] === rgb[1] && frame.rgba[at + 2] === rgb[2]) ++same;
  }
  return counted ? same / counted : 0;
}

// A file of the running game's own memory, as text.
export async function gameFile(page, path) {
  return page.evaluate((p) => new TextDecoder().decode(window.poprange.game.FS.readFile(p)), path);
}

// A file of the user folder as a new visit of the page finds it in the
// browser's storage.
export async function afterReload(page, path) {
  await page.reload();
  await begin(page);
  await page.waitForFunction(() => window.poprange.game && window.poprange.game.userFolderMounted, { timeout: 30000 });
  return gameFile(page, path);
}

// The point of a target to aim at: an opaque pixel of its first picture (the
// one the hit test reads), as near its middle as there is one.
export function aimPoint(sheet) {
  let best = null;
  for (const [x, y] of sheet.target(0).opaque) {
    const d = (x - 16) ** 2 + (y - 16) ** 2;
    if (x >= 1 && y >= 1 && (!best || d < best.d)) best = { x, y, d };
  }
  return best;
}

// The ammo panel's place (x is always 0) and the loaded shells it shows.
export function readMagazine(frame, sheet) {
  const drawnOver = (px, py) => (px >= 7 && px <= 23 && py >= 8 && py <= 15) || (px >= 27 && px < 93 && py >= 15 && py <= 39);
  for (let y = 0; y <= 200 - 48; ++y) {
    if (match(frame, sheet.ammoPanel, 0, y, drawnOver) < 1) continue;
    let loaded = 0;
    for (let i = 0; i < 11; ++i) if (match(frame, sheet.loadedShell, 27 + 6 * i, y + 15) === 1) ++loaded;
    return { y, loaded };
  }
  return null;
}

// Whether every opaque pixel of the picture shows at (x, y); stops at the first
// that does not, so a whole frame can be searched.
function showsAt(frame, picture, x, y) {
  for (const [px, py, rgb] of picture.opaque) {
    const fx = x + px, fy = y + py;
    if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height) return false;
    const at = 4 * (fy * frame.width + fx);
    if (frame.rgba[at] !== rgb[0] || frame.rgba[at + 1] !== rgb[1] || frame.rgba[at + 2] !== rgb[2]) return false;
  }
  return true;
}

// Targets seen whole in their higher pictures (G2 to G4) anywhere on the frame.
export function findTargets(frame, sheet) {
  const pictures = [4, 3, 2].map((i) => sheet.target(i));
  const found = [];
  for (let y = -32; y < 200; ++y)
    for (let x = -32; x < 320; ++x) if (pictures.some((p) => showsAt(frame, p, x, y))) found.push({ x, y });
  return found;
}

// --- files the desktop build writes -----------------------------------------

// An 8-bit RGB PNG, as the game's screenshots are, into RGBA.
export function readPng(path) {
  const b = readFileSync(path);
  let at = 8, width = 0, height = 0;
  const chunks = [];
  while (at < b.length) {
    const length = b.readUInt32BE(at), type = b.toString('latin1', at + 4, at + 8);
    const body = b.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') { width = body.readUInt32BE(0); height = body.readUInt32BE(4); }
    if (type === 'IDAT') chunks.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(chunks));
  const rgba = Buffer.alloc(width * height * 4);
  const row = width * 3;
  let prior = Buffer.alloc(row);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (row + 1)];
    const line = Buffer.from(raw.subarray(y * (row + 1) + 1, (y + 1) * (row + 1)));
    for (let i = 0; i < row; ++i) {
      const a = i >= 3 ? line[i - 3] : 0, up = prior[i], c = i >= 3 ? prior[i - 3] : 0;
      const paeth = () => {
        const p = a + up - c, pa = Math.abs(p - a), pb = Math.abs(p - up), pc = Math.abs(p - c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
      };
      const add = [0, a, up, (a + up) >> 1, filter === 4 ? paeth() : 0][filter];
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x) {
      line.copy(rgba, 4 * (y * width + x), 3 * x, 3 * x + 3);
      rgba[4 * (y * width + x) + 3] = 255;
    }
    prior = line;
  }
  return { width, height, rgba };
}

// The desktop build, headless, in a folder of its own with the theme's sheet.
export function runDesktop(dir, args) {
  const result = spawnSync(desktop, args, { cwd: dir, encoding: 'utf8', timeout: 120000 });
  return { status: result.status, out: result.stdout, err: result.stderr };
}

// --- phones ------------------------------------------------------------------

// Phones as their browsers show the page: the whole screen of each (what the
// browser's own bars leave is smaller still, and fits if this fits), held
// upright and sideways, with the height their keyboard takes.
export const phones = [
  { name: 'iPhone 13', width: 390, height: 844, keyboard: 340 },
  { name: 'iPhone 13 sideways', width: 844, height: 390, keyboard: 230 },
  { name: 'Pixel 5', width: 393, height: 851, keyboard: 320 },
  { name: 'Pixel 5 sideways', width: 851, height: 393, keyboard: 220 },
];

export function phoneViewport(phone) {
  return { width: phone.width, height: phone.height, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    isLandscape: phone.width > phone.height };
}

// A visual viewport the test can shorten, as a device's keyboard shortens
// Safari's without touching the layout: installed before the page's scripts.
export async function fakeKeyboard(page) {
  await page.evaluateOnNewDocument(() => {
    const real = window.visualViewport;
    const fake = new EventTarget();
    let covered = 0;
    const box = {
      width: () => real.width, height: () => real.height - covered, offsetTop: () => real.offsetTop,
      offsetLeft: () => real.offsetLeft, scale: () => real.scale, pageTop: () => real.pageTop, pageLeft: () => real.pageLeft,
    };
    for (const [name, get] of Object.entries(box)) Object.defineProperty(fake, name, { get });
    real.addEventListener('resize', () => fake.dispatchEvent(new Event('resize')));
    real.addEventListener('scroll', () => fake.dispatchEvent(new Event('scroll')));
    Object.defineProperty(window, 'visualViewport', { configurable: true, get: () => fake });
    window.keyboardCovers = (height) => {
      covered = height;
      fake.dispatchEvent(new Event('resize'));
    };
  });
}

// What is shown of the page and not wholly inside the rectangle in sight
// (the visual viewport): the picture, the notice, the name field and each
// control, and the page itself when it is wider than the screen.
export async function outOfSight(page) {
  return page.evaluate(() => {
    const vv = window.visualViewport;
    const sight = { left: vv.offsetLeft, top: vv.offsetTop, right: vv.offsetLeft + vv.width, bottom: vv.offsetTop + vv.height };
    const shown = [document.getElementById('screen'), document.getElementById('notice'),
      ...document.querySelectorAll('#side button, #side select, #side a.button, #side label, #side input:not(.hidden-input)')]
      .filter((e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden');
    const out = [];
    for (const e of shown) {
      const r = e.getBoundingClientRect();
      if (r.left < sight.left - 0.5 || r.top < sight.top - 0.5 || r.right > sight.right + 0.5 || r.bottom > sight.bottom + 0.5)
        out.push(`${e.id || e.textContent.trim().slice(0, 20)} at ${Math.round(r.left)},${Math.round(r.top)} ` +
                 `${Math.round(r.width)}x${Math.round(r.height)}`);
    }
    if (document.documentElement.scrollWidth > innerWidth + 0.5) out.push(`the page, ${document.documentElement.scrollWidth} wide`);
    return out;
  });
}

// The controls shown, each with its box, for sizes and distances.
export async function controlBoxes(page) {
  return page.evaluate(() => [...document.querySelectorAll('#side button, #side select, #side a.button, #side label')]
    .filter((e) => e.getClientRects().length > 0)
    .map((e) => {
      const r = e.getBoundingClientRect();
      const input = e.querySelector('input');
      return { id: e.id || (input && input.id) || e.textContent.trim(), left: r.left, top: r.top, right: r.right, bottom: r.bottom,
        height: r.height };
    }));
}
