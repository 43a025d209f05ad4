// The page as a web app, under the strict policy the server sends: it
// installs and plays offline, yet takes the server's list of themes when
// online, full screen keeps the whole picture on every
// screen shape, the browser keeps its own keys, every control is reached by
// Tab, and a sheet of one's own is checked, played and replayed. (A whole
// game's recording, downloaded and proved by the desktop: whole_game_test.)
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, cpSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import * as b from './browser.mjs';

const { server, browser } = await b.browserForFile();

function pngSize(path) {
  const bytes = readFileSync(path);
  assert.equal(bytes.toString('latin1', 1, 4), 'PNG', `${path} is no PNG`);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

test('the manifest names the game and icons that exist at their sizes', () => {
  const manifest = JSON.parse(readFileSync(join(b.site, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.name, 'poprange');
  assert.ok(['standalone', 'fullscreen'].includes(manifest.display), manifest.display);
  assert.equal(manifest.start_url, './', 'a relative start, so a sub-path works');
  const sizes = manifest.icons.map((icon) => {
    const [w, h] = pngSize(join(b.site, icon.src));
    assert.equal(icon.sizes, `${w}x${h}`, `${icon.src} is ${w} x ${h}`);
    return w;
  });
  assert.ok(sizes.includes(192) && sizes.includes(512), `icons at ${sizes}`);
});

test('after one visit the page plays offline', async () => {
  const page = await b.open(browser, `${server.url}?theme=NIGHT`);
  await b.waitForPlay(page, 'NIGHT');
  await page.evaluate(() => navigator.serviceWorker.ready);
  // The worker holds every file of the site under this build's version.
  const kept = await page.evaluate(async () => {
    const names = await caches.keys();
    const cache = await caches.open(names.find((n) => n.startsWith('poprange-')));
    return (await cache.keys()).map((r) => new URL(r.url).pathname);
  });
  for (const file of ['/poprange.wasm', '/poprange.js', '/app.js', '/gfx/RANGE.bmp', '/themes.json'])
    assert.ok(kept.includes(file), `${file} is not kept: ${kept}`);
  await page.setOfflineMode(true);
  await page.reload();
  await b.waitForPlay(page, 'NIGHT');
  await page.setOfflineMode(false);
  await page.close();
});

test('a theme the server adds after a visit is in the chooser at the next, and offline too', async () => {
  const copy = join(b.scratch('themes-added'), 'site');
  cpSync(b.site, copy, { recursive: true });
  const site = await b.serve(copy);
  const visitor = await browser.createBrowserContext();
  try {
    const chooser = async () => {
      const page = await b.open(visitor, `${site.url}?theme=RANGE`);
      await b.waitForPlay(page, 'RANGE');
      const themes = await page.$$eval('#theme option', (all) => all.map((o) => o.value));
      await page.close();
      return themes;
    };
    const page = await b.open(visitor, `${site.url}?theme=RANGE`);
    await b.waitForPlay(page, 'RANGE');
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.close();

    // As a board adds a sheet sent to it: the site's files and version stay.
    const listed = JSON.parse(readFileSync(join(copy, 'themes.json'), 'utf8'));
    copyFileSync(join(copy, 'gfx', 'RANGE.bmp'), join(copy, 'gfx', 'ADDED.bmp'));
    writeFileSync(join(copy, 'themes.json'), JSON.stringify([...listed, 'ADDED']));
    assert.deepEqual(await chooser(), [...listed, 'ADDED'], 'the kept list, not the server\'s');
    site.stop();
    assert.deepEqual(await chooser(), [...listed, 'ADDED'], 'offline, the list kept is not the last one seen');
  } finally {
    await visitor.close();
    site.stop();
  }
});

test('full screen keeps the whole picture inside every screen, at a whole multiple or exactly 4:3', async () => {
  const screens = [
    { width: 1280, height: 800, scale: 1, aspect: false },
    { width: 1920, height: 1200, scale: 1, aspect: false },
    { width: 1440, height: 900, scale: 2, aspect: false },
    { width: 1366, height: 768, scale: 1, aspect: true },
  ];
  for (const s of screens) {
    const page = await browser.newPage();
    await page.setViewport({ width: s.width, height: s.height, deviceScaleFactor: s.scale });
    await page.goto(`${server.url}?theme=RANGE&aspect=${s.aspect ? 1 : 0}`);
    await b.waitForPlay(page, 'RANGE');
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
    await b.sleep(300);
    const seen = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      // What is only for screen readers is not in sight.
      const shown = [...document.querySelectorAll('#room > :not(.reader-only)')].filter((e) =>
        e.getClientRects().length > 0 && getComputedStyle(e).display !== 'none').map((e) => e.id);
      return { x: r.left, y: r.top, w: r.width, h: r.height, vw: innerWidth, vh: innerHeight, shown };
    });
    const where = `${s.width} x ${s.height}${s.aspect ? ' at 4:3' : ''}: ${JSON.stringify(seen)}`;
    assert.ok(seen.x >= 0 && seen.y >= 0 && seen.x + seen.w <= seen.vw + 0.01 && seen.y + seen.h <= seen.vh + 0.01, where);
    if (s.aspect) assert.equal(seen.w * 3, seen.h * 4, where);
    else assert.ok(Number.isInteger((seen.w * s.scale) / 320) && seen.h * 320 === seen.w * 200, where);
    assert.deepEqual(seen.shown, ['screen'], where);
    await page.close();
  }
});

test('a phone held sideways gives the picture the whole height, with taps in the hints', async () => {
  const page = await browser.newPage();
  await page.emulate({
    viewport: { width: 844, height: 340, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
    userAgent: await browser.userAgent(),
  });
  await page.goto(`${server.url}?theme=RANGE`);
  await b.waitForPlay(page, 'RANGE');
  const seen = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { h: r.height, w: r.width, keys: document.getElementById('keys').textContent,
      end: !document.getElementById('end').hidden };
  });
  assert.ok(seen.h >= 340 * 0.95 && seen.h <= 340, JSON.stringify(seen));
  assert.match(seen.keys, /tap/);
  assert.doesNotMatch(seen.keys, /Esc/);
  assert.ok(seen.end, 'no way to end a game early by touch');
  await page.tap('#end');
  const end = await b.waitForEnd(page, 10000);
  assert.equal(end.status, 0, JSON.stringify(end));
  await page.close();
});

