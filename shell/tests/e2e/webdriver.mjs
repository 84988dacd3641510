// A small WebDriver client for WebKitWebDriver driving the real mirecastle-hub window.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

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

// A temporary HOME with its own data folders and runtime directory, so no run sees
// another's storage or takes another's running instance for its own.
export function makeProfile() {
  const home = mkdtempSync(join(tmpdir(), 'hub-e2e-'));
  const runtime = join(home, 'runtime');
  mkdirSync(runtime, { mode: 0o700 });
  return {
    home,
    env: {
      HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'), XDG_CONFIG_HOME: join(home, 'config'),
      XDG_RUNTIME_DIR: runtime,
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
  async newSession(binary, args = []) {
    const value = await this.request('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] } } },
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
