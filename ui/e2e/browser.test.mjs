// The built interface in Debian's chromium, served from 127.0.0.1 with a fake host.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { accessSync, constants, existsSync } from 'node:fs';
import { mkdir, mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { delimiter, dirname, extname, join, normalize, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { createFakeHost } from '../test/fakeHost.js';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const dist = join(root, 'dist');
const results = join(root, 'test-results');

// The browser as this run finds it: without it the tests in chromium are skipped, and say so.
function onPath(name) {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    if (!dir) continue;
    try {
      accessSync(join(dir, name), constants.X_OK);
      return join(dir, name);
    } catch { /* not in this folder */ }
  }
  return null;
}
const browser = onPath('chromium');
const noBrowser = browser ? false : 'chromium not found on PATH (scripts/setup.sh installs it)';
if (noBrowser) console.warn(`warning: skipped: the interface's tests in chromium: ${noBrowser}`);

const types = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

function build(outDir) {
  const args = ['vite', 'build', '--logLevel', 'error', ...(outDir ? ['--outDir', outDir, '--emptyOutDir'] : [])];
  const run = spawnSync('npx', args, { cwd: root, encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
}

async function listFiles(dir) {
  const out = [];
  for (const entry of await readdir(dir, { withFileTypes: true, recursive: true })) {
    if (entry.isFile()) out.push(relative(dir, join(entry.parentPath ?? entry.path, entry.name)).split(sep).join('/'));
  }
  return out.sort();
}

// The fake host as these tests set it up in the page (its source text goes into the page,
// so it uses nothing from outside). install_tool streams its lines in a few batches, the
// way the real host delivers them, and answers 0; halfway it holds until the test calls
// finishInstall(), so the running state stays for as long as the test looks at it, however
// slow the machine. With holdCatalogue, list_tools answers once the test calls
// releaseCatalogue(). list_configs answers savedConfigs.
function inPage(host, { holdCatalogue, savedConfigs }) {
  const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
  const installHeld = new Promise((resolve) => (host.finishInstall = resolve));
  const catalogueHeld = holdCatalogue ? new Promise((resolve) => (host.releaseCatalogue = resolve)) : Promise.resolve();
  const listTools = host.commands.list_tools;
  host.commands.list_tools = (args) => catalogueHeld.then(() => listTools(args));
  host.commands.check_installed = () => null;
  host.commands.list_configs = () => savedConfigs;
  host.commands.install_tool = async ({ id }) => {
    const event = `install-progress:${id}`;
    const levels = ['step', 'info', 'info', 'ok', 'warn'];
    const lines = Array.from({ length: 24 }, (_, i) => ({
      level: levels[i % levels.length],
      text: i === 0 ? `[*] 运行 ${id}/setup-${id}.ps1` : `[${i}] 下载并安装组件 ${i} …`,
    }));
    for (let i = 0; i < lines.length; i += 6) {
      if (i === 12) await installHeld;
      // Each batch in a task of its own, as separate deliveries.
      await nextTask();
      host.emit(event, ...lines.slice(i, i + 6));
    }
    await nextTask();
    host.emit(event, { level: 'ok', text: '[OK] exit 0' });
    return 0;
  };
  return host;
}

let server;
let origin;
let context;
let profile;
const served = [];

before(async () => {
  if (!existsSync(join(dist, 'index.html'))) build();
  // The start page drawn in, as scripts/build.sh does with the backend's catalogue.
  if (!(await readFile(join(dist, 'index.html'), 'utf8')).includes('class="tcard"')) {
    const catalogue = join(root, 'test', 'fixtures', 'catalogue.json');
    const run = spawnSync('node', ['tools/prerender.mjs', catalogue], { cwd: root, encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
  }
  server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = normalize(join(dist, path === '/' ? 'index.html' : path));
    if (!file.startsWith(dist + sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      served.push(path);
      res.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;

  if (!browser) return;
  profile = await mkdtemp(join(tmpdir(), 'hub-ui-chromium-'));
  context = await chromium.launchPersistentContext(profile, {
    executablePath: browser,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
    viewport: { width: 1180, height: 760 },
  });
  await mkdir(results, { recursive: true });
});

after(async () => {
  await context?.close();
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
  if (profile) await rm(profile, { recursive: true, force: true });
});

async function openPage({ withHost, returning = withHost, holdCatalogue = false, savedConfigs = [] }) {
  const page = await context.newPage();
  // A returning user has seen the onboarding; a first start shows it over the grid.
  await page.addInitScript((seen) => {
    if (seen) localStorage.setItem('mirecastle_hub_onboarded_v1', '1');
    else localStorage.removeItem('mirecastle_hub_onboarded_v1');
  }, returning);
  const problems = [];
  page.on('pageerror', (err) => problems.push(String(err)));
  page.on('console', (msg) => {
    // Failed loads are checked by URL below; the browser's own favicon probe is not ours.
    if (msg.text().startsWith('Failed to load resource')) return;
    if (msg.type() === 'error' || msg.type() === 'warning') problems.push(msg.text());
  });
  page.on('response', (res) => {
    if (res.status() >= 400 && new URL(res.url()).pathname !== '/favicon.ico') problems.push(`${res.status()} ${res.url()}`);
  });
  if (withHost) {
    const catalogue = await readFile(join(root, 'test', 'fixtures', 'catalogue.json'), 'utf8');
    const options = JSON.stringify({ holdCatalogue, savedConfigs });
    await page.addInitScript({
      content: `window.__MIRECASTLE_BRIDGE__ = (${inPage})((${createFakeHost})(${catalogue}), ${options});`,
    });
  }
  await page.goto(`${origin}/`);
  return { page, problems };
}

describe('built files', () => {
  it('are exactly the nine embedded files, referenced by absolute paths', async () => {
    const files = await listFiles(dist);
    assert.equal(files.length, 9, files.join(', '));
    const script = files.find((f) => /^assets\/index-[\w-]{8}\.js$/.test(f));
    const style = files.find((f) => /^assets\/index-[\w-]{8}\.css$/.test(f));
    assert.ok(script && style, files.join(', '));
    assert.deepEqual(
      files.filter((f) => f !== script && f !== style),
      ['brand-mark.svg', 'icons/antigravity.png', 'icons/chrome.png', 'icons/dbeaver.png', 'icons/nanazip.png', 'icons/wsl.png', 'index.html'],
    );
    const html = await readFile(join(dist, 'index.html'), 'utf8');
    assert.match(html, new RegExp(`<script type="module" crossorigin src="/${script}"></script>`));
    assert.match(html, new RegExp(`<link rel="stylesheet" crossorigin href="/${style}">`));
    assert.match(html, /<html lang="zh-CN">/);
    assert.match(html, /<title>Mirecastle Hub<\/title>/);
    // The root is empty, or holds the start page drawn at build time (scripts/build.sh).
    assert.match(html, /<body>\s*(<div id="root"><\/div>|<div id="root" data-drawn=""><main class="shell">[\s\S]*<\/main><\/div>)\s*<\/body>/);
    const css = await readFile(join(dist, style), 'utf8');
    assert.doesNotMatch(css, /data:/);
  });

  it('come out byte for byte the same from the same sources', async () => {
    const a = await mkdtemp(join(tmpdir(), 'hub-ui-build-a-'));
    const b = await mkdtemp(join(tmpdir(), 'hub-ui-build-b-'));
    try {
      build(a);
      build(b);
      const names = await listFiles(a);
      assert.deepEqual(await listFiles(b), names);
      for (const name of names) {
        assert.ok((await readFile(join(a, name))).equals(await readFile(join(b, name))), name);
      }
    } finally {
      await rm(a, { recursive: true, force: true });
      await rm(b, { recursive: true, force: true });
    }
  });
});

describe('in chromium', () => {
  it('shows an empty catalogue outside the host', { skip: noBrowser }, async () => {
    const { page, problems } = await openPage({ withHost: false });
    await page.getByText('0 个工具 · 点卡片查看安装').waitFor();
    assert.equal(await page.locator('.tcard').count(), 0);
    assert.deepEqual(await page.locator('.shell__nav-item').allInnerTexts(), ['全部\n0']);
    await page.locator('.ob__card').waitFor();
    await page.screenshot({ path: join(results, 'onboarding.png') });
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('shows the drawn grid until the interface has its own, and passes a click on it on', { skip: noBrowser }, async () => {
    const { page, problems } = await openPage({ withHost: true, holdCatalogue: true });
    // The catalogue has not come, so all 17 cards on screen are the drawn copy.
    assert.equal(await page.locator('.tcard').count(), 17);
    await page.waitForFunction(() => window.__MIRECASTLE_BRIDGE__.calls.some((c) => c.cmd === 'list_tools'));
    await page.locator('.tcard', { hasText: 'NanaZip' }).click();
    assert.equal(await page.locator('.hub__card-head').count(), 0);
    await page.evaluate(() => window.__MIRECASTLE_BRIDGE__.releaseCatalogue());
    await page.getByRole('heading', { level: 2, name: 'NanaZip' }).waitFor();
    assert.equal(await page.locator('#root:not([data-drawn])').count(), 1);
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('keeps Tab inside the onboarding, so Enter never reaches a tool card behind it', { skip: noBrowser }, async () => {
    const { page, problems } = await openPage({ withHost: true, returning: false });
    await page.locator('#root:not([data-drawn]) .ob__card').waitFor();
    await page.locator('.tcard').first().waitFor();
    const focused = () =>
      page.evaluate(() => {
        const active = document.activeElement;
        return active.closest('.ob__card') ? active.textContent : `outside: ${active.className || active.tagName}`;
      });
    // Keyboard users start on the main button, also when the interface took over a drawn page.
    assert.equal(await focused(), '下一步');
    const trail = [];
    for (const key of ['Tab', 'Tab', 'Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab']) {
      await page.keyboard.press(key);
      trail.push(await focused());
    }
    assert.deepEqual(trail, ['跳过', '下一步', '跳过', '下一步', '跳过', '下一步']);
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('.ob__eyebrow').innerText(), 'HOW IT WORKS');
    for (const key of ['Tab', 'Tab']) await page.keyboard.press(key);
    assert.equal(await focused(), '上一步');
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('.ob__eyebrow').innerText(), 'WELCOME');
    // Slide 1 has no 上一步: focus moves on to the main button, and Enter works at once.
    assert.equal(await focused(), '下一步');
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('.ob__eyebrow').innerText(), 'HOW IT WORKS');
    assert.equal(await page.locator('.hub__card').count(), 0);
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('keeps the provider section inside the window with a saved configuration of a 300-character name', { skip: noBrowser }, async () => {
    const longName = 'Volcengine-ark-custom-'.repeat(14).slice(0, 300);
    const savedConfigs = [
      { name: 'short', env: {} },
      { name: longName, env: { ANTHROPIC_MODEL: 'm1' } },
    ];
    const { page, problems } = await openPage({ withHost: true, savedConfigs });
    await page.evaluate(() => window.__MIRECASTLE_BRIDGE__.finishInstall());
    await page.locator('.tcard', { hasText: 'Claude Code' }).click();
    await page.getByRole('button', { name: '1. 装本体' }).click();
    const select = page.getByRole('combobox', { name: '已保存配置' });
    await select.waitFor();
    const fits = () =>
      page.evaluate(() => {
        const main = document.querySelector('.shell__main');
        const right = (css) => Math.round(document.querySelector(css).getBoundingClientRect().right);
        const button = [...document.querySelectorAll('.hub__row button')].find((b) => b.textContent === '删除该配置');
        return {
          mainScrollsSideways: main.scrollWidth > main.clientWidth,
          selectInside: right('select') <= innerWidth,
          deleteInside: Math.round(button.getBoundingClientRect().right) <= innerWidth,
        };
      });
    const inside = { mainScrollsSideways: false, selectInside: true, deleteInside: true };
    // Whichever configuration is chosen, the row stays within the 1180 px window.
    assert.deepEqual(await fits(), inside);
    await select.selectOption(longName);
    await page.waitForFunction(() => document.querySelector('select').value.length === 300);
    assert.deepEqual(await fits(), inside);
    await page.screenshot({ path: join(results, 'long-config-name.png') });
    // The name is cut on screen; pointing at the list or its entry shows it whole.
    assert.equal(await select.getAttribute('title'), longName);
    assert.equal(await page.locator('select option').nth(2).getAttribute('title'), longName);
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('lists the catalogue, opens a tool and runs its install with a live log', { skip: noBrowser }, async () => {
    const { page, problems } = await openPage({ withHost: true });
    await page.getByText('17 个工具 · 点卡片查看安装').waitFor();
    assert.equal(await page.locator('.tcard').count(), 17);
    assert.deepEqual(
      (await page.locator('.shell__nav-item').allInnerTexts()).map((t) => t.replace(/\s+/g, ' ')),
      ['全部 17', '开发工具 7', '装机必备 4', '系统工具 6'],
    );
    // Every image has loaded from the served files.
    await page.waitForFunction(() => [...document.images].every((img) => img.complete && img.naturalWidth > 0));
    // Every vector logo is drawn whole inside its view box, and large enough to read.
    const logos = await page.evaluate(() =>
      [...document.querySelectorAll('.tcard')].flatMap((card) => {
        const svg = card.querySelector('.tcard__icon svg');
        if (!svg) return [];
        const view = svg.viewBox.baseVal;
        const shape = svg.querySelector('path').getBBox();
        const slack = view.width / 50;
        const whole =
          shape.x >= view.x - slack &&
          shape.y >= view.y - slack &&
          shape.x + shape.width <= view.x + view.width + slack &&
          shape.y + shape.height <= view.y + view.height + slack;
        const readable = Math.max(shape.width / view.width, shape.height / view.height) >= 0.6;
        return whole && readable ? [] : [`${card.dataset.tool}: ${JSON.stringify({ shape, view })}`];
      }),
    );
    assert.deepEqual(logos, []);
    assert.equal(await page.locator('.tcard__icon svg').count(), 12);
    const layout = await page.evaluate(() => {
      const main = document.querySelector('.shell__main');
      const side = document.querySelector('.shell__side');
      const card = document.querySelector('.tcard');
      return {
        sideWidth: side.getBoundingClientRect().width,
        pageScrolls: document.documentElement.scrollHeight > window.innerHeight,
        mainOverflow: getComputedStyle(main).overflowY,
        cardRadius: getComputedStyle(card).borderRadius,
        cardBackground: getComputedStyle(card).backgroundColor,
      };
    });
    assert.deepEqual(layout, {
      sideWidth: 200,
      pageScrolls: false,
      mainOverflow: 'auto',
      cardRadius: '14px',
      cardBackground: 'rgb(251, 246, 238)',
    });
    await page.screenshot({ path: join(results, 'grid.png') });

    await page.locator('.tcard', { hasText: 'Google Chrome' }).click();
    await page.getByRole('heading', { level: 2, name: 'Google Chrome' }).waitFor();
    assert.equal(await page.locator('.hub__status').innerText(), '装机必备 · WINDOWS · 未安装');

    await page.getByRole('button', { name: '1. 装本体' }).click();
    await page.getByText('⏳ 正在安装 Google Chrome，请稍候（进度看下方输出）…').waitFor();
    assert.equal(await page.getByRole('button', { name: '安装中…' }).isDisabled(), true);
    await page.locator('.hub__bar-fill').waitFor();
    // The lines delivered so far are in the log while the script still runs.
    await page.getByText('脚本输出（12 行）').waitFor();
    assert.equal(await page.locator('pre.hub__log > div').last().innerText(), '[11] 下载并安装组件 11 …');
    assert.equal(await page.getByText('✅ Google Chrome 安装完成').count(), 0);
    await page.screenshot({ path: join(results, 'installing.png') });
    await page.evaluate(() => window.__MIRECASTLE_BRIDGE__.finishInstall());

    const result = page.getByText('✅ Google Chrome 安装完成');
    await result.waitFor();
    assert.equal(await page.locator('.hub__progress summary').innerText(), '脚本输出（25 行）');
    assert.equal(await page.locator('pre.hub__log > div').count(), 21);
    assert.equal(
      await page.locator('pre.hub__log > div').first().innerText(),
      '↑ 前 5 行已折叠，点「复制完整日志」查看全部',
    );
    assert.equal(await page.locator('pre.hub__log > div').last().innerText(), '[OK] exit 0');
    assert.equal(await page.getByRole('status').locator('.hub__hint-title').innerText(), '下一步');
    assert.equal(await page.locator('.hub__bar').count(), 0);
    assert.equal(await page.evaluate(() => window.__MIRECASTLE_BRIDGE__.listenerCount()), 1); // only install links
    assert.equal(
      await result.evaluate((el) => getComputedStyle(el).color),
      'rgb(47, 158, 110)',
    );
    await page.screenshot({ path: join(results, 'install-flow.png'), fullPage: true });

    await page.getByRole('button', { name: '← 返回 全部工具' }).click();
    const card = page.locator('.tcard', { hasText: 'Google Chrome' });
    assert.equal(await card.locator('.tcard__status').innerText(), '已安装');

    assert.deepEqual(problems, []);
    for (const file of ['/brand-mark.svg', '/icons/chrome.png', '/icons/wsl.png']) assert.ok(served.includes(file), file);
    await page.close();
  });
});
