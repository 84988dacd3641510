// The interface in the real window, used as a user would: keyboard, clicks and the web
// view's own dialogs, against the real backend with a temporary home.
//
//   node interface_e2e.mjs PROGRAM GROUP      GROUP: provider | onboarding
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { interfaceLive, launch, makeProfile, standIns } from './webdriver.mjs';

const [program, group] = process.argv.slice(2);
const resources = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..', 'resources');
const onboardedKey = 'mirecastle_hub_onboarded_v1';

// A provider endpoint on loopback that turns every request away with 401.
async function refusingEndpoint() {
  const requests = [];
  const server = createServer((req, res) => {
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      requests.push({ method: req.method, url: req.url, headers: req.headers, body });
      res.writeHead(401, { 'content-type': 'application/json' });
      res.end('{"type":"error","error":{"type":"authentication_error"}}');
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}`, requests, close: () => server.close() };
}

const texts = (driver, css) => driver.execute(`return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)`, [css]);
const textOf = (driver, css) => driver.execute(`const e = document.querySelector(arguments[0]); return e && e.textContent`, [css]);

// Clicks the button whose text is exactly `label`, once it is enabled.
async function press(driver, label) {
  await driver.waitFor(
    `return [...document.querySelectorAll('button')].some((b) => b.textContent === ${JSON.stringify(label)} && !b.disabled)`,
    `the button ${label}`,
  );
  await driver.clickButton(label);
}

// Answers the dialog that must now be open, after checking its text.
async function answerDialog(driver, text, { accept = true, typed } = {}) {
  assert.equal(await driver.waitForAlert(text), text);
  if (typed !== undefined) await driver.sendAlertText(typed);
  await (accept ? driver.acceptAlert() : driver.dismissAlert());
}

// The input of the n-th provider field.
const fieldCss = (n) => `.hub__form label.hub__field:nth-of-type(${n}) input`;

async function setField(driver, n, value) {
  await driver.clear(fieldCss(n));
  if (value !== '') await driver.type(fieldCss(n), value);
}

const readJson = (path) => JSON.parse(readFileSync(path, 'utf8'));

// A stand-in powershell that, after the usual lines, reports a provider key and a Git form
// value of its environment: which form values reach each tool's setup script.
function reportingStandIns(home) {
  const bin = join(home, 'reporting-bin');
  mkdirSync(bin);
  const script = `#!/bin/sh\n"${join(standIns, 'powershell')}" "$@"\necho "[*] env token=\${ANTHROPIC_AUTH_TOKEN:-none} git=\${GIT_USER_NAME:-none}"\n`;
  writeFileSync(join(bin, 'powershell'), script, { mode: 0o755 });
  return bin;
}

if (group === 'onboarding') {
  test('the onboarding shows on the first start only', async () => {
    const profile = makeProfile();
    try {
      const first = await launch(program, profile);
      try {
        assert.equal(await first.waitFor(`return document.querySelector('.ob__eyebrow')?.textContent`, 'slide 1'), 'WELCOME');
        assert.equal(await textOf(first, '.ob__title'), '装齐一台新电脑');
        // Focus stays in the onboarding: Tab and Shift+Tab cycle through its buttons, so
        // Enter never reaches a tool card beneath it.
        const focused = () => first.execute(`const a = document.activeElement;
          return a.closest('.ob__card') ? a.textContent : 'outside: ' + (a.className || a.tagName)`);
        // Keyboard users start on the main button, also after the interface took over the
        // page drawn at build time.
        assert.equal(await focused(), '下一步');
        const trail = [];
        for (const chord of ['\uE004', '\uE004', '\uE004', '\uE008\uE004', '\uE008\uE004']) {
          await first.pressKeys(chord);
          trail.push(await focused());
        }
        assert.deepEqual(trail, ['跳过', '下一步', '跳过', '下一步', '跳过']);
        await first.pressKeys('\uE004');
        await first.pressKeys('\uE007'); // Enter on 下一步
        assert.equal(await textOf(first, '.ob__eyebrow'), 'HOW IT WORKS');
        // 上一步 goes back to slide 1, which has none: focus moves on to 下一步, so Enter
        // goes forward again at once.
        await first.pressKeys('\uE008\uE004');
        assert.equal(await focused(), '上一步');
        await first.pressKeys('\uE007');
        assert.equal(await textOf(first, '.ob__eyebrow'), 'WELCOME');
        assert.equal(await focused(), '下一步');
        await first.pressKeys('\uE007');
        assert.equal(await textOf(first, '.ob__eyebrow'), 'HOW IT WORKS');
        assert.equal(await first.execute(`return document.querySelector('.hub__card') === null`), true);
        await press(first, '跳过');
        assert.equal(await first.execute(`return document.querySelector('.ob__mask') === null`), true);
        assert.equal(await first.execute(`return localStorage.getItem('${onboardedKey}')`), '1');
        assert.equal(await first.execute(`return document.activeElement !== document.body`), true, 'focus kept off the body');
        assert.equal(await first.closeAndExit(), '0');
      } finally {
        await first.stop();
      }

      const second = await launch(program, profile);
      try {
        await second.waitFor(`return document.querySelectorAll('.tcard').length === 17`, 'the grid');
        assert.equal(await second.execute(`return document.querySelector('.ob__mask') === null`), true);
        // The interface's version is the host's application version.
        const version = await second.executeAsync(`const done = arguments[0];
          window.__MIRECASTLE_BRIDGE__.invoke('app:version', {}).then(done, (e) => done('error ' + e));`);
        assert.equal(await textOf(second, '.shell__ver'), `v${version}`);
        await press(second, '? 功能介绍');
        assert.equal(await textOf(second, '.ob__eyebrow'), 'WELCOME');
        assert.equal(await second.closeAndExit(), '0');
      } finally {
        await second.stop();
      }
    } finally {
      profile.remove();
    }
  });
}

