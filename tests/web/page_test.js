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
const { Browser } = require('./cdp.js');

const [url, savePath, nativeMenu, outDir] = process.argv.slice(2);
const W = 1280, H = 720;
const problems = [];

// A stored integer of the save as the page holds it (the database and its write-ahead log);
// 0 for a key not stored.
function storedInt(files, key) {
  const file = path.join(outDir, 'read.db');
  fs.rmSync(file + '-wal', { force: true });
  fs.writeFileSync(file, files.db);
  if (files.wal) fs.writeFileSync(file + '-wal', files.wal);
  const out = execFileSync('python3', ['-c',
    'import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); r=c.execute("select value from settings where key=?",(sys.argv[2],)).fetchone(); print(r[0] if r else 0)',
    file, key]).toString().trim();
  return Number(out);
}

async function screenshot(b, name) {
  const shot = await b.cmd('Page.captureScreenshot', { format: 'png' });
  const file = path.join(outDir, name);
  fs.writeFileSync(file, Buffer.from(shot.data, 'base64'));
  return file;
}

async function load(b, query) {
  await b.cmd('Page.navigate', { url: url + query });
  await b.waitFor("document.title === 'ragflip: running' || document.title === 'ragflip: fault'", 90000, 'the first frame');
  const title = await b.eval('document.title');
  if (title !== 'ragflip: running') throw new Error('the page shows a fault: ' + await b.eval("document.getElementById('faultText').textContent"));
}

// The save folder's files as the page holds them, once its flushes are done.
async function savedFile(b) {
  await b.waitFor('!window.ragflipPage.pendingFlush', 10000, 'the save to be flushed');
  const read = async (name) => {
    const text = await b.eval(`(() => { let d; try { d = Module.FS.readFile('/save/${name}'); } catch (e) { return ''; }
      let s = ''; for (const x of d) s += String.fromCharCode(x); return btoa(s); })()`);
    return text ? Buffer.from(text, 'base64') : null;
  };
  return { db: await read('settings.db'), wal: await read('settings.db-wal') };
}

async function touch(b, type, x, y) {
  await b.cmd('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
}

(async () => {
  const b = await Browser.launch(W, H);
  b.on((m) => {
    if (m.method === 'Runtime.exceptionThrown')
      problems.push('exception: ' + (m.params.exceptionDetails.exception?.description || m.params.exceptionDetails.text));
    if (m.method === 'Runtime.consoleAPICalled' && (m.params.type === 'error' || m.params.type === 'assert'))
      problems.push('console error: ' + m.params.args.map((a) => a.value ?? a.description).join(' '));
    if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error' && !/favicon|__blank/.test(m.params.entry.url || ''))
      problems.push('log error: ' + m.params.entry.text);
  });
  try {
    await b.cmd('Runtime.enable');
    await b.cmd('Log.enable');
    await b.cmd('Page.enable');
    await b.cmd('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 1, mobile: false });
    await b.cmd('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });

    // 1. The save, written where the page's save folder keeps it, on a page of the same origin.
    await b.cmd('Page.navigate', { url: url + '__blank' });
    await b.waitFor("document.readyState === 'complete'", 10000, 'the blank page');
    const save = fs.readFileSync(savePath).toString('base64');
    await b.eval(`new Promise((resolve, reject) => {
      const bytes = Uint8Array.from(atob('${save}'), (c) => c.charCodeAt(0));
      const open = indexedDB.open('/save', 21);
      open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const tx = open.result.transaction(['FILE_DATA'], 'readwrite');
        tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33188, contents: bytes }, '/save/settings.db');
        tx.oncomplete = () => { open.result.close(); resolve(true); };
        tx.onerror = () => reject(tx.error);
      };
    })`);

    // 2. The menu.
    const t0 = Date.now();
    await load(b, '?seed=1');
    console.log(`page_test: the menu drawn ${Date.now() - t0} ms after the page was asked for ` +
                `(${Math.round(await b.eval('window.ragflipPage.firstFrameMs'))} ms on the page's clock)`);
    await new Promise((r) => setTimeout(r, 2000));
    const menu = await screenshot(b, 'menu.png');
    try {
      execFileSync('python3', [path.join(__dirname, 'png_diff.py'), menu, nativeMenu, '0.15'], { stdio: 'inherit' });
    } catch (e) { problems.push('the menu does not look like the native menu (' + menu + ' against ' + nativeMenu + ')'); }

    // 3. A level, a jump by touch, the store.
    const before = storedInt(await savedFile(b), 'stats_jumps');
    await load(b, '?seed=1&scene=level0');
    await new Promise((r) => setTimeout(r, 1500));
    // The jump button sits at the lower right of every level screen.
    const x = Math.round(W * 0.88), y = Math.round(H * 0.786);
    await touch(b, 'touchStart', x, y);
    await new Promise((r) => setTimeout(r, 700));
    await touch(b, 'touchEnd', x, y);
    await new Promise((r) => setTimeout(r, 4000));
    await screenshot(b, 'level_after_jump.png');
    const after = storedInt(await savedFile(b), 'stats_jumps');
    if (!(after === before + 1)) problems.push(`the jump was not counted: stats_jumps ${before} before, ${after} after`);
    await load(b, '?seed=1');
    const reloaded = storedInt(await savedFile(b), 'stats_jumps');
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
