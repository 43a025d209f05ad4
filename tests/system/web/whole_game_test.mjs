// A whole game in the page, its real 90 seconds: targets found on the canvas
// and shot, the name asked for and typed at the end, the table still there
// after a reload of the page, and the recording downloaded from the page
// replaying headless on the desktop build to the page's own trace, table and
// last picture.
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import * as b from './browser.mjs';

const tools = await b.needs();
const table = '/home/web_user/poprange/high/RANGE.dat';

async function playToTheEnd(page, sheet) {
  const aim = b.aimPoint(sheet);
  let shots = 0;
  while (!(await page.title()).includes("Time's up")) {
    // Eleven shots, no reload: every hit counts and none can cost points.
    const targets = shots < 11 ? b.findTargets(await b.grab(page), sheet) : [];
    const target = targets.find((t) => t.x + aim.x > 0 && t.x + aim.x < 320 && t.y + aim.y > 0 && t.y + aim.y < 200);
    if (target) {
      const p = await b.pagePoint(page, target.x + aim.x, target.y + aim.y);
      await page.mouse.click(p.x, p.y);
      ++shots;
      await b.waitFrames(page, 4);
    } else {
      await b.sleep(100);
    }
  }
  return shots;
}

test('a whole game: the name asked for stays in the table, the recording replays on the desktop', { timeout: 300000 }, async () => {
  const dir = b.scratch('whole_game');
  await b.browserForTest(tools, join(dir, 'profile'), async (browser, server) => {
    const page = await browser.newPage();
    // Beeps counted as they start: the game beeps when its time is up.
    await page.evaluateOnNewDocument(() => {
      window.beeps = 0;
      const start = AudioBufferSourceNode.prototype.start;
      AudioBufferSourceNode.prototype.start = function (...args) {
        ++window.beeps;
        return start.apply(this, args);
      };
    });
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(`${server.url}?theme=RANGE&trace=1`);
    const downloads = await browser.target().createCDPSession();
    await downloads.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
    await b.waitForPlay(page, 'RANGE');
    const sheet = b.readSheet(readFileSync(join(b.site, 'gfx', 'RANGE.bmp')));
    const shots = await playToTheEnd(page, sheet);
    assert.ok(shots > 0, 'no target was found to shoot at');
    await b.sleep(300);
    assert.ok(await page.evaluate(() => window.beeps) >= 1, 'no beep when the time was up');

    // The wait after the game, the name, the wait after the table.
    await b.sleep(500);
    await page.keyboard.press('Space');
    await b.sleep(1000);
    await page.keyboard.type('WEBTEST');
    await page.keyboard.press('Enter');
    await b.sleep(1000);
    await page.screenshot({ path: join(dir, 'table.png') });
    const words = await page.$eval('#screen-text', (e) => e.textContent);
    assert.match(words, /HIGHSCORE TABLE[^]*WEBTEST/, `the table is not in the page's words:\n${words}`);
    await page.keyboard.press('Space');
    const end = await b.waitForEnd(page, 20000);
    assert.equal(end.status, 0, JSON.stringify(end));
    const saved = await b.gameFile(page, table);
    assert.match(saved, /^WEBTEST\r\n/, 'the name is not the first of the table');
    const trace = await b.gameFile(page, '/game/trace.jsonl');
    const last = await b.grab(page);

    // The recording, as a player downloads it.
    await page.click('#download');
    let recording;
    for (let i = 0; i < 100 && !recording; ++i) {
      const name = readdirSync(dir).find((f) => /^poprange-RANGE-\d{4}-\d\d-\d\d-\d{4}\.rec$/.test(f));
      if (name) recording = join(dir, name);
      else await b.sleep(100);
    }
    assert.ok(recording && existsSync(recording), `the recording was not downloaded: ${readdirSync(dir)}`);
    // Compressed as the desktop keeps it: a few kilobytes for a whole game.
    assert.ok(statSync(recording).size < 15000, `the recording is ${statSync(recording).size} bytes`);

    const desk = join(dir, 'desktop');
    mkdirSync(join(desk, 'gfx'), { recursive: true });
    copyFileSync(join(b.site, 'gfx', 'RANGE.bmp'), join(desk, 'gfx', 'RANGE.bmp'));
    const replay = b.runDesktop(desk, ['--headless', '--data', desk, '--script', recording, '--trace',
      join(desk, 'trace.jsonl'), '--screenshot', join(desk, 'last.png'), 'RANGE']);
    assert.equal(replay.status, 0, replay.err);
    writeFileSync(join(dir, 'page.jsonl'), trace);
    assert.ok(trace === readFileSync(join(desk, 'trace.jsonl'), 'utf8'),
      `the traces differ: diff ${join(dir, 'page.jsonl')} ${join(desk, 'trace.jsonl')}`);
    assert.equal(readFileSync(join(desk, 'high', 'RANGE.dat'), 'latin1'), saved, 'the tables differ');
    assert.ok(last.rgba.equals(b.readPng(join(desk, 'last.png')).rgba), 'the last pictures differ');
    const verify = b.runDesktop(desk, ['--verify', recording, '--data', desk]);
    assert.equal(verify.status, 0, verify.out + verify.err);
    assert.match(verify.out, /plays consistently/);

    // The table lives in the browser's storage: a new visit finds it.
    const kept = await b.afterReload(page, table);
    assert.equal(kept, saved);
  });
});

test('another theme chosen during the name entry keeps the score with the name typed so far', { timeout: 300000 }, async () => {
  const dir = b.scratch('theme_changed_at_the_name');
  await b.browserForTest(tools, join(dir, 'profile'), async (browser, server) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(`${server.url}?theme=RANGE`);
    await b.waitForPlay(page, 'RANGE');
    const sheet = b.readSheet(readFileSync(join(b.site, 'gfx', 'RANGE.bmp')));
    assert.ok(await playToTheEnd(page, sheet) > 0, 'no target was found to shoot at');
    await b.sleep(500);
    await page.keyboard.press('Space');
    await b.sleep(1000);
    await page.keyboard.type('HALF');
    await b.sleep(500);
    // Another theme before Enter: the game ends there, its score saved.
    await page.evaluate(() => { window.poprange.start({ theme: 'NIGHT' }); });
    await page.waitForFunction(() => window.poprange.theme === 'NIGHT' && window.poprange.game &&
      window.poprange.game.userFolderMounted, { timeout: 30000 });
    const kept = await b.gameFile(page, table);
    assert.match(kept, /^HALF\r\n/, `the score is not in the table:\n${kept}`);
  });
});
