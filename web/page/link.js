// A game shared as a link: its compressed recording in the address
// (#replay=, base64url), when it is short enough for every browser to keep
// the address whole; opening the link watches it through the watch port,
// which checks it as any recording.
import { $, GAME, say } from './state.js';

// Under 8 KB of recording the address stays under 11 000 characters, well
// inside what browsers, chat programs and mail keep.
export const LINK_LIMIT = 8192;
const KEY = '#replay=';

export function toBase64url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The bytes, or null for text that is no base64url.
export function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  const padded = text.replace(/-/g, '+').replace(/_/g, '/') + '==='.slice((text.length + 3) % 4);
  const raw = atob(padded);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

export function linkTo(bytes) {
  return location.origin + location.pathname + location.search + KEY + toBase64url(bytes);
}

// The recording a link carries: { bytes } or { problem } in words, or null
// when the address carries none.
export function recordingInAddress() {
  if (!location.hash.startsWith(KEY)) return null;
  const bytes = fromBase64url(location.hash.slice(KEY.length));
  if (!bytes || bytes.length === 0)
    return { problem: 'This link\'s game is damaged: the address holds letters no link of a game is made of. ' +
                      'Ask for the link again and open it whole.' };
  return { bytes };
}

// The recording the address names (?replay=PATH, as the board's "Watch"
// links do): { bytes, name }, { problem } in words, or null when it names
// none. Only a path of this site is fetched, never another site's address.
export async function recordingAsked(wanted) {
  if (!wanted) return null;
  let url = null;
  try { url = new URL(wanted, location.href); } catch (e) { /* said below */ }
  if (!url || url.origin !== location.origin) {
    return { problem: `The game to watch (${wanted}) is not on this site, and this page watches only its own site's ` +
                      'recordings: download it and open it with "Replay…".' };
  }
  const name = decodeURIComponent(url.pathname.slice(url.pathname.lastIndexOf('/') + 1)) || url.pathname;
  const answer = await fetch(url, { cache: 'no-cache' }).catch(() => null);
  if (!answer || !answer.ok) {
    return { problem: `The game to watch, ${name}, cannot be fetched: ` +
                      (answer ? `the site answered ${answer.status}.` : 'the site cannot be reached.') };
  }
  return { bytes: new Uint8Array(await answer.arrayBuffer()), name };
}

// The address without the game, once it is being watched: a reload plays.
export function forgetLink() {
  if (location.hash.startsWith(KEY)) history.replaceState(null, '', location.pathname + location.search);
}

// The game's words about the recording it was given, naming it as the
// player knows it rather than by the page's own path for it.
export function recordingWords(errors, name) {
  return errors.map((e) => e.replace(/^poprange: /, '').replaceAll(GAME + '/replay.rec', name));
}

// The words for a link whose recording the game refused.
export function refusedLink(errors) {
  let why = recordingWords(errors, 'the recording').join(' ').trim();
  if (!/[.!?]$/.test(why)) why += '.';
  return 'This link\'s game cannot be watched: ' + why + ' A link is often cut short when it is passed on: ' +
    'ask for it again and open it whole.';
}

let offered = null;

// "Copy link" after a game that fits in one.
export function offerLink(bytes) {
  offered = bytes.length < LINK_LIMIT ? bytes : null;
  $('copy-link').hidden = !offered;
}

export function hideLink() { $('copy-link').hidden = true; }

export async function copyLink() {
  if (!offered) return;
  const link = linkTo(offered);
  window.poprange.link = link;
  try {
    await navigator.clipboard.writeText(link);
    say('The link to this game is copied: whoever opens it watches the game.');
  } catch (e) {
    // No clipboard here (a page not served over https, say): the address bar has it.
    history.replaceState(null, '', link);
    say('The link to this game is in the address bar: copy it from there.');
  }
}
