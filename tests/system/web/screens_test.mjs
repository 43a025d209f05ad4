// Each of the page's screens on every screen shape: a keyboard walks the
// controls without starting a game until the picture has a key; before,
// during and after a game the picture keeps its place, the hints are those
// of the screen and the controls shown work there, inside the screen and a
// finger high on a phone held either way; a new build of the site is taken
// before the page asks for the click; a game goes as a link; and the tables
// go from one browser to another and to the desktop.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import * as b from './browser.mjs';

const { tools, server, browser } = await b.browserForFile();

const asking = (page, words = 'Click or tap to play') => page.waitForFunction(
  (w) => document.getElementById('notice').textContent === w, { timeout: 30000, polling: 50 }, words);
const begun = (page) => page.evaluate(() => window.poprange.begun);

test('a keyboard walks every control and starts nothing until a key on the picture', async () => {
  const page = await b.open(browser, `${server.url}?theme=RANGE`);
  await asking(page);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen', 'the picture does not have the focus');
  assert.match(await page.$eval('#keys', (e) => e.textContent), /click the picture/);
  const walked = [];
  for (let i = 0; i < 6; ++i) {
    await page.keyboard.press('Tab');
    walked.push(await page.evaluate(() => document.activeElement.id));
    // Keys typed at a control are the control's.
    if (walked.at(-1) === 'aspect') await page.keyboard.press('Space');
    await page.keyboard.press('a');
  }
  for (const id of ['theme', 'aspect', 'fullscreen', 'sheet', 'replay']) assert.ok(walked.includes(id), `Tab missed #${id}: ${walked}`);
  assert.equal(await page.$eval('#aspect', (e) => e.checked), true, 'Space did not tick 4:3');
  for (let i = 0; i < 6; ++i) await page.keyboard.down('Shift'), await page.keyboard.press('Tab'), await page.keyboard.up('Shift');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  await b.sleep(300);
  assert.equal(await begun(page), false, 'a key at the controls started a game');
  assert.equal(await b.framesShown(page), 0);
  await page.keyboard.press('Enter');
  await b.waitForPlay(page, 'RANGE');
  await page.close();
});

// The picture's box, the hints and the game's own buttons on one screen.
async function look(page) {
  return page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const shown = (id) => document.getElementById(id).getClientRects().length > 0;
    return { box: [r.left, r.top, r.width, r.height].map((v) => Math.round(v * 100) / 100),
      keys: document.getElementById('keys').textContent, end: shown('end'), again: shown('again') };
  });
}

const screens = [{ name: 'desktop', viewport: { width: 1280, height: 800 } },
  ...b.phones.map((phone) => ({ name: phone.name, viewport: b.phoneViewport(phone) }))];

test('before, during and after a game the picture stays put, with the hints and controls of each', async () => {
  for (const s of screens) {
    const touch = Boolean(s.viewport.hasTouch);
    const page = await browser.newPage();
    await page.emulate({ viewport: s.viewport, userAgent: await browser.userAgent() });
    await page.goto(`${server.url}?theme=RANGE`);
    // The notice asks in the hints' words.
    await asking(page, touch ? 'Tap to play' : 'Click or tap to play');
    const seen = { before: await look(page) };
    const where = () => `${s.name}: ${JSON.stringify(seen)}`;
    const p = await b.pagePoint(page, 160, 100);
    if (touch) await page.touchscreen.tap(p.x, p.y);
    else await page.mouse.click(p.x, p.y);
    await b.waitForPlay(page, 'RANGE');
    seen.play = await look(page);
    const inPlay = await b.controlBoxes(page);
    assert.deepEqual(await b.outOfSight(page), [], `${s.name} in play`);
    if (touch) {
      await page.screenshot({ path: join(b.scratchRoot, `screens-${s.name.replaceAll(' ', '-')}.png`) });
      for (const c of inPlay) assert.ok(c.height >= 44, `${s.name}: ${c.id} is ${c.height} px high`);
      // "End the game" stands apart from the file pickers.
      const end = inPlay.find((c) => c.id === 'end');
      for (const picker of inPlay.filter((c) => c.id === 'sheet' || c.id === 'replay')) {
        const gap = Math.max(picker.left - end.right, end.left - picker.right, picker.top - end.bottom, end.top - picker.bottom);
        assert.ok(gap >= 8, `${s.name}: End the game is ${gap} px from #${picker.id}`);
      }
    }
    await (touch ? page.tap('#end') : page.click('#end'));
    await b.waitForEnd(page, 10000);
    seen.over = await look(page);

    assert.deepEqual(seen.play.box, seen.before.box, where());
    assert.deepEqual(seen.over.box, seen.before.box, where());
    assert.match(seen.before.keys, touch ? /^tap the picture to play$/ : /click the picture/, where());
    assert.match(seen.play.keys, touch ? /tap: fire/ : /left button: fire/, where());
    assert.doesNotMatch(seen.over.keys, /fire/, where());
    assert.ok(!seen.before.end && seen.play.end && !seen.over.end, `End the game where it does nothing: ${where()}`);
    assert.ok(!seen.play.again && seen.over.again, where());
    assert.deepEqual(await b.outOfSight(page), [], `${s.name} after the game`);
    await page.close();
  }
});

