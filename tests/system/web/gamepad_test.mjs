// A whole game in the page with a gamepad alone, started by its button (navigator.getGamepads
// supplied by the test): aimed with the stick, fired with the trigger and A,
// reloaded with X, the name turned in letter by letter, the table's wait
// ended with A; the recording downloaded verifies on the desktop.
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import * as b from './browser.mjs';

const tools = await b.needs();
const table = '/home/web_user/poprange/high/RANGE.dat';
// The standard mapping's buttons.
const A = 0, X = 2, START = 9, UP = 12, DOWN = 13, RIGHT = 15, RIGHT_TRIGGER = 7;

async function setPad(page, change) {
  await page.evaluate((c) => {
    if (c.axes) c.axes.forEach((v, i) => { if (v !== null) window.testPad.axes[i] = v; });
    for (const [i, v] of Object.entries(c.buttons || {}))
      window.testPad.buttons[i] = { pressed: v > 0.5, touched: v > 0, value: v };
    window.testPad.timestamp = performance.now();
  }, change);
}

async function press(page, button) {
  await setPad(page, { buttons: { [button]: 1 } });
  await b.sleep(80);
  await setPad(page, { buttons: { [button]: 0 } });
  await b.sleep(80);
}

test('a whole game with a gamepad alone: the name by letters, the recording verifies', { timeout: 300000 }, async () => {
  const dir = b.scratch('gamepad_game');
  await b.browserForTest(tools, join(dir, 'profile'), async (browser, server) => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
      window.testPad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
        axes: [0, 0, 0, 0], buttons };
      Object.defineProperty(navigator, 'getGamepads', { configurable: true, value: () => [window.testPad] });
    });
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(`${server.url}?theme=RANGE`);
    const downloads = await browser.target().createCDPSession();
    await downloads.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
    // A button of the pad starts the game, and the page says the sound waits for a click or a key.
    // With a pad in hand, the page asks for its button.
    await page.waitForFunction(() => document.getElementById('notice').textContent === 'Press a button of the pad to play',
      { timeout: 60000, polling: 50 });
    await press(page, A);
    await page.waitForFunction(() => window.poprange.game && window.poprange.game.framesShown > 5,
      { timeout: 60000, polling: 50 });
    assert.match(await page.$eval('#status', (e) => e.textContent), /No sound yet/);
    assert.match(await page.$eval('#keys', (e) => e.textContent), /stick: aim/, 'the hints do not speak of the pad');

    // 80 of the 90 seconds: sweeps, small corrections, held and single shots, reloads.
    const start = Date.now();
    for (let round = 0; Date.now() - start < 80000; ++round) {
      await setPad(page, { axes: [round % 4 < 2 ? 1 : -1, (round % 3) - 1, null, null] });
      await b.sleep(250);
      await setPad(page, { axes: [0.35, 0, null, null], buttons: { [RIGHT_TRIGGER]: 1 } });
      await b.sleep(400);
      await setPad(page, { axes: [0, 0, null, null], buttons: { [RIGHT_TRIGGER]: 0 } });
      await press(page, A);
      if (round % 3 === 2) await press(page, X);
    }
    await page.waitForFunction(() => document.title.includes("Time's up"), { timeout: 30000 });
    assert.match(await page.title(), /press A/, 'the notice does not speak of the pad');
    // A score that beat the table's last (a hit or more) is asked a name.
    const place = (await page.title()).includes('a place is yours');
    // A counts at a wait once the wait is half a second old, as a click does.
    await b.sleep(600);
    await press(page, A);
    if (place) {
      await page.waitForFunction(() => document.title.includes('Your name'), { timeout: 5000 });
      for (let i = 0; i < 16; ++i) await press(page, UP);  // P
      await press(page, RIGHT);
      await press(page, UP);  // A
      await press(page, RIGHT);
      await press(page, DOWN);  // the blank, then 9
      await press(page, DOWN);
      await press(page, START);
    }
    await page.waitForFunction(() => document.title.includes('Press A to end'), { timeout: 5000 });
    await b.sleep(600);
    await press(page, A);
    const end = await b.waitForEnd(page, 20000);
    assert.equal(end.status, 0, JSON.stringify(end));
    const saved = await b.gameFile(page, table);
    if (place) assert.match(saved, /PA9\r\n/, `the name is not in the table:\n${saved}`);

    await page.click('#download');
    let recording;
    for (let i = 0; i < 100 && !recording; ++i) {
      const name = readdirSync(dir).find((f) => /^poprange-RANGE-.*\.rec$/.test(f));
      if (name) recording = join(dir, name);
      else await b.sleep(100);
    }
    assert.ok(recording && existsSync(recording), 'the recording was not downloaded');
    const desk = join(dir, 'desktop');
    mkdirSync(join(desk, 'gfx'), { recursive: true });
    copyFileSync(join(b.site, 'gfx', 'RANGE.bmp'), join(desk, 'gfx', 'RANGE.bmp'));
    const verify = b.runDesktop(desk, ['--verify', recording, '--data', desk]);
    assert.equal(verify.status, 0, verify.out + verify.err);
  });
});
