// Bridge benchmarks through WebKitWebDriver, one paired round: the invoke round trip of the
// hub against the floor window's raw script message round trip, each with the CPU time its
// own program (not the web process) spends per call, and progress lines per second reaching
// the page during a long install with a stand-in powershell.
//
//   node bridge_bench.mjs HUB FLOOR STAND_IN_BIN_DIR [hub-first]
//
// Prints one "name value" line per figure. Also leaves the hub's profile (the HOME given
// in the environment) with the first-start introduction marked as seen.
import { readFileSync, readdirSync } from 'node:fs';
import { Driver } from '../tests/e2e/webdriver.mjs';

const [hub, floor, standIns, order] = process.argv.slice(2);
const calls = 1000;
const lines = 100000;

// Sequential round trips measured inside the page. The page's clock ticks in whole
// milliseconds, far too coarse for one call, so the figure is the mean time per call over
// the whole run of sequential calls, in microseconds, after a warm-up run of as many.
const roundTrip = (call) => `
  const done = arguments[arguments.length - 1];
  (async () => {
    for (let i = 0; i < ${calls}; i++) await ${call};
    const t = performance.now();
    for (let i = 0; i < ${calls}; i++) await ${call};
    done((performance.now() - t) / ${calls} * 1000);
  })().catch((e) => done(-1));`;

// The program the driver started: its child. CPU time in nanoseconds over all its threads.
function programPid(driver) {
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === driver.child.pid) return Number(name);
    } catch { /* gone */ }
  }
  throw new Error('the program is not running');
}
function cpuNs(pid) {
  let total = 0;
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    total += Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
  }
  return total;
}
// The round trip in µs, and the program's own CPU per call in µs over the whole script
// (its warm-up run and its measured run: twice as many calls).
async function measured(driver, call) {
  const pid = programPid(driver);
  const before = cpuNs(pid);
  const us = await driver.executeAsync(roundTrip(call));
  return { us, cpuUs: (cpuNs(pid) - before) / (2 * calls) / 1000 };
}

async function session(binary, env, body) {
  const driver = await Driver.start(env);
  try {
    await driver.newSession(binary);
    await driver.waitFor('return document.readyState === "complete"', 'the page');
    return await body(driver);
  } finally {
    await driver.closeWindow().catch(() => {});
    await driver.stop();
  }
}

const floorRound = () => session(floor, {}, (d) => measured(d, 'window.webkit.messageHandlers.raw.postMessage(i)'));

const hubEnv = { PATH: `${standIns}:${process.env.PATH}`, HUB_STANDIN_LINES: String(lines) };
const hubRound = () => session(hub, hubEnv, async (d) => {
  await d.execute(`localStorage.setItem('mirecastle_hub_onboarded_v1', '1'); return 1;`);
  const command = await measured(d, `window.__MIRECASTLE_BRIDGE__.invoke('list_configs')`);
  const hostOp = await measured(d, `window.__MIRECASTLE_BRIDGE__.invoke('app:version')`);
  // The hub's channel without the bridge: a bare text, refused as malformed at once.
  const raw = await measured(d, `window.webkit.messageHandlers.mirecastleInvoke.postMessage('x')`);
  const stream = await d.executeAsync(`
    const done = arguments[arguments.length - 1];
    const bridge = window.__MIRECASTLE_BRIDGE__;
    let received = 0;
    let numbered = 0;
    const cb = bridge.registerCallback((e) => { received++; if (/line \\d+$/.test(e.payload.text)) numbered++; });
    bridge.invoke('event:listen', { event: 'install-progress:vlc', handler: cb }).then(async () => {
      const t = performance.now();
      const code = await bridge.invoke('install_tool', { id: 'vlc' });
      done({ ms: performance.now() - t, received, numbered, code });
    }).catch((e) => done({ error: String(e) }));`);
  return { command, hostOp, raw, stream };
});

let floorResult;
let result;
if (order === 'hub-first') {
  result = await hubRound();
  floorResult = await floorRound();
} else {
  floorResult = await floorRound();
  result = await hubRound();
}

const us = (v) => v.toFixed(1);
console.log(`roundtrip_floor_us ${us(floorResult.us)}`);
console.log(`roundtrip_command_us ${us(result.command.us)}`);
console.log(`roundtrip_host_operation_us ${us(result.hostOp.us)}`);
console.log(`roundtrip_hub_raw_us ${us(result.raw.us)}`);
console.log(`cpu_floor_us ${us(floorResult.cpuUs)}`);
console.log(`cpu_command_us ${us(result.command.cpuUs)}`);
console.log(`cpu_host_operation_us ${us(result.hostOp.cpuUs)}`);
console.log(`cpu_hub_raw_us ${us(result.raw.cpuUs)}`);
console.log(`install_lines_numbered ${result.stream.numbered} of ${lines} (events ${result.stream.received}, exit code ${result.stream.code})`);
console.log(`install_lines_per_second ${Math.round(result.stream.numbered / (result.stream.ms / 1000))}`);
