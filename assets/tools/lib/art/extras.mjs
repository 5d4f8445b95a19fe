// Parts drawn for this pack in the coordinates of the face artwork (a 980
// unit square): earrings, hair and neck accessories, face details and a few
// beards. Shapes that take the user's colour are filled with pal.light and
// shaded with pal.shade; outlines use pal.ink.
//
// Transparency is given per fill or stroke, never as group opacity, which the
// renderer cannot combine with the tint filter of the previews.

const f1 = (v) => (Math.round(v * 10) / 10).toString();

function ring(cx, cy, r, w) {
  const o = r + w / 2, i = r - w / 2;
  return `M${f1(cx - o)} ${f1(cy)}a${f1(o)} ${f1(o)} 0 1 0 ${f1(2 * o)} 0a${f1(o)} ${f1(o)} 0 1 0 ${f1(-2 * o)} 0Z` +
    `M${f1(cx - i)} ${f1(cy)}a${f1(i)} ${f1(i)} 0 1 1 ${f1(2 * i)} 0a${f1(i)} ${f1(i)} 0 1 1 ${f1(-2 * i)} 0Z`;
}

function starPath(cx, cy, r, points = 5, inner = 0.45, rot = -90) {
  let d = '';
  for (let i = 0; i < points * 2; i++) {
    const rr = i % 2 ? r * inner : r;
    const a = ((rot + (i * 180) / points) * Math.PI) / 180;
    d += `${i ? 'L' : 'M'}${f1(cx + rr * Math.cos(a))} ${f1(cy + rr * Math.sin(a))}`;
  }
  return `${d}Z`;
}

// A shape that takes the colour: light fill over a dark outline.
const solid = (pal, d, width = 9, extra = '') =>
  `<path d="${d}" fill="${pal.light}" stroke="${pal.ink}" stroke-width="${width}" stroke-linejoin="round" paint-order="stroke"${extra}/>`;
const shade = (pal, d) => `<path d="${d}" fill="${pal.shade}"/>`;
const line = (pal, d, w = 5, alpha = 1) =>
  `<path d="${d}" fill="none" stroke="${pal.ink}" stroke-width="${w}" stroke-opacity="${alpha}" stroke-linecap="round" stroke-linejoin="round"/>`;

// The lobe of the visible ear.
const LOBE = [303, 652];

function dangle(pal, length, tail) {
  const [x, y] = LOBE;
  return solid(pal, `M${x - 6} ${y}a6 6 0 1 0 12 0a6 6 0 1 0 -12 0Z`, 6) +
    line(pal, `M${x} ${y + 6}V${y + length}`, 3) + tail(x, y + length);
}