test('during play the browser keeps F5, Tab and Alt+Left, and Tab reaches every control', async () => {
  const page = await b.open(browser, `${server.url}?theme=RANGE`);
  await b.waitForPlay(page, 'RANGE');
  await page.evaluate(() => {
    window.keptFromBrowser = [];
    window.addEventListener('keydown', (e) => { if (e.defaultPrevented) window.keptFromBrowser.push(e.key); });
  });
  // F5 would reload the page for real: only asked whether the game takes it.
  await page.evaluate(() => window.addEventListener('keydown', (e) => { if (e.key === 'F5') e.preventDefault(); }, true));
  // (Space before Tab: Tab goes from the picture to "End the game", which a
  // Space then presses, as it presses any button.)
  for (const key of ['F5', 'Space', 'Tab']) await page.keyboard.press(key);
  await page.keyboard.down('Alt');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.up('Alt');
  assert.deepEqual(await page.evaluate(() => window.keptFromBrowser.filter((k) => k !== 'F5')), []);

  const reached = new Set();
  for (let i = 0; i < 14; ++i) {
    reached.add(await page.evaluate(() => document.activeElement.id));
    await page.keyboard.press('Tab');
  }
  for (const id of ['theme', 'aspect', 'fullscreen', 'sheet', 'replay', 'end'])
    assert.ok(reached.has(id), `Tab never reaches #${id}: ${[...reached]}`);
  // Walking the themes with the arrows starts nothing until one is chosen.
  await page.focus('#theme');
  await page.keyboard.press('ArrowDown');
  await b.sleep(500);
  assert.equal(await page.evaluate(() => window.poprange.theme), 'RANGE');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.poprange.theme !== 'RANGE', { timeout: 10000 });
  await page.close();
});

