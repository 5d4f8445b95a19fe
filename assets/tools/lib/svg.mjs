// Shared SVG helpers and the placement of the figure on the avatar canvas.
export const CANVAS = 1024;

// Ink colour of every outline. Multiplying it by any tint leaves it dark.
export const INK = '#1d1d1d';

// The head-and-hair artwork is drawn in a 980 unit square; this puts the head
// in the upper part of the canvas and leaves the lower quarter to the clothes.
export const FACE_TRANSFORM = 'translate(84 -8) scale(0.9) translate(10 -60)';

// The clothes artwork is drawn in its own 1744 unit square, bust at the
// bottom; scaled so that its neckline meets the neck of the head artwork.
export const BODY_TRANSFORM = 'translate(14 692) scale(0.72)';

export const face = (body) => `<g transform="${FACE_TRANSFORM}">${body}</g>`;
export const bust = (body) => `<g transform="${BODY_TRANSFORM}">${body}</g>`;

// Maps a point of the face artwork to canvas pixels.
export function facePoint(x, y) {
  return [84 + 0.9 * (x + 10), -8 + 0.9 * (y - 60)];
}

export function hex(c) {
  const n = parseInt(c.slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255].map((v) => v / 255);
}

let tintSeq = 0;
// Multiplies a group by a colour, the way the app tints a part image. The
// filter works on the region given in canvas coordinates (the whole canvas
// unless told); keeping it to the area that is rendered keeps it cheap.
export function tinted(body, colour, [x, y, w, h] = [0, 0, CANVAS, CANVAS]) {
  if (!colour || colour.toLowerCase() === '#ffffff') return body;
  const [r, g, b] = hex(colour);
  const id = `tint${tintSeq++}`;
  return `<filter id="${id}" x="${x}" y="${y}" width="${w}" height="${h}" filterUnits="userSpaceOnUse" color-interpolation-filters="sRGB">` +
    `<feColorMatrix type="matrix" values="${r} 0 0 0 0 0 ${g} 0 0 0 0 0 ${b} 0 0 0 0 0 1 0"/></filter>` +
    `<g filter="url(#${id})">${body}</g>`;
}

// Replaces the artwork's pure black with the shared ink colour.
export function inked(svg, ink = INK) {
  return svg.replace(/fill="#000"/g, `fill="${ink}"`).replace(/stroke="#000"/g, `stroke="${ink}"`);
}

// Gives flat filled shapes an outline that lies under the fill, so that thin
// strands keep their width and the outline shows only outside the shape.
export function outlined(svg, sentinel, fill, ink = INK, width = 11) {
  return svg.split(`fill="${sentinel}"`).join(
    `fill="${fill}" stroke="${ink}" stroke-width="${width}" stroke-linejoin="round" paint-order="stroke"`);
}
