// The game's WebAssembly, fetched once a visit with its progress shown; a
// missing file is said in words.
import { state } from './state.js';
import { loading } from './loading.js';

export async function fetchGame() {
  if (state.wasm) return state.wasm;
  loading('Loading the game…', 0);
  let answer;
  try {
    answer = await fetch('poprange.wasm');
  } catch (e) {
    throw new Error('The game\'s file poprange.wasm could not be fetched (' + e.message + '). ' +
                    'Check the connection and reload the page.');
  }
  if (!answer.ok)
    throw new Error('This site has no poprange.wasm, the game itself (the server answered ' + answer.status +
                    '). If you host it, copy every file of build/web/site, made by ./build.sh web.');
  const total = Number(answer.headers.get('Content-Length')) || 0;
  if (!answer.body || !total) return (state.wasm = new Uint8Array(await answer.arrayBuffer()));
  const reader = answer.body.getReader();
  const parts = [];
  let got = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    parts.push(value);
    got += value.length;
    loading('Loading the game… ' + Math.min(100, Math.floor((100 * got) / total)) + ' %', got / total);
  }
  const bytes = new Uint8Array(got);
  let at = 0;
  for (const part of parts) { bytes.set(part, at); at += part.length; }
  return (state.wasm = bytes);
}
