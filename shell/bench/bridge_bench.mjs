// Bridge benchmarks through WebKitWebDriver: the invoke round trip of the hub against the
// floor window's raw script message round trip, and progress lines per second reaching the
// page during a long install with a stand-in powershell.
//
//   node bridge_bench.mjs HUB FLOOR STAND_IN_BIN_DIR
//
// Prints one "name value" line per figure. Also leaves the hub's profile (the HOME given
// in the environment) with the first-start introduction marked as seen.
import { Driver } from '../tests/e2e/webdriver.mjs';

const [hub, floor, standIns] = process.argv.slice(2);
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

const floorUs = await session(floor, {}, (d) => d.executeAsync(roundTrip('window.webkit.messageHandlers.raw.postMessage(i)')));

const hubEnv = { PATH: `${standIns}:${process.env.PATH}`, HUB_STANDIN_LINES: String(lines) };
const result = await session(hub, hubEnv, async (d) => {
  await d.execute(`localStorage.setItem('mirecastle_hub_onboarded_v1', '1'); return 1;`);
  const commandUs = await d.executeAsync(roundTrip(`window.__MIRECASTLE_BRIDGE__.invoke('list_configs')`));
  const hostOpUs = await d.executeAsync(roundTrip(`window.__MIRECASTLE_BRIDGE__.invoke('app:version')`));
  // The hub's channel without the bridge: a bare text, refused as malformed at once.
  const rawUs = await d.executeAsync(roundTrip(`window.webkit.messageHandlers.mirecastleInvoke.postMessage('x')`));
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
  return { commandUs, hostOpUs, rawUs, stream };
});

console.log(`roundtrip_floor_us ${floorUs.toFixed(0)}`);
console.log(`roundtrip_command_us ${result.commandUs.toFixed(0)}`);
console.log(`roundtrip_host_operation_us ${result.hostOpUs.toFixed(0)}`);
console.log(`roundtrip_hub_raw_us ${result.rawUs.toFixed(0)}`);
console.log(`install_lines_numbered ${result.stream.numbered} of ${lines} (events ${result.stream.received}, exit code ${result.stream.code})`);
console.log(`install_lines_per_second ${Math.round(result.stream.numbered / (result.stream.ms / 1000))}`);
