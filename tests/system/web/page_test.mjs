// The page in Chromium: every theme loads, the crosshair follows the pointer,
// shots leave their mark, the right button and a two-finger tap reload, the
// missing-sheet screen, a sheet of one's own (a BMP, or a palette PNG), the
// look options, a desktop recording replayed in the page to the desktop's
// own picture and steered by its keys (on a phone by a tap, in its words),
// the words of a wait by the device in hand, and on a phone the first tap that
// starts the game and a hidden page that holds it.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import * as b from './browser.mjs';

const { server, browser } = await b.browserForFile();
const sheets = {};

async function sheetOf(theme) {
  if (!sheets[theme]) sheets[theme] = b.readSheet(readFileSync(join(b.site, 'gfx', theme + '.bmp')));
  return sheets[theme];
}

async function playing(theme, options, query = '') {
  const page = await b.open(browser, `${server.url}?theme=${theme}${query}`, options);
  await b.waitForPlay(page, theme);
  return page;
}

// Polls the frames until check(frame) holds; the last frame seen otherwise.
async function until(page, check, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  let frame;
  do {
    frame = await b.grab(page);
    if (check(frame)) return { ok: true, frame };
    await b.sleep(50);
  } while (Date.now() < end);
  return { ok: false, frame };
}

// A file dropped on the page as the player would drop it.
async function drop(page, name, bytes) {
  await page.evaluate((fileName, base64) => {
    const file = new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], fileName);
    const drag = new DataTransfer();
    drag.items.add(file);
    document.getElementById('room').dispatchEvent(new DragEvent('drop', { dataTransfer: drag, bubbles: true, cancelable: true }));
  }, name, bytes.toString('base64'));
}

async function loaded(page, sheet) {
  const magazine = b.readMagazine(await b.grab(page), sheet);
  return magazine ? magazine.loaded : -1;
}

// A click (or a tap) on game pixel (x, y), then time for the shot's frames.
async function shoot(page, x, y, how = 'left') {
  const p = await b.pagePoint(page, x, y);
  if (how === 'tap') await page.touchscreen.tap(p.x, p.y);
  else await page.mouse.click(p.x, p.y, { button: how });
  await b.waitFrames(page, 5);
}

// Away from the panels' corners, so nothing covers what is looked for.
const middle = [[40, 70], [160, 100], [290, 75], [200, 130], [120, 55], [250, 120]];

test('every shipped theme loads from the chooser and shows its own pictures', async () => {
  const themes = JSON.parse(readFileSync(join(b.site, 'themes.json'), 'utf8'));
  assert.ok(themes.length >= 3, `themes.json lists ${themes}`);
  const page = await playing(themes[0]);
  for (const theme of themes) {
    if (theme !== themes[0]) {
      await page.select('#theme', theme);
      await b.waitForPlay(page, theme);
    }
    const sheet = await sheetOf(theme);
    const seen = await until(page, (frame) => b.readMagazine(frame, sheet) !== null, 10000);
    assert.ok(seen.ok, `${theme}: its ammo panel is not on the screen`);
    assert.ok(await page.evaluate((t) => location.search.includes('theme=' + t), theme), 'the address names the theme');
    await page.screenshot({ path: join(b.scratchRoot, `theme-${theme}.png`) });
  }
  await page.close();
});

test('the crosshair stands under the pointer, a click leaves the shot mark, the right button reloads', async () => {
  const sheet = await sheetOf('RANGE');
  const page = await playing('RANGE');
  for (const [x, y] of middle) {
    const p = await b.pagePoint(page, x, y);
    await page.mouse.move(p.x, p.y);
    const seen = await until(page, (frame) => b.match(frame, sheet.crosshair, x - 16, y - 16) === 1);
    assert.ok(seen.ok, `no crosshair at (${x}, ${y}): ${b.match(seen.frame, sheet.crosshair, x - 16, y - 16)}`);
  }

  assert.equal(await loaded(page, sheet), 11);
  await shoot(page, 160, 100);
  const away = await b.pagePoint(page, 60, 70);
  await page.mouse.move(away.x, away.y);
  // A target may stand over the mark for a while; it sinks again.
  const mark = await until(page, (frame) => b.match(frame, sheet.shotMark, 158, 98) === 1, 8000);
  assert.ok(mark.ok, 'no shot mark where the click was');

  for (let shot = 1; shot < 11; ++shot) await shoot(page, ...middle[shot % middle.length]);
  assert.equal(await loaded(page, sheet), 0, 'eleven clicks empty the magazine');
  await shoot(page, 160, 100, 'right');
  assert.equal(await loaded(page, sheet), 11, 'the right button reloads');
  await page.screenshot({ path: join(b.scratchRoot, 'shots.png') });
  await page.close();
});

