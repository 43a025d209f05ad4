// A recording watched in the page, on the sheet it names: a shipped theme,
// or a sheet of one's own opened in this visit.
import { say, state } from './state.js';
import { start } from './game.js';
import { showTheme } from './themes.js';

// The header lines of a recording, plain or compressed.
async function recordingText(bytes) {
  const magic = 'poprange recording 1\n';
  const head = new TextDecoder('latin1').decode(bytes.subarray(0, magic.length));
  // Layout 2 packs the loading screen's readings too; the header lines are plain in both.
  if (!/^poprange recording [12]\n$/.test(head)) return new TextDecoder('latin1').decode(bytes.subarray(0, 4096));
  if (typeof DecompressionStream !== 'function') return '';
  const stream = new Blob([bytes.subarray(magic.length + 4)]).stream().pipeThrough(new DecompressionStream('deflate'));
  const reader = stream.getReader();
  let text = '';
  while (text.length < 4096) {
    const { done, value } = await reader.read().catch(() => ({ done: true }));
    if (done) break;
    text += new TextDecoder('latin1').decode(value);
  }
  reader.cancel().catch(() => {});
  return text;
}

async function digest(bytes) {
  if (!crypto.subtle) return '';
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return [...hash].map((b) => b.toString(16).padStart(2, '0')).join('');
}

export async function openReplay(file) {
  if (!file) return;
  // Bytes, not text: a recording (.rec) is compressed.
  await openRecording(new Uint8Array(await file.arrayBuffer()), file.name);
}

// A recording by the name it is known by (a file's, or a link's); a link's
// refusal is said as the link's.
export async function openRecording(bytes, name, { link = false } = {}) {
  const text = await recordingText(bytes);
  const theme = ((text.match(/^\s*theme\s+(\S+)/m) || [])[1] || (state.run ? state.run.theme : 'RANGE')).toUpperCase();
  const sheetDigest = (text.match(/^\s*sheet\s+([0-9a-f]{64})/m) || [])[1];
  const own = state.own.get(theme);
  const sheet = own ? own.bytes : null;
  const again = link ? 'open the link again' : 'replay the recording';
  if (!own && !state.themes.includes(theme)) {
    say(`${name} was played on a sheet called ${theme}, which this page does not have. ` +
        `Open that sheet with "Your sheet…" first, then ${again}.`);
    return;
  }
  if (sheetDigest && sheet && (await digest(sheet)) !== sheetDigest) {
    say(`${name} was played on another sheet called ${theme} than the one opened here, so it cannot be replayed on it.`);
    return;
  }
  showTheme(theme, own ? theme + ' (your sheet)' : theme);
  start({ theme, replay: bytes, sheet, link, name });
}
