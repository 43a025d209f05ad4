// Every score kept in the page, however the page goes: reloaded, left for
// another address, its tab closed, the game ended and the page reloaded, or
// the whole browser killed, at the time's-up wait and during the name; and a browser that keeps
// nothing, which the page says, offering the table and the recording. The game's clock runs 30 times as fast
// here, so that a game takes seconds.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import * as b from './browser.mjs';

const tools = await b.needs();
const table = '/home/web_user/poprange/high/RANGE.dat';
// Ten rows the game's 0 beats, so that every game takes a place.
const beaten = Array.from({ length: 10 }, (_, k) => `OLD${k}\r\n-${100 * (k + 1)} \r\n`).join('');

// A page in a window of its own: a tab behind another is hidden, and holds its game.
let windows = 0;
async function pageInAWindow(browser) {
  const blank = `about:blank#${++windows}`;
  const session = await browser.target().createCDPSession();
  await session.send('Target.createTarget', { url: blank, newWindow: true });
  await session.detach();
  return (await browser.waitForTarget((t) => t.url() === blank)).page();
}

// The page with its clock 30 times as fast and its frames as fast as they go.
async function fastPage(browser, url, { ownWindow = false } = {}) {
  const page = ownWindow ? await pageInAWindow(browser) : await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.evaluateOnNewDocument(() => {
    const now = performance.now.bind(performance), start = now();
    performance.now = () => start + (now() - start) * 30;
    window.requestAnimationFrame = (f) => setTimeout(() => f(performance.now()), 0);
  });
  page.on('pageerror', (e) => console.log('page error:', e.message));
  await page.goto(url);
  return page;
}

// The user folder as the next visit finds it, once its game has begun.
async function nextVisitTable(page) {
  await b.begin(page);
  await page.waitForFunction(() => window.poprange.game && window.poprange.game.userFolderMounted && window.poprange.game.framesShown > 2,
    { timeout: 60000, polling: 50 });
  return b.gameFile(page, table);
}

// A first visit that leaves the beaten table in the browser's storage, or
// the rows given with kept recordings by place.
async function seed(page, rows = beaten, recordings = {}) {
  await b.waitForPlay(page, 'RANGE');
  await page.evaluate((bytes, kept) => new Promise((done) => {
    const m = window.poprange.game;
    m.FS.mkdirTree('/home/web_user/poprange/high/recordings/RANGE');
    m.FS.writeFile('/home/web_user/poprange/high/RANGE.dat', bytes);
    for (const [place, game] of Object.entries(kept)) m.FS.writeFile(`/home/web_user/poprange/high/recordings/RANGE/${place}.rec`, game);
    m.FS.syncfs(false, done);
  }), rows, recordings);
}

// What the browser's storage holds at a kept recording's place, or null.
async function keptAt(page, place) {
  await nextVisitTable(page);
  return page.evaluate((f) => { try { return new TextDecoder().decode(window.poprange.game.FS.readFile(f)); } catch { return null; } },
    `/home/web_user/poprange/high/recordings/RANGE/${place}.rec`);
}

// An archive of high/ as Import takes it: RANGE's table (its first row and
// nine rows no table takes) and its kept recordings by place.
const filler = '-\r\n-30000\r\n'.repeat(9);
function archive(dir, first, recordings = {}) {
  mkdirSync(join(dir, 'high', 'recordings', 'RANGE'), { recursive: true });
  writeFileSync(join(dir, 'high', 'RANGE.dat'), first + filler);
  for (const [place, game] of Object.entries(recordings)) writeFileSync(join(dir, 'high', 'recordings', 'RANGE', `${place}.rec`), game);
  const made = spawnSync('zip', ['-qr', join(dir, 'tables.zip'), 'high'], { cwd: dir });
  if (made.status !== 0) b.skip('zip is not installed');
  return join(dir, 'tables.zip');
}

// The page asking for the first click, its Import given the archive.
async function importInto(page, zip) {
  await page.waitForFunction(() => document.getElementById('notice').textContent.includes('Click or tap'), { timeout: 30000, polling: 50 });
  await (await page.$('#import')).uploadFile(zip);
}

async function imported(page) {
  await page.waitForFunction(() => /imported|cannot/.test(document.getElementById('status').textContent), { timeout: 30000, polling: 50 });
  return page.$eval('#status', (e) => e.textContent);
}

const ended = (tab) => tab.waitForFunction(() => document.title.includes('Click or press a key to end'), { timeout: 20000, polling: 50 });
const rowNames = (saved) => saved.split('\r\n').filter((line, i) => i % 2 === 0);

