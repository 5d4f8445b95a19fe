#!/usr/bin/env node
// Builds the packaged data folder of the avatar maker.
//
//   node tools/build.mjs --out DIR [--localization DIR] [--licences FILE] [--jobs N]
//   node tools/build.mjs --synthetic 20x200 --out DIR
//
// The pack is written next to DIR and moved into place only when complete,
// so an interrupted build never leaves a half-written pack behind.
import fs from 'node:fs';
import path from 'node:path';
import { RenderPool, defaultJobs } from './lib/pool.mjs';
import { writePack, copyLocalisation } from './lib/pack.mjs';
import { writeSynthetic } from './lib/synthetic.mjs';
import { writeIndex } from './lib/index.mjs';

const MARKER = '.avatar-pack';

function parseArgs(argv) {
  const opts = { jobs: defaultJobs() };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
      return argv[++i];
    };
    if (a === '--out') opts.out = path.resolve(value());
    else if (a === '--localization') opts.localization = path.resolve(value());
    else if (a === '--licences') opts.licences = path.resolve(value());
    else if (a === '--jobs') opts.jobs = Math.max(1, parseInt(value(), 10) || 1);
    else if (a === '--synthetic') {
      const m = /^(\d+)x(\d+)$/.exec(value());
      if (!m) throw new Error('--synthetic takes LAYERSxPARTS, for example 20x200');
      opts.synthetic = { layers: +m[1], parts: +m[2] };
    } else throw new Error(`unknown argument ${a}`);
  }
  if (!opts.out) throw new Error('--out DIR is required');
  return opts;
}

// Refuses to replace a folder that is not a pack: --out pointing at the
// wrong place must not cost anyone their files.
function replaceable(dir) {
  if (!fs.existsSync(dir)) return true;
  return fs.existsSync(path.join(dir, MARKER)) || fs.readdirSync(dir).length === 0;
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  if (!replaceable(opts.out)) throw new Error(`${opts.out} exists and is not an asset pack; not replacing it`);
  const started = Date.now();
  const tmp = `${opts.out}.partial`;
  fs.rmSync(tmp, { recursive: true, force: true });
  fs.mkdirSync(tmp, { recursive: true });
  const pool = new RenderPool(opts.jobs);
  let summary;
  try {
    summary = opts.synthetic ? await writeSynthetic(tmp, pool, opts.synthetic) : await writePack(tmp, pool);
  } finally {
    await pool.close();
  }
  const strings = copyLocalisation(opts.localization, path.join(tmp, 'Localization'));
  // The app's About screen shows the art's sources and licences from this file
  // (a text resource of the pack, hence .txt; the content stays Markdown).
  if (opts.licences) fs.copyFileSync(opts.licences, path.join(tmp, 'LICENSES.txt'));
  // The index lists what is there now, so it comes last.
  writeIndex(tmp);
  fs.writeFileSync(path.join(tmp, MARKER), '');
  fs.rmSync(opts.out, { recursive: true, force: true });
  fs.renameSync(tmp, opts.out);
  const parts = summary.layers.reduce((s, l) => s + l.count, 0);
  const secs = ((Date.now() - started) / 1000).toFixed(1);
  console.log(`asset pack: ${summary.layers.length} layers, ${parts} parts, ${summary.images} part images, ` +
    `${summary.views} previews and icons, ${strings} string tables, ${opts.jobs} workers, ${secs} s -> ${opts.out}`);
}

main().catch((err) => {
  console.error(`asset build failed: ${err.message}`);
  process.exit(1);
});
