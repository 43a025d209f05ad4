// The picture's size and place: the largest whole multiple of it that fits,
// and the 4:3 view drawn from it.
import { $, state, touch } from './state.js';

const screen = $('screen'), picture = $('picture'), view = $('view');

export function layout() {
  const ratio = window.devicePixelRatio || 1;
  const w = picture.width, h = picture.height;
  const look43 = state.aspect && w === 320;
  const shapeH = look43 ? 240 : h;
  const full = document.fullscreenElement != null;
  const room = $('room');
  // Sideways on a phone the controls go beside the picture, which then has
  // the whole height.
  const beside = !full && window.innerWidth > window.innerHeight && window.innerHeight < 560;
  room.classList.toggle('beside', beside);
  let roomW = window.innerWidth, roomH = window.innerHeight;
  if (beside) {
    roomW -= $('side').offsetWidth + 20;
    roomH -= 4;
  } else if (!full) {
    roomH = Math.max(roomH - ($('side').offsetHeight + $('typing-box').offsetHeight + 16), 100);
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
