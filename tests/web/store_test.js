'use strict';
// The page's saves in headless chromium, each case in a browser of its own (its own storage):
//   storage refused (IndexedDB not to be opened, as in some private windows; a full quota): the
//     page says progress is not being saved, and the game plays on;
//   a damaged stored save is moved aside as on the desktop, and the move outlives a reload;
//   the flushes: a write is flushed within the next frame, one flush at a time, a write during
//     a flush queues exactly one more, a burst of writes is one flush, a page hidden or closing
//     flushes at once, and nothing flushed is lost when the tab is closed and the page opened
//     in a new one.
// Fails on any error or exception in the page's console.
//
//   node store_test.js URL SAVE.db SCRATCH_DIR
const fs = require('fs');
const S = require('./page_support.js');

const [url, savePath, scratch] = process.argv.slice(2);
const W = 1280, H = 720;
const returning = () => ({ 'settings.db': fs.readFileSync(savePath) });

const noticeShown = (b) => b.eval("getComputedStyle(document.getElementById('notice')).display !== 'none'");
const noticeText = (b) => b.eval("document.getElementById('notice').textContent");
const saveFolder = (b) => b.eval("Module.FS.readdir('/save').filter((n) => n !== '.' && n !== '..').sort()");

// A file as IndexedDB holds it (what a new visit would find), as text; null when absent.
const stored = (b, name) => b.eval(`new Promise((resolve, reject) => {
  const open = indexedDB.open('/save');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(null); return; }
    const get = db.transaction(['FILE_DATA']).objectStore('FILE_DATA').get('/save/' + ${JSON.stringify(name)});
    get.onsuccess = () => { db.close(); resolve(get.result ? new TextDecoder().decode(get.result.contents) : null); };
    get.onerror = () => reject(get.error);
  };
})`);

// Counts the page's animation frames and records every flush: the frame it started and ended
// in, and how many ran at once. `whileFlushing` (a function) runs once, as the next flush
// starts; `slow` ms are added to every flush (a slow disk), so that a flush spans frames.
const watchFlushes = (b) => b.eval(`(() => {
  const w = window.flushWatch = { frame: 0, flushes: [], running: 0, whileFlushing: null, slow: 0 };
  (function tick() { w.frame++; requestAnimationFrame(tick); })();
  const syncfs = Module.FS.syncfs;
  Module.FS.syncfs = function (populate, done) {
    const entry = { start: w.frame, end: -1, atOnce: ++w.running };
    w.flushes.push(entry);
    const r = syncfs.call(this, populate, (err) => setTimeout(() => {
      w.running--; entry.end = w.frame; entry.err = err ? String(err) : null; done(err); }, w.slow));
    if (w.whileFlushing) { const f = w.whileFlushing; w.whileFlushing = null; f(); }
    return r;
  };
  return true;
})()`);
const flushes = (b) => b.eval('window.flushWatch.flushes');
const allFlushed = (b) => S.waitFor(b, 'window.flushWatch.running === 0 && !window.ragflipPage.pendingFlush', 10000);
// Writes files of the save folder in one go; the frame they were written in.
const write = (b, files) => b.eval(`(() => { for (const [n, t] of ${JSON.stringify(Object.entries(files))})
  Module.FS.writeFile('/save/' + n, t); return window.flushWatch.frame; })()`);

function expect(found, what, actual, wanted) {
  if (JSON.stringify(actual) !== JSON.stringify(wanted)) found.push(`${what}: ${JSON.stringify(actual)}, expected ${JSON.stringify(wanted)}`);
}

