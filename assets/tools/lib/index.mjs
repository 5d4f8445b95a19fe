// The pack's index: every file of the pack with the size of every PNG
// picture, in one text file that the program reads at start instead of
// listing folders of a hundred thousand files. Numbered files (hair_0.png,
// hair_1.png, ...) are written as runs, one line for the whole run, so that
// the index stays small and quick to read however many parts there are.
//
//   avatar-pack-index 1
//   d DIR                          a folder ("." for the pack's own), then its files:
//   r PREFIX FIRST COUNT EXT W H   PREFIX + n + EXT for n in FIRST .. FIRST+COUNT-1, all W x H
//   r PREFIX FIRST COUNT EXT *     the same with a size each, on the next line:
//   s W H W H ...
//   f W H NAME                     one file (0 0: not a PNG picture); NAME is the rest of the line
//
// The program checks the index against the folder cheaply (every run's last
// file is there and no file continues it) and reads the folder itself when it
// does not hold.
import fs from 'node:fs';
import path from 'node:path';
import { pngSize } from './png.mjs';

export const INDEX_FILE = 'pack.index';
// Fewer numbered files than this are listed one by one.
const MIN_RUN = 3;

function sizeOf(file) {
  if (!file.toLowerCase().endsWith('.png')) return { width: 0, height: 0 };
  const fd = fs.openSync(file, 'r');
  try {
    const head = Buffer.alloc(24);
    const got = fs.readSync(fd, head, 0, 24, 0);
    return pngSize(head.subarray(0, got)) || { width: 0, height: 0 };
  } finally {
    fs.closeSync(fd);
  }
}

// "hair_12.png" -> { prefix: "hair_", n: 12, ext: ".png" }; null for names
// that cannot be part of a run (no number, a number with leading zeros, spaces).
function numbered(name) {
  const m = /^([^\s]*?)(0|[1-9][0-9]{0,8})(\.[^.\s/]+)$/.exec(name);
  if (!m || m[1].includes('.')) return null;
  return { prefix: m[1], n: Number(m[2]), ext: m[3] };
}

function indexFolder(root, rel, lines) {
  const dir = rel ? path.join(root, rel) : root;
  const entries = fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1));
  const files = entries.filter((e) => e.isFile() && !e.name.startsWith('.') && !e.name.includes('\n'));
  lines.push(`d ${rel ? rel.split(path.sep).join('/') : '.'}`);
  const groups = new Map();
  const single = [];
  for (const e of files) {
    const parts = numbered(e.name);
    if (!parts) {
      single.push(e.name);
      continue;
    }
    const key = `${parts.prefix}\0${parts.ext}`;
    if (!groups.has(key)) groups.set(key, { prefix: parts.prefix, ext: parts.ext, ns: [] });
    groups.get(key).ns.push(parts.n);
  }
  for (const g of groups.values()) {
    g.ns.sort((a, b) => a - b);
    for (let i = 0; i < g.ns.length;) {
      let j = i + 1;
      while (j < g.ns.length && g.ns[j] === g.ns[j - 1] + 1) j++;
      const names = g.ns.slice(i, j).map((n) => `${g.prefix}${n}${g.ext}`);
      if (names.length < MIN_RUN) {
        single.push(...names);
      } else {
        const sizes = names.map((n) => sizeOf(path.join(dir, n)));
        const same = sizes.every((s) => s.width === sizes[0].width && s.height === sizes[0].height);
        const head = `r ${g.prefix} ${g.ns[i]} ${names.length} ${g.ext}`;
        if (same) {
          lines.push(`${head} ${sizes[0].width} ${sizes[0].height}`);
        } else {
          lines.push(`${head} *`);
          lines.push(`s ${sizes.map((s) => `${s.width} ${s.height}`).join(' ')}`);
        }
      }
      i = j;
    }
  }
  for (const name of single.sort()) {
    const s = sizeOf(path.join(dir, name));
    lines.push(`f ${s.width} ${s.height} ${name}`);
  }
  for (const e of entries)
    if (e.isDirectory() && !e.name.startsWith('.') && !/[\n]/.test(e.name))
      indexFolder(root, rel ? path.join(rel, e.name) : e.name, lines);
}

// Writes the index of the pack in `root` (its last file: nothing may be
// added to the pack after it).
export function writeIndex(root) {
  const lines = ['avatar-pack-index 1'];
  indexFolder(root, '', lines);
  fs.writeFileSync(path.join(root, INDEX_FILE), lines.join('\n') + '\n');
  return lines.length;
}
