// Draws the start page with the backend's catalogue into the built index.html, inside the
// root element, so the first frame already holds the grid. The catalogue is the JSON list
// that list_tools answers (scripts/build.sh writes it with hub-invoke after `vite build`).
//
//   node tools/prerender.mjs CATALOGUE_JSON
import { readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'vite';

const source = process.argv[2];
if (!source) throw new Error('usage: node tools/prerender.mjs CATALOGUE_JSON');
const tools = JSON.parse(readFileSync(source, 'utf8'));
if (!Array.isArray(tools)) throw new Error(`${source}: not a list of tools`);

const vite = await createServer({ server: { middlewareMode: true }, appType: 'custom', logLevel: 'warn' });
try {
  const { startPageMarkup } = await vite.ssrLoadModule('/src/startPage.tsx');
  const page = new URL('../dist/index.html', import.meta.url);
  const html = readFileSync(page, 'utf8');
  // The root element is the body's only element; a page drawn before is drawn again. The
  // mark tells scripts (the end-to-end tests) that the interface has not taken over yet.
  const root = /<div id="root"[^>]*>[\s\S]*<\/div>(\s*<\/body>)/;
  if (!root.test(html)) throw new Error('dist/index.html has no root element at the end of its body');
  writeFileSync(page, html.replace(root, (_, end) => `<div id="root" data-drawn="">${startPageMarkup(tools)}</div>${end}`));
} finally {
  await vite.close();
}
