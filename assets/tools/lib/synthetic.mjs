// A synthetic catalogue of plain shapes for benchmarks of start-up and
// scrolling: N layers of M parts, with the same file layout and naming as
// the real pack. Layer 0 is the background; layer 1 has two child layers so
// that the child path is exercised; the other layers mix the selection
// flags.
import fs from 'node:fs';
import path from 'node:path';
import { CANVAS } from './svg.mjs';
import { layerDocument, mediaIcon, uiIcons, PREVIEW_SIZE, ICON_SIZE } from './pack.mjs';

function hsl(h, s, l) {
  return `hsl(${Math.round(h) % 360},${s}%,${l}%)`;
}

// Side and offsets of a part, spread over the canvas without randomness.
function placement(k, n) {
  const side = 64 + ((n * 37 + k * 53) % 449);
  const x = (n * 97 + k * 31) % (CANVAS - side + 1);
  const y = (n * 61 + k * 89) % (CANVAS - side + 1);
  return { side, x, y };
}

function shape(k, n, side) {
  const fill = hsl(n * 47 + k * 13, 65, 60);
  const r = side / 2;
  return n % 2
    ? `<circle cx="${r}" cy="${r}" r="${r - 2}" fill="${fill}" stroke="#333" stroke-width="4"/>`
    : `<rect x="2" y="2" width="${side - 4}" height="${side - 4}" rx="${side / 6}" fill="${fill}" stroke="#333" stroke-width="4"/>`;
}

export async function writeSynthetic(dir, pool, { layers: count, parts }) {
  if (count < 1 || parts < 1) throw new Error('a synthetic catalogue needs at least one layer and one part');
  const layers = [];
  for (let k = 0; k < count; k++) {
    const title = k === 0 ? 'background' : `layer${k}`;
    const l = { title, z: k * 10, count: parts, children: [] };
    if (k > 0 && k % 3 === 0) l.nullable = true;
    if (k > 0 && k % 5 === 0) l.multiselect = true;
    if (k > 0 && k % 4 === 0) { l.tag = `tag${k}`; l.colorize = true; }
    if (k === 1) {
      l.children = [
        { title: 'layer1back', z: 5, tag: 'layer1' },
        { title: 'layer1front', z: count * 10, tag: 'layer1' },
      ];
    }
    layers.push(l);
  }

  const jobs = [];
  const sizes = [];
  layers.forEach((l, k) => {
    const leaves = l.children.length ? l.children : [l];
    for (let n = 0; n < parts; n++) {
      leaves.forEach((leaf, li) => {
        const name = `${leaf.title}_${n}`;
        const out = path.join(dir, 'images', `${name}.png`);
        if (k === 0) {
          const body = `<rect width="${CANVAS}" height="${CANVAS}" fill="${hsl(n * 29, 45, 82)}"/>`;
          jobs.push({ type: 'view', body, view: [0, 0, CANVAS, CANVAS], size: CANVAS, out });
          sizes.push(`${name} ${CANVAS} 0 0`);
        } else {
          const p = placement(k * 2 + li, n);
          jobs.push({ type: 'view', body: shape(k, n, p.side), view: [0, 0, p.side, p.side], size: p.side, out });
          sizes.push(`${name} ${p.side} ${p.x} ${p.y}`);
        }
      });
      const preview = k === 0
        ? `<rect width="100" height="100" fill="${hsl(n * 29, 45, 82)}"/>`
        : `<rect width="100" height="100" rx="12" fill="#f2f2f2"/><g transform="translate(15 15) scale(${70 / 100})">${shape(k, n, 100)}</g>`;
      jobs.push({ type: 'view', body: preview, view: [0, 0, 100, 100], size: PREVIEW_SIZE, out: path.join(dir, 'p', `${l.title}_${n}.png`) });
    }
    for (const [suffix, fill] of [['', '#ffffff'], ['_fill', hsl(k * 37, 70, 55)]]) {
      const body = `<circle cx="50" cy="50" r="40" fill="${fill}" stroke="#444" stroke-width="6"/>`;
      jobs.push({ type: 'view', body, view: [0, 0, 100, 100], size: ICON_SIZE, out: path.join(dir, 'icons', `${l.title}${suffix}.png`) });
    }
  });
  jobs.push(mediaIcon(path.join(dir, 'MediaIcon.png')));
  jobs.push(...uiIcons(dir));
  await pool.all(jobs);

  fs.mkdirSync(path.join(dir, 'xml'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'xml', 'avatar.xml'), layerDocument(layers));
  fs.writeFileSync(path.join(dir, 'images', 'sizes.txt'), `${sizes.join('\n')}\n`);
  const images = layers.reduce((s, l) => s + parts * Math.max(1, l.children.length), 0);
  return { layers: layers.map((l) => ({ title: l.title, count: parts })), images, views: jobs.length - images };
}
