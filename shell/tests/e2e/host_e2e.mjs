// End-to-end tests of the built mirecastle-hub under Xvfb, driven by WebKitWebDriver.
//
//   node host_e2e.mjs PROGRAM GROUP      GROUP: window | install | storage | links
//
// Each run uses a temporary HOME and data folders, and a stand-in powershell on PATH.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync, readdirSync, symlinkSync } from 'node:fs';
import { join } from 'node:path';
import { launch as launchProgram, makeProfile, standIns } from './webdriver.mjs';

// The product's one version, which the host reports.
const version = readFileSync(new URL('../../../VERSION', import.meta.url), 'utf8').trim();

const [program, group] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const launch = (profile, extraEnv, args) => launchProgram(program, profile, extraEnv, args);

// Calls the bridge from the page and hands back {ok, value} or {ok: false, error}.
function invoke(driver, cmd, args) {
  return driver.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.__MIRECASTLE_BRIDGE__.invoke(arguments[0], arguments[1])
       .then((value) => done({ ok: true, value }), (reason) => done({ ok: false, reason, type: typeof reason }));`,
    [cmd, args],
  );
}

// The X window of the program: its title and size as xwininfo reports them.
function xWindow(title) {
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
  const line = tree.split('\n').find((l) => l.includes(`"${title}"`));
  if (!line) return null;
  const [, width, height] = line.match(/\)\s+(\d+)x(\d+)\+/);
  return { width: Number(width), height: Number(height) };
}

// How many X windows carry this title.
function xWindowCount(title) {
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
  return tree.split('\n').filter((l) => l.includes(`"${title}"`)).length;
}

// Makes the recording stand-in the profile's handler of https links.
function installBrowserStandIn(profile) {
  const applications = join(profile.env.XDG_DATA_HOME, 'applications');
  mkdirSync(applications, { recursive: true });
  mkdirSync(profile.env.XDG_CONFIG_HOME, { recursive: true });
  writeFileSync(join(applications, 'hub-test-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Test browser\nExec=${join(standIns, '..', 'record_url.sh')} %u\n` +
    'MimeType=x-scheme-handler/http;x-scheme-handler/https;\n');
  writeFileSync(join(profile.env.XDG_CONFIG_HOME, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=hub-test-browser.desktop\nx-scheme-handler/http=hub-test-browser.desktop\n');
  profile.openedUrls = join(profile.home, 'opened-urls');
  return { HUB_OPENED_URLS: profile.openedUrls };
}

if (group === 'window') {
  test('the window, the page and the bridge', async (t) => {
    const profile = makeProfile();
    const driver = await launch(profile, installBrowserStandIn(profile));
    try {
      await t.test('window "main" is titled and sized', async () => {
        assert.deepEqual(xWindow('Mirecastle 工具 Hub'), { width: 1180, height: 760 });
        const rect = await driver.windowRect();
        assert.equal(rect.width, 1180);
        assert.equal(rect.height, 760);
      });

      await t.test('the module script runs from the local origin', async () => {
        // React renders in a task of its own, which may come after the load has completed.
        await driver.waitFor('return document.getElementById("root").childElementCount > 0', 'the first render');
        const page = await driver.execute(`
          const script = document.querySelector('script[type="module"]');
          return { href: location.href, script: script && script.src, crossorigin: script && script.hasAttribute('crossorigin'),
                   rendered: document.getElementById('root').childElementCount };`);
        assert.equal(page.href, 'mirecastle-hub://localhost/index.html');
        assert.match(page.script, /^mirecastle-hub:\/\/localhost\/assets\/.+\.js$/);
        assert.ok(page.crossorigin);
        assert.ok(page.rendered > 0, 'the module rendered into #root');
      });

      await t.test('the page lists the 17 tools', async () => {
        const cards = await driver.waitFor('const n = document.querySelectorAll(".tcard").length; return n >= 17 && n', '17 cards');
        assert.equal(cards, 17);
      });

      await t.test('the bridge is one frozen object', async () => {
        const shape = await driver.execute(`const b = window.__MIRECASTLE_BRIDGE__;
          return { keys: Object.keys(b).sort(), frozen: Object.isFrozen(b) };`);
        assert.deepEqual(shape.keys, ['deliver', 'invoke', 'registerCallback', 'unregisterCallback']);
        assert.ok(shape.frozen);
      });

      await t.test('commands and host operations answer or refuse', async () => {
        const tools = await invoke(driver, 'list_tools');
        assert.equal(tools.ok, true);
        assert.equal(tools.value.length, 17);
        assert.deepEqual(await invoke(driver, 'app:version', {}), { ok: true, value: version });
        const refusals = [
          ['List_tools', {}, /not found/],
          ['read_guide', { tool: 42 }, /tool/],
          ['window:close', {}, /permission denied/],
          ['window:set_size', {}, /permission denied/],
          ['window:title', {}, /not available/],
          ['shell:open', { url: 'file:///etc/passwd' }, /refused to open/],
          ['event:listen', { event: 'bad name', handler: 1 }, /invalid event name/],
          ['event:listen', { event: 'ok', handler: 'x' }, /handler/],
        ];
        for (const [cmd, args, pattern] of refusals) {
          const answer = await invoke(driver, cmd, args);
          assert.equal(answer.ok, false, cmd);
          assert.equal(answer.type, 'string', cmd);
          assert.match(answer.reason, pattern, cmd);
        }
      });

      await t.test('a message that does not come from the bridge is refused', async () => {
        const answers = await driver.executeAsync(`
          const done = arguments[arguments.length - 1];
          const channel = window.webkit.messageHandlers.mirecastleInvoke;
          const send = (cmd, args) => channel.postMessage(JSON.stringify(['forged', cmd, args]))
            .then((text) => JSON.parse(text), (e) => [null, String(e)]);
          Promise.all([send('list_tools', {}), send('event:listen', { event: 'x', handler: 1 }), channel.postMessage('not json')])
            .then(done, (e) => done(String(e)));`);
        assert.deepEqual(answers[0], [false, 'command list_tools refused: the page is not from the local origin']);
        assert.equal(answers[1][0], false);
        assert.match(answers[1][1], /permission denied: event:listen .* from a remote origin/);
        assert.deepEqual(JSON.parse(answers[2]), [false, 'malformed invoke message']);
      });

      await t.test('raw bytes reach a command as bytes', async () => {
        const answer = await driver.executeAsync(`
          const done = arguments[arguments.length - 1];
          const bridge = window.__MIRECASTLE_BRIDGE__;
          Promise.all([bridge.invoke('read_guide', new Uint8Array([1, 2, 3])), bridge.invoke('list_configs', new ArrayBuffer(2))])
            .then((v) => done({ value: v }), (reason) => done({ reason }));`);
        assert.match(answer.reason, /read_guide/);
        assert.match(answer.reason, /tool/);
        const listed = await driver.executeAsync(`
          const done = arguments[arguments.length - 1];
          window.__MIRECASTLE_BRIDGE__.invoke('list_configs', new ArrayBuffer(2)).then((v) => done(Array.isArray(v)), (r) => done(String(r)));`);
        assert.equal(listed, true, 'a command without arguments answers whatever the payload');
      });

      await t.test('events reach listeners of their name, in order, in batches', async () => {
        const got = await driver.executeAsync(`
          const done = arguments[arguments.length - 1];
          const bridge = window.__MIRECASTLE_BRIDGE__;
          const seen = [];
          const cb = bridge.registerCallback((e) => {
            seen.push(e);
            if (e.payload && e.payload.last) done({ seen, id });
          });
          let id;
          (async () => {
            id = await bridge.invoke('event:listen', { event: 'e2e:ping', handler: cb });
            await bridge.invoke('event:emit', { event: 'e2e:other', payload: 'not mine' });
            for (let i = 0; i < 500; i++) bridge.invoke('event:emit', { event: 'e2e:ping', payload: { i } });
            await bridge.invoke('event:emit_to', { target: 'elsewhere', event: 'e2e:ping', payload: 'lost' });
            await bridge.invoke('event:emit_to', { target: 'main', event: 'e2e:ping', payload: { last: true } });
          })().catch((e) => done({ error: String(e) }));`);
        assert.equal(got.error, undefined);
        assert.equal(got.seen.length, 501);
        got.seen.slice(0, 500).forEach((e, i) => assert.deepEqual(e, { event: 'e2e:ping', id: got.id, payload: { i } }));
        const stopped = await driver.executeAsync(`
          const done = arguments[arguments.length - 1];
          const bridge = window.__MIRECASTLE_BRIDGE__;
          let count = 0;
          const cb = bridge.registerCallback(() => count++);
          (async () => {
            const id = await bridge.invoke('event:listen', { event: 'e2e:stop', handler: cb });
            await bridge.invoke('event:unlisten', { event: 'e2e:stop', eventId: id });
            await bridge.invoke('event:emit', { event: 'e2e:stop', payload: 1 });
            const marker = bridge.registerCallback(() => done(count));
            await bridge.invoke('event:listen', { event: 'e2e:marker', handler: marker });
            await bridge.invoke('event:emit', { event: 'e2e:marker', payload: 1 });
          })();`);
        assert.equal(stopped, 0, 'no delivery after unlisten');
      });

      await t.test('a web link with target _blank opens in the system browser', async () => {
        await driver.execute(`
          const link = document.createElement('a');
          link.href = 'https://example.com/docs?x=1';
          link.target = '_blank';
          link.textContent = 'docs';
          document.body.appendChild(link);
          link.click();
          return 1;`);
        for (let i = 0; i < 200 && !existsSync(profile.openedUrls); i++) await sleep(50);
        assert.equal(readFileSync(profile.openedUrls, 'utf8').trim(), 'https://example.com/docs?x=1');
        assert.equal(await driver.execute('return location.href'), 'mirecastle-hub://localhost/index.html');
      });

      await t.test('the page cannot navigate away from the local origin', async () => {
        // An address with a user name or password is not the local origin's either, though the
        // engine would show the page it loads under the plain address: the page must stay.
        for (const address of ['https://example.com/', 'mirecastle-hub://user@localhost/index.html',
          'mirecastle-hub://user:secret@localhost/index.html']) {
          await driver.execute(`window.e2eStayed = true; location.href = arguments[0]; return 1;`, [address]);
          await sleep(1000);
          assert.deepEqual(await driver.execute('return [location.href, window.e2eStayed === true]'),
            ['mirecastle-hub://localhost/index.html', true], address);
        }
      });

      await t.test('closing the window ends the program with exit code 0', async () => {
        await driver.closeWindow().catch(() => {});
        assert.equal(await driver.exitCode(), '0');
      });
    } finally {
      await driver.stop();
      profile.remove();
    }
  });
}

if (group === 'install') {
  test('an install streams its lines while other calls go on', async () => {
    const profile = makeProfile();
    const release = join(profile.home, 'release');
    const lines = 20000;
    const driver = await launch(profile, { HUB_STANDIN_LINES: String(lines), HUB_STANDIN_WAIT_FOR: release });
    try {
      await driver.executeAsync(`
        const done = arguments[arguments.length - 1];
        const bridge = window.__MIRECASTLE_BRIDGE__;
        window.e2e = { lines: [], answer: null };
        const cb = bridge.registerCallback((e) => window.e2e.lines.push(e.payload));
        bridge.invoke('event:listen', { event: 'install-progress:vlc', handler: cb }).then(() => {
          bridge.invoke('install_tool', { id: 'vlc' }).then((code) => { window.e2e.answer = { code }; },
                                                             (error) => { window.e2e.answer = { error }; });
          done();
        });`);
      // The stand-in writes every line, then waits for the release file: the install is
      // still running while the page sees its lines and makes other calls.
      await driver.waitFor(`return window.e2e.lines.length >= ${lines + 1}`, 'the streamed lines');
      const during = await invoke(driver, 'list_tools');
      assert.equal(during.ok, true);
      assert.equal(during.value.length, 17);
      assert.equal(await driver.execute('return window.e2e.answer'), null, 'the install is still running');

      writeFileSync(release, '');
      const answer = await driver.waitFor('return window.e2e.answer', 'the install answer');
      assert.deepEqual(answer, { code: 0 });
      const received = await driver.waitFor(`const l = window.e2e.lines; return l.length === ${lines + 2} && l`, 'the exit line');
      const numbered = received.filter((l) => /line \d+$/.test(l.text));
      assert.equal(numbered.length, lines, 'no line lost');
      numbered.forEach((l, i) => assert.ok(l.text.endsWith(`line ${i + 1}`), `line ${i + 1} in order`));
      assert.ok(received.every((l) => ['step', 'ok', 'warn', 'err', 'info'].includes(l.level)));

      // The same run through the interface: open the tool, press install, read the log.
      await driver.execute(`
        const card = [...document.querySelectorAll('.tcard')].find((c) => c.textContent.includes('VLC media player'));
        card.click();
        return 1;`);
      await driver.waitFor(`const b = document.querySelector('.hub__btn'); if (b) b.click(); return !!b;`, 'the install button');
      const summary = await driver.waitFor(`
        const s = [...document.querySelectorAll('.hub__progress summary')].pop();
        return document.querySelector('.hub__ok') && s && s.textContent;`, 'the install result');
      assert.equal(summary, `脚本输出（${lines + 2} 行）`);
      const tail = await driver.execute(`return [...document.querySelectorAll('.hub__log .hub__line')].map((l) => l.textContent)`);
      assert.ok(tail.some((t) => t.endsWith(`line ${lines}`)), 'the last line shows in the log');
      await driver.closeWindow().catch(() => {});
      assert.equal(await driver.exitCode(), '0');
    } finally {
      await driver.stop();
      profile.remove();
    }
  });
}

if (group === 'storage') {
  test('local storage survives a restart', async () => {
    const profile = makeProfile();
    try {
      const first = await launch(profile);
      await first.execute(`localStorage.setItem('e2e-key', '持久'); return 1;`);
      await first.closeWindow().catch(() => {});
      assert.equal(await first.exitCode(), '0');
      await first.stop();

      const dataDir = join(profile.env.XDG_DATA_HOME, 'com.mirecastle.hub');
      assert.ok(existsSync(dataDir) && readdirSync(dataDir).length > 0, 'data kept under the identifier');

      const second = await launch(profile);
      try {
        assert.equal(await second.execute(`return localStorage.getItem('e2e-key')`), '持久');
        await second.closeWindow().catch(() => {});
        assert.equal(await second.exitCode(), '0');
      } finally {
        await second.stop();
      }
    } finally {
      profile.remove();
    }
  });
}

if (group === 'links') {
  test('install links reach the running window; a later launch exits', async (t) => {
    const profile = makeProfile();
    const env = { ...process.env, ...profile.env, ...installBrowserStandIn(profile) };
    const driver = await launch(profile, {}, ['mirecastle://install?pkg=wsl']);
    const heading = 'const h = document.querySelector(".hub__card-head h2"); return h && h.textContent';
    // A later launch of the program, as the desktop starts it for a link.
    const later = (args) => spawnSync(program, args, { env, timeout: 60000, stdio: 'ignore' }).status;
    try {
      await t.test('the link the program was started with opens its tool', async () => {
        assert.equal(await driver.waitFor(`${heading} === "WSL"`, 'the WSL detail'), true);
      });

      // Every link the page is sent, seen through a listener of its own.
      await driver.executeAsync(`
        const done = arguments[arguments.length - 1];
        const bridge = window.__MIRECASTLE_BRIDGE__;
        window.e2eLinks = [];
        const cb = bridge.registerCallback((e) => window.e2eLinks.push(...e.payload));
        bridge.invoke('event:listen', { event: 'deep-link://new-url', handler: cb }).then(() => done());`);
      const linksSeen = (n) => driver.waitFor(`return window.e2eLinks.length >= ${n} && window.e2eLinks`, `${n} links`);

      await t.test('a later launch with a link exits 0 and opens that tool here', async () => {
        assert.equal(later(['MIRECASTLE://install?pkg=claude-code']), 0);
        assert.deepEqual(await linksSeen(1), ['mirecastle://install?pkg=claude-code']);
        assert.equal(await driver.waitFor(`${heading} === "Claude Code"`, 'the Claude Code detail'), true);
      });

      await t.test('a later launch without a link brings the window forward', async () => {
        // Focus on the root window first; without a window manager, a window that is
        // brought forward takes the input focus itself.
        const root = parseInt(execFileSync('xwininfo', ['-root'], { encoding: 'utf8' }).match(/Window id: (0x[0-9a-f]+)/)[1], 16);
        execFileSync('xdotool', ['windowfocus', '--sync', String(root)]);
        const focused = () => execFileSync('xdotool', ['getwindowfocus', 'getwindowname'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
        assert.notEqual(focused(), 'Mirecastle 工具 Hub');
        assert.equal(later([]), 0);
        for (let i = 0; i < 100 && focused() !== 'Mirecastle 工具 Hub'; i++) await sleep(50);
        assert.equal(focused(), 'Mirecastle 工具 Hub');
      });

      await t.test('an unknown id, another scheme or no link change nothing', async () => {
        assert.equal(later(['mirecastle://install?pkg=nope']), 0);
        assert.equal((await linksSeen(2))[1], 'mirecastle://install?pkg=nope');
        assert.equal(await driver.execute(heading), 'Claude Code');
        assert.equal(later(['https://example.com/']), 0);
        assert.equal(later([]), 0);
        assert.equal(later(['mirecastle://install?pkg=uv']), 0);
        // Links are taken in order, so once the last one has arrived the others have too.
        const seen = await linksSeen(3);
        assert.deepEqual(seen, ['mirecastle://install?pkg=claude-code', 'mirecastle://install?pkg=nope',
          'mirecastle://install?pkg=uv']);
        assert.equal(await driver.waitFor(`${heading} === "uv"`, 'the uv detail'), true);
      });

      await t.test('a later launch\'s link is found by its scheme, whatever comes before it', async () => {
        // Handed over, the launch's arguments are split at every "|": a bar in its working
        // directory or program path, or another argument first, leaves the link last.
        const work = join(profile.home, 'work|here');
        const bin = join(profile.home, 'bin|x');
        mkdirSync(work);
        mkdirSync(bin);
        symlinkSync(program, join(bin, 'mirecastle-hub'));
        const barred = spawnSync(join(bin, 'mirecastle-hub'), ['mirecastle://install?pkg=gh'], { cwd: work, env, timeout: 60000, stdio: 'ignore' });
        assert.equal(barred.status, 0);
        assert.equal(await driver.waitFor(`${heading} === "GitHub CLI"`, 'the GitHub CLI detail'), true);
        assert.equal(later(['--x', 'mirecastle://install?pkg=wsl']), 0);
        assert.equal(await driver.waitFor(`${heading} === "WSL"`, 'the WSL detail'), true);
        assert.deepEqual((await linksSeen(5)).slice(3), ['mirecastle://install?pkg=gh', 'mirecastle://install?pkg=wsl']);
      });

      await t.test('a launch too large to hand over whole still hands over its link', async () => {
        // Nine arguments of 120,000 bytes: more than the instance takes; the link goes alone.
        const big = Array(9).fill('x'.repeat(120000));
        assert.equal(later([...big.slice(0, 4), 'mirecastle://install?pkg=vlc', ...big.slice(4)]), 0);
        assert.equal(await driver.waitFor(`${heading} === "VLC media player"`, 'the VLC detail'), true);
        assert.equal((await linksSeen(6))[5], 'mirecastle://install?pkg=vlc');
        assert.equal(xWindowCount('Mirecastle 工具 Hub'), 1);
      });

      await t.test('the program is the user\'s handler of the scheme', async () => {
        const entry = readFileSync(join(profile.env.XDG_DATA_HOME, 'applications', 'com.mirecastle.hub.desktop'), 'utf8');
        assert.match(entry, new RegExp(`^Exec=${program.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')} %u$`, 'm'));
        assert.match(entry, /^MimeType=x-scheme-handler\/mirecastle;$/m);
        const mimeapps = readFileSync(join(profile.env.XDG_CONFIG_HOME, 'mimeapps.list'), 'utf8');
        assert.match(mimeapps, /^x-scheme-handler\/https=hub-test-browser\.desktop$/m, 'the other lines stay');
        assert.match(mimeapps, /^x-scheme-handler\/mirecastle=com\.mirecastle\.hub\.desktop;$/m);
        const handler = execFileSync('xdg-mime', ['query', 'default', 'x-scheme-handler/mirecastle'], { env, encoding: 'utf8' });
        assert.equal(handler.trim(), 'com.mirecastle.hub.desktop');
      });

      await driver.closeWindow().catch(() => {});
      assert.equal(await driver.exitCode(), '0');
    } finally {
      await driver.stop();
      profile.remove();
    }
  });
}