test('a new build is taken before the page asks for the click, and the click that asks for a game starts it', async () => {
  const dir = b.scratch('new-build');
  const copy = join(dir, 'site');
  cpSync(b.site, copy, { recursive: true });
  // A build is new by its files and the version its worker names.
  let builds = 0;
  const build = (name) => {
    const index = join(copy, 'index.html');
    writeFileSync(index, readFileSync(index, 'utf8').replace(/(<meta name="build"[^>]*>)?\n<title>/, `<meta name="build" content="${name}">\n<title>`));
    const worker = join(copy, 'sw.js');
    writeFileSync(worker, readFileSync(worker, 'utf8').replace(/const VERSION = '[^']*'/, `const VERSION = 'test${++builds}'`));
  };
  const which = (page) => page.evaluate(() => document.querySelector('meta[name="build"]')?.content);
  build('one');
  const site = await b.serve(copy);
  const visitor = await browser.createBrowserContext();
  try {
    const first = await visitor.newPage();
    await first.goto(site.url);
    await asking(first);
    await first.evaluate(() => navigator.serviceWorker.ready);
    await first.close();

    build('two');
    const page = await visitor.newPage();
    await page.goto(site.url);
    await asking(page);
    assert.equal(await which(page), 'two', 'the page asks for the click in the old build');
    await page.evaluate(() => { window.sameVisit = true; });
    await page.click('#screen');
    await b.waitForPlay(page, 'RANGE');
    assert.equal(await page.evaluate(() => window.sameVisit), true, 'the click was lost to a reload');

    // A build that comes during a game takes over at the next, which starts at once.
    build('three');
    await page.evaluate(() => new Promise((taken) => {
      navigator.serviceWorker.addEventListener('controllerchange', taken);
      navigator.serviceWorker.getRegistration().then((r) => r.update());
    }));
    await page.click('#end');
    await b.waitForEnd(page, 10000);
    await Promise.all([page.waitForNavigation(), page.click('#again')]);
    await page.waitForFunction(() => document.querySelector('meta[name="build"]')?.content === 'three' &&
      window.poprange.game && window.poprange.game.framesShown > 5, { timeout: 30000, polling: 50 });
    assert.equal(await page.$eval('#notice', (e) => e.hidden), true, 'the new build asks for another click');
  } finally {
    await visitor.close();
    site.stop();
  }
});

test('a game copied as a link replays in a fresh profile to the same last picture; a cut or forged link says so', async () => {
  const page = await b.open(browser, `${server.url}?theme=RANGE&seed=7`);
  await browser.defaultBrowserContext().overridePermissions(new URL(server.url).origin,
    ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  await b.waitForPlay(page, 'RANGE');
  for (const [x, y] of [[100, 80], [200, 120], [160, 60]]) {
    const p = await b.pagePoint(page, x, y);
    await page.mouse.click(p.x, p.y);
    await b.waitFrames(page, 20);
  }
  await page.keyboard.press('Escape');
  await b.waitForEnd(page, 10000);
  await page.waitForFunction(() => !document.getElementById('copy-link').hidden, { timeout: 5000 });
  await page.click('#copy-link');
  await page.waitForFunction(() => /copied/.test(document.getElementById('status').textContent), { timeout: 5000 });
  const link = await page.evaluate(() => navigator.clipboard.readText());
  assert.match(link, /#replay=[A-Za-z0-9_-]+$/);
  console.log(`the link of a game of a few seconds: ${link.length} characters`);
  await page.close();
  // The game's last picture, as the desktop replays the link's recording.
  const dir = b.scratch('link');
  mkdirSync(join(dir, 'gfx'));
  cpSync(join(b.site, 'gfx', 'RANGE.bmp'), join(dir, 'gfx', 'RANGE.bmp'));
  writeFileSync(join(dir, 'game.rec'), Buffer.from(link.split('#replay=')[1], 'base64url'));
  const desktop = b.runDesktop(dir, ['--headless', '--data', dir, '--script', join(dir, 'game.rec'),
    '--screenshot', join(dir, 'last.png'), 'RANGE']);
  assert.equal(desktop.status, 0, desktop.err);
  const last = b.readPng(join(dir, 'last.png'));

  const elsewhere = await b.launch(tools);
  try {
    const watch = async (address) => {
      const other = await b.open(elsewhere, address);
      await other.waitForFunction(() => /Click or tap/.test(document.getElementById('notice').textContent),
        { timeout: 30000, polling: 50 });
      return other;
    };
    const other = await watch(link);
    assert.equal(await other.$eval('#notice', (e) => e.textContent), 'Click or tap to watch the game');
    await other.click('#screen');
    await other.waitForFunction(() => window.poprange.replaying && document.title.includes('over'), { timeout: 60000 });
    const seenLast = await b.grab(other);
    assert.ok(seenLast.rgba.equals(last.rgba), 'the link replays to another last picture');
    assert.doesNotMatch(await other.evaluate(() => location.href), /#replay=/, 'a reload would watch it again');
    await other.close();

    // Cut short, forged in one letter, or no base64url at all.
    const at = link.indexOf('#replay=') + 8 + 100;
    const forged = link.slice(0, at) + (link[at] === 'A' ? 'B' : 'A') + link.slice(at + 1);
    for (const [address, said] of [[link.slice(0, -300), /cannot be watched[\s\S]*cut short/],
                                   [forged, /cannot be watched/], [link.split('#')[0] + '#replay=no%20such!', /damaged/]]) {
      const bad = await watch(address);
      if (!/damaged/.test(said.source)) {
        await bad.click('#screen');
        await bad.waitForFunction(() => window.poprange.exited, { timeout: 30000 });
        await b.waitForEnd(bad, 30000);
      }
      const words = await bad.$eval('#status', (e) => e.textContent);
      assert.match(words, said, address.slice(-40));
      await bad.close();
    }
  } finally {
    await elsewhere.close();
  }

  // The same game named by its path on the site (?replay=, the board's
  // "Watch"); another site's address, or a path with nothing there, is said so.
  const copy = join(dir, 'site');
  cpSync(b.site, copy, { recursive: true });
  cpSync(join(dir, 'game.rec'), join(copy, 'game.rec'));
  const site = await b.serve(copy);
  try {
    for (const [asked, notice, said] of [
      ['/game.rec', 'Click or tap to watch the game', /^$/],
      ['game.rec', 'Click or tap to watch the game', /^$/],
      ['https://elsewhere.example/game.rec', 'Click or tap to play', /not on this site.*Replay…/],
      ['//elsewhere.example/game.rec', 'Click or tap to play', /not on this site/],
      ['/no-such.rec', 'Click or tap to play', /no-such\.rec, cannot be fetched: the site answered 404/],
    ]) {
      const page = await b.open(browser, `${site.url}?replay=${encodeURIComponent(asked)}`);
      await page.waitForFunction(() => / to (play|watch the game)$/.test(document.getElementById('notice').textContent),
        { timeout: 30000, polling: 50 });
      assert.equal(await page.$eval('#notice', (e) => e.textContent), notice, asked);
      assert.match(await page.$eval('#status', (e) => e.textContent), said, asked);
      if (notice.includes('watch')) {
        assert.match(await page.$eval('#keys', (e) => e.textContent), /watch the game/, asked);
        await page.click('#screen');
        await page.waitForFunction(() => window.poprange.replaying && document.title.includes('over'), { timeout: 60000 });
        assert.ok((await b.grab(page)).rgba.equals(last.rgba), `${asked} replays to another last picture`);
      }
      await page.close();
    }
  } finally {
    site.stop();
  }
});

test('the tables exported from one browser are imported into another, and the desktop reads the same', async () => {
  const dir = b.scratch('tables');
  // A table of the desktop's, with a kept recording, zipped as high/ lies.
  const high = join(dir, 'from', 'high');
  mkdirSync(join(high, 'recordings', 'RANGE'), { recursive: true });
  const filler = '-\r\n0\r\n'.repeat(8);
  writeFileSync(join(high, 'RANGE.dat'), `ALICE\r\n500\r\nBOB\r\n300\r\n${filler}`);
  writeFileSync(join(high, 'recordings', 'RANGE', '1.rec'), 'the game ALICE played');
  const made = spawnSync('zip', ['-qr', join(dir, 'desktop.zip'), 'high'], { cwd: join(dir, 'from') });
  if (made.status !== 0) b.skip('zip is not installed');

  const moveThrough = async (profile, archive) => {
    const one = await b.launch(tools, join(dir, profile));
    try {
      const downloads = await one.target().createCDPSession();
      await downloads.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: join(dir, profile + '-out') });
      const page = await b.open(one, `${server.url}?theme=RANGE`);
      await asking(page);
      await (await page.$('#import')).uploadFile(archive);
      await page.waitForFunction(() => /imported|cannot/.test(document.getElementById('status').textContent), { timeout: 30000 });
      assert.match(await page.$eval('#status', (e) => e.textContent), /RANGE: 2 of the archive's rows joined/);
      // The game's own table has them now, after a reload too.
      assert.match(await b.afterReload(page, '/home/web_user/poprange/high/RANGE.dat'), /^ALICE\r\n 500 \r\nBOB\r\n 300 \r\n/);
      await page.click('#export');
      let file;
      for (let i = 0; i < 100 && !file; ++i) {
        file = existsSync(join(dir, profile + '-out')) && readdirSync(join(dir, profile + '-out')).find((f) => /^poprange-tables-.*\.zip$/.test(f));
        if (!file) await b.sleep(100);
      }
      assert.ok(file, 'nothing exported');
      return join(dir, profile + '-out', file);
    } finally {
      await one.close();
    }
  };
  const first = await moveThrough('first', join(dir, 'desktop.zip'));
  const second = await moveThrough('second', first);
  // The desktop takes the second browser's export into a table of its own.
  const desk = join(dir, 'desk');
  mkdirSync(join(desk, 'high', 'recordings', 'RANGE'), { recursive: true });
  writeFileSync(join(desk, 'high', 'RANGE.dat'), `CAROL\r\n400\r\n${filler}-\r\n0\r\n`);
  const run = b.runDesktop(desk, ['--data', desk, '--import', second]);
  assert.equal(run.status, 0, run.err);
  assert.match(readFileSync(join(desk, 'high', 'RANGE.dat'), 'latin1'), /^ALICE\r\n 500 \r\nCAROL\r\n 400 \r\nBOB\r\n 300 \r\n/);
  assert.equal(readFileSync(join(desk, 'high', 'recordings', 'RANGE', '1.rec'), 'latin1'), 'the game ALICE played');
});
