// Renders art/<name>.svg to public/icons/<name>.png (128×128, transparent) with
// the system's chromium. Run by hand when the artwork changes; the build uses
// the committed PNGs.
import { readFile, writeFile, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const names = ['antigravity', 'chrome', 'dbeaver', 'nanazip', 'wsl'];

const profile = await mkdtemp(join(tmpdir(), 'hub-icons-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu'],
  viewport: { width: 128, height: 128 },
  deviceScaleFactor: 1,
});
try {
  const page = await context.newPage();
  for (const name of names) {
    const svg = await readFile(join(root, 'art', `${name}.svg`), 'utf8');
    await page.setContent(
      `<html><body style="margin:0;background:transparent">${svg.replace('<svg ', '<svg width="128" height="128" ')}</body></html>`,
    );
    const png = await page.screenshot({ omitBackground: true, clip: { x: 0, y: 0, width: 128, height: 128 } });
    await writeFile(join(root, 'public', 'icons', `${name}.png`), png);
    console.log(`icons/${name}.png`, png.length, 'bytes');
  }
} finally {
  await context.close();
  await rm(profile, { recursive: true, force: true });
}
