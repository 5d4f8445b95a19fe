// Renders one SVG job per message. Runs in a worker thread so that several
// parts are rasterised at once; resvg itself is single-threaded per call.
import { parentPort } from 'node:worker_threads';
import fs from 'node:fs';
import path from 'node:path';
import { Resvg } from '@resvg/resvg-js';
import { encodePng } from './png.mjs';
import { CANVAS } from './svg.mjs';

// The artwork has no text; skipping the system font scan saves most of the
// time of every render.
const OPTIONS = { font: { loadSystemFonts: false } };

function svgDoc(body, x, y, w, h, outW, outH) {
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="${x} ${y} ${w} ${h}" width="${outW}" height="${outH}">${body}</svg>`;
}

function write(file, bytes) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, bytes);
}

// Tight box of the pixels whose alpha is not zero, or null for an empty image.
function alphaBox(px, w, h) {
  let x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (let y = 0; y < h; y++) {
    const row = y * w * 4;
    let first = -1, last = -1;
    for (let x = 0; x < w; x++) {
      if (px[row + x * 4 + 3] !== 0) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first >= 0) {
      if (first < x0) x0 = first;
      if (last > x1) x1 = last;
      if (y < y0) y0 = y;
      y1 = y;
    }
  }
  return x1 < 0 ? null : [x0, y0, x1 + 1, y1 + 1];
}

// Renders the part's region of the 1024 canvas. The vector bounding box only
// narrows the area to rasterise; the crop itself comes from the pixels.
function renderRegion(body) {
  const margin = 24;
  const probe = new Resvg(svgDoc(body, 0, 0, CANVAS, CANVAS, CANVAS, CANVAS), OPTIONS);
  const bb = probe.getBBox();
  if (!bb) return null;
  let rx = Math.max(0, Math.floor(bb.x) - margin);
  let ry = Math.max(0, Math.floor(bb.y) - margin);
  let rr = Math.min(CANVAS, Math.ceil(bb.x + bb.width) + margin);
  let rb = Math.min(CANVAS, Math.ceil(bb.y + bb.height) + margin);
  for (;;) {
    const w = rr - rx, h = rb - ry;
    if (w <= 0 || h <= 0) return null;
    const img = new Resvg(svgDoc(body, rx, ry, w, h, w, h), OPTIONS).render();
    const px = img.pixels;
    const box = alphaBox(px, w, h);
    if (!box) return null;
    // A drawing that reaches an inner edge of the region was under-estimated
    // by the vector box (filters, wide strokes): render the whole canvas.
    const touches = (box[0] === 0 && rx > 0) || (box[1] === 0 && ry > 0) ||
      (box[2] === w && rr < CANVAS) || (box[3] === h && rb < CANVAS);
    if (touches && !(rx === 0 && ry === 0 && rr === CANVAS && rb === CANVAS)) {
      rx = 0; ry = 0; rr = CANVAS; rb = CANVAS;
      continue;
    }
    return { px, rx, ry, w, h, box: [box[0] + rx, box[1] + ry, box[2] + rx, box[3] + ry] };
  }
}

// Smallest square holding the box, kept inside the canvas.
function squareFor([l, t, r, b]) {
  const side = Math.max(r - l, b - t);
  let x = Math.round((l + r - side) / 2);
  let y = Math.round((t + b - side) / 2);
  x = Math.min(Math.max(x, 0), CANVAS - side);
  y = Math.min(Math.max(y, 0), CANVAS - side);
  return { x, y, side };
}

function cropSquare(region, sq) {
  const out = Buffer.alloc(sq.side * sq.side * 4);
  const { px, rx, ry, w, h } = region;
  for (let y = 0; y < sq.side; y++) {
    const sy = sq.y + y - ry;
    if (sy < 0 || sy >= h) continue;
    for (let x = 0; x < sq.side; x++) {
      const sx = sq.x + x - rx;
      if (sx < 0 || sx >= w) continue;
      const s = (sy * w + sx) * 4, d = (y * sq.side + x) * 4;
      const a = px[s + 3];
      if (a === 0) continue;
      // resvg hands out premultiplied pixels; PNG wants straight alpha.
      out[d] = Math.min(255, Math.round((px[s] * 255) / a));
      out[d + 1] = Math.min(255, Math.round((px[s + 1] * 255) / a));
      out[d + 2] = Math.min(255, Math.round((px[s + 2] * 255) / a));
      out[d + 3] = a;
    }
  }
  return out;
}

function renderPart(job) {
  if (job.full) {
    const png = new Resvg(svgDoc(job.body, 0, 0, CANVAS, CANVAS, CANVAS, CANVAS), OPTIONS).render().asPng();
    write(job.out, png);
    return { side: CANVAS, x: 0, y: 0, box: [0, 0, CANVAS, CANVAS] };
  }
  const region = renderRegion(job.body);
  if (!region) {
    // An empty drawing (a hairstyle without hair behind the head) still gets
    // an image, one transparent pixel, so every part number resolves.
    write(job.out, encodePng(1, 1, Buffer.alloc(4)));
    return { side: 1, x: CANVAS - 1, y: 0, box: null };
  }
  const sq = squareFor(region.box);
  write(job.out, encodePng(sq.side, sq.side, cropSquare(region, sq)));
  return { side: sq.side, x: CANVAS - sq.x - sq.side, y: sq.y, box: region.box };
}

function renderView(job) {
  const [x, y, w, h] = job.view;
  const png = new Resvg(svgDoc(job.body, x, y, w, h, job.size, job.size), OPTIONS).render().asPng();
  write(job.out, png);
  return {};
}

parentPort.on('message', ({ id, job }) => {
  if (process.env.AVATAR_ASSETS_TRACE) process.stderr.write(`${job.out}\n`);
  try {
    const result = job.type === 'part' ? renderPart(job) : renderView(job);
    parentPort.postMessage({ id, result });
  } catch (err) {
    parentPort.postMessage({ id, error: `${job.out}: ${err && err.stack ? err.stack : err}` });
  }
});
