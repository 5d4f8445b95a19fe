#!/usr/bin/env node
// Composes avatars from a built pack into one PNG, the way the app stacks
// part images: leaf layers in ascending z, each image placed by the size
// table and multiplied by its colour. For looking at the pack by eye.
//
//   node tools/compose.mjs --pack DIR --out FILE.png \
//     --avatar "background=3 head=1 hair=5 clothes=2 skin=#f1c27d hair=#6b3e26" [--avatar ...]
//
// A word title=N[,N...] selects parts of a top-level layer; key=#rrggbb sets
// the colour of a colour key (a tag such as skin or hair, or a part image
// name such as accessories_2). Layers that are not named show part 0 unless
// they are nullable. Avatars are laid out in rows of --columns (default 4).
import fs from 'node:fs';
import path from 'node:path';
import { Resvg } from '@resvg/resvg-js';
import { tinted } from './lib/svg.mjs';

function args(argv) {
  const o = { avatars: [], columns: 4, size: 512 };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i], v = argv[++i];
    if (a === '--pack') o.pack = v;
    else if (a === '--out') o.out = v;
    else if (a === '--avatar') o.avatars.push(v);
    else if (a === '--columns') o.columns = +v;
    else if (a === '--size') o.size = +v;
    else throw new Error(`unknown argument ${a}`);
  }
  if (!o.pack || !o.out) throw new Error('--pack and --out are required');
  if (o.avatars.length === 0) o.avatars.push('');
  return o;
}

function readLayers(pack) {
  const xml = fs.readFileSync(path.join(pack, 'xml', 'avatar.xml'), 'utf8');
  const attr = (tag, name) => (new RegExp(`\\b${name}="([^"]*)"`).exec(tag) || [])[1];
  const layers = [];
  let parent = null;
  for (const m of xml.matchAll(/<(\/?)layer\b([^>]*?)(\/?)\s*>/g)) {
    if (m[1]) { parent = null; continue; }
    const l = {
      title: attr(m[2], 'file'), z: +attr(m[2], 'z'), tag: attr(m[2], 'tag') || attr(m[2], 'file'),
      nullable: /true/i.test(attr(m[2], 'nullable') || '') || /true/i.test(attr(m[2], 'multiselect') || ''),
      children: [],
    };
    if (parent) parent.children.push(l);
    else layers.push(l);
    if (!m[3]) parent = l;
  }
  return layers;
}

function readSizes(pack) {
  const sizes = new Map();
  for (const line of fs.readFileSync(path.join(pack, 'images', 'sizes.txt'), 'utf8').split('\n')) {
    const f = line.trim().split(' ');
    if (f.length >= 4) sizes.set(f[0], f.slice(1, 4).map(Number));
  }
  return sizes;
}

function avatarBody(pack, layers, sizes, recipe) {
  const parts = new Map(), colours = new Map();
  for (const word of recipe.split(/\s+/).filter(Boolean)) {
    const [k, v] = word.split('=');
    if (v.startsWith('#')) colours.set(k, v);
    else parts.set(k, v === '' || v === '-' ? [] : v.split(',').map(Number));
  }
  const stack = [];
  for (const l of layers) {
    const chosen = parts.get(l.title) ?? (l.nullable ? [] : [0]);
    for (const leaf of l.children.length ? l.children : [l]) {
      for (const n of chosen) stack.push({ leaf, n, key: `${l.title}_${n}` });
    }
  }
  stack.sort((a, b) => a.leaf.z - b.leaf.z);
  return stack.map(({ leaf, n, key }) => {
    const name = `${leaf.title}_${n}`;
    const file = path.join(pack, 'images', `${name}.png`);
    if (!fs.existsSync(file)) return '';
    const [side, x, y] = sizes.get(name) || [0, 0, 0];
    const href = `data:image/png;base64,${fs.readFileSync(file).toString('base64')}`;
    const img = `<image x="${1024 - side - x}" y="${y}" width="${side}" height="${side}" href="${href}"/>`;
    return tinted(img, colours.get(key) || colours.get(leaf.tag));
  }).join('');
}

const o = args(process.argv.slice(2));
const layers = readLayers(o.pack), sizes = readSizes(o.pack);
const cols = Math.min(o.columns, o.avatars.length), rows = Math.ceil(o.avatars.length / cols);
const cells = o.avatars.map((recipe, i) =>
  `<svg x="${(i % cols) * 1024}" y="${Math.floor(i / cols) * 1024}" width="1024" height="1024">${avatarBody(o.pack, layers, sizes, recipe)}</svg>`);
const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${cols * 1024} ${rows * 1024}" width="${cols * o.size}" height="${rows * o.size}">${cells.join('')}</svg>`;
fs.writeFileSync(o.out, new Resvg(svg, { font: { loadSystemFonts: false } }).render().asPng());