test('as a touchpad a drag moves the crosshair by its length and a tap fires at the crosshair', async () => {
  const sheet = await sheetOf('RANGE');
  const page = await playing('RANGE', { touch: true }, '&touch=touchpad');
  assert.ok(await page.$eval('#touchpad', (e) => e.checked && e.getClientRects().length > 0), 'the page does not show the choice');
  assert.match(await page.$eval('#keys', (e) => e.textContent), /drag: aim · tap: fire/);
  const cdp = await page.target().createCDPSession();
  const drag = async (x0, y0, x1, y1) => {
    const [from, to] = [await b.pagePoint(page, x0, y0), await b.pagePoint(page, x1, y1)];
    const at = (f) => [{ x: from.x + (to.x - from.x) * f, y: from.y + (to.y - from.y) * f, id: 1 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
    for (let i = 1; i <= 10; ++i) await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(i / 10) });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  };
  // Up and left past the corner, wherever the crosshair was: it stops there;
  // then it goes as far as the drag, 100 across and 80 down.
  await drag(319, 199, 0, 0);
  await drag(50, 100, 150, 180);
  await b.waitFrames(page, 3);
  assert.equal(await loaded(page, sheet), 11, 'a drag fires nothing');
  await shoot(page, 250, 40, 'tap');
  assert.equal(await loaded(page, sheet), 10, 'a tap fires');
  await drag(100, 100, 160, 150);  // the crosshair off the mark it stands on
  const mark = await until(page, (frame) => b.match(frame, sheet.shotMark, 98, 78) === 1, 8000);
  assert.ok(mark.ok, 'no shot mark at the crosshair');
  assert.notEqual(b.match(mark.frame, sheet.shotMark, 248, 38), 1, 'the shot went where the finger was');
  await page.close();
});

// The browser's side stubbed: a wake lock it lets go of while the page is
// hidden, as browsers do, and a pointer lock it grants or refuses.
function stubLocks(grant) {
  window.awake = 0;
  window.wakeAsked = 0;
  window.wakeLocks = [];
  window.locksAsked = [];
  Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: { request: async () => {
    ++window.awake;
    ++window.wakeAsked;
    const released = [];
    const lock = {
      released: false,
      release: async () => {
        if (lock.released) return;
        lock.released = true;
        --window.awake;
        released.forEach((f) => f());
      },
      addEventListener(type, f) { if (type === 'release') released.push(f); },
    };
    window.wakeLocks.push(lock);
    return lock;
  } } });
  const lockTo = (element) => {
    Object.defineProperty(Document.prototype, 'pointerLockElement', { configurable: true, get: () => element });
    document.dispatchEvent(new Event('pointerlockchange'));
  };
  Element.prototype.requestPointerLock = function (options) {
    window.locksAsked.push(options || null);
    if (!grant) return Promise.reject(new DOMException('not here', 'SecurityError'));
    lockTo(this);
    return Promise.resolve();
  };
  Document.prototype.exitPointerLock = () => lockTo(null);
}

