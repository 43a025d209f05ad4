// A whole game on a phone held sideways (touch, no keyboard), its real 90
// seconds: targets tapped, the notice at the time's up wait and a tap that
// ends it, the page's text field at the name entry, which with the device's
// keyboard open keeps the picture, the name and the controls in sight on
// phones held either way, and whose typed name reaches the table and stays
// there after a reload.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import * as b from './browser.mjs';

const tools = await b.needs();
const table = '/home/web_user/poprange/high/RANGE.dat';

async function tap(page, x, y) {
  const p = await b.pagePoint(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
}

const notice = (page) => page.$eval('#notice', (e) => (e.hidden ? '' : e.textContent));

test('a whole game on a phone: a notice and a tap at each wait, the name typed in the page\'s field', { timeout: 300000 }, async () => {
  const dir = b.scratch('phone');
  await b.browserForTest(tools, join(dir, 'profile'), async (browser, server) => {
    const page = await browser.newPage();
    const sideways = b.phones.find((p) => p.name === 'iPhone 13 sideways');
    await page.emulate({ viewport: b.phoneViewport(sideways), userAgent: await browser.userAgent() });
    await b.fakeKeyboard(page);
    page.on('pageerror', (e) => console.log('page error:', e.message));
    await page.goto(`${server.url}?theme=RANGE&touch=direct`);  // targets tapped where they are
    await b.waitForPlay(page, 'RANGE');
    const sheet = b.readSheet(readFileSync(join(b.site, 'gfx', 'RANGE.bmp')));
    const aim = b.aimPoint(sheet);
    let shots = 0;
    while (!(await notice(page)).startsWith("Time's up")) {
      const targets = shots < 11 ? b.findTargets(await b.grab(page), sheet) : [];
      const target = targets.find((t) => t.x + aim.x > 0 && t.x + aim.x < 320 && t.y + aim.y > 0 && t.y + aim.y < 200);
      if (target) {
        await tap(page, target.x + aim.x, target.y + aim.y);
        ++shots;
        await b.waitFrames(page, 4);
      } else {
        await b.sleep(100);
      }
    }
    assert.ok(shots > 0, 'no target was found to tap');
    const box = await page.$eval('#notice', (e) => { const r = e.getBoundingClientRect(); return [r.top, r.bottom, r.width]; });
    assert.ok(box[2] > 0 && box[0] >= 0 && box[1] <= sideways.height, `the notice is out of sight: ${box}`);
    assert.match(await page.$eval('#keys', (e) => e.textContent), /^tap the picture to go on$/);
    // A finger's words, not a mouse's: the phone has neither a button to click nor a key.
    assert.match(await notice(page), /^Time's up, and a place is yours: tap to go on$/);
    assert.ok(await page.$eval('#end', (e) => e.hidden), 'End the game at a wait');
    await page.screenshot({ path: join(dir, 'time_up.png') });

    // A tap counts at a wait once the wait is half a second old.
    await b.sleep(600);
    await tap(page, 160, 100);
    await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'typing', { timeout: 10000 });
    // The field's key is Done (enterkeyhint="done"), and the notice names it.
    assert.equal(await notice(page), 'Type your name, then Done');
    assert.equal(await page.$eval('#typing', (e) => e.enterKeyHint), 'done');
    await page.screenshot({ path: join(dir, 'name.png') });
    assert.match(await page.$eval('#keys', (e) => e.textContent), /your name/);
    assert.ok(await page.$eval('#end', (e) => e.hidden), 'End the game at the name entry');
    // The keyboard open: shortening the page (Android) or only what is in
    // sight over it (Safari).
    for (const phone of b.phones) {
      for (const keyboard of ['page', 'sight']) {
        const viewport = b.phoneViewport(phone);
        if (keyboard === 'page') viewport.height -= phone.keyboard;
        await page.emulate({ viewport, userAgent: await browser.userAgent() });
        if (keyboard === 'sight') await page.evaluate((h) => window.keyboardCovers(h), phone.keyboard);
        await b.sleep(300);
        const name = `${phone.name}, the keyboard shortening the ${keyboard}`;
        await page.screenshot({ path: join(dir, `name-${phone.name.replaceAll(' ', '-')}-${keyboard}.png`) });
        assert.deepEqual(await b.outOfSight(page), [], name);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', name);
        await page.evaluate(() => window.keyboardCovers(0));
      }
    }
    await page.emulate({ viewport: b.phoneViewport(sideways), userAgent: await browser.userAgent() });
    // The field shows the name as it goes, Backspace too.
    const field = () => page.$eval('#typing', (e) => e.value.trim());
    await page.keyboard.type('PHONX');
    assert.equal(await field(), 'PHONX');
    await page.keyboard.press('Backspace');
    assert.equal(await field(), 'PHON');
    await page.keyboard.type('E');
    assert.equal(await field(), 'PHONE');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('typing-box').hidden &&
      document.getElementById('notice').textContent === 'Tap to end', { timeout: 10000 });
    await b.sleep(600);
    await tap(page, 160, 100);
    const end = await b.waitForEnd(page, 20000);
    assert.equal(end.status, 0, JSON.stringify(end));
    const saved = await b.gameFile(page, table);
    assert.match(saved, /^PHONE\r\n/, 'the name typed in the field is not the first of the table');

    const kept = await b.afterReload(page, table);
    assert.equal(kept, saved);
  });
});
