// The picture's size and place: the largest whole multiple of it that fits,
// and the 4:3 view drawn from it.
import { $, state, touch } from './state.js';

const screen = $('screen'), picture = $('picture'), view = $('view');

// The part of the screen in sight: the visual viewport, which the device's
// keyboard shortens (a pinch zoom is the visitor's own and changes nothing).
function inSight() {
  const vv = window.visualViewport;
  if (!vv || vv.scale > 1.01) return { x: 0, y: 0, w: window.innerWidth, h: window.innerHeight, squeezed: false };
  const squeezed = vv.height < window.innerHeight - 1 || vv.width < window.innerWidth - 1;
  return { x: vv.offsetLeft, y: vv.offsetTop, w: vv.width, h: vv.height, squeezed };
}

export function layout() {
  const ratio = window.devicePixelRatio || 1;
  const w = picture.width, h = picture.height;
  const look43 = state.aspect && w === 320;
  const shapeH = look43 ? 240 : h;
  const full = document.fullscreenElement != null;
  const room = $('room'), side = $('side');
  const sight = inSight();
  // Over what is in sight while the keyboard covers the rest.
  const squeezed = sight.squeezed && !full;
  room.classList.toggle('squeezed', squeezed);
  room.style.left = squeezed ? sight.x + 'px' : '';
  room.style.top = squeezed ? sight.y + 'px' : '';
  room.style.width = squeezed ? sight.w + 'px' : '';
  room.style.height = squeezed ? sight.h + 'px' : '';
  // Sideways on a phone the controls go beside the picture, which then has
  // the whole height.
  const beside = !full && sight.w > 1.5 * sight.h && sight.h < 560;
  room.classList.toggle('beside', beside);
  side.style.maxHeight = beside ? sight.h + 'px' : '';
  let roomW = sight.w, roomH = sight.h;
  if (beside) {
    roomW -= (parseFloat(getComputedStyle(side).minWidth) || 168) + 20;
    roomH -= 4;
  } else if (!full) {
    roomH = Math.max(roomH - (side.offsetHeight + 16), 60);
  }
  const fit = Math.min((roomW * ratio) / w, (roomH * ratio) / shapeH);
  let scale = Math.floor(fit);
  // A whole multiple keeps every pixel square; on a dense touch screen, or
  // when the whole multiple would leave much of the room empty, all of the
  // room is worth more.
  const stretch = scale < 1 || ((touch || beside) && !full && scale < fit * 0.92);
  const f = stretch ? fit : scale;
  const cssW = (w * f) / ratio, cssH = (shapeH * f) / ratio;
  scale = Math.max(scale, 1);
  screen.style.width = cssW + 'px';
  screen.style.height = cssH + 'px';
  // The notice keeps to a small picture's foot rather than cover it.
  $('notice').style.fontSize = Math.max(11, Math.min(16, cssH / 14)) + 'px';
  screen.classList.toggle('playing', w === 320);
  picture.hidden = look43;
  view.hidden = !look43;
  if (look43) {
    view.width = w * scale;
    view.height = h * scale;
    drawView();
  }
}

export function drawView() {
  if (view.hidden) return;
  const c = view.getContext('2d');
  c.imageSmoothingEnabled = false;
  c.drawImage(picture, 0, 0, view.width, view.height);
}
