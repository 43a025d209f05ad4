// What the game waits for: its notice over the picture and in the page's
// title; at the name entry on a touch screen, a text field whose keys go to
// the game, so that the device's keyboard opens.
import { $, touch } from './state.js';
import { layout } from './layout.js';

// The field holds one blank before the name, so that a device's Backspace
// has something to delete; what it gains or loses is sent on as the keys the
// game knows, and the field keeps showing the name typed (at most the
// game's 25 characters: maxlength counts the blank too).
const TYPING_REST = ' ';
let typed = '';

export function showNotice(text, typing) {
  const notice = $('notice');
  notice.textContent = text;
  notice.hidden = !text;
  document.title = text ? 'poprange \u2014 ' + text : 'poprange';
  const field = $('typing');
  const open = Boolean(typing && touch);
  const opening = open && $('typing-box').hidden;
  if (open !== !$('typing-box').hidden) {
    $('typing-box').hidden = !open;
    layout();
  }
  // A new notice at the same name entry keeps what was typed.
  if (opening) {
    typed = '';
    field.value = TYPING_REST;
  }
  if (open) {
    field.focus();
  } else if (document.activeElement === field) {
    field.blur();
  }
}

// The field is open: its keys are a touch screen's own keyboard's.
export function fieldOpen() { return !$('typing-box').hidden; }

function typeKey(key) {
  window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
}

export function wireTyping() {
  const field = $('typing');
  field.addEventListener('keydown', (e) => {
    // Enter ends the name; the rest comes as the field's text.
    e.stopPropagation();
    if (e.key === 'Enter') {
      e.preventDefault();
      typeKey('Enter');
    }
  });
  field.addEventListener('input', () => {
    // Whatever changed (a key, a word the keyboard put in whole or
    // corrected) goes as the Backspaces and the keys that make it.
    const text = field.value.startsWith(TYPING_REST) ? field.value.slice(TYPING_REST.length) : field.value;
    let same = 0;
    while (same < typed.length && same < text.length && typed[same] === text[same]) ++same;
    for (let i = same; i < typed.length; ++i) typeKey('Backspace');
    // The blank itself rubbed out: a Backspace at an empty name.
    if (!field.value) typeKey('Backspace');
    for (const c of text.slice(same)) typeKey(c);
    typed = text;
    field.value = TYPING_REST + typed;
  });
  $('typing-box').addEventListener('submit', (e) => { e.preventDefault(); typeKey('Enter'); });
}
