// The score a game owes its table from the time's-up until its save is in
// the browser's storage, kept however the browser goes (quit, or killed, at
// the wait after the game or during the name, with no page event to save
// it): in the page's synchronous store (localStorage), which a browser that
// quits writes out, and in IndexedDB, which a killed one has kept within
// milliseconds (localStorage only after some seconds). The next start puts
// each score whose page is gone into its table, in the storage's turn,
// before anything else; the program takes no game its table holds already,
// so each goes in once, whoever gets there first.
import { DATA, GAME, USER } from './state.js';

const PREFIX = 'poprange-owed-';

function base64(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

function bytes(text) {
  const raw = atob(text);
  const out = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; ++i) out[i] = raw.charCodeAt(i);
  return out;
}

// One request on the notes' own database; its result, or null when the
// browser keeps nothing there.
function inDatabase(mode, act) {
  return new Promise((done) => {
    let open;
    try { open = indexedDB.open('poprange-owed', 1); } catch { done(null); return; }
    open.onupgradeneeded = () => open.result.createObjectStore('notes');
    open.onerror = () => done(null);
    open.onsuccess = () => {
      const db = open.result;
      try {
        const tx = db.transaction('notes', mode);
        const request = act(tx.objectStore('notes'));
        tx.oncomplete = () => { db.close(); done(request.result); };
        tx.onerror = tx.onabort = () => { db.close(); done(null); };
      } catch { db.close(); done(null); }
    };
  });
}

// The run's note, from its first owing to its save. Its page holds a lock
// of the note's name meanwhile, so that another page's start knows it is
// not left behind.
export function keepOwed(m) {
  const id = Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);
  const key = PREFIX + id;
  let seq = 0, alive = null;
  m.onOwed = (owed) => {
    if (!alive && navigator.locks) {
      alive = { release: null };
      navigator.locks.request(key, () => new Promise((release) => { alive.release = release; })).catch(() => {});
    }
    const note = { id, seq: ++seq, theme: owed.theme, score: owed.score, name: base64(owed.name),
      recording: base64(owed.recording) };
    try { localStorage.setItem(key, JSON.stringify(note)); } catch { /* IndexedDB may keep it */ }
    inDatabase('readwrite', (notes) => notes.put(note, id));
  };
  m.onOwedSaved = () => {
    try { localStorage.removeItem(key); } catch { /* nothing kept there */ }
    inDatabase('readwrite', (notes) => notes.delete(id)).then(() => { if (alive && alive.release) alive.release(); });
  };
}

// The notes of pages that are gone, the latest of each.
async function notesLeft() {
  const notes = new Map();
  const take = (note) => {
    if (note && note.id && !(notes.has(note.id) && notes.get(note.id).seq >= note.seq)) notes.set(note.id, note);
  };
  try {
    for (let i = 0; i < localStorage.length; ++i) {
      const key = localStorage.key(i);
      if (key && key.startsWith(PREFIX)) take(JSON.parse(localStorage.getItem(key)));
    }
  } catch { /* none kept there */ }
  ((await inDatabase('readonly', (all) => all.getAll())) || []).forEach(take);
  const left = [];
  for (const note of notes.values()) {
    const gone = !navigator.locks ||
      await navigator.locks.request(PREFIX + note.id, { ifAvailable: true }, (lock) => lock !== null);
    if (gone) left.push(note);
  }
  return left;
}

function drop(id) {
  try { localStorage.removeItem(PREFIX + id); } catch { /* nothing kept there */ }
  return inDatabase('readwrite', (notes) => notes.delete(id));
}

// Each score left behind into its table: the tables read as the other tabs
// left them, the program's save, and the tables written back, in one turn.
export async function settleOwed(m) {
  if (!m.userFolderMounted) return;
  for (const note of await notesLeft()) {
    const settle = async () => {
      if (await new Promise((done) => m.FS.syncfs(true, done))) return false;
      m.noteStored();
      m.FS.mkdirTree(GAME + '/owed');
      m.FS.writeFile(GAME + '/owed/name', bytes(note.name));
      m.FS.writeFile(GAME + '/owed/recording', bytes(note.recording));
      const kept = m.ccall('poprange_settle_owed', 'number', ['string', 'string', 'string', 'number', 'string'],
        [DATA, USER, note.theme, note.score, GAME + '/owed']);
      if (kept !== 1 || await new Promise((done) => m.FS.syncfs(false, done))) return false;
      m.noteStored();
      return true;
    };
    const kept = navigator.locks ? await navigator.locks.request('poprange-tables', settle) : await settle();
    if (kept) await drop(note.id);
  }
}
