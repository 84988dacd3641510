// A 100,000-line install through the interface in the real window: open VLC, press install,
// time until the result line shows, and the longest gap between animation frames meanwhile.
//
//   node interface_lines_bench.mjs HUB STAND_IN_BIN_DIR [LINES]
import { Driver, makeProfile } from '../tests/e2e/webdriver.mjs';
const [hub, standIns, lines = '100000'] = process.argv.slice(2);
const profile = makeProfile();
const driver = await Driver.start({ ...profile.env, PATH: `${standIns}:${process.env.PATH}`, HUB_STANDIN_LINES: lines });
try {
  await driver.newSession(hub);
  await driver.request('POST', driver.s('/timeouts'), { script: 600000 });
  await driver.waitFor('return document.readyState === "complete"', 'the page');
  await driver.execute(`localStorage.setItem('mirecastle_hub_onboarded_v1', '1'); window.__oldPage = 1; location.reload(); return 1;`);
  // The reload may cut a poll short; such a poll just counts as not yet.
  for (let i = 0; ; i++) {
    const grid = await driver
      .execute(`return !window.__oldPage && [...document.querySelectorAll('.tcard__name')].some((n) => n.textContent === 'VLC media player')`)
      .catch(() => false);
    if (grid) break;
    if (i === 400) throw new Error('timed out waiting for the grid');
    await new Promise((r) => setTimeout(r, 50));
  }
  const r = await driver.executeAsync(`
    const done = arguments[arguments.length - 1];
    [...document.querySelectorAll('.tcard__name')].find((n) => n.textContent === 'VLC media player').closest('button').click();
    setTimeout(() => {
      let maxGap = 0, last = performance.now(), running = true;
      const frame = (t) => { maxGap = Math.max(maxGap, t - last); last = t; if (running) requestAnimationFrame(frame); };
      requestAnimationFrame(frame);
      const t0 = performance.now();
      document.querySelector('.hub__btn').click();
      const check = () => {
        const res = document.querySelector('.hub__ok, .hub__err');
        if (!res) return false;
        running = false;
        const ms = performance.now() - t0;
        done({ ms, maxGap, result: res.textContent, summary: [...document.querySelectorAll('.hub__progress summary')].map((s) => s.textContent).find((t) => t.startsWith('脚本输出')) });
        return true;
      };
      const obs = new MutationObserver(() => { if (check()) obs.disconnect(); });
      obs.observe(document.body, { subtree: true, childList: true, characterData: true });
    }, 500);`);
  console.log(JSON.stringify({ lines: Number(lines), ...r, linesPerSecond: Math.round(Number(lines) / (r.ms / 1000)) }));
} finally {
  await driver.closeWindow().catch(() => {});
  await driver.stop();
  profile.remove();
}
