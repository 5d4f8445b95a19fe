// Loads the component tables of the vector avatar styles the pack is drawn
// from. Their packages export only a generator; the pack needs each
// component on its own, so the component modules are imported by path.
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import path from 'node:path';

const require = createRequire(import.meta.url);

async function components(pkg, names) {
  const dir = path.join(path.dirname(require.resolve(pkg)), 'components');
  const out = {};
  for (const n of names) {
    out[n] = (await import(pathToFileURL(path.join(dir, `${n}.js`)).href))[n];
  }
  return out;
}

export const lorelei = await components('@dicebear/lorelei', [
  'hair', 'head', 'eyes', 'eyebrows', 'mouth', 'nose', 'glasses', 'earrings', 'freckles', 'beard', 'hairAccessories',
]);

export const notionists = await components('@dicebear/notionists', ['body']);

// Variant names in a stable order: variant01, variant02, ...; mouths keep
// their happy/sad grouping.
export function variants(table) {
  return Object.keys(table).sort((a, b) => a.localeCompare(b, 'en', { numeric: true }));
}