export const earrings = [
  (pal) => solid(pal, `M${LOBE[0] - 11} ${LOBE[1]}a11 11 0 1 0 22 0a11 11 0 1 0 -22 0Z`) +
    `<circle cx="${LOBE[0] - 3}" cy="${LOBE[1] - 4}" r="3.5" fill="#ffffff"/>`,
  (pal) => solid(pal, ring(LOBE[0] - 2, LOBE[1] + 24, 22, 8), 7, ' fill-rule="evenodd"'),
  (pal) => solid(pal, ring(LOBE[0] - 6, LOBE[1] + 46, 44, 9), 7, ' fill-rule="evenodd"') +
    shade(pal, `M${LOBE[0] - 44} ${LOBE[1] + 62}a44 44 0 0 0 56 26l-2-6a38 38 0 0 1-48-22Z`),
  (pal) => dangle(pal, 34, (x, y) => solid(pal, `M${x} ${y}c14 14 17 26 17 34a17 17 0 0 1-34 0c0-8 3-20 17-34Z`) +
    shade(pal, `M${x + 8} ${y + 26}a9 9 0 0 1-9 12l1 4a13 13 0 0 0 12-15Z`)),
  (pal) => dangle(pal, 28, (x, y) => solid(pal, `M${x - 14} ${y + 12}a14 14 0 1 0 28 0a14 14 0 1 0 -28 0Z`) +
    `<circle cx="${x - 5}" cy="${y + 7}" r="4.5" fill="#ffffff"/>`),
  (pal) => solid(pal, starPath(LOBE[0], LOBE[1] + 2, 18), 7),
  (pal) => dangle(pal, 26, (x, y) => solid(pal,
    `M${x} ${y + 36}c-18-14-26-22-26-32c0-9 7-15 14-15c5 0 9 3 12 8c3-5 7-8 12-8c7 0 14 6 14 15c0 10-8 18-26 32Z`, 7)),
  (pal) => {
    const cuff = (cx, cy, a) =>
      solid(pal, `M${cx - 13} ${cy}a13 6 0 1 0 26 0a13 6 0 1 0 -26 0Z`, 6, ` transform="rotate(${a} ${cx} ${cy})"`);
    return cuff(222, 574, -8) + cuff(216, 600, 4) + cuff(224, 626, 18) +
      solid(pal, `M${LOBE[0] - 8} ${LOBE[1]}a8 8 0 1 0 16 0a8 8 0 1 0 -16 0Z`, 6);
  },
  (pal) => dangle(pal, 24, (x, y) => solid(pal, `M${x - 20} ${y}H${x + 20}L${x} ${y + 38}Z`, 7) +
    shade(pal, `M${x} ${y + 4}L${x + 13} ${y + 4}L${x} ${y + 30}Z`)),
  (pal) => dangle(pal, 22, (x, y) => solid(pal,
    `M${x + 8} ${y}a24 24 0 1 0 10 40a20 20 0 1 1 -10 -40Z`, 7)),
];

function bowShape(pal, cx, cy, s, rot) {
  const t = `translate(${cx} ${cy}) rotate(${rot}) scale(${s})`;
  return `<g transform="${t}">` +
    solid(pal, 'M-8-6C-30-40-78-46-84-14c-5 26 20 44 76 22Z', 8) +
    solid(pal, 'M8-6C30-40 78-46 84-14c5 26-20 44-76 22Z', 8) +
    solid(pal, 'M-10 4l-22 46 18-4 8 16 14-50Z', 8) +
    solid(pal, 'M10 4l22 46-18-4-8 16-14-50Z', 8) +
    shade(pal, 'M-20-4C-40-24-66-28-72-12c16-6 34 0 52 8Z') +
    shade(pal, 'M20-4C40-24 66-28 72-12c-16-6-34 0-52 8Z') +
    solid(pal, 'M-14-14h28v26h-28Z', 8) +
    '</g>';
}

