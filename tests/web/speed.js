'use strict';
// The page's speed in headless chromium against the bare WebGL2 page (web/bare.html), same run,
// same size: the time from asking for the page to its first drawn frame, and the animation
// frames a second over five seconds (one game frame each).
//
//   node speed.js BASE_URL [WIDTH HEIGHT]
const { Browser } = require('./cdp.js');
const [base, w = '1280', h = '720'] = process.argv.slice(2);
const W = Number(w), H = Number(h);

async function measure(b, path) {
  const t0 = Date.now();
  await b.cmd('Page.navigate', { url: base + path });
  await b.waitFor("document.title === 'ragflip: running' || document.title === 'ragflip: fault'", 90000, path);
  const first = Date.now() - t0;
  const onPage = await b.eval('window.ragflipPage.firstFrameMs');
  const fps = await b.eval(`new Promise((resolve) => { let n = 0; const start = performance.now();
    const tick = () => { n++; if (performance.now() - start < 5000) requestAnimationFrame(tick);
      else resolve(n * 1000 / (performance.now() - start)); }; requestAnimationFrame(tick); })`);
  return { path, first, onPage, fps };
}

(async () => {
  const b = await Browser.launch(W, H);
  await b.cmd('Runtime.enable');
  await b.cmd('Page.enable');
  await b.cmd('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 1, mobile: false });
  const runs = [];
  for (const p of ['bare.html', '?seed=1', '?seed=1&scene=demo', '?seed=1&scene=level0']) runs.push(await measure(b, p));
  await b.close();
  const bare = runs[0];
  for (const r of runs)
    console.log(`${r.path.padEnd(22)} first frame ${String(r.first).padStart(5)} ms (page clock ${Math.round(r.onPage)} ms)` +
      `  ${r.fps.toFixed(1)} frames/s  ratio to bare ${(bare.fps / r.fps).toFixed(2)}`);
})().catch((e) => { console.error(e); process.exit(1); });
