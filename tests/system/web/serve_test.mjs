// The page's server on a port that is not free says so in words, and how to
// choose another, where Node would print its stack.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';

const here = dirname(fileURLToPath(import.meta.url));
const serve = resolve(here, '../../../scripts/web-serve.mjs');

test('a port in use, or no port at all, is said in words', async () => {
  const first = spawn(process.execPath, [serve, here, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const url = await new Promise((ok) => first.stdout.once('data', (line) => ok(String(line).trim())));
    const port = new URL(url).port;
    for (const [given, said] of [[port, new RegExp(`port ${port} is taken[\\s\\S]*\\./build\\.sh web \\d+`)],
                                 ['eighty', /"eighty" is no port/]]) {
      const second = spawnSync(process.execPath, [serve, here, given], { encoding: 'utf8', timeout: 10000 });
      assert.equal(second.status, 1, second.stderr);
      assert.match(second.stderr, said);
      assert.doesNotMatch(second.stderr, /^\s+at /m, 'a stack trace');
      assert.equal(second.stderr.trim().split('\n').length, 1, second.stderr);
    }
  } finally {
    first.kill();
  }
});
