// The line that says which hand does what.
import { $, touch } from './state.js';

export function showKeys(playing) {
  let text;
  if (!playing) text = '';
  else if (touch) text = 'finger: aim · tap: fire · two-finger tap: reload an empty magazine · End the game: stop early';
  else text = 'mouse: aim · left button: fire · right button: reload an empty magazine · Esc: end the game';
  $('keys').textContent = text;
}
