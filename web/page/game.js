// The game in play: one at a time, each on a fresh instance of the module,
// with the page's controls and words following its start and its end.
import { $, forTools, say, state } from './state.js';
import { cannotRun, loading, loaded } from './loading.js';
import { drawView, layout } from './layout.js';
import { deviceUsed, showScreen } from './screens.js';
import { fieldOpen, showNotice } from './notice.js';
import { runProgram, stop } from './program.js';
import { hideRecording, hideTable, offerRecording, offerTable } from './recording.js';
import { askSeed, hideSending, offerSending } from './board.js';
import { reloadInto } from './offline.js';
import { recordingWords, refusedLink } from './link.js';
import { SILENT_START } from './gesture.js';

// Closed or reloaded with a game at its end: its score is saved first, with
// the name typed so far, and the save kept at once in the page's own
// synchronous store, which the next visit puts into the table (program.js):
// the browser's storage may not have it before the page is gone. Nothing
// may wait now.
window.addEventListener('pagehide', () => {
  const m = state.game;
  if (!m || typeof m._poprange_end_now !== 'function') return;
  m.leaving = true;
  m._poprange_end_now();
});

export async function start(run) {
  state.begun = true;
  forTools.begun = true;
  showNotice('', false);
  await stop();
  if (state.updated) {
    // Everything anew from the new version rather than old code with new files.
    reloadInto(run);
    return;
  }
  hideRecording();
  hideTable();
  hideSending();
  $('again').hidden = true;
  $('findings').hidden = true;
  // A game a gamepad started has no sound until a click or a key.
  say(state.silentStart ? SILENT_START : '');
  state.silentStart = false;
  if (!run.sheet) {
    loading('Loading the theme ' + run.theme + '…');
    const answer = await fetch('gfx/' + encodeURIComponent(run.theme) + '.bmp').catch(() => null);
    // No sheet: the game itself says so, on its own screen.
    if (answer && answer.ok) run.sheet = new Uint8Array(await answer.arrayBuffer());
  }
  // A game for a board is played on a seed the board gives.
  if (!run.replay && !run.check && !run.convert) run.boardSeed = await askSeed();
  let finished;
  state.exited = new Promise((resolve) => { finished = resolve; });
  let m = null;
  const errors = [];
  function end(status, problem) {
    if (state.game === m) state.game = null;
    if (problem) errors.push(problem);
    if (run.link && status !== 0 && errors.length) say(refusedLink(errors));
    else say((run.replay && run.name ? recordingWords(errors, run.name) : errors).join('\n'));
    showScreen('over');
    if (!run.replay && status >= 0 && m) offerRecording(m, run);
    if (!run.replay && m) offerSending(m, status, Boolean(run.nameTyped));
    $('again').hidden = false;
    finished({ status, errors });
  }
  run.started = new Date();
  state.run = run;
  try {
    const result = await runProgram(run, {
      onPictureSize: layout,
      onPictureShown: drawView,
      printErr: (text) => { console.warn(text); errors.push(text); },
      onAbort: (what) => end(-1, 'The game stopped: ' + what),
      // Quota, or a private window that keeps nothing: said here, not only
      // on the console, with the table and (at the end) the recording to
      // download.
      onStorageError: (why) => {
        const words = 'This browser did not keep the scores (' + why + '): download the table' +
          (run.replay ? '' : ' and the recording') + ' to keep them.';
        if (!errors.includes(words)) errors.push(words);
        say(errors.join('\n'));
        if (m) offerTable(m, run);
      },
      // The game's waits say which screen is up.
      onNotice: (text, typing) => {
        showNotice(text, typing);
        if (typing) run.nameTyped = true;
        if (!run.replay) showScreen(typing ? 'name' : text ? 'wait' : 'play');
      },
      onDevice: deviceUsed,
      onModule: (module) => {
        m = module;
        m.touchAim = state.touchAim;
        // The device that started this game, for its first words: the one
        // used last, or the gesture's.
        m.startedBy = state.device || state.startedBy;
        m.fieldOpen = fieldOpen;
        state.game = m;
        forTools.game = m;
        forTools.theme = run.theme;
        forTools.replaying = Boolean(run.replay);
        forTools.exited = state.exited;
        loaded();
        showScreen(run.replay ? 'replay' : 'play');
      },
    });
    showNotice('', false);
    end(result.status);
  } catch (e) {
    if (!m) cannotRun(e.message || String(e));
    end(-1, m ? 'The game stopped: ' + e : '');
  }
}

// Another game of the same theme and sheet.
export function again() { start({ theme: state.run.theme, sheet: state.run.sheet }); }
