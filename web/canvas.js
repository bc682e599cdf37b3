// SPDX-License-Identifier: MIT
// canvas.js -- the game's picture on the canvas: as large as the stage
// allows, each pixel of the screen showing one pixel of the picture (the
// browser's nearest-neighbour scaling, to a size of whole device pixels), and
// each frame the game presents copied in whole.

export const canvas = document.getElementById('picture');
const context = canvas.getContext('2d', { alpha: false });
const stage = document.getElementById('stage');
let image = null;

// The picture as large as fits the stage, never smoothed; its size in CSS
// pixels a whole number of the screen's own, so that no pixel of it is
// shared between two of the picture's.
function fit() {
  const ratio = window.devicePixelRatio || 1;
  const scale = Math.min(stage.clientWidth / canvas.width, stage.clientHeight / canvas.height);
  if (!(scale > 0)) {
    return;
  }
  canvas.style.width = Math.floor(canvas.width * scale * ratio) / ratio + 'px';
  canvas.style.height = Math.floor(canvas.height * scale * ratio) / ratio + 'px';
}
window.addEventListener('resize', fit);
new ResizeObserver(fit).observe(stage);
fit();

// The picture is the game's size (index.html's canvas has it from the start).
export function sizePicture(width, height) {
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    image = null;
    fit();
  }
}

export function present(pixels, width, height) {
  if (image === null) {
    image = context.createImageData(width, height);
  }
  image.data.set(pixels);
  context.putImageData(image, 0, 0);
}

// A pointer event's place in the picture's pixels, held to the picture.
export function picturePoint(event) {
  const box = canvas.getBoundingClientRect();
  const x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
  const y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
  return [Math.min(Math.max(x, 0), canvas.width - 1), Math.min(Math.max(y, 0), canvas.height - 1)];
}
