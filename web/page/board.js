// The board of best games this page sends to: the one that serves it
// (poprange-board serves the page at /play/), or the one its settings name
// (board.json beside the page: {"board": "https://..."}, which that board
// must allow as an origin and the page's connect-src must name). Nothing is
// sent unless the player presses "Send to the board".
import { $, GAME } from './state.js';

let board = null;   // the board's address, ending in '/', once found
let recording = null;
let nameOffered = false;  // the game holds no typed name: the sender may give one

async function answerOf(url, options) {
  const answer = await fetch(url, options).catch(() => null);
  return answer && answer.ok ? answer.json().catch(() => null) : null;
}

export async function findBoard() {
  const named = await answerOf('board.json', { cache: 'no-cache' });
  if (named && typeof named.board === 'string' && /^https?:\/\//.test(named.board)) {
    board = named.board.replace(/\/*$/, '/');
    return;
  }
  const served = await answerOf('../api/board', { cache: 'no-cache' });
  if (served && served.board === 'poprange-board') board = new URL('../', location.href).href;
}

// A seed the board signs, for a game played for it: {seed, token}, or null
// (no board, or none given within a few seconds: the game is played on the
// clock's seed, and sent unseeded).
export async function askSeed() {
  if (!board) return null;
  const timeout = new Promise((done) => setTimeout(() => done(null), 3000));
  const given = await Promise.race([answerOf(board + 'api/seeds', { method: 'POST' }), timeout]);
  // The token goes in the recording's header as the game reads it: the seed, then letters, digits and dots.
  if (!given || !Number.isInteger(given.seed) || typeof given.token !== 'string') return null;
  return given.token.startsWith(given.seed + '.') && /^[0-9A-Za-z.]{1,120}$/.test(given.token) ? given : null;
}

// After a game: its recording, to send when asked (the board itself says
// so when the game did not run to its end). A board's seed and its token
// are in the recording's own header. A game that asked for no name holds
// none: the sender is told so before it goes, and may give one.
export function offerSending(m, status, nameTyped) {
  recording = null;
  nameOffered = !nameTyped;
  if (!board || status < 0 || !m.framesShown) return;
  try { recording = m.FS.readFile(GAME + '/recording.rec'); } catch (e) { return; }
  $('send').hidden = false;
  $('send-name-box').hidden = !nameOffered;
  if (nameOffered) {
    tell('This game earned no place in your table, so no name was typed in it: it goes to the board under ' +
         'the name you give here, or without a name.');
  }
}

export function hideSending() {
  $('send').hidden = true;
  $('send-name-box').hidden = true;
}

function tell(text, link) {
  const said = $('sent');
  said.textContent = text;
  if (link) {
    const a = document.createElement('a');
    a.href = link;
    a.textContent = 'the board';
    said.append(' ', a);
  }
  said.hidden = false;
}

async function send() {
  const given = nameOffered ? $('send-name').value.trim() : '';
  hideSending();
  tell('Sending the game to the board…');
  const named = given ? '?name=' + encodeURIComponent(given) : '';
  const answer = await fetch(board + 'api/games' + named, {
    method: 'POST', body: recording, headers: { 'Content-Type': 'application/octet-stream' },
  }).catch(() => null);
  if (!answer) {
    tell('The board cannot be reached; the game was not sent.');
    $('send').hidden = false;
    $('send-name-box').hidden = !nameOffered;
    return;
  }
  const text = await answer.text();
  let json = null;
  try { json = JSON.parse(text); } catch (e) { /* a plain answer */ }
  if ((answer.status === 201 || answer.status === 200) && json) {
    const where = json.place ? `place ${json.place} of ${json.theme}` :
      `${json.theme}, not ranked${json.seedNote ? ' (' + json.seedNote + ')' : ''}`;
    tell(`${answer.status === 201 ? 'On the board' : 'On the board already'}: ${where} (game ${json.id}). See`,
         board);
  } else if (json && json.reason) {
    tell(`The board refused it${json.frame !== null ? ' at frame ' + json.frame : ''}: ${json.reason}`);
  } else {
    tell(`The board answered ${answer.status}: ${text.split('\n')[0]}`);
  }
}

export function wireBoard() {
  $('send').addEventListener('click', (e) => { e.target.blur(); send(); });
  // The name's keys are the field's, not the game's; Enter sends.
  $('send-name').addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Enter') { e.preventDefault(); send(); }
  });
}

