// The theme checker's word on a sheet of one's own: each kind of finding
// with the picture docs/themes.md gives of what players would see.
import { $, GAME, say } from './state.js';

const findingPictures = [
  [/not 320 x 200/, 'narrow'], [/: empty \(/, 'empty'], [/ transparent pixels/, 'holes'],
  [/outside slot 0's outline/, 'outline'], [/crosshair not centred/, 'off-centre'],
  [/no transparent pixel/, 'solid'], [/colours past the palette/, 'past-palette'],
  [/label plate/, 'plates'], [/edge line/, 'edges'], [/swatch .* is index 0/, 'swatch'],
  [/on text's ground/, 'text'], [/surrounded by entry/, 'transparent'],
  [/at another entry/, 'reordered'], [/24-bit|true colour|palette colours/, 'refused'],
];

// play goes on with the sheet, convert (or null) puts it on the palette,
// cancel gives it up.
export function showFindings(fileName, lines, refused, { play, convert, cancel }) {
  const box = $('findings');
  $('findings-title').textContent = refused
    ? `The game cannot play ${fileName}:`
    : `${fileName} plays, but players will see this:`;
  const list = $('findings-list');
  list.replaceChildren();
  const shown = new Set();
  for (const line of lines) {
    // The desktop's command for it is the button here.
    if (convert && /--convert-sheet|^To make a copy/.test(line)) continue;
    const item = document.createElement('li');
    // The checker starts its lines with the path it was given.
    item.textContent = line.replaceAll(GAME + '/', '');
    // One picture for each kind, beside its first line.
    const kind = (findingPictures.find(([pattern]) => pattern.test(line)) || [])[1];
    if (kind && !shown.has(kind)) {
      shown.add(kind);
      const picture = document.createElement('img');
      picture.src = 'findings/finding-' + kind + '.png';
      picture.alt = 'What players see of this';
      picture.className = 'finding';
      item.append(picture);
    }
    list.append(item);
  }
  if (refused && !convert) {
    const item = document.createElement('li');
    item.textContent = 'A sheet is a 320 × 200 picture with a palette of up to 256 colours, saved as BMP or PNG. ' +
      'An image editor can save one: in GIMP, Image › Mode › Indexed, then export as PNG.';
    list.append(item);
  }
  $('findings-play').hidden = refused && !convert;
  $('findings-play').textContent = convert ? 'Convert it to palette colours' : 'Play it anyway';
  $('findings-play').onclick = () => { box.hidden = true; if (convert) convert(); else play(); };
  $('findings-cancel').onclick = () => { box.hidden = true; cancel(); };
  box.hidden = false;
  say(refused ? `The game cannot play ${fileName}.` : `The theme checker has ${lines.filter((l) => !/: usable$/.test(l)).length} findings for ${fileName}.`);
  $(refused && !convert ? 'findings-cancel' : 'findings-play').focus();
}
