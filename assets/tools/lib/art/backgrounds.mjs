// Backgrounds: full 1024 square pictures behind the figure. Plain colours,
// gradients and patterns, all drawn here.
import { CANVAS } from '../svg.mjs';

const S = CANVAS;

// Small deterministic generator so that scattered patterns are the same on
// every build.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const rect = (fill) => `<rect width="${S}" height="${S}" fill="${fill}"/>`;

function linear(id, stops, x2 = 0, y2 = 1) {
  const s = stops.map(([o, c]) => `<stop offset="${o}" stop-color="${c}"/>`).join('');
  return `<defs><linearGradient id="${id}" x1="0" y1="0" x2="${x2}" y2="${y2}">${s}</linearGradient></defs>${rect(`url(#${id})`)}`;
}

function radial(id, stops, cx = 0.5, cy = 0.45, r = 0.75) {
  const s = stops.map(([o, c]) => `<stop offset="${o}" stop-color="${c}"/>`).join('');
  return `<defs><radialGradient id="${id}" cx="${cx}" cy="${cy}" r="${r}">${s}</radialGradient></defs>${rect(`url(#${id})`)}`;
}

function pattern(id, w, h, base, tile, transform = '') {
  const t = transform ? ` patternTransform="${transform}"` : '';
  return `<defs><pattern id="${id}" width="${w}" height="${h}" patternUnits="userSpaceOnUse"${t}>${tile}</pattern></defs>` +
    rect(base) + rect(`url(#${id})`);
}

function star(cx, cy, r, fill, points = 5, inner = 0.45, rot = -90) {
  const pts = [];
  for (let i = 0; i < points * 2; i++) {
    const rr = i % 2 ? r * inner : r;
    const a = ((rot + (i * 180) / points) * Math.PI) / 180;
    pts.push(`${(cx + rr * Math.cos(a)).toFixed(1)},${(cy + rr * Math.sin(a)).toFixed(1)}`);
  }
  return `<polygon points="${pts.join(' ')}" fill="${fill}"/>`;
}

function heart(cx, cy, s, fill) {
  return `<path transform="translate(${cx} ${cy}) scale(${s})" d="M0 6C-4-2-14-2-14 6c0 7 8 11 14 17 6-6 14-10 14-17 0-8-10-8-14 0Z" fill="${fill}"/>`;
}

function cloud(cx, cy, s, fill) {
  return `<g transform="translate(${cx} ${cy}) scale(${s})" fill="${fill}">` +
    '<circle cx="-40" cy="10" r="30"/><circle cx="0" cy="-8" r="42"/><circle cx="42" cy="8" r="32"/>' +
    '<rect x="-70" y="10" width="142" height="32" rx="16"/></g>';
}

const list = [
  // Part 0 is the look of a fresh avatar and the fallback when a gallery
  // pick fails, so it is a calm gradient that suits every colour.
  () => linear('g0', [[0, '#ffe1cf'], [1, '#d8cdf3']]),
  () => rect('#bfe3f5'),
  () => rect('#c8efd9'),
  () => rect('#fff0b8'),
  () => rect('#f9cad7'),
  () => rect('#ddd2f6'),
  () => rect('#f4f1ec'),
  () => rect('#3b4a5e'),
  () => linear('g8', [[0, '#ffb56b'], [1, '#ff6f91']], 1, 1),
  () => linear('g9', [[0, '#86dbe2'], [1, '#3e6fd0']], 0, 1),
  () => radial('g10', [[0, '#fff7d9'], [1, '#ffbf86']]),
  () => linear('g11', [[0, '#d2efb0'], [1, '#4f9d69']], 0, 1),
  () => {
    const rnd = random(12);
    let stars = '';
    for (let i = 0; i < 40; i++) stars += star(rnd() * S, rnd() * S * 0.8, 4 + rnd() * 9, '#fff6c9', 4, 0.35, 0);
    return linear('g12', [[0, '#263769'], [1, '#7d5fa8']]) + stars;
  },
  () => pattern('p13', 128, 128, '#ffe1e8',
    '<circle cx="32" cy="32" r="18" fill="#ffb9c9"/><circle cx="96" cy="96" r="18" fill="#ffb9c9"/>'),
  () => pattern('p14', 96, 96, '#d7f0ff', '<rect width="48" height="96" fill="#bde0f6"/>', 'rotate(45)'),
  () => pattern('p15', 128, 128, '#f3eee4',
    '<rect width="64" height="64" fill="#e5dac8"/><rect x="64" y="64" width="64" height="64" fill="#e5dac8"/>'),
  () => pattern('p16', 64, 64, '#fbfbf6',
    '<path d="M64 0V64M0 64H64" stroke="#c9dcec" stroke-width="3"/>'),
  () => {
    const rnd = random(17);
    let s = rect('#24305d');
    for (let i = 0; i < 60; i++) {
      const r = 6 + rnd() * 16;
      s += star(rnd() * S, rnd() * S, r, i % 3 ? '#ffd866' : '#ffffff', 5, 0.45, -90 + rnd() * 30);
    }
    return s;
  },
  () => {
    let s = rect('#ffd7e4');
    for (let y = 0; y < 9; y++) {
      for (let x = 0; x < 9; x++) s += heart(x * 128 + (y % 2) * 64 + 20, y * 128 + 30, 1.8, '#ffa3c0');
    }
    return s;
  },
  () => {
    const rnd = random(19);
    const colours = ['#ff7a7a', '#ffc94d', '#5fd3a2', '#5bb4ff', '#b98aff', '#ff9ad5'];
    let s = rect('#fff8ec');
    for (let i = 0; i < 170; i++) {
      const c = colours[i % colours.length];
      const x = rnd() * S, y = rnd() * S, a = rnd() * 180;
      s += rnd() < 0.5
        ? `<rect x="${(x - 12).toFixed(1)}" y="${(y - 5).toFixed(1)}" width="24" height="10" rx="3" fill="${c}" transform="rotate(${a.toFixed(0)} ${x.toFixed(1)} ${y.toFixed(1)})"/>`
        : `<circle cx="${x.toFixed(1)}" cy="${y.toFixed(1)}" r="${(5 + rnd() * 5).toFixed(1)}" fill="${c}"/>`;
    }
    return s;
  },
  () => {
    const bands = ['#d5f1fb', '#aee2f5', '#86cfee', '#62b6e3', '#4597d2', '#3679bb'];
    let s = rect(bands[0]);
    bands.slice(1).forEach((c, i) => {
      const y = 200 + i * 160;
      s += `<path d="M0 ${y} Q128 ${y - 60} 256 ${y} T512 ${y} T768 ${y} T1024 ${y} V1024 H0Z" fill="${c}"/>`;
    });
    return s;
  },
  () => {
    let s = rect('#ffd45c');
    const cx = 512, cy = 420;
    for (let i = 0; i < 24; i += 2) {
      const a0 = (i * 15 * Math.PI) / 180, a1 = ((i + 1) * 15 * Math.PI) / 180;
      s += `<path d="M${cx} ${cy} L${cx + 1600 * Math.cos(a0)} ${cy + 1600 * Math.sin(a0)} L${cx + 1600 * Math.cos(a1)} ${cy + 1600 * Math.sin(a1)}Z" fill="#ffb84a"/>`;
    }
    return s;
  },
  () => linear('g22', [[0, '#8fd0f5'], [1, '#d3efff']]) +
    cloud(180, 160, 1.6, '#ffffff') + cloud(820, 300, 1.3, '#ffffff') + cloud(120, 620, 1.1, '#f4fbff') +
    cloud(880, 760, 1.7, '#ffffff') + cloud(460, 930, 1.2, '#f4fbff'),
  () => {
    const rnd = random(23);
    let s = linear('g23', [[0, '#5fd1c1'], [1, '#2f8fa8']]);
    for (let i = 0; i < 34; i++) {
      const r = 14 + rnd() * 60;
      s += `<circle cx="${(rnd() * S).toFixed(0)}" cy="${(rnd() * S).toFixed(0)}" r="${r.toFixed(0)}" fill="#ffffff" fill-opacity="0.16" stroke="#ffffff" stroke-opacity="0.45" stroke-width="4"/>`;
    }
    return s;
  },
  () => pattern('p24', 128, 64, '#c9f0e0',
    '<path d="M0 64 L64 0 L128 64Z" fill="#9fe0c8"/>'),
  () => {
    let s = rect('#fff2f7');
    for (let y = 0; y < 17; y++) {
      for (let x = 0; x < 17; x++) {
        const r = 3 + (y / 16) * 22;
        s += `<circle cx="${x * 64 + (y % 2) * 32}" cy="${y * 64}" r="${r.toFixed(1)}" fill="#ffc2d8"/>`;
      }
    }
    return s;
  },
  () => {
    const arcs = ['#ffb3b3', '#ffd7a3', '#fff3a8', '#c4f0b0', '#b3dcff', '#d5c2ff'];
    let s = rect('#fffaf3');
    arcs.forEach((c, i) => {
      s += `<circle cx="512" cy="1120" r="${760 - i * 70}" fill="none" stroke="${c}" stroke-width="70"/>`;
    });
    return s;
  },
  () => {
    const rnd = random(27);
    let s = radial('g27', [[0, '#5a3b8c'], [1, '#1f1537']], 0.5, 0.4, 0.8);
    for (let i = 0; i < 26; i++) {
      const r = 20 + rnd() * 70;
      const c = ['#ff9bd2', '#9bd8ff', '#ffe39b'][i % 3];
      s += `<circle cx="${(rnd() * S).toFixed(0)}" cy="${(rnd() * S).toFixed(0)}" r="${r.toFixed(0)}" fill="${c}" fill-opacity="0.22"/>`;
    }
    return s;
  },
];

export function backgroundCount() {
  return list.length;
}

export function background(n) {
  return list[n]();
}
