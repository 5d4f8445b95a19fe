// The avatar catalogue of the pack: which layers exist, how each part is
// drawn, how its preview is framed and which artwork its tab icons show.
import { lorelei as L, notionists as N, variants } from './sources.mjs';
import { face, bust, inked, outlined, INK } from './svg.mjs';
import { background, backgroundCount } from './art/backgrounds.mjs';
import { earrings, accessories, details, beards, glyphs } from './art/extras.mjs';

// Colours the parts are drawn in. Everything that takes a colour is white
// with light grey shading, so that the app's multiply tint shows the chosen
// colour; outlines stay dark under any tint.
export const PART_PALETTE = {
  ink: INK, light: '#ffffff', shade: '#dcdcdc', brow: '#4d4d4d', ownColours: true, chest: true,
};

// Tab icons: the plain icon is a light outline drawing, the filled one is the
// selected look with an accent fill on a soft badge.
export const ICON_PALETTES = {
  plain: { ink: '#5e5e5e', light: '#ffffff', shade: '#d8d8d8', brow: '#5e5e5e' },
  fill: { ink: '#2d2d2d', light: '#ff8a6b', shade: '#f26b4f', brow: '#2d2d2d', badge: '#ffe1d8' },
};

// Colours the context of a preview is shown in, so that white parts on a
// white face still read at grid size.
export const PREVIEW_TINTS = { skin: '#f6dac8', hair: '#b08f78' };

// The head artwork ends in a short fade below the neck; deep necklines need
// skin further down, so the head part carries a chest under the clothes.
const CHEST = 'M290 900L660 880L820 1230H130Z';
const head = (v, pal) =>
  face((pal.chest ? `<path d="${CHEST}" fill="${pal.light}"/>` : '') + inked(L.head[v]({}, { skin: pal.light }), pal.ink));

const hairSplit = (v, pal) => {
  const s = L.hair[v]({ head: { value: () => '@HEAD@' } }, { hair: '@HAIR@' });
  const [back, front] = s.split('@HEAD@');
  return { back: outlined(back, '@HAIR@', pal.shade, pal.ink), front: outlined(front, '@HAIR@', pal.light, pal.ink) };
};

// Orders put the most approachable looks first: part 0 is the default of a
// fresh avatar, and only the first half of every layer is free at first.
const pick = (all, first) => [...first, ...all.filter((v) => !first.includes(v))];

const HEADS = variants(L.head);
const HAIRS = pick(variants(L.hair), ['variant10']);
const EYES = pick(variants(L.eyes), ['variant04']);
const BROWS = pick(variants(L.eyebrows), []);
const MOUTHS = pick(variants(L.mouth), []);
const NOSES = variants(L.nose);
const GLASSES = variants(L.glasses);
const GLASS_COLOURS = ['#1d1d1d', '#7b4a2d', '#c8323c', '#24417a', '#c9a13b'];
// Clothes that are mostly white come first: they show the chosen colour
// best. The dark jackets and shirts follow.
const BODIES = pick(variants(N.body), [1, 3, 5, 11, 12, 13, 14, 16, 19, 20, 21, 22, 23, 24, 25, 15, 7, 9, 18, 17]
  .map((n) => `variant${String(n).padStart(2, '0')}`));
const LORELEI_EARRINGS = ['variant03'];

const earringParts = [
  ...earrings.map((draw) => (pal) => draw(pal)),
  ...LORELEI_EARRINGS.map((v) => (pal) => outlined(L.earrings[v]({}, { earrings: '@E@' }), '@E@', pal.light, pal.ink, 8)),
];

const beardParts = [
  ...variants(L.beard).map((v) => (pal) => outlined(L.beard[v]({}, { hair: '@HAIR@' }), '@HAIR@', pal.light, pal.ink)),
  ...beards,
];

