// SPDX-License-Identifier: MIT
// canvas.js -- the game's picture on the canvas: scaled by whole steps to
// fit the stage, and each frame the game presents copied in whole.

export const canvas = document.getElementById('picture');
const context = canvas.getContext('2d', { alpha: false });
const stage = document.getElementById('stage');
let image = null;

// The largest whole scale that fits the stage; on a stage smaller than the
// picture, the picture fits it, still without smoothing.
function fit() {
  const width = stage.clientWidth;
  const height = stage.clientHeight;
  let scale = Math.floor(Math.min(width / canvas.width, height / canvas.height));
  if (scale < 1) {
    scale = Math.min(width / canvas.width, height / canvas.height);
  }
  canvas.style.width = canvas.width * scale + 'px';
  canvas.style.height = canvas.height * scale + 'px';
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