export const accessories = [
  // Flowers from the face artwork, given an outline and the light fill.
  (pal, L) => {
    const s = L.hairAccessories.flowers({}, { hairAccessories: '@ACC@' });
    return s.split('fill="@ACC@"').join(
      `fill="${pal.light}" stroke="${pal.ink}" stroke-width="9" stroke-linejoin="round" paint-order="stroke"`)
      .split('fill="#fff"').join(`fill="${pal.shade}"`);
  },
  (pal) => bowShape(pal, 318, 262, 1.15, -24),
  (pal) => solid(pal, 'M600 300l74-30a9 9 0 0 1 7 17l-74 30a9 9 0 0 1-7-17Z', 7) +
    solid(pal, 'M620 346l74-30a9 9 0 0 1 7 17l-74 30a9 9 0 0 1-7-17Z', 7),
  (pal) => `<g transform="rotate(-8 470 190)">` +
    solid(pal, 'M370 230L356 134l58 46 56-76 56 76 58-46-14 96Z', 9) +
    shade(pal, 'M372 214h196l-2 16H370Z') +
    solid(pal, 'M345 134a11 11 0 1 0 22 0a11 11 0 1 0 -22 0ZM459 104a11 11 0 1 0 22 0a11 11 0 1 0 -22 0ZM573 134a11 11 0 1 0 22 0a11 11 0 1 0 -22 0Z', 6) +
    `<circle cx="470" cy="196" r="13" fill="${pal.shade}" stroke="${pal.ink}" stroke-width="5"/></g>`,
  (pal) => solid(pal,
    'M320 140a160 38 0 1 0 320 0a160 38 0 1 0 -320 0ZM342 140a138 24 0 1 1 276 0a138 24 0 1 1 -276 0Z', 7,
    ' fill-rule="evenodd" transform="rotate(-6 480 140)"'),
  (pal) => solid(pal, 'M268 262L282 120l108 86Z', 9) + shade(pal, 'M292 236l6-78 52 44Z') +
    solid(pal, 'M570 196l112-78-6 146Z', 9) + shade(pal, 'M596 204l66-46-4 82Z'),
  (pal) => solid(pal, 'M246 586C212 300 430 118 600 160c130 34 170 190 150 360l-24-4C748 366 706 214 596 186 444 148 256 318 274 586Z', 8) +
    solid(pal, 'M226 524c0-24 46-30 58-6l18 104c4 24-44 32-54 8Z', 9) +
    shade(pal, 'M238 540c6-8 30-10 38 2l12 72c-8 8-26 8-32-2Z') +
    solid(pal, 'M724 466c8-14 30-12 34 4l4 86c-2 16-26 18-32 4Z', 8),
  (pal) => line(pal, 'M314 872C360 960 500 990 620 880', 7) +
    `<path d="M314 872C360 960 500 990 620 880" fill="none" stroke="${pal.light}" stroke-width="3" stroke-linecap="round"/>` +
    solid(pal, 'M466 950c16 18 22 32 22 42a22 22 0 0 1-44 0c0-10 6-24 22-42Z', 7) +
    `<circle cx="460" cy="986" r="5" fill="#ffffff"/>`,
  (pal) => `<g transform="translate(468 968)">` +
    solid(pal, 'M-8-4L-62-34c-8-4-14 0-14 8v52c0 8 6 12 14 8L-8 4Z', 8) +
    solid(pal, 'M8-4L62-34c8-4 14 0 14 8v52c0 8-6 12-14 8L8 4Z', 8) +
    shade(pal, 'M-62-22v44l40-22Z') + shade(pal, 'M62-22v44l-40-22Z') +
    solid(pal, 'M-14-14h28v28h-28Z', 8) + '</g>',
  (pal) => solid(pal, starPath(628, 272, 34, 5, 0.48, -100), 8) +
    shade(pal, starPath(628, 272, 14, 5, 0.48, -100)),
];

const blushFill = (id, colour) =>
  `<defs><radialGradient id="${id}"><stop offset="0" stop-color="${colour}" stop-opacity="0.6"/>` +
  `<stop offset="1" stop-color="${colour}" stop-opacity="0"/></radialGradient></defs>`;