test('the screen is kept awake in play, asked again when the page is seen again, and let go after; the pointer lock is asked on a click in play, and granted, the mouse moves the crosshair by its movement, refused, play goes on', async () => {
  const sheet = await sheetOf('RANGE');
  for (const grant of [false, true]) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(stubLocks, grant);
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(`${server.url}?theme=RANGE`);
    await b.waitForPlay(page, 'RANGE');
    await page.waitForFunction(() => window.awake === 1, { timeout: 5000 });
    assert.deepEqual(await page.evaluate(() => window.locksAsked), [], 'the click that started the game asked a lock');
    await shoot(page, 160, 100);
    assert.deepEqual(await page.evaluate(() => window.locksAsked), [{ unadjustedMovement: true }]);
    assert.equal(await loaded(page, sheet), 10, 'the click that asked the lock is a shot too');
    if (grant) {
      // Held, the pointer gives movement alone: 20 across and 10 down from
      // where the crosshair is, wherever the pointer itself would be.
      const box = await page.$eval('#screen', (e) => { const r = e.getBoundingClientRect(); return [r.width, r.height]; });
      await page.evaluate((dx, dy) => window.dispatchEvent(new MouseEvent('mousemove',
        { clientX: 1, clientY: 1, movementX: dx, movementY: dy, bubbles: true })), box[0] / 320 * 20, box[1] / 200 * 10);
      const moved = await until(page, (frame) => b.match(frame, sheet.crosshair, 180 - 16, 110 - 16) === 1, 3000);
      assert.ok(moved.ok, `the crosshair did not go by the movement: ${b.match(moved.frame, sheet.crosshair, 164, 94)}`);
    } else {
      const away = await b.pagePoint(page, 60, 70);
      await page.mouse.move(away.x, away.y);
      const mark = await until(page, (frame) => b.match(frame, sheet.shotMark, 158, 98) === 1, 8000);
      assert.ok(mark.ok, 'refused, the game plays unlocked: a click fires where it is');
      await shoot(page, 200, 120);
      assert.equal(await loaded(page, sheet), 9);
    }
    // Hidden, the browser lets the screen's lock go; seen again, it is asked again.
    const hide = (hidden) => page.evaluate((h) => {
      for (const [name, value] of [['hidden', true], ['visibilityState', 'hidden']]) {
        if (h) Object.defineProperty(document, name, { configurable: true, get: () => value });
        else delete document[name];
      }
      if (h) window.wakeLocks.forEach((lock) => lock.release());
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await hide(true);
    assert.equal(await page.evaluate(() => window.awake), 0);
    await hide(false);
    await page.waitForFunction(() => window.awake === 1 && window.wakeAsked === 2, { timeout: 5000 });
    await page.click('#end');
    await b.waitForEnd(page, 10000);
    assert.equal(await page.evaluate(() => window.awake), 0, 'the screen is still held awake after the game');
    assert.equal(await page.evaluate(() => document.pointerLockElement), null, 'the pointer is still held after the game');
    await page.close();
  }
});

test('a tap fires where it lands and a two-finger tap reloads', async () => {
  const sheet = await sheetOf('RANGE');
  const page = await playing('RANGE', { touch: true }, '&touch=direct');
  await shoot(page, 100, 80, 'tap');
  assert.equal(await loaded(page, sheet), 10, 'a tap fires');
  await shoot(page, 220, 110, 'tap');
  const mark = await until(page, (frame) => b.match(frame, sheet.shotMark, 98, 78) === 1, 8000);
  assert.ok(mark.ok, 'no shot mark where the first tap landed');
  for (let shot = 2; shot < 11; ++shot) await shoot(page, ...middle[shot % middle.length], 'tap');
  assert.equal(await loaded(page, sheet), 0);
  const [p, q] = [await b.pagePoint(page, 150, 90), await b.pagePoint(page, 170, 110)];
  const touch = await page.target().createCDPSession();
  await touch.send('Input.dispatchTouchEvent', {
    type: 'touchStart', touchPoints: [{ x: p.x, y: p.y, id: 1 }, { x: q.x, y: q.y, id: 2 }],
  });
  await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await b.waitFrames(page, 5);
  assert.equal(await loaded(page, sheet), 11, 'a two-finger tap reloads');
  await page.close();
});

test('a sheet that is not there gets the desktop\'s missing-sheet screen', async () => {
  const dir = b.scratch('missing');
  mkdirSync(join(dir, 'gfx'));
  b.runDesktop(dir, ['--headless', '--data', dir, '--screenshot', join(dir, 'desktop.png'), 'NOSUCH']);
  const want = b.readPng(join(dir, 'desktop.png'));
  assert.equal(want.width, 640);
  const page = await b.open(browser, `${server.url}?theme=NOSUCH`);
  await b.begin(page);
  // The message's row as the desktop draws it; the help under it names each
  // one's own data folder.
  const messageRow = (rgba) => rgba.subarray(0, 640 * 16 * 4);
  const seen = await until(page, (frame) => frame.width === 640 && messageRow(frame.rgba).equals(messageRow(want.rgba)), 10000);
  assert.ok(seen.ok, `the page shows a ${seen.frame.width} x ${seen.frame.height} picture unlike the desktop's`);
  // Its words are in the page too, for screen readers.
  const words = await page.$eval('#screen-text', (e) => ({ text: e.textContent, live: e.getAttribute('aria-live') }));
  assert.equal(words.live, 'polite');
  assert.match(words.text, /NOSUCH\.bmp doesn't exist/, words.text);
  // As a screen reader finds them: the picture by its name, the words, and the notice of the wait.
  const found = [];
  const walk = (node) => { found.push(`${node.role}: ${node.name}`); (node.children || []).forEach(walk); };
  walk(await page.accessibility.snapshot());
  const said = found.join('\n');
  for (const want of [/^image: The game's picture$/m, /doesn't exist/, /^status: \nStaticText: Click or press a key/m]) assert.match(said, want, said);
  await page.screenshot({ path: join(b.scratchRoot, 'missing.png') });
  await page.close();
});

test('a wait says the words of the device that started the game, and another\'s the moment it is used', async () => {
  const notice = (page) => page.$eval('#notice', (e) => e.textContent);
  const hint = (page) => page.$eval('#keys', (e) => e.textContent);
  const cases = [
    { by: 'tap', asks: 'Tap to play', words: 'Tap to end', hint: /^tap the picture to go on$/ },
    { by: 'click', asks: 'Click or tap to play', words: 'Click or press a key to end', hint: /^click the picture or press a key/ },
    { by: 'pad', asks: 'Press a button of the pad to play', words: 'Press A to end', hint: /^press A to go on$/ },
  ];
  for (const c of cases) {
    const page = await browser.newPage();
    if (c.by === 'pad') {
      // A pad whose A is down as the page opens starts the game.
      await page.evaluateOnNewDocument(() => {
        const buttons = Array.from({ length: 17 }, (_, i) => ({ pressed: i === 0, touched: i === 0, value: i === 0 ? 1 : 0 }));
        const pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0], buttons };
        Object.defineProperty(navigator, 'getGamepads', { configurable: true, value: () => [pad] });
      });
    }
    await page.setViewport({ width: 1280, height: 800, hasTouch: c.by === 'tap' });
    await page.goto(`${server.url}?theme=NOSUCH`);
    // The start asks in the same hand's words (the pad's A, down already, starts the game at once).
    await page.waitForFunction((w) => window.poprange.begun || document.getElementById('notice').textContent === w,
      { timeout: 30000, polling: 50 }, c.asks).catch(async () => assert.fail(`${c.by} to start: "${await notice(page)}"`));
    const p = await b.pagePoint(page, 160, 100);
    if (c.by === 'tap') await page.touchscreen.tap(p.x, p.y);
    if (c.by === 'click') await page.mouse.click(p.x, p.y);
    // The missing sheet's screen waits for a key, a click, a tap or A.
    await page.waitForFunction((w) => document.getElementById('notice').textContent === w, { timeout: 30000, polling: 50 }, c.words)
      .catch(async () => assert.fail(`${c.by}: "${await notice(page)}"`));
    assert.match(await hint(page), c.hint, c.by);
    // The mouse's right button ends no wait: the words are the mouse's now.
    await page.mouse.click(p.x, p.y, { button: 'right' });
    await page.waitForFunction(() => document.getElementById('notice').textContent === 'Click or press a key to end',
      { timeout: 5000, polling: 50 }).catch(async () => assert.fail(`${c.by}, then the mouse: "${await notice(page)}"`));
    assert.match(await hint(page), /^click the picture or press a key/, c.by);
    await page.close();
  }
});