async function toTheWait(page, wait, name = 'AB') {
  await b.waitForPlay(page, 'RANGE');
  await page.waitForFunction(() => document.title.includes("Time's up"), { timeout: 60000, polling: 50 });
  if (wait === 'name') {
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.title.includes('Type your name'), { timeout: 10000, polling: 50 });
    await page.keyboard.type(name);
    await page.waitForFunction((n) => document.getElementById('screen-text').textContent.includes(n),
      { timeout: 10000, polling: 50 }, name);
  }
}

// Until the page's IndexedDB holds the score owed with the name typed so
// far: what a browser killed now still has.
async function owedKept(page, name) {
  await page.waitForFunction((typed) => new Promise((done) => {
    const open = indexedDB.open('poprange-owed', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('notes');
    open.onsuccess = () => {
      const all = open.result.transaction('notes').objectStore('notes').getAll();
      all.onsuccess = () => { open.result.close(); done(all.result.some((note) => atob(note.name) === typed)); };
    };
  }), { timeout: 10000, polling: 100 }, name);
}

test('a score stays however the page goes, at the wait after the game and during the name', { timeout: 600000 }, async () => {
  const server = await b.serve();
  const failures = [];
  try {
    for (const wait of ['timesUp', 'name']) {
      for (const leave of ['reload', 'address', 'close', 'end', 'kill']) {
        const profile = join(b.scratch(`scores_kept_${wait}_${leave}`), 'profile');
        let browser = await b.launch(tools, profile);
        try {
          const url = `${server.url}?theme=RANGE`;
          let page = await fastPage(browser, url);
          await seed(page);
          await page.reload();
          await toTheWait(page, wait);
          if (leave === 'reload') {
            await page.reload();
          } else if (leave === 'address') {
            await page.goto('about:blank');
            await page.goto(url);
          } else if (leave === 'close') {
            await page.close({ runBeforeUnload: true });
            page = await fastPage(browser, url);
          } else if (leave === 'end') {
            await page.evaluate(() => { window.poprange.game.stopAsked = true; });
            await page.reload();
          } else {
            // The whole browser killed, as a quit that gives the page no event at all; then
            // a fresh one on the same profile.
            await owedKept(page, wait === 'name' ? 'AB' : '');
            process.kill(-browser.process().pid, 'SIGKILL');
            await new Promise((done) => browser.process().once('exit', done));
            browser = await b.launch(tools, profile);
            // Two tabs starting at once, both finding the score owed: it goes in once.
            const both = await Promise.all([1, 2].map(() => fastPage(browser, url, { ownWindow: true })));
            await Promise.all(both.map((tab) => nextVisitTable(tab)));
            page = both[0];
            await page.reload();
          }
          const saved = await nextVisitTable(page);
          const name = wait === 'name' ? 'AB' : '';
          if (!saved.startsWith(`${name}\r\n 0 \r\nOLD0\r\n`)) failures.push(`${wait}, ${leave}: ${JSON.stringify(saved.slice(0, 40))}`);
          // The game's recording kept with its row.
          const kept = await page.evaluate((f) => { try { return window.poprange.game.FS.stat(f).size; } catch { return 0; } },
            '/home/web_user/poprange/high/recordings/RANGE/1.rec');
          if (kept < 1000) failures.push(`${wait}, ${leave}: a recording of ${kept} bytes at the score's row`);
        } finally {
          await browser.close();
        }
      }
    }
  } finally {
    server.stop();
  }
  assert.deepEqual(failures, [], 'the score, with the name typed so far, is not first in the next visit\'s table');
});

test('two tabs whose games end at the same moment both keep their scores, round after round', { timeout: 300000 }, async () => {
  await b.browserForTest(tools, join(b.scratch('scores_kept_two_tabs'), 'profile'), async (browser, server) => {
    const url = `${server.url}?theme=RANGE`;
    const tabs = [await fastPage(browser, url, { ownWindow: true }), await fastPage(browser, url, { ownWindow: true })];
    // Both on a first visit, with no table yet, ending together: the table
    // both start is the game's own, whole, and neither says a word against it.
    await Promise.all(tabs.map((tab) => toTheWait(tab, 'timesUp')));
    await Promise.all(tabs.map((tab) => tab.keyboard.press('Space')));
    await Promise.all(tabs.map(ended));
    for (const tab of tabs) assert.doesNotMatch(await tab.$eval('#status', (e) => e.textContent), /cannot|not kept/);
    await tabs[0].reload();
    assert.equal(await nextVisitTable(tabs[0]), 'XXXXXXXX\r\n 0 \r\n'.repeat(10));
    await seed(tabs[0]);
    const names = [];
    for (let round = 1; round <= 3; ++round) {
      // Both load the table before either saves, then end their names together.
      await Promise.all(tabs.map((tab) => tab.reload()));
      const mine = tabs.map((tab, i) => `T${i}R${round}`);
      await Promise.all(tabs.map((tab, i) => toTheWait(tab, 'name', mine[i])));
      await Promise.all(tabs.map((tab) => tab.keyboard.press('Enter')));
      await Promise.all(tabs.map(ended));
      names.push(...mine);
      await tabs[0].reload();
      const rows = rowNames(await nextVisitTable(tabs[0]));
      assert.deepEqual(names.filter((n) => !rows.includes(n)), [], `round ${round}: the table is ${JSON.stringify(rows)}`);
    }
  });
});

test('an import in one tab while another tab\'s game ends keeps both, round after round', { timeout: 300000 }, async () => {
  const dir = b.scratch('scores_kept_import');
  await b.browserForTest(tools, join(dir, 'profile'), async (browser, server) => {
    const url = `${server.url}?theme=RANGE`;
    const [importer, player] = [await fastPage(browser, url, { ownWindow: true }), await fastPage(browser, url, { ownWindow: true })];
    await seed(player);
    const names = [];
    for (let round = 1; round <= 3; ++round) {
      const zip = archive(join(dir, `round${round}`), `IMP${round}\r\n-${round}\r\n`);
      await Promise.all([importer, player].map((tab) => tab.reload()));
      await toTheWait(player, 'name', `P${round}`);
      await Promise.all([player.keyboard.press('Enter'), importInto(importer, zip)]);
      await ended(player);
      assert.match(await imported(importer), /RANGE: 1 of the archive's rows joined/);
      names.push(`P${round}`, `IMP${round}`);
      await importer.reload();
      const rows = rowNames(await nextVisitTable(importer));
      assert.deepEqual(names.filter((n) => !rows.includes(n)), [], `round ${round}: the table is ${JSON.stringify(rows)}`);
    }
  });
});

test('a recording another tab\'s save removed stays removed, and one whose row is in the table stays with it', { timeout: 300000 }, async () => {
  const dir = b.scratch('scores_kept_removed');
  await b.browserForTest(tools, join(dir, 'profile'), async (browser, server) => {
    const url = `${server.url}?theme=RANGE`;
    const [importer, player] = [await fastPage(browser, url, { ownWindow: true }), await fastPage(browser, url, { ownWindow: true })];
    // Ten rows no game of 0 beats, the first and the last with their games kept.
    const rows = Array.from({ length: 10 }, (_, k) => `TOP${k + 1}\r\n${1000 - 100 * k}\r\n`).join('');
    await seed(player, rows, { 1: 'the game TOP1 played', 10: 'the game TOP10 played' });
    await Promise.all([importer, player].map((tab) => tab.reload()));
    // The player's tab holds the folder as it was; the import moves every
    // row down a place, TOP10 out with its recording, TOP1's to place 2.
    await toTheWait(player, 'timesUp');
    await importInto(importer, archive(join(dir, 'archive'), 'NEW\r\n2000\r\n'));
    assert.match(await imported(importer), /RANGE: 1 of the archive's rows joined/);
    // Then the player's table is saved, and written back.
    await player.keyboard.press('Space');
    await ended(player);
    await importer.reload();
    assert.deepEqual(rowNames(await nextVisitTable(importer)), ['NEW', ...Array.from({ length: 9 }, (_, k) => `TOP${k + 1}`), '']);
    assert.deepEqual([await keptAt(importer, 1), await keptAt(importer, 2), await keptAt(importer, 10)],
      [null, 'the game TOP1 played', null]);
  });
});

test('a browser that keeps nothing is said so in the page, with the table and the recording to download', { timeout: 300000 }, async () => {
  await b.browserForTest(tools, join(b.scratch('scores_kept_no_storage'), 'profile'), async (browser, server) => {
    const page = await fastPage(browser, `${server.url}?theme=RANGE`);
    // Every write to the browser's storage and the page's own store refused, as a full quota refuses it.
    await page.evaluateOnNewDocument(() => {
      const full = () => { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
      IDBObjectStore.prototype.put = full;
      Storage.prototype.setItem = full;
    });
    await page.reload();
    await toTheWait(page, 'timesUp');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.title.includes('Click or press a key to end'), { timeout: 20000, polling: 50 });
    await page.waitForFunction(() => /did not keep the scores/.test(document.getElementById('status').textContent),
      { timeout: 10000, polling: 50 });
    assert.equal(await page.$eval('#download-table', (e) => !e.hidden && e.download), 'RANGE.dat');
    await page.keyboard.press('Space');
    await b.waitForEnd(page, 20000);
    assert.match(await page.$eval('#status', (e) => e.textContent), /download the table and the recording/);
    assert.equal(await page.$eval('#download', (e) => !e.hidden), true, 'the recording is not offered');
    assert.equal(await page.$eval('#download-table', (e) => !e.hidden), true, 'the table is no longer offered');
    await page.screenshot({ path: join(b.scratchRoot, 'scores_kept_no_storage', 'said.png') });
  });
});
