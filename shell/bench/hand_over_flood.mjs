// A flood of large hand-overs against the running window: FRAMES frames of about FRAME_BYTES
// each, written straight to the instance's socket by CONCURRENCY clients at a time, as
// later launches of the same user would send them. Each carries an install link padded to
// the frame's size; the page is told of those up to 4 KiB long and opens the tool for each.
//
// Measured while the flood runs and for QUIET_SECONDS after it: the longest round trip of a
// trivial script through the window (WebDriver execute; the window "answers" when this
// returns), the peak resident memory of the program and of its web processes (sampled
// every 100 ms from /proc), and how the frames ended (answered, refused, given up).
// A safety limit ends the program when the two together pass LIMIT_MIB.
//
//   node hand_over_flood.mjs HUB [FRAMES] [FRAME_BYTES] [CONCURRENCY] [LIMIT_MIB]
//   (defaults 1000, 1048576, 16, 6144); run it under Xvfb (xvfb-run -a). The web process's
//   figure includes what the WebDriver session keeps of every script the page ran.
import { connect } from 'node:net';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { Driver, makeProfile } from '../tests/e2e/webdriver.mjs';

const [hub, framesArg = '1000', bytesArg = '1048576', concurrencyArg = '16', limitArg = '6144'] = process.argv.slice(2);
const frames = Number(framesArg);
const frameBytes = Number(bytesArg);
const concurrency = Number(concurrencyArg);
const limitKib = Number(limitArg) * 1024;
const quietSeconds = 5;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Every process below `root`, with its command name.
function descendants(root) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const name = stat.slice(stat.indexOf('(') + 1, close);
      const ppid = Number(stat.slice(close + 2).split(' ')[1]);
      parents.set(Number(entry), { ppid, name });
    } catch { /* gone */ }
  }
  const out = [];
  const walk = (pid) => {
    for (const [child, info] of parents) {
      if (info.ppid === pid) {
        out.push({ pid: child, name: info.name });
        walk(child);
      }
    }
  };
  walk(root);
  return out;
}

function rssKib(pid) {
  try {
    const match = readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+)/m);
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

// One frame as a later launch writes it: marker 1542 and the text's length (32-bit little
// endian), then "cwd|program|link" and a NUL.
function frame(index) {
  const head = `/tmp|${hub}|mirecastle://install?pkg=uv&flood=${index}&pad=`;
  const padding = Math.max(0, frameBytes - 8 - head.length - 1);
  const text = Buffer.concat([Buffer.from(head), Buffer.alloc(padding, 0x61), Buffer.from([0])]);
  const header = Buffer.alloc(8);
  header.writeUInt32LE(1542, 0);
  header.writeUInt32LE(text.length, 4);
  return Buffer.concat([header, text]);
}

// Sends one frame and waits for the answer byte, the end of the connection or 15 s. A
// backlog that is full (EAGAIN) is tried again for up to 5 s, as a later launch does.
async function send(socketPath, bytes) {
  const giveUp = Date.now() + 5000;
  for (;;) {
    const outcome = await new Promise((resolve) => {
      const socket = connect(socketPath);
      const timer = setTimeout(() => { socket.destroy(); resolve('no answer'); }, 15000);
      const end = (what) => { clearTimeout(timer); socket.destroy(); resolve(what); };
      socket.on('connect', () => socket.end(bytes));
      socket.on('data', (data) => end(data[0] === 1 ? 'answered' : 'refused'));
      socket.on('error', (error) => end(error.code === 'EAGAIN' ? 'busy' : 'closed'));
      socket.on('close', () => end('closed'));
    });
    if (outcome !== 'busy') return outcome;
    if (Date.now() >= giveUp) return 'gave up';
    await sleep(25);
  }
}

const profile = makeProfile();
const driver = await Driver.start(profile.env);
let peakMainKib = 0;
let peakWebKib = 0;
let limitHit = false;
try {
  await driver.newSession(hub);
  await driver.waitFor('return document.readyState === "complete" && !!window.__MIRECASTLE_BRIDGE__', 'the page');
  await driver.execute(`localStorage.setItem('mirecastle_hub_onboarded_v1', '1'); return 1;`);
  // The links the page is told of, counted by a listener of its own.
  await driver.executeAsync(`
    const done = arguments[arguments.length - 1];
    const bridge = window.__MIRECASTLE_BRIDGE__;
    window.floodLinks = 0;
    const cb = bridge.registerCallback((e) => { window.floodLinks += e.payload.length; });
    bridge.invoke('event:listen', { event: 'deep-link://new-url', handler: cb }).then(() => done());`);

  const processes = descendants(driver.child.pid);
  const main = processes.find((p) => p.name === 'mirecastle-hub');
  if (!main) throw new Error('the program was not found below the driver');
  const sample = setInterval(() => {
    const mainKib = rssKib(main.pid);
    const webKib = descendants(main.pid).filter((p) => p.name.startsWith('WebKitWebProces')).reduce((s, p) => s + rssKib(p.pid), 0);
    peakMainKib = Math.max(peakMainKib, mainKib);
    peakWebKib = Math.max(peakWebKib, webKib);
    if (mainKib + webKib > limitKib && !limitHit) {
      limitHit = true;
      process.kill(main.pid, 'SIGKILL');
    }
  }, 100);

  // The window's answer time, probed every 200 ms while the flood runs and after it.
  let longestMs = 0;
  let probing = true;
  const prober = (async () => {
    while (probing && !limitHit) {
      const t0 = performance.now();
      await driver.execute('return 1').catch(() => {});
      longestMs = Math.max(longestMs, performance.now() - t0);
      await sleep(200);
    }
  })();

  // Where the program keeps its guard: the user's runtime directory, else the home's state.
  const inRuntime = join(`/run/user/${process.getuid()}`, 'com.mirecastle.hub.sock');
  const socketPath = existsSync(inRuntime) ? inRuntime
    : join(profile.home, '.local', 'state', 'com.mirecastle.hub', 'com.mirecastle.hub.sock');
  const outcomes = {};
  let next = 0;
  const started = performance.now();
  await Promise.all(Array.from({ length: concurrency }, async () => {
    while (next < frames && !limitHit) {
      const outcome = await send(socketPath, frame(next++));
      outcomes[outcome] = (outcomes[outcome] || 0) + 1;
    }
  }));
  const floodSeconds = (performance.now() - started) / 1000;
  await sleep(quietSeconds * 1000);
  probing = false;
  await prober;
  clearInterval(sample);
  const linksSeen = limitHit ? null : await driver.execute('return window.floodLinks');
  console.log(JSON.stringify({
    frames, frameBytes, concurrency, floodSeconds: Number(floodSeconds.toFixed(1)), outcomes, linksSeen,
    longestAnswerMs: Math.round(longestMs), peakMainMiB: Math.round(peakMainKib / 1024), peakWebMiB: Math.round(peakWebKib / 1024),
    limitHit,
  }));
} finally {
  await driver.closeWindow().catch(() => {});
  await driver.stop();
  profile.remove();
}
