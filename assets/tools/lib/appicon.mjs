// The application's icon: a portrait of the pack's own default parts on a
// round badge, as a scalable SVG for the desktop's icon theme and as PNGs at
// the theme's fixed sizes (and for the window).
import fs from 'node:fs';
import path from 'node:path';
import { PART_PALETTE } from './catalogue.mjs';
import { tinted } from './svg.mjs';

export const APP_ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512];

// The square of the canvas that the badge fills: the head and shoulders.
const VIEW = [82, 100, 860, 860];
const BADGE = { cx: 512, cy: 530, r: 422 };

// Parts in drawing order with the colours the app would tint them in.
const FIGURE = [
  ['hairback', 0, '#6b3e26'],
  ['head', 0, '#f1c5a4'],
  ['clothes', 0, '#2f7fd8'],
  ['nose', 0, '#f1c5a4'],
  ['eyes', 0, null],
  ['eyebrows', 0, '#6b3e26'],
  ['mouth', 0, null],
  ['hairfront', 0, '#6b3e26'],
];

export function appIconBody(leaves) {
  const { cx, cy, r } = BADGE;
  const figure = FIGURE.map(([title, n, colour]) => {
    const leaf = leaves.get(title);
    if (!leaf) throw new Error(`the app icon needs the layer ${title}`);
    return tinted(leaf.draw(n, PART_PALETTE), colour, VIEW);
  }).join('');
  return '<defs><linearGradient id="appIconSky" x1="0" y1="0" x2="0" y2="1">' +
    '<stop offset="0" stop-color="#ffd9a8"/><stop offset="1" stop-color="#ff8a6b"/></linearGradient>' +
    `<clipPath id="appIconBadge"><circle cx="${cx}" cy="${cy}" r="${r}"/></clipPath></defs>` +
    `<circle cx="${cx}" cy="${cy}" r="${r}" fill="url(#appIconSky)"/>` +
    `<g clip-path="url(#appIconBadge)">${figure}</g>` +
    `<circle cx="${cx}" cy="${cy}" r="${r - 8}" fill="none" stroke="#ffffff" stroke-width="16" stroke-opacity="0.9"/>`;
}

// Writes app/icon.svg and returns the render jobs of app/icon-N.png.
export function appIconJobs(dir, leaves) {
  const body = appIconBody(leaves);
  const [x, y, w, h] = VIEW;
  fs.mkdirSync(path.join(dir, 'app'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'app', 'icon.svg'),
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="${x} ${y} ${w} ${h}" width="128" height="128">${body}</svg>\n`);
  return APP_ICON_SIZES.map((size) => ({
    type: 'view', body, view: VIEW, size, out: path.join(dir, 'app', `icon-${size}.png`),
  }));
}