const cases = [
  { name: 'IndexedDB refused: the page says so and the game plays on', run: async (b, check) => {
    await S.placeSave(b, url, returning());
    // What some private windows do: the database cannot even be opened.
    const { identifier } = await b.cmd('Page.addScriptToEvaluateOnNewDocument', { source: `
      Object.defineProperty(window, 'indexedDB', { get: () => ({ open() {
        throw new DOMException('storage is not allowed here', 'SecurityError'); } }) });` });
    await S.load(b, url, '?seed=1&scene=level0');
    await b.cmd('Page.removeScriptToEvaluateOnNewDocument', { identifier });
    check('the notice', await noticeShown(b), true);
    check('what it says', /progress is not being saved/.test(await noticeText(b)), true);
    await S.key(b, 'down', ' ');
    await S.sleep(300);
    await S.key(b, 'up', ' ');
    await S.sleep(500);
    check('the page after a jump', await b.eval('document.title'), 'ragflip: running');
  } },
  { name: 'a full quota: the page says so and the game plays on', run: async (b, check) => {
    await S.placeSave(b, url, returning());
    await S.load(b, url, '?seed=1&scene=level0');
    // The hero takes the jump once the level has set it up.
    await S.sleep(1000);
    check('the notice before any refusal', await noticeShown(b), false);
    // IndexedDB refusing every write from now on, as a full quota makes it (the protocol's own
    // quota override does not reach IndexedDB in this chromium).
    await b.eval(`IDBObjectStore.prototype.put = function () {
      throw new DOMException('the quota for this site is used up', 'QuotaExceededError'); }; true`);
    await S.key(b, 'down', ' ');
    await S.sleep(300);
    await S.key(b, 'up', ' ');
    await S.waitFor(b, 'window.ragflipPage.flushFailures > 0', 10000).catch(() => {});
    check('flushes refused', (await b.eval('window.ragflipPage.flushFailures')) > 0, true);
    check('the notice', await noticeShown(b), true);
    check('what it says', /progress is not being saved/.test(await noticeText(b)), true);
    check('the page', await b.eval('document.title'), 'ragflip: running');
  } },
  { name: 'a damaged save is moved aside and stays aside', run: async (b, check, log) => {
    const damaged = Buffer.from('this was a save once, before the disk went bad\n'.repeat(40));
    await S.placeSave(b, url, { 'settings.db': damaged });
    await S.load(b, url, '?seed=1');
    const folder = await saveFolder(b);
    const aside = folder.filter((n) => /^settings\.db\.damaged-/.test(n));
    check('files moved aside', aside.length, 1);
    if (aside.length)
      check('the moved file holds the damaged bytes', (await S.readSaveFile(b, aside[0])).equals(damaged), true);
    check('the game says so', log().some((t) => /save file was damaged/.test(t)), true);
    await S.savedFile(b);
    check('the fresh save in storage is a database', /^SQLite format 3/.test(await stored(b, 'settings.db') || ''), true);
    const before = log().length;
    await S.load(b, url, '?seed=1');
    check('the folder after a reload', await saveFolder(b), folder);
    check('the game after a reload', log().slice(before).some((t) => /damaged/.test(t)), false);
  } },
  { name: 'flushes: within a frame, one at a time, one more for writes meanwhile, at once when hidden, none lost', run: async (b, check) => {
    await S.placeSave(b, url, returning());
    await S.load(b, url, '?seed=1');
    await watchFlushes(b);
    await allFlushed(b);
    const seen = (await flushes(b)).length;

    // A write on its own: flushed by the next frame.
    const at = await write(b, { 'probe-a': 'one' });
    await allFlushed(b);
    let f = (await flushes(b)).slice(seen);
    check('flushes for one write', f.length, 1);
    if (f.length) check('frames from the write to its flush', f[0].start - at <= 1, true);
    check('the write in storage', await stored(b, 'probe-a'), 'one');

    // A write while a flush runs: one more flush, after it.
    await b.eval(`window.flushWatch.slow = 300;
      window.flushWatch.whileFlushing = () => Module.FS.writeFile('/save/probe-a', 'three'); true`);
    await write(b, { 'probe-a': 'two' });
    await allFlushed(b);
    f = (await flushes(b)).slice(seen + 1);
    check('flushes for a write during a flush', f.length, 2);
    if (f.length === 2) check('the second starts after the first ends', f[1].start >= f[0].end, true);
    check('the write made during the flush, in storage', await stored(b, 'probe-a'), 'three');
    await b.eval('window.flushWatch.slow = 0');

    // A burst: one flush.
    const burst = {};
    for (let i = 0; i < 40; i++) burst['probe-' + i] = 'burst ' + i;
    await write(b, burst);
    await allFlushed(b);
    f = (await flushes(b)).slice(seen + 3);
    check('flushes for a burst of 40 writes', f.length, 1);
    check('the last of the burst in storage', await stored(b, 'probe-39'), 'burst 39');
    check('flushes at once, at most', Math.max(...(await flushes(b)).map((e) => e.atOnce)), 1);
    check('flushes that failed', (await flushes(b)).filter((e) => e.err).length, 0);

    // Hidden before its next frame (no frames come to a hidden page), or closing: flushed at
    // once, in the same turn of the page's event loop.
    for (const [why, event] of [['hidden', `Object.defineProperty(document, 'hidden', { value: true, configurable: true });
        document.dispatchEvent(new Event('visibilitychange')); delete document.hidden;`],
      ['closing', `window.dispatchEvent(new PageTransitionEvent('pagehide'));`]]) {
      const started = await b.eval(`(() => { const n = window.flushWatch.flushes.length;
        Module.FS.writeFile('/save/probe-' + ${JSON.stringify(why)}, 'kept'); ${event}
        return window.flushWatch.flushes.length - n; })()`);
      check(`flushes started at once by a page ${why}`, started, 1);
      await allFlushed(b);
      check(`the write before the page was ${why}, in storage`, await stored(b, 'probe-' + why), 'kept');
    }

    // The tab closed, the page opened again: everything flushed is there.
    await S.newTab(b, W, H);
    await S.load(b, url, '?seed=1');
    check('a flushed file after the tab was closed', (await S.readSaveFile(b, 'probe-a') || '').toString(), 'three');
    check('the burst after the tab was closed', (await S.readSaveFile(b, 'probe-39') || '').toString(), 'burst 39');
  } },
];

(async () => {
  let failed = 0;
  for (const c of cases) {
    const problems = [], found = [], lines = [];
    let b;
    try {
      b = await S.openPage(W, H, problems);
      b.on((m) => { if (m.method === 'Runtime.consoleAPICalled') lines.push(m.params.args.map((a) => a.value ?? '').join(' ')); });
      await c.run(b, (what, actual, wanted) => expect(found, what, actual, wanted), () => lines);
    } catch (e) {
      found.push(String(e.stack || e));
    } finally {
      if (b) await b.close();
    }
    // The page's own warning when two flushes overlap.
    if (lines.some((t) => /syncfs operations in flight at once/.test(t))) found.push('two flushes overlapped');
    found.push(...problems);
    console.log(`store_test: ${c.name}: ${found.length ? 'FAILED' : 'ok'}`);
    for (const p of found) console.error(`store_test: ${c.name}: ${p}`);
    failed += found.length ? 1 : 0;
  }
  process.exit(failed ? 1 : 0);
})();