export const details = [
  (pal, L) => L.freckles.variant01({}, { freckles: '#a8634a' }).replace('/>', ' fill-opacity="0.8"/>'),
  (pal, L) => {
    // Every other freckle of the full set, for a lighter dusting.
    const s = L.freckles.variant01({}, { freckles: '#a8634a' });
    const d = /d="([^"]+)"/.exec(s)[1];
    const dots = d.split(/(?=M)/).filter((_, i) => i % 2 === 0).join('');
    return `<path d="${dots}" fill="#a8634a" fill-opacity="0.75"/>`;
  },
  () => blushFill('blush', '#ff6f7d') +
    '<ellipse cx="396" cy="626" rx="70" ry="40" fill="url(#blush)"/><ellipse cx="668" cy="610" rx="42" ry="34" fill="url(#blush)"/>',
  () => {
    const strokes = (x, y) => [0, 1, 2].map((i) =>
      `<path d="M${x + i * 22} ${y}l-14 22" stroke="#f2707a" stroke-width="6" stroke-linecap="round"/>`).join('');
    return strokes(372, 606) + strokes(650, 592);
  },
  (pal) => `<circle cx="652" cy="668" r="7" fill="${pal.ink}" fill-opacity="0.85"/>`,
  (pal) => `<circle cx="478" cy="668" r="6" fill="${pal.ink}" fill-opacity="0.85"/>`,
  (pal) => line(pal, 'M414 566c22 12 52 14 78 2', 4, 0.45) + line(pal, 'M628 562c18 10 38 10 58 0', 4, 0.45),
  () => `<g transform="rotate(-24 408 640)">` +
    '<rect x="358" y="624" width="100" height="32" rx="14" fill="#f3c48f" stroke="#b9875a" stroke-width="3"/>' +
    '<rect x="392" y="628" width="32" height="24" rx="5" fill="#e9ad72"/>' +
    '<circle cx="372" cy="634" r="2.5" fill="#b9875a"/><circle cx="372" cy="646" r="2.5" fill="#b9875a"/>' +
    '<circle cx="444" cy="634" r="2.5" fill="#b9875a"/><circle cx="444" cy="646" r="2.5" fill="#b9875a"/></g>',
  (pal) => `<path d="M680 666c-16-12-22-18-22-26c0-7 5-11 11-11c4 0 8 2 11 6c3-4 7-6 11-6c6 0 11 4 11 11c0 8-6 14-22 26Z" fill="#ff6f91" stroke="${pal.ink}" stroke-width="3"/>`,
  (pal) => line(pal, 'M352 420l46 84', 5) + line(pal, 'M358 448l22-10M370 470l22-10M382 492l20-10', 4),
  (pal) => ['M226 320', 'M774 280', 'M790 640'].map((m, i) => {
    const [x, y] = m.slice(1).split(' ').map(Number);
    const r = [34, 26, 22][i];
    return `<path d="M${x} ${y - r}Q${x + r * 0.18} ${y - r * 0.18} ${x + r} ${y}Q${x + r * 0.18} ${y + r * 0.18} ${x} ${y + r}Q${x - r * 0.18} ${y + r * 0.18} ${x - r} ${y}Q${x - r * 0.18} ${y - r * 0.18} ${x} ${y - r}Z" fill="#ffd84d" stroke="${pal.ink}" stroke-width="4" stroke-linejoin="round"/>`;
  }).join(''),
  (pal) => `<path d="M446 574c10 14 14 22 14 30a14 14 0 0 1-28 0c0-8 4-16 14-30Z" fill="#8fd3ff" stroke="${pal.ink}" stroke-width="3"/>` +
    '<circle cx="441" cy="603" r="3" fill="#ffffff"/>',
];

export const beards = [
  (pal) => solid(pal, 'M596 640c-20-6-52-6-78 8-10 6-14 18-4 20 14 2 26-10 40-10 10 0 18 4 26 4 12 0 22-6 32-4 16 2 28 16 44 10 8-4 2-16-8-22-18-10-36-10-52-6Z', 8) +
    shade(pal, 'M548 654c16-6 32-6 48 0-12 4-34 4-48 0Z'),
  (pal) => solid(pal, 'M604 642c-26-4-58 0-76 14 18 2 48-4 76-4s52 4 62 2c-12-10-34-12-62-12Z', 7) +
    solid(pal, 'M522 722c14 10 30 12 44 12s30-2 42-12c4 30-10 70-42 78-34-6-48-48-44-78Z', 8) +
    shade(pal, 'M536 744c10 6 20 8 30 8s20-2 28-8c-2 20-12 38-28 44-18-4-28-24-30-44Z'),
  // Stubble: a translucent shadow over jaw, chin and upper lip.
  () => '<path d="M322 664c14 56 54 104 110 134 38 20 78 30 116 30 44-2 84-22 116-56 30-34 44-76 48-126l-18 4c-6 40-20 70-44 88-26 20-52 28-80 30-34 2-64-6-92-22-30-18-54-40-74-66-10-10-50-2-82-16Z" fill="#9a9a9a" fill-opacity="0.42"/>' +
    '<path d="M540 644c24-8 56-8 84 0 12 4 20 14 14 18-30-6-60-6-92 0-16 2-22-12-6-18Z" fill="#9a9a9a" fill-opacity="0.42"/>',
];

