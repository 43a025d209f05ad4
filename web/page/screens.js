// What each of the game's screens shows: the hints of which hand does what
// there, and only the controls that work there. The screens:
//   before  the page waits for the click that starts the game
//   watch   the same, for a game shared as a link
//   play    a game in play (its loading too)
//   wait    the game waits for a click or a key (time's up, the table)
//   name    the name entry
//   replay  a recording watched
//   over    the program has ended; its last picture stays
import { $, state, touch } from './state.js';
import { layout } from './layout.js';
import { playScreen } from './locks.js';
import { showNotice } from './notice.js';

// The hints name the device in hand as the game's notices do: the one the
// game says was used last, and before a game has said, the page's guess.
const hints = {
  touch: {
    before: 'tap the picture to play',
    watch: 'tap the picture to watch the game',
    play: 'finger: aim · tap: fire · two-finger tap: reload an empty magazine · End the game: stop early',
    wait: 'tap the picture to go on',
    name: 'type your name in the field, then Done',
    replay: 'tap: pause · Stop watching: end it',
    over: '',
  },
  keys: {
    before: 'click the picture to play, or press a key while it has the focus',
    watch: 'click the picture to watch the game, or press a key while it has the focus',
    play: 'mouse: aim · left button: fire · right button: reload an empty magazine · Esc: end the game',
    wait: 'click the picture or press a key to go on',
    name: 'type your name · Backspace: rub out · Enter: done',
    replay: 'Space: pause · right arrow: faster · left arrow: slower · Esc: stop watching',
    over: '',
  },
  pad: {
    before: 'press a button of the pad to play (its sound starts on a click or a key)',
    watch: 'press a button of the pad to watch the game',
    play: 'stick: aim · right trigger or A: fire · left trigger or X: reload an empty magazine · Back held: end the game',
    wait: 'press A to go on',
    name: 'up and down: turn the letter · right: the next · left: back · A: done',
    replay: 'A: pause · right on the d-pad: faster · left: slower · B: stop watching',
    over: '',
  },
};
// The notice over the picture before the first game, in the same hand's words.
const startWords = {
  touch: { before: 'Tap to play', watch: 'Tap to watch the game' },
  keys: { before: 'Click or tap to play', watch: 'Click or tap to watch the game' },
  pad: { before: 'Press a button of the pad to play', watch: 'Press a button of the pad to watch the game' },
};
// With a finger as a touchpad.
const touchpadPlay = 'drag: aim · tap: fire · two-finger tap: reload an empty magazine · End the game: stop early';

function padInHand() {
  return [...(navigator.getGamepads ? navigator.getGamepads() : [])].some((pad) => pad && pad.connected);
}

export function deviceInHand() {
  if (state.device) return state.device;
  return padInHand() ? 'pad' : touch ? 'touch' : 'keys';
}

function hintFor(name) {
  const device = deviceInHand();
  if (device === 'touch' && name === 'play' && state.touchAim === 'touchpad') return touchpadPlay;
  return hints[device][name];
}

let shown = null;
let asking = false;  // the start notice is up

// The start notice of this screen (before or watch).
export function askToStart() {
  asking = true;
  showNotice(startWords[deviceInHand()][shown], false);
}

function sayDevice() {
  if (!shown) return;
  $('keys').textContent = hintFor(shown);
  if (asking && startWords.keys[shown] && $('notice').textContent) askToStart();
}

// A pad plugged in or pulled out changes the guess; the game names the
// device it sees used (keys, touch, pad).
for (const type of ['gamepadconnected', 'gamepaddisconnected']) window.addEventListener(type, sayDevice);

export function deviceUsed(device) {
  state.device = device;
  sayDevice();
}

export function currentScreen() { return shown; }

export function showScreen(name) {
  if (shown === name) return;
  shown = name;
  asking = false;
  const room = $('room');
  const before = $('side').offsetHeight;
  room.dataset.screen = name;
  playScreen(name);
  $('keys').textContent = hintFor(name);
  const end = $('end');
  end.hidden = name !== 'play' && name !== 'replay';
  end.textContent = name === 'replay' ? 'Stop watching' : 'End the game';
  if (name !== 'over') {
    for (const id of ['download', 'copy-link', 'again', 'send', 'send-name-box', 'sent']) $(id).hidden = true;
  }
  // The device's keyboard takes half a phone's screen: the name entry
  // keeps to the picture and the name.
  $('controls').hidden = touch && name === 'name';
  $('game-buttons').hidden = touch && name === 'name';
  if ($('side').offsetHeight !== before) layout();
}
