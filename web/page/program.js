// One run of the program on a fresh instance of the module: its files, its
// arguments, its status and what it wrote to the standard streams.
import { $, DATA, GAME, USER, params, say, state } from './state.js';
import { fetchGame } from './wasm.js';
import { showNotice } from './notice.js';
import { keepOwed, settleOwed } from './owed.js';

export function sheetName(fileName) {
  return fileName.replace(/\.(bmp|png)$/i, '').toUpperCase().replace(/[^A-Z0-9_-]/g, '') || 'MINE';
}

// What the sheet's bytes are, whatever the file was called.
function sheetEnding(bytes) {
  return bytes && bytes.length > 4 && bytes[0] === 0x89 && bytes[1] === 0x50 && bytes[2] === 0x4e ? '.png' : '.bmp';
}

// The files a page kept at its last save when it went before the browser's
// storage had them (web_library.js, poprangeKeep), each put back unless the
// storage holds a newer one. Whether any was.
const PENDING = 'poprange-pending';
function takeBackPending(FS) {
  let pending = null;
  try { pending = JSON.parse(localStorage.getItem(PENDING) || 'null'); } catch (e) { return false; }
  if (!pending || !pending.files) return false;
  let any = false;
  for (const [path, file] of Object.entries(pending.files)) {
    const at = USER + path;
    let newer = false;
    try { newer = FS.stat(at).mtime.getTime() >= file.time; } catch (e) { /* not there */ }
    if (newer) continue;
    const text = atob(file.data);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    FS.mkdirTree(at.substring(0, at.lastIndexOf('/')));
    FS.writeFile(at, bytes);
    FS.utime(at, file.time, file.time);
    any = true;
  }
  if (!any) localStorage.removeItem(PENDING);
  return any ? pending.at : null;
}

// What the browser's storage holds as this tab has it now, whole (after an
// exchange either way): each file's time. The take-in before a save follows
// what another tab removed from it (web_library.js, poprangeMergeIn).
export function noteStored(m) {
  const mount = m.FS.lookupPath(USER).node.mount;
  m.FS.filesystems.IDBFS.getLocalSet(mount, (error, local) => {
    if (error) return;
    m.stored = {};
    for (const [path, entry] of Object.entries(local.entries)) m.stored[path] = +entry.timestamp;
  });
}

function prepareFiles(m, run) {
  const FS = m.FS;
  FS.mkdir(GAME);
  FS.mkdir(DATA);
  FS.mkdir(DATA + '/gfx');
  if (run.sheet) FS.writeFile(DATA + '/gfx/' + run.theme + sheetEnding(run.sheet), run.sheet);
  if (run.check || run.convert) {
    FS.writeFile(GAME + '/' + (run.check || run.convert), run.sheet);
    return;
  }
  if (run.replay) {
    // A replay keeps to a table of its own, empty as on a fresh desktop.
    FS.writeFile(GAME + '/replay.rec', run.replay);
    return;
  }
  if (run.importing) FS.writeFile(GAME + '/import.zip', run.importing);
  FS.chmod(DATA + '/gfx', 0o555);
  FS.chmod(DATA, 0o555);
  FS.mkdirTree(USER);
  FS.mount(FS.filesystems.IDBFS, {}, USER);
  m.addRunDependency('user folder');
  FS.syncfs(true, (error) => {
    if (error) {
      say('The scores cannot be kept in this browser: ' + error);
      m.removeRunDependency('user folder');
      return;
    }
    m.userFolder = USER;
    m.userFolderMounted = true;
    m.noteStored = () => noteStored(m);
    m.noteStored();
    const taken = takeBackPending(FS);
    if (!taken) {
      m.removeRunDependency('user folder');
      return;
    }
    // What a page gone too soon kept is in the browser's storage before the game reads it.
    FS.syncfs(false, (lost) => {
      if (!lost) m.noteStored();
      try {
        const now = JSON.parse(localStorage.getItem(PENDING) || 'null');
        if (!lost && now && now.at === taken) localStorage.removeItem(PENDING);
      } catch (e) { /* kept for the next visit */ }
      m.removeRunDependency('user folder');
    });
  });
}

function argumentsFor(run) {
  if (run.check) return ['--check-theme', GAME + '/' + run.check];
  if (run.convert) return ['--convert-sheet', GAME + '/' + run.convert, GAME + '/converted.bmp'];
  // The tables alone: the program says its version (the page reads the
  // folder), or merges an archive into them.
  if (run.tables) return run.importing ? ['--data', DATA, '--import', GAME + '/import.zip'] : ['--version'];
  const args = ['--data', DATA];
  // A replay is watched as on the desktop: Space pauses, the arrows change the speed.
  if (run.replay) {
    args.push('--replay', GAME + '/replay.rec', run.theme);
    return args;
  }
  args.push('--record', GAME + '/recording.rec');
  if (params.get('trace') === '1') args.push('--trace', GAME + '/trace.jsonl');
  // A board's seed, when the game is played for one; else one the address names.
  const seed = run.boardSeed ? String(run.boardSeed.seed) : params.get('seed');
  if (seed) args.push('--seed', seed);
  // Its token goes in the recording's header, so the game carries its seed's proof.
  if (run.boardSeed) args.push('--seed-token', run.boardSeed.token);
  args.push(run.theme);
  return args;
}

// What main returns when the run goes on in the page's animation frames;
// its status comes to Module.onEnded when the run is over.
const STILL_RUNNING = -100;

// Main's own end, or the run's when main left it going.
function runMain(m, args) {
  const all = ['poprange', ...args];
  const argv = m._malloc(4 * (all.length + 1));
  all.forEach((text, i) => {
    const size = m.lengthBytesUTF8(text) + 1;
    const at = m._malloc(size);
    m.stringToUTF8(text, at, size);
    m.HEAP32[(argv >> 2) + i] = at;
  });
  m.HEAP32[(argv >> 2) + all.length] = 0;
  return new Promise((resolve) => {
    m.onEnded = resolve;
    const status = m.ccall('main', 'number', ['number', 'number'], [all.length, argv]);
    if (status !== STILL_RUNNING) resolve(status);
  });
}

export async function runProgram(run, hooks = {}) {
  const wasm = await fetchGame();
  const out = [], errors = [];
  const m = {
    canvas: $('picture'),
    audio: state.audio,
    noInitialRun: true,
    wasmBinary: wasm,
    preRun: [(m) => prepareFiles(m, run)],
    print: (text) => { console.log(text); out.push(text); },
    printErr: (text) => { console.warn(text); errors.push(text); },
    ...hooks,
  };
  m.onNotice = hooks.onNotice || showNotice;
  m.onText = (text) => { $('screen-text').textContent = text; };
  keepOwed(m);
  const module = await window.createPoprange(m);
  // A score a page that went before its save owed goes in first.
  await settleOwed(m);
  if (hooks.onModule) hooks.onModule(m);
  const status = await runMain(module, argumentsFor(run));
  return { status, out, errors, m };
}

// Asks the running game to stop (its waits return the window's close) and
// waits for its end.
export async function stop() {
  if (!state.game) return;
  state.game.stopAsked = true;
  await state.exited;
}