if (group === 'provider') {
  test('provider settings, backups, saved configurations, the endpoint test and the guide', async (t) => {
    const profile = makeProfile();
    const endpoint = await refusingEndpoint();
    const settings = join(profile.home, '.claude', 'settings.json');
    const configs = join(profile.home, '.mirecastle-hub', 'configs.json');
    mkdirSync(dirname(settings), { recursive: true });
    const original = '{"env":{"ANTHROPIC_MODEL":"old","KEEP":"k"},"theme":"dark"}';
    writeFileSync(settings, original);
    const driver = await launch(program, profile, {
      HUB_STANDIN_LINES: '60',
      PATH: `${reportingStandIns(profile.home)}:${standIns}:${process.env.PATH}`,
      ANTHROPIC_AUTH_TOKEN: '',
      GIT_USER_NAME: '',
    });
    try {
      await driver.execute(`localStorage.setItem('${onboardedKey}', '1'); location.reload(); return 1`);
      await driver.waitFor(`return ${interfaceLive} && document.querySelectorAll('.tcard').length === 17 && !document.querySelector('.ob__mask')`, 'the grid');

      const cardCss = async (id) =>
        `.tcard:nth-child(${await driver.execute(`return [...document.querySelectorAll('.tcard')].findIndex((c) => c.dataset.tool === arguments[0]) + 1`, [id])})`;

      await t.test('a card opened with the keyboard takes focus into the detail view', async () => {
        await driver.type(await cardCss('vlc'), '\uE007');
        await driver.waitFor(`return document.querySelector('.hub__card-head h2')`, 'the detail view');
        assert.equal(await driver.execute(`return document.activeElement.textContent`), 'VLC media player');
      });

      // The install log is the last disclosure of the card; the guide comes first.
      const logCss = 'details.hub__progress:last-of-type > pre.hub__log';

      await t.test('an install follows its newest line and ends with the result and the exit line in view', async () => {
        await press(driver, '1. 装本体');
        await driver.waitFor(`return document.querySelector('.hub__step .hub__ok')`, 'the install result');
        const view = await driver.execute(`
          const log = document.querySelector(arguments[0]);
          const lines = log.querySelectorAll('.hub__line');
          const last = lines[lines.length - 1].getBoundingClientRect();
          const box = log.getBoundingClientRect();
          const result = document.querySelector('.hub__step .hub__ok').getBoundingClientRect();
          return { atEnd: log.scrollHeight - log.scrollTop - log.clientHeight < 8, last: lines[lines.length - 1].textContent,
                   lastShown: last.bottom <= box.bottom + 1 && last.bottom <= innerHeight,
                   resultShown: result.top >= 0 && result.bottom <= innerHeight,
                   focusOnBody: document.activeElement === document.body };`, [logCss]);
        assert.deepEqual(view, { atEnd: true, last: 'exit code: 0', lastShown: true, resultShown: true, focusOnBody: false });

        // The log scrolls with the keyboard too.
        const before = await driver.execute(`return document.querySelector('${logCss}').scrollTop`);
        await driver.type(logCss, '\uE00E'); // Page Up
        const after = await driver.waitFor(`const t = document.querySelector('${logCss}').scrollTop; return t < ${before} && String(t)`, 'the log to scroll up');
        assert.ok(Number(after) < before);
      });

      await t.test('back in the grid, focus is on the card of the tool just left', async () => {
        await driver.type('.shell__back', '\uE007');
        await driver.waitFor(`return document.querySelector('.shell__grid')`, 'the grid');
        assert.equal(await driver.execute(`return document.activeElement.dataset.tool`), 'vlc');
      });

      await t.test('the guide panel shows the tool guide from resources/', async () => {
        await driver.click(await cardCss('claude-code'));
        await driver.waitFor(`return document.querySelector('.hub__progress summary')`, 'the guide panel');
        assert.equal(await textOf(driver, '.hub__progress summary'), '📖 查看指南（这是什么 / 怎么用 / 常见问题）');
        await driver.click('.hub__progress summary');
        const shown = await driver.waitFor(`const p = document.querySelector('.hub__progress pre'); return p && p.textContent !== '加载中…' && p.textContent`, 'the guide');
        assert.equal(shown, readFileSync(join(resources, 'claude-code', 'README.md'), 'utf8'));
      });

      await t.test('each disclosure summary shows one marker', async () => {
        await press(driver, '1. 装本体');
        await driver.waitFor(`return document.querySelector('.hub__step .hub__ok')`, 'the install result');
        // The text starts right after our own marker (1em), not after a second one.
        const offsets = await driver.execute(`return [...document.querySelectorAll('.hub__progress summary')].map((s) => {
          const text = document.createRange();
          text.selectNodeContents(s);
          return (text.getBoundingClientRect().left - s.getBoundingClientRect().left) / parseFloat(getComputedStyle(s).fontSize);
        });`);
        assert.equal(offsets.length, 2);
        for (const em of offsets) assert.ok(em > 0.5 && em < 1.5, `text ${em}em after the summary's edge`);
      });

      await t.test('the form is prefilled from the settings file', async () => {
        await driver.waitFor(`return document.querySelector('.hub__form')`, 'the provider section');
        const values = await driver.execute(`return [...document.querySelectorAll('.hub__field input')].map((i) => i.value)`);
        assert.deepEqual(values, ['', '', 'old', '']);
      });

      await t.test('apply writes the settings file and the backup block lists its backup', async () => {
        await setField(driver, 1, endpoint.url);
        await setField(driver, 2, 'sk-e2e');
        await setField(driver, 3, 'm1');
        await driver.type(fieldCss(4), 'x\uE003'); // typed and erased: sent as an empty value
        await press(driver, '3. 应用此配置');
        await answerDialog(driver, '将把你的 provider 配置保存到 Claude Code 的设置文件（~/.claude/settings.json）。\n原文件会自动备份，可恢复。\n\n确认保存？');
        await driver.waitFor(`return document.querySelector('.hub__msg')`, 'the apply result');
        assert.equal(await textOf(driver, '.hub__msg'), '✅ 已保存到 ~/.claude/settings.json（原配置已备份，可恢复）');
        const expected = {
          env: { ANTHROPIC_MODEL: 'm1', KEEP: 'k', ANTHROPIC_BASE_URL: endpoint.url, ANTHROPIC_AUTH_TOKEN: 'sk-e2e', ANTHROPIC_SMALL_FAST_MODEL: '' },
          theme: 'dark',
        };
        const written = readFileSync(settings, 'utf8');
        assert.deepEqual(JSON.parse(written), expected);
        assert.equal(written, JSON.stringify(JSON.parse(written), null, 2), 'pretty-printed with two spaces');
        assert.match(await textOf(driver, '.hub__status'), /已配置$/);

        await press(driver, '查看 / 恢复备份');
        await driver.waitFor(`return document.querySelectorAll('.hub__bak').length === 1`, 'one backup');
        assert.match(await textOf(driver, '.hub__bak-name'), /^settings\.json\.bak\.\d+$/);
      });

      await t.test('restore brings the earlier content back and lists the new backup', async () => {
        // Backups are named by the second: let the restore's own backup get a new name.
        await new Promise((r) => setTimeout(r, 1100));
        const name = await textOf(driver, '.hub__bak-name');
        await press(driver, '恢复');
        await answerDialog(driver, `恢复备份 ${name}？\n当前 settings.json 也会先备份（防丢），然后用该备份覆盖。`);
        await answerDialog(driver, '✅ 已恢复。');
        await driver.waitFor(`return document.querySelectorAll('.hub__bak').length === 2`, 'two backups');
        assert.equal(readFileSync(settings, 'utf8'), original);
        const values = await driver.execute(`return [...document.querySelectorAll('.hub__field input')].map((i) => i.value)`);
        assert.deepEqual(values, [endpoint.url, 'sk-e2e', 'm1', ''], 'the form keeps its values');
      });

      await t.test('the test step against a loopback endpoint answering 401', async () => {
        await press(driver, '4. 测试（claude --version + API ping）');
        const lines = await driver.waitFor(`const l = [...document.querySelectorAll('.hub__test span')].map((s) => s.textContent); return l.length === 2 && l`, 'the test lines');
        assert.deepEqual(lines, ['❌ claude 未装: ', '❌ API 失败（HTTP 401）']);
        assert.equal(endpoint.requests.length, 1);
        assert.equal(endpoint.requests[0].url, '/v1/messages');
        assert.equal(endpoint.requests[0].headers['x-api-key'], 'sk-e2e');
        assert.equal(JSON.parse(endpoint.requests[0].body).model, 'm1');
        assert.match(await textOf(driver, '.hub__status'), /已就绪 ✅$/);
      });

      await t.test('save-as, switch with auto-save and delete reach configs.json', async () => {
        await press(driver, '另存为配置');
        await answerDialog(driver, '配置名称（如：火山引擎 ark / 百度千帆 / 自定义1）', { typed: 'A' });
        await driver.waitFor(`return document.querySelector('select')?.value === 'A'`, 'A chosen');
        await setField(driver, 3, 'm2');
        await press(driver, '另存为配置');
        await answerDialog(driver, '配置名称（如：火山引擎 ark / 百度千帆 / 自定义1）', { typed: 'B' });
        await driver.waitFor(`return document.querySelector('select')?.value === 'B'`, 'B chosen');
        assert.deepEqual(readJson(configs).configs.map((c) => [c.name, c.env.ANTHROPIC_MODEL]), [['A', 'm1'], ['B', 'm2']]);

        await setField(driver, 3, 'm3');
        await driver.click('select option[value="A"]');
        await driver.waitFor(`return document.querySelector('select').value === 'A' && document.querySelector('${fieldCss(3)}').value === 'm1'`, 'A loaded');
        assert.deepEqual(readJson(configs).configs.map((c) => [c.name, c.env.ANTHROPIC_MODEL]), [['A', 'm1'], ['B', 'm3']]);

        await press(driver, '删除该配置');
        await answerDialog(driver, '删除配置「A」？');
        await driver.waitFor(`return document.querySelector('select')?.value === ''`, 'no configuration chosen');
        assert.deepEqual(readJson(configs).configs.map((c) => c.name), ['B']);
        assert.equal(existsSync(configs), true);
      });

      await t.test('a configuration of a 300-character name keeps the row within the window', async () => {
        const longName = 'Volcengine-ark-custom-'.repeat(14).slice(0, 300);
        await press(driver, '另存为配置');
        await answerDialog(driver, '配置名称（如：火山引擎 ark / 百度千帆 / 自定义1）', { typed: longName });
        await driver.waitFor(`return document.querySelector('select')?.value === '${longName}'`, 'the long name chosen');
        const row = await driver.execute(`const main = document.querySelector('.shell__main');
          const del = [...document.querySelectorAll('.hub__row button')].find((b) => b.textContent === '删除该配置');
          return { mainScrollsSideways: main.scrollWidth > main.clientWidth,
                   selectInside: document.querySelector('select').getBoundingClientRect().right <= innerWidth,
                   deleteInside: del.getBoundingClientRect().right <= innerWidth,
                   title: document.querySelector('select').title };`);
        assert.deepEqual(row, { mainScrollsSideways: false, selectInside: true, deleteInside: true, title: longName });
        await press(driver, '删除该配置');
        await answerDialog(driver, `删除配置「${longName}」？`);
        await driver.waitFor(`return document.querySelector('select')?.value === ''`, 'no configuration chosen');
        assert.deepEqual(readJson(configs).configs.map((c) => c.name), ['B']);
      });

      await t.test("each tool's script gets the values of its own form only", async () => {
        // The form values still hold the provider key typed above.
        const envLine = async () => {
          await driver.waitFor(`return document.querySelector('.hub__step .hub__ok')`, 'the install result');
          return driver.execute(`const l = document.querySelectorAll('${logCss} .hub__line'); return l[l.length - 2].textContent`);
        };
        await driver.click('.shell__back');
        await driver.click(await cardCss('git-config'));
        await press(driver, '1. 装本体');
        assert.equal(await envLine(), '[*] env token=none git=none');
        await driver.type(fieldCss(1), 'Ann');
        await press(driver, '🔄 检查更新 / 重装');
        assert.equal(await envLine(), '[*] env token=none git=Ann');

        await driver.click('.shell__back');
        await driver.click(await cardCss('vlc'));
        await press(driver, '🔄 检查更新 / 重装');
        assert.equal(await envLine(), '[*] env token=none git=none');
      });

      assert.equal(await driver.closeAndExit(), '0');
    } finally {
      endpoint.close();
      await driver.stop();
      profile.remove();
    }
  });
}
