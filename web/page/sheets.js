// A sheet of one's own: the checker's word on it first, then the game; a
// picture in other colours the game's own converter puts on the template's
// palette, here in the page as on the desktop.
import { GAME, say, state } from './state.js';
import { loading, loaded } from './loading.js';
import { runProgram, sheetName, stop } from './program.js';
import { start } from './game.js';
import { chooseFirstTheme, showTheme } from './themes.js';
import { showFindings } from './findings.js';

export async function openSheet(file) {
  if (!file) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  const theme = sheetName(file.name);
  await stop();
  const checked = await checkSheet(file.name, bytes).catch(() => null);
  state.own.set(theme, { bytes, fileName: file.name });
  const play = () => {
    showTheme(theme, theme + ' (your sheet)');
    start({ theme, sheet: bytes });
  };
  if (!checked || checked.status === 0) {
    play();
    return;
  }
  const lines = checked.out.concat(checked.errors).filter((l) => l.trim() !== '');
  // The checker's status: 1 for findings, 2 for a sheet it refuses.
  const refused = checked.status >= 2;
  const convert = refused && lines.some((l) => l.includes('--convert-sheet')) ? () => convertSheet(file.name, bytes) : null;
  showFindings(file.name, lines, refused, { play, convert, cancel: chooseFirstTheme });
}

async function convertSheet(fileName, bytes) {
  loading('Converting ' + fileName + '…');
  let result;
  try {
    result = await runProgram({ convert: fileName.replace(/[/\\]/g, '_') || 'sheet.bmp', sheet: bytes, theme: 'MINE' });
  } finally {
    loaded();
  }
  let converted = null;
  try { converted = result.m.FS.readFile(GAME + '/converted.bmp'); } catch (e) { converted = null; }
  if (result.status !== 0 || !converted) {
    say(`${fileName} could not be converted: ` + result.out.concat(result.errors).join(' '));
    return;
  }
  const name = fileName.replace(/\.(bmp|png)$/i, '') + '.bmp';
  await openSheet(new File([converted], name));
}

async function checkSheet(fileName, bytes) {
  // The file as it was given, so that the checker names it so.
  const check = fileName.replace(/[/\\]/g, '_') || 'sheet.bmp';
  loading('Checking ' + fileName + '…');
  try {
    return await runProgram({ check, sheet: bytes, theme: sheetName(fileName) });
  } finally {
    loaded();
  }
}
