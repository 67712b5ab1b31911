'use strict';
// What the page tests share: a browser watching the page's console, the page loaded to its first
// frame, a save placed in the page's IndexedDB as an earlier visit leaves it, the save folder's
// files read back, touches and keys as the DevTools protocol gives them.
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { Browser } = require('./cdp.js');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Starts chromium on a page of W x H at a pixel ratio of 1, with touch, and collects every error
// or exception of the page's console into `problems` (`switches` and `options` as for
// Browser.launch).
async function openPage(W, H, problems, switches = [], options = {}) {
  const b = await Browser.launch(W, H, switches, options);
  b.on((m) => {
    if (m.method === 'Runtime.exceptionThrown')
      problems.push('exception: ' + (m.params.exceptionDetails.exception?.description || m.params.exceptionDetails.text));
    if (m.method === 'Runtime.consoleAPICalled' && (m.params.type === 'error' || m.params.type === 'assert'))
      problems.push('console error: ' + m.params.args.map((a) => a.value ?? a.description).join(' '));
    if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error' && !/favicon|__blank/.test(m.params.entry.url || ''))
      problems.push('log error: ' + m.params.entry.text);
  });
  await watchTab(b, W, H);
  return b;
}

async function watchTab(b, W, H) {
  await b.cmd('Runtime.enable');
  await b.cmd('Log.enable');
  await b.cmd('Page.enable');
  await b.cmd('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 1, mobile: false });
  await b.cmd('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
}

// Closes the page's tab and goes on in a new one, watched as openPage watches.
async function newTab(b, W, H) {
  await b.newTab();
  await watchTab(b, W, H);
}

// Loads the page with `query` and waits for its first drawn frame; throws on a fault page.
async function load(b, url, query) {
  await b.cmd('Page.navigate', { url: url + query });
  await b.waitFor("document.title === 'ragflip: running' || document.title === 'ragflip: fault'", 90000, 'the first frame');
  const title = await b.eval('document.title');
  if (title !== 'ragflip: running') throw new Error('the page shows a fault: ' + await b.eval("document.getElementById('faultText').textContent"));
}

// Puts files into the page's save folder as IndexedDB holds them after an earlier visit, from a
// page of the same origin: `files` maps a name in the save folder to its bytes.
async function placeSave(b, url, files) {
  await b.cmd('Page.navigate', { url: url + '__blank' });
  await b.waitFor("document.readyState === 'complete'", 10000, 'the blank page');
  const entries = Object.entries(files).map(([name, bytes]) => [name, Buffer.from(bytes).toString('base64')]);
  await b.eval(`new Promise((resolve, reject) => {
    const open = indexedDB.open('/save', 21);
    open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction(['FILE_DATA'], 'readwrite');
      for (const [name, text] of ${JSON.stringify(entries)}) {
        const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
        tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33188, contents: bytes }, '/save/' + name);
      }
      tx.oncomplete = () => { open.result.close(); resolve(true); };
      tx.onerror = () => reject(tx.error);
    };
  })`);
}

// A file of the save folder as the page holds it in memory, or null.
async function readSaveFile(b, name) {
  const text = await b.eval(`(() => { let d; try { d = Module.FS.readFile('/save/${name}'); } catch (e) { return ''; }
    let s = ''; for (const x of d) s += String.fromCharCode(x); return btoa(s); })()`);
  return text ? Buffer.from(text, 'base64') : null;
}

// The save database's files once the page's flushes are done.
async function savedFile(b) {
  await b.waitFor('!window.ragflipPage.pendingFlush', 10000, 'the save to be flushed');
  return { db: await readSaveFile(b, 'settings.db'), wal: await readSaveFile(b, 'settings.db-wal') };
}

// A stored integer of the save (the database and its write-ahead log); 0 for a key not stored.
function storedInt(files, key, scratch) {
  const file = path.join(scratch, 'read.db');
  fs.rmSync(file + '-wal', { force: true });
  fs.writeFileSync(file, files.db);
  if (files.wal) fs.writeFileSync(file + '-wal', files.wal);
  const out = execFileSync('python3', ['-c',
    'import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); r=c.execute("select value from settings where key=?",(sys.argv[2],)).fetchone(); print(r[0] if r else 0)',
    file, key]).toString().trim();
  return Number(out);
}

// Where a named object of the game is in the page, waiting for it to be laid out.
async function where(b, name) {
  return b.waitFor(`window.ragflipPage.where(${JSON.stringify(name)})`, 10000, 'the place of ' + name);
}

// Waits for an expression of the page to be truthy; its value.
function waitFor(b, expression, ms = 10000) { return b.waitFor(expression, ms); }

// The game's state dump.
function dump(b) { return b.eval('window.ragflipPage.dump()'); }

// One touch event; `points` are the fingers on the glass after it, {x, y, id}.
function touch(b, type, points) {
  return b.cmd('Input.dispatchTouchEvent', { type, touchPoints: points });
}

// A key down or up as a keyboard gives it (`key` as in KeyboardEvent.key, `code` and the
// Windows key code for the browser's own handling).
const KEYS = { ' ': ['Space', 32], ArrowLeft: ['ArrowLeft', 37], Escape: ['Escape', 27] };
function key(b, type, k) {
  const [code, keyCode] = KEYS[k];
  return b.cmd('Input.dispatchKeyEvent', { type: type === 'down' ? 'keyDown' : 'keyUp', key: k, code,
    windowsVirtualKeyCode: keyCode, text: type === 'down' && k === ' ' ? ' ' : undefined });
}

module.exports = { sleep, openPage, newTab, load, placeSave, readSaveFile, savedFile, storedInt, where, waitFor, dump, touch, key };
