// The theme list: the shipped themes and the sheets of one's own, the
// address keeping the choice.
import { $, keepInAddress, state } from './state.js';
import { start } from './game.js';

export function showTheme(name, label) {
  const theme = $('theme');
  let option = [...theme.options].find((o) => o.value === name);
  if (!option) {
    option = new Option(label || name, name);
    theme.add(option);
  }
  theme.value = name;
}

export function chooseTheme(name) {
  keepInAddress('theme', name);
  const own = state.own.get(name);
  start(own ? { theme: name, sheet: own.bytes } : { theme: name });
}

// The first of the shipped themes, where a choice is given up.
export function chooseFirstTheme() { chooseTheme(state.themes[0] || 'RANGE'); }
