// Writes a pack folder: layer definition document, image size table, part
// images, previews, tab icons and the gallery picker icon.
import fs from 'node:fs';
import path from 'node:path';
import { CANVAS, tinted } from './svg.mjs';
import { catalogue, PART_PALETTE, ICON_PALETTES, PREVIEW_TINTS } from './catalogue.mjs';
import { glyphs } from './art/extras.mjs';
import { appIconJobs } from './appicon.mjs';

export const PREVIEW_SIZE = 256;
export const ICON_SIZE = 128;

// The layer definition document. Line breaks sit inside the tags so that the
// root and the layer elements hold nothing but elements, not even blanks.
export function layerDocument(layers) {
  const attrs = (l) => {
    const a = [`file="${l.title}"`, `z="${l.z}"`];
    if (l.tag) a.push(`tag="${l.tag}"`);
    if (l.nullable) a.push('nullable="true"');
    if (l.multiselect) a.push('multiselect="true"');
    if (l.colorize) a.push('colorize="true"');
    return a.join(' ');
  };
  let xml = '<?xml version="1.0" encoding="utf-8"?>\n<parts\n>';
  for (const l of layers) {
    const kids = l.children || [];
    if (kids.length === 0) {
      xml += `<layer ${attrs(l)}\n/>`;
    } else {
      xml += `<layer ${attrs(l)}\n>`;
      for (const c of kids) xml += `<layer ${attrs(c)}\n/>`;
      xml += '</layer\n>';
    }
  }
  return `${xml}</parts>\n`;
}

// Smallest square of at least minSide that holds box with a margin, inside
// the canvas where it fits.
export function squareAround([l, t, r, b], minSide = 0, margin = 0.12) {
  const side = Math.max(minSide, Math.ceil(Math.max(r - l, b - t) * (1 + margin)));
  let x = Math.round((l + r - side) / 2);
  let y = Math.round((t + b - side) / 2);
  if (side <= CANVAS) {
    x = Math.min(Math.max(x, 0), CANVAS - side);
    y = Math.min(Math.max(y, 0), CANVAS - side);
  }
  return [x, y, side, side];
}

function union(boxes) {
  const real = boxes.filter(Boolean);
  if (real.length === 0) return [0, 0, CANVAS, CANVAS];
  return [
    Math.min(...real.map((b) => b[0])), Math.min(...real.map((b) => b[1])),
    Math.max(...real.map((b) => b[2])), Math.max(...real.map((b) => b[3])),
  ];
}

export function copyLocalisation(src, dst) {
  if (!src || !fs.existsSync(src)) return 0;
  const files = fs.readdirSync(src).filter((f) => f.endsWith('.xml')).sort();
  if (files.length === 0) return 0;
  fs.mkdirSync(dst, { recursive: true });
  for (const f of files) fs.copyFileSync(path.join(src, f), path.join(dst, f));
  return files.length;
}

export function mediaIcon(out) {
  const pal = { ink: '#5d6b7a', light: '#ffffff', shade: '#bfd9ef' };
  const body = `<g transform="translate(2 6) scale(0.86)">${glyphs.picture(pal)}</g>` +
    '<circle cx="78" cy="78" r="17" fill="#3d9bff" stroke="#ffffff" stroke-width="4"/>' +
    '<path d="M78 69v18M69 78h18" stroke="#ffffff" stroke-width="5" stroke-linecap="round"/>';
  return { type: 'view', body, view: [0, 0, 100, 100], size: PREVIEW_SIZE, out };
}

// The editor's undo and redo buttons: a hooked arrow, white so that the app
// tints it (and dims it while there is nothing to undo or redo).
export function uiIcons(dir) {
  const stroke = 'fill="none" stroke="#ffffff" stroke-width="10" stroke-linecap="round" stroke-linejoin="round"';
  const arrow = `<path d="M28 40 H60 A21 21 0 0 1 60 82 H38" ${stroke}/><path d="M42 22 L24 40 L42 58" ${stroke}/>`;
  const job = (body, name) => ({ type: 'view', body, view: [0, 0, 100, 100], size: ICON_SIZE, out: path.join(dir, 'ui', `${name}.png`) });
  return [job(arrow, 'undo'), job(`<g transform="translate(100 0) scale(-1 1)">${arrow}</g>`, 'redo')];
}