// Layers in tab order. Leaf z values give the drawing order:
// background 0, hair behind the head 10, head 20, clothes 30, face details
// 40-50, earrings and glasses 52-54, hair in front 60, accessories 70.
export function catalogue() {
  const leaf = (title, z, draw, extra = {}) => ({ title, z, draw, ...extra });
  return [
    {
      title: 'background', z: 0, count: backgroundCount(),
      leaves: [leaf('background', 0, (n) => background(n), { full: true })],
      preview: { full: true },
      icon: { glyph: glyphs.picture },
    },
    {
      title: 'head', z: 20, tag: 'skin', colorize: true, count: HEADS.length,
      leaves: [leaf('head', 20, (n, pal) => head(HEADS[n], pal), { tag: 'skin' })],
      preview: { context: ['eyes', 'eyebrows', 'nose', 'mouth'], tint: true, frame: [170, 50, 720] },
      icon: { parts: [['head', 0], ['eyes', 0], ['mouth', 0]], frame: [180, 120, 650] },
    },
    {
      title: 'hair', z: 60, tag: 'hair', colorize: true, count: HAIRS.length,
      leaves: [
        leaf('hairback', 10, (n, pal) => face(hairSplit(HAIRS[n], pal).back), { tag: 'hair' }),
        leaf('hairfront', 60, (n, pal) => face(hairSplit(HAIRS[n], pal).front), { tag: 'hair' }),
      ],
      preview: { context: ['head', 'eyes', 'eyebrows', 'nose', 'mouth'], tint: true, margin: 0.04 },
      icon: { parts: [['hairback', 0], ['hairfront', 0]] },
    },
    {
      title: 'eyes', z: 44, count: EYES.length,
      leaves: [leaf('eyes', 44, (n, pal) => face(L.eyes[EYES[n]]({}, { eyes: pal.ink })))],
      preview: { context: ['head'], minSide: 440 },
      icon: { parts: [['eyes', 0]] },
    },
    {
      title: 'eyebrows', z: 46, tag: 'hair', count: BROWS.length,
      leaves: [leaf('eyebrows', 46, (n, pal) => face(L.eyebrows[BROWS[n]]({}, { eyebrows: pal.brow })), { tag: 'hair' })],
      preview: { context: ['head', 'eyes'] },
      icon: { parts: [['eyebrows', 0]] },
    },
    {
      title: 'nose', z: 42, tag: 'skin', count: NOSES.length,
      leaves: [leaf('nose', 42, (n, pal) => face(L.nose[NOSES[n]]({}, { nose: pal.ink })), { tag: 'skin' })],
      preview: { context: ['head', 'eyes', 'mouth'], minSide: 420 },
      icon: { glyph: glyphs.nose },
    },
    {
      title: 'mouth', z: 50, count: MOUTHS.length,
      leaves: [leaf('mouth', 50, (n, pal) => face(L.mouth[MOUTHS[n]]({}, { mouth: pal.ink })))],
      preview: { context: ['head', 'nose'], minSide: 360 },
      icon: { parts: [['mouth', 4]] },
    },
    {
      title: 'beard', z: 48, tag: 'hair', nullable: true, count: beardParts.length,
      leaves: [leaf('beard', 48, (n, pal) => face(beardParts[n](pal)), { tag: 'hair' })],
      preview: { context: ['head', 'eyes', 'nose', 'mouth'], tint: true },
      icon: { glyph: glyphs.beard },
    },
    {
      title: 'clothes', z: 30, tag: 'clothes', colorize: true, count: BODIES.length,
      leaves: [leaf('clothes', 30, (n, pal) => bust(inked(N.body[BODIES[n]]({}, {}), pal.ink)), { tag: 'clothes' })],
      preview: { context: ['head'] },
      icon: { glyph: glyphs.shirt },
    },
    {
      title: 'glasses', z: 54, nullable: true, count: GLASSES.length * GLASS_COLOURS.length,
      leaves: [leaf('glasses', 54, (n, pal) => {
        const colour = pal.ownColours ? GLASS_COLOURS[Math.floor(n / GLASSES.length)] : pal.ink;
        return face(L.glasses[GLASSES[n % GLASSES.length]]({}, { glasses: colour }));
      })],
      preview: { context: ['head', 'eyes', 'nose'], minSide: 460 },
      icon: { parts: [['glasses', 0]] },
    },
    {
      title: 'earrings', z: 52, tag: 'earrings', nullable: true, colorize: true, count: earringParts.length,
      leaves: [leaf('earrings', 52, (n, pal) => face(earringParts[n](pal)), { tag: 'earrings' })],
      preview: { context: ['head'], minSide: 300 },
      icon: { glyph: glyphs.earring },
    },
    {
      title: 'accessories', z: 70, multiselect: true, colorize: true, count: accessories.length,
      leaves: [leaf('accessories', 70, (n, pal) => face(accessories[n](pal, L)))],
      // Accessories sit anywhere from the crown to the collar, so each preview
      // is framed on its own part rather than on the whole layer.
      preview: { context: ['head', 'eyes', 'eyebrows', 'nose', 'mouth', 'clothes'], perPart: true, minSide: 520 },
      icon: { glyph: glyphs.bow },
    },
    {
      title: 'details', z: 40, multiselect: true, count: details.length,
      leaves: [leaf('details', 40, (n, pal) => face(details[n](pal, L)))],
      preview: { context: ['head', 'eyes', 'eyebrows', 'nose', 'mouth'] },
      icon: { glyph: glyphs.sparkles },
    },
  ];
}
