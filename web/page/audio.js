// The page's sound: browsers allow it only after a gesture.
import { state } from './state.js';

export function wakeAudio() {
  const Audio = window.AudioContext || window.webkitAudioContext;
  if (!Audio) return;
  if (!state.audio) state.audio = new Audio();
  if (state.audio.state === 'suspended') state.audio.resume();
  if (state.game) state.game.audio = state.audio;
}