test('a sheet of one\'s own, picked or dropped, plays at once by its own name', async () => {
  const dir = b.scratch('own');
  copyFileSync(join(b.site, 'gfx', 'WINTER.bmp'), join(dir, 'my sheet.bmp'));
  const page = await playing('RANGE');
  await (await page.$('#sheet')).uploadFile(join(dir, 'my sheet.bmp'));
  await b.waitForPlay(page, 'MYSHEET');
  const winter = await sheetOf('WINTER');
  assert.ok((await until(page, (frame) => b.readMagazine(frame, winter) !== null)).ok, 'the picked sheet is not shown');

  await drop(page, 'dropped.bmp', readFileSync(join(b.site, 'gfx', 'NIGHT.bmp')));
  await b.waitForPlay(page, 'DROPPED');
  const nightSheet = await sheetOf('NIGHT');
  const shown = await until(page, (frame) => b.readMagazine(frame, nightSheet) !== null);
  assert.ok(shown.ok, 'the dropped sheet is not shown');
  await page.close();
});

// Pillow keeps a BMP's palette and indices as they are, index 0 (the
// transparent one) too; convert may renumber them.
const python = '/usr/bin/python3';
const pillow = spawnSync(python, ['-c', 'import PIL']).status === 0;

test('a palette PNG sheet of one\'s own plays as the BMP it was saved from', {
  skip: !pillow && `${python} with Pillow (python3-pil) is not installed`,
}, async () => {
  const dir = b.scratch('own_png');
  const made = spawnSync(python, ['-c', 'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2])',
    join(b.site, 'gfx', 'WINTER.bmp'), join(dir, 'winter.png')], { encoding: 'utf8' });
  assert.equal(made.status, 0, made.stderr);
  const png = readFileSync(join(dir, 'winter.png'));
  assert.equal(png[25], 3, 'Pillow did not write a palette PNG');  // IHDR's colour type
  const page = await playing('RANGE');
  await drop(page, 'winter.png', png);
  // The page names a sheet from its file name.
  await b.waitForPlay(page, await page.evaluate(() => window.poprange.sheetName('winter.png')));
  const winter = await sheetOf('WINTER');
  assert.ok((await until(page, (frame) => b.readMagazine(frame, winter) !== null)).ok, 'the PNG sheet is not shown');
  await page.close();
});