test('the page says in words what stops it', async () => {
  // A context of its own: no kept copy of the site to fall back on.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  // A host that forgot the game's WebAssembly.
  await page.setRequestInterception(true);
  page.on('request', (r) => (r.url().endsWith('.wasm') ? r.respond({ status: 404, body: 'no' }) : r.continue()));
  await page.goto(`${server.url}?theme=RANGE`);
  await page.waitForFunction(() => !document.getElementById('loading').hidden &&
    document.getElementById('loading').classList.contains('problem'), { timeout: 20000 });
  const text = await page.$eval('#loading', (e) => e.textContent);
  assert.match(text, /poprange\.wasm/);
  assert.doesNotMatch(text, /abort|Aborted|RuntimeError/);
  await page.close();

  const disk = await context.newPage();
  await disk.goto('file://' + join(b.site, 'index.html'));
  await disk.waitForFunction(() => document.getElementById('loading').classList.contains('problem'), { timeout: 10000 });
  assert.match(await disk.$eval('#loading', (e) => e.textContent), /web server[\s\S]*http\.server/);
  await context.close();
});

test('a sheet of one\'s own is checked, plays under its name, and its game replays', async () => {
  const dir = b.scratch('own-sheet');
  const sheet = readFileSync(join(b.site, 'gfx', 'WINTER.bmp'));
  writeFileSync(join(dir, 'frosty.bmp'), sheet);
  // Twice the size: the game reads only its corner, and the checker says so.
  const big = join(dir, 'big.bmp');
  const made = spawnSync('convert', [join(dir, 'frosty.bmp'), '-scale', '200%', '-type', 'palette', `BMP3:${big}`]);
  if (made.status !== 0) b.skip('ImageMagick (convert) is not installed');

  const page = await b.open(browser, `${server.url}?theme=RANGE`);
  await b.waitForPlay(page, 'RANGE');
  await (await page.$('#sheet')).uploadFile(big);
  await page.waitForFunction(() => !document.getElementById('findings').hidden, { timeout: 30000 });
  assert.match(await page.$eval('#findings', (e) => e.textContent), /640 x 400/);
  // With the picture of what a player would see, loaded.
  await page.waitForFunction(() => [...document.querySelectorAll('#findings img')].some((i) =>
    i.src.endsWith('finding-narrow.png') && i.complete && i.naturalWidth > 0), { timeout: 5000 });
  await page.click('#findings-cancel');

  // A true-colour painting is refused by the name it was given, and the
  // game's converter puts it on the template's palette in the page.
  const painting = join(dir, 'truecolour.png');
  spawnSync('convert', [join(dir, 'frosty.bmp'), `PNG24:${painting}`]);
  await (await page.$('#sheet')).uploadFile(painting);
  await page.waitForFunction(() => !document.getElementById('findings').hidden, { timeout: 30000 });
  const refusal = await page.$eval('#findings', (e) => e.textContent);
  assert.match(refusal, /truecolour\.png/);
  assert.doesNotMatch(refusal, /TRUECOLOUR\.bmp|\/game\//);
  await page.click('#findings-play');
  await b.waitForPlay(page, 'TRUECOLOUR');

  await (await page.$('#sheet')).uploadFile(join(dir, 'frosty.bmp'));
  await b.waitForPlay(page, 'FROSTY');
  assert.match(await page.$eval('#theme', (e) => e.selectedOptions[0].textContent), /FROSTY/);
  await b.waitFrames(page, 20);
  const downloads = await browser.target().createCDPSession();
  await downloads.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  await page.click('#end');
  await b.waitForEnd(page, 10000);
  await page.waitForFunction(() => !document.getElementById('download').hidden, { timeout: 5000 });
  await page.click('#download');
  let file;
  for (let i = 0; i < 100 && !file; ++i) {
    file = readdirSync(dir).find((f) => /^poprange-FROSTY-\d{4}-\d\d-\d\d-\d{4}\.rec$/.test(f));
    if (!file) await b.sleep(100);
  }
  assert.ok(file, `no recording downloaded: ${readdirSync(dir)}`);
  assert.ok(statSync(join(dir, file)).size < 15000, `${file} is ${statSync(join(dir, file)).size} bytes`);

  // Replayed in the page on the sheet it was played on, while another is chosen.
  await page.select('#theme', 'NIGHT');
  await b.waitForPlay(page, 'NIGHT');
  await (await page.$('#replay')).uploadFile(join(dir, file));
  await page.waitForFunction(() => window.poprange.replaying && window.poprange.theme === 'FROSTY', { timeout: 30000 });
  // As on the desktop, the replay's last picture stays until a key.
  await page.waitForFunction(() => document.title.includes('over'), { timeout: 30000 });
  await page.keyboard.press('Enter');
  const end = await b.waitForEnd(page);
  assert.equal(end.status, 0, JSON.stringify(end));
  await page.close();
});
