// A small WebDriver client for WebKitWebDriver driving the real mirecastle-hub window.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const wrapper = join(here, 'run_recording_exit.sh');
export const standIns = join(here, '..', 'fixtures', 'bin');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

// A temporary HOME with its own data folders, so no run sees another's storage. Without a
// /run/user/<uid> (as on the build machines) the single-instance guard lives in HOME too, so
// no run takes another's running instance for its own.
export function makeProfile() {
  const home = mkdtempSync(join(tmpdir(), 'hub-e2e-'));
  return {
    home,
    env: {
      HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'), XDG_CONFIG_HOME: join(home, 'config'),
    },
    remove: () => rmSync(home, { recursive: true, force: true }),
  };
}

export class Driver {
  static async start(env) {
    const port = await freePort();
    const child = spawn('WebKitWebDriver', [`--port=${port}`], {
      env: { ...process.env, WEBKIT_DISABLE_DMABUF_RENDERER: '1', ...env },
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    const driver = new Driver(`http://127.0.0.1:${port}`, child);
    for (let i = 0; i < 200; i++) {
      try {
        const status = await driver.request('GET', '/status');
        if (status.ready) return driver;
      } catch { /* not listening yet */ }
      await sleep(50);
    }
    child.kill();
    throw new Error('WebKitWebDriver did not start');
  }

  constructor(base, child) {
    this.base = base;
    this.child = child;
    this.exited = new Promise((resolve) => child.on('exit', resolve));
  }

  async request(method, path, body) {
    const response = await fetch(this.base + path, {
      method,
      headers: body ? { 'content-type': 'application/json' } : {},
      body: body ? JSON.stringify(body) : undefined,
    });
    const json = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${json.value.error}: ${json.value.message}`);
    return json.value;
  }

  // Starts the program through `binary` (the program itself or a wrapper) with --automation.
  // Dialogs stay open until the test answers them.
  async newSession(binary, args = []) {
    const value = await this.request('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
          unhandledPromptBehavior: 'ignore',
        },
      },
    });
    this.session = value.sessionId;
    await this.request('POST', `/session/${this.session}/timeouts`, { script: 120000 });
    return value;
  }

  s(path) { return `/session/${this.session}${path}`; }
  execute(script, args = []) { return this.request('POST', this.s('/execute/sync'), { script, args }); }
  executeAsync(script, args = []) { return this.request('POST', this.s('/execute/async'), { script, args }); }
  windowRect() { return this.request('GET', this.s('/window/rect')); }
  title() { return this.request('GET', this.s('/title')); }
  closeWindow() { return this.request('DELETE', this.s('/window')); }
  deleteSession() { return this.request('DELETE', this.s('')); }
  screenshot() { return this.request('GET', this.s('/screenshot')); }

  // Elements, clicked and typed into as a user would.
  async find(css, using = 'css selector') {
    const found = await this.request('POST', this.s('/element'), { using, value: css });
    return Object.values(found)[0];
  }
  async clickButton(label) {
    const xpath = `//button[. = ${JSON.stringify(label)}]`;
    return this.request('POST', this.s(`/element/${await this.find(xpath, 'xpath')}/click`), {});
  }
  async click(css) { return this.request('POST', this.s(`/element/${await this.find(css)}/click`), {}); }
  async type(css, text) { return this.request('POST', this.s(`/element/${await this.find(css)}/value`), { text }); }
  async clear(css) { return this.request('POST', this.s(`/element/${await this.find(css)}/clear`), {}); }
  // Keys pressed together on whatever has focus, then let go in reverse order ('\uE008\uE004'
  // is Shift+Tab).
  async pressKeys(chord) {
    const keys = [...chord];
    const actions = [...keys.map((value) => ({ type: 'keyDown', value })), ...keys.reverse().map((value) => ({ type: 'keyUp', value }))];
    await this.request('POST', this.s('/actions'), { actions: [{ type: 'key', id: 'keyboard', actions }] });
    await this.request('DELETE', this.s('/actions'));
  }

  // The web view's own alert, confirm and prompt dialogs.
  alertText() { return this.request('GET', this.s('/alert/text')); }
  acceptAlert() { return this.request('POST', this.s('/alert/accept'), {}); }
  dismissAlert() { return this.request('POST', this.s('/alert/dismiss'), {}); }
  sendAlertText(text) { return this.request('POST', this.s('/alert/text'), { text }); }
  async waitForAlert(what, tries = 200) {
    for (let i = 0; i < tries; i++) {
      try {
        return await this.alertText();
      } catch { /* no dialog yet */ }
      await sleep(50);
    }
    throw new Error(`timed out waiting for the dialog ${what}`);
  }

  // Polls `script` until it returns a truthy value.
  async waitFor(script, what, tries = 400) {
    for (let i = 0; i < tries; i++) {
      const value = await this.execute(script);
      if (value) return value;
      await sleep(50);
    }
    throw new Error(`timed out waiting for ${what}`);
  }

  async stop() {
    if (this.child.exitCode === null) this.child.kill();
    await this.exited;
  }
}

// The interface has taken the place of the start page drawn at build time (whose buttons
// do nothing of their own), or the page had none.
export const interfaceLive = '!document.querySelector("#root[data-drawn]")';

// Starts `program` in a fresh driver session with the profile's home and the stand-in
// powershell first on PATH; `exitCode()` waits for the program's exit status.
export async function launch(program, profile, extraEnv = {}, args = []) {
  const exitFile = join(profile.home, `exit-${Date.now()}`);
  const driver = await Driver.start({
    ...profile.env,
    PATH: `${standIns}:${process.env.PATH}`,
    HUB_APP: program,
    HUB_EXIT_FILE: exitFile,
    ...extraEnv,
  });
  await driver.newSession(wrapper, args);
  await driver.waitFor(`return document.readyState === "complete" && !!window.__MIRECASTLE_BRIDGE__ && ${interfaceLive}`, 'the page');
  // The wrapper creates the file before it writes the status: wait for the status itself.
  const status = () => (existsSync(exitFile) ? readFileSync(exitFile, 'utf8').trim() : '');
  driver.exitCode = async () => {
    for (let i = 0; i < 600 && status() === ''; i++) await sleep(50);
    return status() || 'still running';
  };
  // Closes the window as a user would and hands back how the program ended.
  driver.closeAndExit = async () => {
    await driver.closeWindow().catch(() => {});
    return driver.exitCode();
  };
  return driver;
}