test('the picture is the largest whole multiple that fits, 4:3 on request, full screen on the button', async () => {
  const page = await playing('RANGE');
  const size = async (id) => page.$eval(id, (e) => [e.getBoundingClientRect().width, e.getBoundingClientRect().height]);
  assert.deepEqual(await size('#screen'), [960, 600]);  // 4 x would not leave room for the controls below
  await page.click('#aspect');
  const [w, h] = await size('#view');
  assert.equal(w / h, 4 / 3, `the 4:3 view is ${w} x ${h}`);
  await b.waitFrames(page, 3);
  await page.screenshot({ path: join(b.scratchRoot, 'aspect.png') });
  await page.click('#aspect');
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
  await b.sleep(200);
  assert.deepEqual(await size('#screen'), [1280, 800]);
  await page.close();
});

test('a recording made on the desktop replays in the page to the desktop\'s picture, paused and sped up by its keys, or paused by a tap on a phone', async () => {
  const dir = b.scratch('replay');
  mkdirSync(join(dir, 'gfx'));
  copyFileSync(join(b.site, 'gfx', 'RANGE.bmp'), join(dir, 'gfx', 'RANGE.bmp'));
  // Shots at a few places, the magazine emptied and reloaded, then Escape.
  const lines = ['seed 4242'];
  for (let i = 0; i < 12; ++i) lines.push(`at ${20 + 8 * i} mouse ${100 + 30 * i} ${60 + 5 * i}`, `at ${20 + 8 * i} buttons left`, `at ${21 + 8 * i} buttons none`);
  lines.push('at 130 buttons right', 'at 131 buttons none', 'at 150 key esc');
  writeFileSync(join(dir, 'play.txt'), lines.join('\n') + '\n');
  const play = b.runDesktop(dir, ['--headless', '--data', dir, '--script', join(dir, 'play.txt'), '--record', join(dir, 'recording.txt'), 'RANGE']);
  assert.equal(play.status, 0, play.err);
  const replay = b.runDesktop(dir, ['--headless', '--data', dir, '--script', join(dir, 'recording.txt'), '--screenshot', join(dir, 'desktop.png'), 'RANGE']);
  assert.equal(replay.status, 0, replay.err);

  const notice = (page) => page.$eval('#notice', (e) => e.textContent);
  for (const touch of [false, true]) {
    const page = await playing('RANGE', { touch });
    const tap = async () => { const p = await b.pagePoint(page, 160, 100); await page.touchscreen.tap(p.x, p.y); };
    await (await page.$('#replay')).uploadFile(join(dir, 'recording.txt'));
    await page.waitForFunction(() => window.poprange.replaying && window.poprange.game.framesShown > 10, { timeout: 30000 });
    assert.match(await page.$eval('#keys', (e) => e.textContent), touch ? /^tap: pause/ : /^Space: pause/);
    await (touch ? tap() : page.keyboard.press('Space'));
    await page.waitForFunction(() => document.title.includes('paused'), { timeout: 5000 });
    assert.equal(await notice(page), touch ? 'Replay paused: tap to go on' : 'Replay paused: Space goes on');
    // The frame whose input was read before the pause is still shown.
    await b.sleep(200);
    const held = await b.framesShown(page);
    await b.sleep(500);
    assert.equal(await b.framesShown(page), held, 'a paused replay shows no new frames');
    await (touch ? tap() : page.keyboard.press('Space'));
    if (!touch) {
      await page.keyboard.press('ArrowRight');
      await page.waitForFunction(() => document.title.includes('2x'), { timeout: 5000 });
    }
    await page.waitForFunction(() => document.title.includes('over'), { timeout: 30000 });
    assert.equal(await notice(page), touch ? 'Replay over: tap to close' : 'Replay over: click or press a key');
    const frame = await b.grab(page);
    assert.ok(frame.rgba.equals(b.readPng(join(dir, 'desktop.png')).rgba), 'the last pictures differ');
    // A game frame has no words: those of the text screens before it are gone.
    assert.equal(await page.$eval('#screen-text', (e) => e.textContent), '');
    await (touch ? tap() : page.keyboard.press('Enter'));
    const end = await b.waitForEnd(page);
    assert.equal(end.status, 0, JSON.stringify(end));
    await page.close();
  }

  // A file the game refuses is named as the player gave it.
  writeFileSync(join(dir, 'my game.txt'), 'seed 4242\nat 5 mouse up\n');
  writeFileSync(join(dir, 'cut.rec'), Buffer.concat([Buffer.from('poprange recording 1\n'), Buffer.from([0, 0, 0, 32, 120])]));
  for (const [file, said] of [['my game.txt', /^my game\.txt line 2: /], ['cut.rec', /^cut\.rec\b/]]) {
    const page = await playing('RANGE');
    await (await page.$('#replay')).uploadFile(join(dir, file));
    await page.waitForFunction(() => window.poprange.replaying, { timeout: 30000, polling: 50 });
    for (let i = 0; i < 20 && (await b.waitForEnd(page, 500)).status === 'still running'; ++i) await page.keyboard.press('Enter');
    const words = await page.$eval('#status', (e) => e.textContent);
    assert.match(words, said, file);
    assert.doesNotMatch(words, /\/game\/|poprange:/, file);
    await page.close();
  }
});

