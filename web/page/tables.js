// The page's tables, moved between browsers and to the desktop: Export gives
// high/ as the desktop lays it out (a zip of the tables and their kept
// recordings); Import hands such a zip to the game's own --import, which
// merges it under the tables' lock and journal as a save does.
import { $, GAME, USER, say, state } from './state.js';
import { loading, loaded } from './loading.js';
import { runProgram, stop } from './program.js';

// A table or a kept recording, as the desktop names them under high/.
const KEPT = /^(?:[^/]+\.dat|recordings\/[^/]+\/\d+\.rec)$/i;

function crc32(bytes) {
  let crc = ~0;
  for (const b of bytes) {
    crc ^= b;
    for (let k = 0; k < 8; ++k) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

// A stored zip: the files are a few hundred bytes of text and recordings
// already packed.
function zip(files) {
  const parts = [], directory = [];
  let at = 0;
  const le = (n, bytes) => { const a = new Uint8Array(bytes); for (let i = 0; i < bytes; ++i) a[i] = (n >>> (8 * i)) & 255; return a; };
  for (const { name, bytes } of files) {
    const nameBytes = new TextEncoder().encode(name);
    const crc = crc32(bytes);
    const common = [le(20, 2), le(0, 2), le(0, 2), le(0, 4), le(crc, 4), le(bytes.length, 4), le(bytes.length, 4), le(nameBytes.length, 2)];
    const local = [le(0x04034b50, 4), ...common, le(0, 2), nameBytes, bytes];
    directory.push(le(0x02014b50, 4), le(20, 2), ...common, le(0, 2), le(0, 2), le(0, 2), le(0, 2), le(0, 4), le(at, 4), nameBytes);
    for (const p of local) { parts.push(p); at += p.length; }
  }
  const size = directory.reduce((n, p) => n + p.length, 0);
  return new Blob([...parts, ...directory, le(0x06054b50, 4), le(0, 4), le(files.length, 2), le(files.length, 2),
    le(size, 4), le(at, 4), le(0, 2)], { type: 'application/zip' });
}

// What the browser keeps of high/, read through a module of the game with
// the user folder mounted (the program itself only says its version).
async function keptFiles() {
  const result = await runProgram({ tables: true }, { onNotice: () => {} });
  const FS = result.m.FS, high = USER + '/high';
  const files = [];
  const walk = (dir, prefix) => {
    let names = [];
    try { names = FS.readdir(dir); } catch (e) { return; }
    for (const name of names.filter((n) => n !== '.' && n !== '..').sort()) {
      const path = dir + '/' + name, relative = prefix + name;
      if (FS.isDir(FS.stat(path).mode)) walk(path, relative + '/');
      else if (KEPT.test(relative)) files.push({ name: 'high/' + relative, bytes: FS.readFile(path) });
    }
  };
  walk(high, '');
  return files;
}

function today() {
  const d = new Date(), two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

export async function exportTables() {
  const files = await keptFiles();
  if (!files.some((f) => f.name.endsWith('.dat'))) {
    say('There is no table to export yet: this browser has kept no score.');
    return;
  }
  const link = document.createElement('a');
  link.href = URL.createObjectURL(zip(files));
  link.download = `poprange-tables-${today()}.zip`;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  const tables = files.filter((f) => f.name.endsWith('.dat')).length;
  say(`${tables} table${tables === 1 ? '' : 's'} and ${files.length - tables} kept recording${files.length - tables === 1 ? '' : 's'} ` +
      `exported as ${link.download}: "Import…" in another browser, or poprange --import ${link.download} on the desktop, takes them.`);
}

export async function importTables(file) {
  if (!file) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  // The game in play keeps its own copy of the folder: it ends (and saves) first.
  await stop();
  loading('Importing ' + file.name + '…');
  let result;
  try {
    // The program merges in the storage's turn and writes back in it: the
    // import is done once the storage has it.
    let synced = null;
    const stored = new Promise((done) => { synced = done; });
    result = await runProgram({ tables: true, importing: bytes }, { onNotice: () => {}, onSynced: () => synced() });
    if (result.m.userFolderMounted) await stored;
  } finally {
    loaded();
  }
  const words = result.out.concat(result.errors).map((l) => l.replace(/^poprange: /, '').replaceAll(GAME + '/import.zip', file.name)
    .replaceAll(USER + '/', ''));
  say(result.status === 0 ? `${file.name} imported. ${words.join(' ')}` : words.join(' '));
  if (state.run) $('again').hidden = false;
}