export async function writePack(dir, pool) {
  const layers = catalogue().map((l) => ({
    ...l,
    children: l.leaves.length > 1 || l.leaves[0].title !== l.title ? l.leaves : [],
  }));
  const leaves = new Map();
  for (const l of layers) for (const lf of l.leaves) leaves.set(lf.title, lf);

  // Part images first: their crops frame the previews and icons.
  const partJobs = [];
  for (const l of layers) {
    for (let n = 0; n < l.count; n++) {
      for (const lf of l.leaves) {
        partJobs.push({
          name: `${lf.title}_${n}`,
          job: {
            type: 'part', full: !!lf.full, body: lf.draw(n, PART_PALETTE),
            out: path.join(dir, 'images', `${lf.title}_${n}.png`),
          },
        });
      }
    }
  }
  const placed = await pool.all(partJobs.map((p) => p.job));
  const boxes = new Map();
  const sizeLines = [];
  partJobs.forEach((p, i) => {
    const r = placed[i];
    boxes.set(p.name, r.box);
    sizeLines.push(`${p.name} ${r.side} ${r.x} ${r.y}`);
  });

  const tintFor = (lf) => PREVIEW_TINTS[lf.tag] || null;
  const viewJobs = [];
  for (const l of layers) {
    const frame = (ns) => squareAround(union(l.leaves.flatMap((lf) => ns.map((n) => boxes.get(`${lf.title}_${n}`)))),
      l.preview.minSide || 300, l.preview.margin ?? 0.12);
    const all = Array.from({ length: l.count }, (_, n) => n);
    const fixed = l.preview.frame && [l.preview.frame[0], l.preview.frame[1], l.preview.frame[2], l.preview.frame[2]];
    const layerView = l.preview.full ? [0, 0, CANVAS, CANVAS] : fixed || frame(all);
    for (let n = 0; n < l.count; n++) {
      const view = l.preview.perPart ? frame([n]) : layerView;
      const items = [
        ...(l.preview.context || []).map((t) => ({ lf: leaves.get(t), n: 0, tint: tintFor(leaves.get(t)) })),
        ...l.leaves.map((lf) => ({ lf, n, tint: l.preview.tint ? tintFor(lf) : null })),
      ].sort((a, b) => a.lf.z - b.lf.z);
      const body = items.map((it) => tinted(it.lf.draw(it.n, PART_PALETTE), it.tint, view)).join('');
      viewJobs.push({ type: 'view', body, view, size: PREVIEW_SIZE, out: path.join(dir, 'p', `${l.title}_${n}.png`) });
    }
    for (const [variant, pal] of Object.entries(ICON_PALETTES)) {
      let body, iview;
      if (l.icon.glyph) {
        iview = [0, 0, 100, 100];
        body = l.icon.glyph(pal);
      } else {
        const f = l.icon.frame;
        iview = f ? [f[0], f[1], f[2], f[2]] : squareAround(union(l.icon.parts.map(([t, n]) => boxes.get(`${t}_${n}`))), 0, 0.1);
        body = l.icon.parts.map(([t, n]) => ({ lf: leaves.get(t), n }))
          .sort((a, b) => a.lf.z - b.lf.z).map((it) => it.lf.draw(it.n, pal)).join('');
      }
      if (pal.badge) {
        const [x, y, w] = iview;
        body = `<circle cx="${x + w / 2}" cy="${y + w / 2}" r="${w / 2}" fill="${pal.badge}"/>${body}`;
      }
      const name = variant === 'fill' ? `${l.title}_fill` : l.title;
      viewJobs.push({ type: 'view', body, view: iview, size: ICON_SIZE, out: path.join(dir, 'icons', `${name}.png`) });
    }
  }
  viewJobs.push(mediaIcon(path.join(dir, 'MediaIcon.png')));
  viewJobs.push(...uiIcons(dir));
  viewJobs.push(...appIconJobs(dir, leaves));
  await pool.all(viewJobs);

  fs.mkdirSync(path.join(dir, 'xml'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'xml', 'avatar.xml'), layerDocument(layers));
  fs.writeFileSync(path.join(dir, 'images', 'sizes.txt'), `${sizeLines.join('\n')}\n`);
  return {
    layers: layers.map((l) => ({ title: l.title, count: l.count })),
    images: partJobs.length,
    views: viewJobs.length,
  };
}