test('a replay in the page takes a turn an animation frame and no more, playing or paused, and at 8x runs the four frames a turn due', async () => {
  const dir = b.scratch('replay_turns');
  mkdirSync(join(dir, 'gfx'));
  copyFileSync(join(b.site, 'gfx', 'RANGE.bmp'), join(dir, 'gfx', 'RANGE.bmp'));
  writeFileSync(join(dir, 'play.txt'), 'seed 7\nat 20 mouse 300 100\nat 20 buttons left\nat 21 buttons none\nat 1500 key esc\n');
  const play = b.runDesktop(dir, ['--headless', '--data', dir, '--script', join(dir, 'play.txt'), '--record', join(dir, 'recording.txt'), 'RANGE']);
  assert.equal(play.status, 0, play.err);
  // The page's clock moves on only by the animation frames the test gives
  // it (and a microsecond a reading), so a host that waits for a frame by
  // reading the clock over and over shows in how often it reads it.
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.evaluateOnNewDocument(() => {
    let t = performance.now(), queued = [];
    window.clockReadings = 0;
    performance.now = () => { ++window.clockReadings; return (t += 0.001); };
    window.requestAnimationFrame = (f) => { queued.push(f); return queued.length; };
    window.animationFrames = (n) => {
      for (let i = 0; i < n; ++i) {
        t += 1000 / 60;
        const run = queued;
        queued = [];
        for (const f of run) f(t);
      }
      const readings = window.clockReadings;
      window.clockReadings = 0;
      return readings;
    };
  });
  await page.goto(`${server.url}?theme=RANGE`);
  await page.waitForFunction(() => document.getElementById('notice').textContent.includes('Click or tap'), { timeout: 60000, polling: 50 });
  await (await page.$('#replay')).uploadFile(join(dir, 'recording.txt'));
  for (let i = 0; i < 200 && !(await page.evaluate(() => window.poprange.replaying && window.poprange.game.framesShown > 10)); ++i)
    await page.evaluate(() => window.animationFrames(5));
  for (const state of ['playing', 'paused']) {
    if (state === 'paused') {
      await page.keyboard.press('Space');
      await page.evaluate(() => window.animationFrames(2));
      assert.match(await page.title(), /paused/);
    }
    const readings = await page.evaluate(() => window.animationFrames(60));
    assert.ok(readings < 60 * 40, `${state}, the page read its clock ${readings} times in 60 animation frames: a busy wait`);
  }
  // At 8x a second of animation frames plays 8 seconds of the game, 240
  // frames at its 30 a second, every 8th of them shown: four frames a turn.
  await page.keyboard.press('Space');
  for (let i = 0; i < 3; ++i) await page.keyboard.press('ArrowRight');
  for (let i = 0; i < 20 && !/Replay 8/.test(await page.title()); ++i) await page.evaluate(() => window.animationFrames(2));
  assert.match(await page.title(), /Replay 8/);
  const before = await b.framesShown(page);
  await page.evaluate(() => window.animationFrames(60));
  const speed = ((await b.framesShown(page)) - before) * 8 / 30;
  assert.ok(speed > 7.5 && speed < 8.5, `at 8x the replay played at ${speed.toFixed(2)}x`);
  await page.close();
});

