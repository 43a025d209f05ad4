// Figures for docs/web.md, printed, never checked: the spacing of the page's
// game frames, and how long the page takes to its first frame on loopback
// and on slower networks, and how busy the page's thread is during play.
// Run by hand: node measure.mjs [frames|start|busy] [seconds]
import { begin, launch, needs, open, serve, sleep, waitForPlay } from './browser.mjs';

const what = process.argv[2] || 'frames';
const seconds = Number(process.argv[3] || 20);
const tools = await needs();
const server = await serve();
const browser = await launch(tools);

function spread(values) {
  const mean = values.reduce((a, b) => a + b, 0) / values.length;
  const sd = Math.sqrt(values.reduce((a, b) => a + (b - mean) ** 2, 0) / values.length);
  return { mean: mean.toFixed(2), sd: sd.toFixed(2) };
}

try {
  if (what === 'frames') {
    const page = await open(browser, `${server.url}?theme=RANGE`);
    await waitForPlay(page, 'RANGE');
    // The time each frame is put on the canvas, and the display refreshes
    // (animation frames) between one frame's arrival and the next.
    const seen = await page.evaluate((ms) => new Promise((done) => {
      const m = window.poprange.game;
      const times = [], refreshes = [];
      let shown = m.framesShown, count = 0;
      const chained = m.onPictureShown;
      m.onPictureShown = () => {
        if (chained) chained();
        if (m.framesShown !== shown) times.push(performance.now());
      };
      function tick() {
        ++count;
        if (m.framesShown !== shown) {
          refreshes.push(count);
          count = 0;
          shown = m.framesShown;
        }
        requestAnimationFrame(tick);
      }
      requestAnimationFrame(tick);
      setTimeout(() => done({ times, refreshes }), ms);
    }), seconds * 1000);
    const gaps = seen.times.slice(1).map((t, i) => t - seen.times[i]);
    const by = {};
    for (const r of seen.refreshes.slice(1)) by[r] = (by[r] || 0) + 1;
    const n = seen.refreshes.length - 1;
    console.log(`${gaps.length} intervals, ms:`, spread(gaps),
      'min', Math.min(...gaps).toFixed(2), 'max', Math.max(...gaps).toFixed(2));
    console.log('refreshes between frames:', Object.entries(by)
      .map(([r, c]) => `${r}: ${c} (${((100 * c) / n).toFixed(1)} %)`).join(', '));
  } else if (what === 'busy') {
    // The page's own thread during play: the share of the time it runs
    // tasks at all, and of that the script (the game and its JavaScript),
    // from the browser's own counters over the seconds asked.
    const page = await open(browser, `${server.url}?theme=RANGE`);
    await waitForPlay(page, 'RANGE');
    await sleep(1000);
    const before = await page.metrics();
    const frames0 = await page.evaluate(() => window.poprange.game.framesShown);
    await sleep(seconds * 1000);
    const after = await page.metrics();
    const frames = (await page.evaluate(() => window.poprange.game.framesShown)) - frames0;
    const wall = after.Timestamp - before.Timestamp;
    const task = after.TaskDuration - before.TaskDuration;
    const script = after.ScriptDuration - before.ScriptDuration;
    console.log(`${frames} frames in ${wall.toFixed(1)} s: the thread busy ${((100 * task) / wall).toFixed(1)} %`,
      `(${((1000 * task) / frames).toFixed(2)} ms a frame), script ${((100 * script) / wall).toFixed(1)} %`,
      `(${((1000 * script) / frames).toFixed(2)} ms a frame)`);
  } else {
    // Each network: a fresh profile, so nothing is cached.
    for (const [name, bitsPerSecond] of [['loopback', 0], ['9 Mbit/s', 9e6], ['1.6 Mbit/s', 1.6e6]]) {
      const b = name === 'loopback' ? browser : await launch(tools);
      const page = await b.newPage();
      await page.setViewport({ width: 1280, height: 800 });
      if (bitsPerSecond) {
        await page.emulateNetworkConditions({ download: bitsPerSecond / 8, upload: bitsPerSecond / 8, latency: 40 });
      }
      const t0 = Date.now();
      await page.goto(`${server.url}?theme=RANGE`);
      await begin(page);
      const asked = Date.now() - t0;
      await page.waitForFunction(() => window.poprange.game && window.poprange.game.framesShown >= 1,
        { timeout: 120000, polling: 10 });
      console.log(`${name}: asks for the click after ${asked} ms, first frame after ${Date.now() - t0} ms`);
      if (b !== browser) await b.close();
      await sleep(100);
    }
  }
} finally {
  await browser.close();
  server.stop();
}
