// What the game waits for: its notice over the picture and in the page's
// title; at the name entry on a touch screen, a text field whose keys go to
// the game, so that the device's keyboard opens.
import { $, touch } from './state.js';
import { layout } from './layout.js';

// The field holds one blank, so that a device's Backspace has something to
// delete; what it gains or loses is sent on as the keys the game knows.
const TYPING_REST = ' ';

export function showNotice(text, typing) {
  const notice = $('notice');
  notice.textContent = text;
  notice.hidden = !text;
  document.title = text ? 'poprange \u2014 ' + text : 'poprange';
  const field = $('typing');
  const open = Boolean(typing && touch);
  if (open !== !$('typing-box').hidden) {
    $('typing-box').hidden = !open;
    layout();
  }
  if (open) {
    field.value = TYPING_REST;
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
    const text = field.value;
    if (text.length < TYPING_REST.length) typeKey('Backspace');
    for (const c of text.slice(TYPING_REST.length)) typeKey(c);
    field.value = TYPING_REST;
  });
  $('typing-box').addEventListener('submit', (e) => { e.preventDefault(); typeKey('Enter'); });
}
