// The page served by the board (poprange-board --site): a game played to its
// end in Chromium on a seed the board gave, sent with "Send to the board",
// on the board at its place, then watched from the board's "Watch" to its
// end.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import * as b from './browser.mjs';

const tools = await b.needs();
const boardExe = process.env.POPRANGE_BOARD_EXE || join(b.source, 'build/poprange-board');
if (!existsSync(boardExe)) b.skip(`no board at ${boardExe}`);

async function startBoard(dir) {
  const board = spawn(boardExe, ['--listen', '127.0.0.1:0', '--database', 'sqlite:' + join(dir, 'board.db'),
    '--data', b.source, '--site', b.site, '--sends-per-minute', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((ok, fail) => {
    let out = '';
    board.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/serving (http:\/\/127\.0\.0\.1:[0-9]+)\//);
      if (m) ok(m[1]);
    });
    board.once('exit', () => fail(new Error('the board did not start')));
  });
  return { url, stop: () => board.kill() };
}

// Presses a key whenever the game waits for one, until it has ended; the
// notices it waited with.
async function keysToTheEnd(page, timeoutMs) {
  const until = Date.now() + timeoutMs;
  const notices = [];
  for (;;) {
    const ended = await b.waitForEnd(page, 500);
    if (ended.status !== 'still running') return { ...ended, notices };
    assert.ok(Date.now() < until, 'the game did not end');
    const notice = await page.evaluate(() => document.getElementById('notice').textContent);
    if (/key|click/i.test(notice)) {
      notices.push(notice);
      await page.keyboard.press('Space');
      await b.sleep(1000);
    }
  }
}

test('a game played in the page the board serves is sent, listed and watched', { timeout: 360000 }, async () => {
  const dir = b.scratch('board');
  const board = await startBoard(dir);
  const browser = await b.launch(tools, join(dir, 'profile'));
  try {
    const page = await b.open(browser, `${board.url}/play/?theme=RANGE`);
    await b.waitForPlay(page, 'RANGE');
    assert.ok(await page.$eval('#send', (e) => e.hidden), 'nothing to send while the game is played');
    await page.waitForFunction(() => document.title.includes("Time's up"), { timeout: 150000, polling: 200 });
    // The wait after the game, and the one after the table: a game of no
    // score asks for no name.
    const ended = await keysToTheEnd(page, 30000);
    assert.ok(ended.status >= 0, JSON.stringify(ended));
    await page.waitForSelector('#send:not([hidden])', { timeout: 10000 });
    // No name was typed in it: the sender is told before it goes, and gives one.
    assert.match(await page.$eval('#sent', (e) => e.textContent), /no name was typed in it.*or without a name/);
    await page.waitForSelector('#send-name-box:not([hidden])', { timeout: 1000 });
    await page.type('#send-name', 'Anne & <Bo>');
    await page.click('#send');
    await page.waitForFunction(() => /On the board|refused|answered/.test(document.getElementById('sent').textContent),
      { timeout: 30000, polling: 100 });
    await page.screenshot({ path: join(dir, 'sent.png') });
    const said = await page.$eval('#sent', (e) => e.textContent);
    assert.match(said, /On the board: place 1 of RANGE \(game 1\)/);

    const listed = await (await fetch(`${board.url}/api/boards/RANGE`)).json();
    assert.equal(listed.games.length, 1);
    assert.equal(listed.games[0].place, 1);
    assert.equal(listed.games[0].seeded, true, 'played on a seed the board gave, sent after it was played');
    assert.equal(listed.games[0].name, 'Anne & <Bo>', 'the name the sender gave');
    const front = await (await fetch(`${board.url}/`)).text();
    assert.ok(front.includes('Anne &amp; &lt;Bo&gt;'), 'the name escaped on the board');
    const boardPage = await b.open(browser, `${board.url}/`);
    await boardPage.screenshot({ path: join(dir, 'board.png') });
    await boardPage.close();
    assert.ok(front.includes('href="/play/?replay=/api/games/1.rec">Watch</a>'), 'the board links its game to watch');

    // Watched from the board, at 8 times the pace.
    await page.goto(`${board.url}/play/?replay=/api/games/1.rec`);
    await page.waitForFunction(() => / to (play|watch the game)$/.test(document.getElementById('notice').textContent),
      { timeout: 30000, polling: 50 });
    assert.equal(await page.$eval('#notice', (e) => e.textContent), 'Click or tap to watch the game');
    await b.begin(page);
    await page.waitForFunction(() => window.poprange.replaying && window.poprange.game &&
      window.poprange.game.framesShown > 5, { timeout: 60000, polling: 50 });
    for (let i = 0; i < 3; ++i) await page.keyboard.press('ArrowRight');
    const watched = await keysToTheEnd(page, 120000);
    assert.equal(watched.status, 0, JSON.stringify(watched));
    assert.ok(watched.notices.some((n) => n.startsWith('Replay over')), `watched to its end: ${watched.notices}`);
  } finally {
    await browser.close();
    board.stop();
  }
});