test('on a phone the game waits for the first tap, and a hidden page holds the game and its clock', async () => {
  const page = await b.open(browser, `${server.url}?theme=RANGE&trace=1`, { touch: true });
  await page.waitForFunction(() => document.getElementById('notice').textContent === 'Tap to play',
    { timeout: 30000 });
  await b.sleep(1000);
  assert.equal(await b.framesShown(page), 0, 'the game ran before a gesture');
  assert.ok(await page.$eval('#notice', (e) => e.getBoundingClientRect().height > 0), 'the notice is not to be seen');
  const p = await b.pagePoint(page, 160, 100);
  await page.touchscreen.tap(p.x, p.y);
  await b.waitForPlay(page, 'RANGE');
  assert.ok(await page.$eval('#notice', (e) => e.hidden), 'the notice stays in play');

  const hide = (hidden) => page.evaluate((h) => {
    if (h) Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    else delete document.hidden;
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await hide(true);
  await b.sleep(300);
  const held = await b.framesShown(page);
  await b.sleep(3000);
  assert.ok(await b.framesShown(page) <= held + 1, 'the frames go on in a hidden page');
  await hide(false);
  await b.waitFrames(page, 10);
  await page.click('#end');
  const end = await b.waitForEnd(page);
  assert.equal(end.status, 0, JSON.stringify(end));
  const trace = await b.gameFile(page, '/game/trace.jsonl');
  const clocks = trace.split('\n').filter((l) => l.startsWith('{"frame"')).map((l) => JSON.parse(l).clockTest);
  let gap = 0;
  for (let i = 1; i < clocks.length; ++i) gap = Math.max(gap, clocks[i] - clocks[i - 1]);
  assert.ok(clocks.length > 10, `${clocks.length} frames traced`);
  assert.ok(gap < 0.5, `the game's clock went on ${gap} s between two frames while the page was hidden`);
  await page.close();
});
