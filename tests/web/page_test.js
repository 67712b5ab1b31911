'use strict';
// The game in headless chromium, driven through the DevTools protocol:
//   1. a returning player's save is placed in the page's IndexedDB, as an earlier visit leaves it;
//   2. the page loads the menu; its picture is compared, loosely, with the native GLES picture;
//   3. level 0 starts; the jump button is held and released by touch; the jump is counted in
//      the store, and still counted after a reload;
// and fails on any error or exception in the page's console.
//
//   node page_test.js URL SAVE.db NATIVE_MENU.png OUT_DIR
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const S = require('./page_support.js');

const [url, savePath, nativeMenu, outDir] = process.argv.slice(2);
const W = 1280, H = 720;
const problems = [];

async function screenshot(b, name) {
  const shot = await b.cmd('Page.captureScreenshot', { format: 'png' });
  const file = path.join(outDir, name);
  fs.writeFileSync(file, Buffer.from(shot.data, 'base64'));
  return file;
}

(async () => {
  const b = await S.openPage(W, H, problems);
  try {
    // 1. The save, written where the page's save folder keeps it, on a page of the same origin.
    await S.placeSave(b, url, { 'settings.db': fs.readFileSync(savePath) });

    // 2. The menu.
    const t0 = Date.now();
    await S.load(b, url, '?seed=1');
    console.log(`page_test: the menu drawn ${Date.now() - t0} ms after the page was asked for ` +
                `(${Math.round(await b.eval('window.ragflipPage.firstFrameMs'))} ms on the page's clock)`);
    await S.sleep(2000);
    if (await b.eval("getComputedStyle(document.getElementById('notice')).display !== 'none'"))
      problems.push('the page says progress is not saved: ' + await b.eval("document.getElementById('notice').textContent"));
    const menu = await screenshot(b, 'menu.png');
    try {
      execFileSync('python3', [path.join(__dirname, 'png_diff.py'), menu, nativeMenu, '0.15'], { stdio: 'inherit' });
    } catch (e) { problems.push('the menu does not look like the native menu (' + menu + ' against ' + nativeMenu + ')'); }

    // 3. A level, a jump by touch, the store.
    const before = S.storedInt(await S.savedFile(b), 'stats_jumps', outDir);
    await S.load(b, url, '?seed=1&scene=level0');
    await S.sleep(1500);
    // The jump button sits at the lower right of every level screen.
    const x = Math.round(W * 0.88), y = Math.round(H * 0.786);
    await S.touch(b, 'touchStart', [{ x, y, id: 1 }]);
    await S.sleep(700);
    await S.touch(b, 'touchEnd', [{ x, y, id: 1 }]);
    await S.sleep(4000);
    await screenshot(b, 'level_after_jump.png');
    const after = S.storedInt(await S.savedFile(b), 'stats_jumps', outDir);
    if (!(after === before + 1)) problems.push(`the jump was not counted: stats_jumps ${before} before, ${after} after`);
    await S.load(b, url, '?seed=1');
    const reloaded = S.storedInt(await S.savedFile(b), 'stats_jumps', outDir);
    if (reloaded !== after) problems.push(`the reload lost the jump: stats_jumps ${after} before, ${reloaded} after`);
    console.log(`page_test: stats_jumps ${before} -> ${after}, after a reload ${reloaded}`);
  } catch (e) {
    problems.push(String(e.stack || e));
  } finally {
    await b.close();
  }
  for (const p of problems) console.error('page_test: ' + p);
  process.exit(problems.length ? 1 : 0);
})();