// Icons that have no part to borrow from.
export const glyphs = {
  picture: (pal) =>
    `<rect x="10" y="18" width="80" height="64" rx="10" fill="${pal.light}" stroke="${pal.ink}" stroke-width="6"/>` +
    `<path d="M16 74l22-26 16 18 10-10 20 18Z" fill="${pal.shade}" stroke="${pal.ink}" stroke-width="5" stroke-linejoin="round"/>` +
    `<circle cx="66" cy="38" r="8" fill="${pal.shade}" stroke="${pal.ink}" stroke-width="5"/>`,
  nose: (pal) =>
    `<path d="M48 14c-2 22-10 38-18 50-4 6 0 12 8 12h18c10 0 14-10 6-14" fill="none" stroke="${pal.ink}" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/>` +
    `<path d="M40 74c4 4 10 4 14 0" fill="none" stroke="${pal.ink}" stroke-width="5" stroke-linecap="round"/>`,
  sparkles: (pal) =>
    [[40, 52, 30], [74, 24, 16], [76, 76, 12]].map(([x, y, r]) =>
      `<path d="M${x} ${y - r}Q${x + r * 0.2} ${y - r * 0.2} ${x + r} ${y}Q${x + r * 0.2} ${y + r * 0.2} ${x} ${y + r}Q${x - r * 0.2} ${y + r * 0.2} ${x - r} ${y}Q${x - r * 0.2} ${y - r * 0.2} ${x} ${y - r}Z" fill="${pal.light}" stroke="${pal.ink}" stroke-width="5" stroke-linejoin="round"/>`).join(''),
  earring: (pal) =>
    `<circle cx="50" cy="16" r="8" fill="${pal.light}" stroke="${pal.ink}" stroke-width="5"/>` +
    `<path d="M50 24v14" stroke="${pal.ink}" stroke-width="4"/>` +
    `<path d="M50 38c18 18 24 30 24 38a24 24 0 0 1-48 0c0-8 6-20 24-38Z" fill="${pal.light}" stroke="${pal.ink}" stroke-width="6" stroke-linejoin="round"/>`,
  bow: (pal) => bowShape(pal, 50, 46, 0.52, 0),
  beard: (pal) =>
    `<path d="M12 22C10 66 28 94 50 94S90 66 88 22C84 40 80 56 66 60C60 52 40 52 34 60C20 56 16 40 12 22Z" fill="${pal.light}" stroke="${pal.ink}" stroke-width="6" stroke-linejoin="round"/>` +
    `<path d="M28 58C36 46 46 46 50 51C54 46 64 46 72 58C62 60 54 57 50 55C46 57 38 60 28 58Z" fill="${pal.light}" stroke="${pal.ink}" stroke-width="5" stroke-linejoin="round"/>` +
    `<path d="M42 70C46 73 54 73 58 70" fill="none" stroke="${pal.ink}" stroke-width="4" stroke-linecap="round"/>`,
  shirt: (pal) =>
    `<path d="M36 14c4 8 24 8 28 0l24 10 8 24-14 6-6-8v44H24V46l-6 8-14-6 8-24Z" fill="${pal.light}" stroke="${pal.ink}" stroke-width="6" stroke-linejoin="round"/>` +
    `<path d="M36 14c4 12 24 12 28 0" fill="none" stroke="${pal.ink}" stroke-width="5"/>` +
    `<path d="M24 46v-8M76 46v-8" stroke="${pal.ink}" stroke-width="4" stroke-linecap="round"/>`,
};
