// The recording of a game that was played, offered for download when it ends.
import { $, GAME, USER } from './state.js';
import { hideLink, offerLink } from './link.js';

function stamp(date) {
  const two = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}-${two(date.getHours())}${two(date.getMinutes())}`;
}

export function offerRecording(m, run) {
  // A game that never showed a frame has nothing worth watching.
  if (!m.framesShown) return;
  let bytes;
  try { bytes = m.FS.readFile(GAME + '/recording.rec'); } catch (e) { return; }
  const link = $('download');
  if (link.href) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.download = `poprange-${run.theme}-${stamp(run.started)}.rec`;
  link.hidden = false;
  offerLink(bytes);
}

export function hideRecording() {
  $('download').hidden = true;
  hideLink();
}

// The browser did not keep the table: it is offered as a file, as it stands
// in the game's memory, to put in high/ of a desktop game or keep.
export function offerTable(m, run) {
  let bytes;
  try { bytes = m.FS.readFile(USER + '/high/' + run.theme + '.dat'); } catch (e) { return; }
  const link = $('download-table');
  if (link.href) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.download = `${run.theme}.dat`;
  link.hidden = false;
}

export function hideTable() { $('download-table').hidden = true; }
