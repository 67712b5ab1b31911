'use strict';
// A small client of the DevTools protocol over --remote-debugging-pipe: chromium reads commands
// on its fd 3 and writes answers and events on its fd 4, each a JSON text ended by a NUL byte.
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

class Browser {
  // Starts headless chromium on SwiftShader's WebGL2 with a fresh profile folder; `extra`, more
  // switches. Sound plays without a gesture unless `gestureForSound` asks for a browser's usual
  // rule (sound only after the first touch, click or key).
  static async launch(width, height, extra = [], { gestureForSound = false } = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ragflip-chromium-'));
    const args = ['--headless', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--autoplay-policy=' + (gestureForSound ? 'document-user-activation-required' : 'no-user-gesture-required'),
      '--remote-debugging-pipe', '--no-first-run',
      '--disable-gpu-sandbox', '--mute-audio', `--user-data-dir=${profile}`,
      `--window-size=${width},${height}`, ...extra, 'about:blank'];
    const child = spawn('chromium', args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const b = new Browser(child, profile);
    await b.attach();
    return b;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = '';
    child.stderr.on('data', (d) => { this.stderr += d; });
    let buffer = Buffer.alloc(0);
    child.stdio[4].on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const msg = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        buffer = buffer.subarray(end + 1);
        if (msg.id && this.pending.has(msg.id)) {
          const { resolve, reject } = this.pending.get(msg.id);
          this.pending.delete(msg.id);
          if (msg.error) reject(new Error(JSON.stringify(msg.error))); else resolve(msg.result);
        } else if (msg.method) {
          for (const l of this.listeners) l(msg);
        }
      }
    });
    child.on('exit', () => { for (const { reject } of this.pending.values()) reject(new Error('chromium exited')); });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(msg) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  async attach() {
    const { targetInfos } = await this.send('Target.getTargets');
    const page = targetInfos.find((t) => t.type === 'page');
    const { sessionId } = await this.send('Target.attachToTarget', { targetId: page.targetId, flatten: true });
    this.session = sessionId;
    this.targetId = page.targetId;
  }

  // Closes the page's tab and goes on in a new one of the same browser (the same storage).
  async newTab() {
    const old = this.targetId;
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    this.session = sessionId;
    this.targetId = targetId;
    await this.send('Target.closeTarget', { targetId: old });
  }

  // A command to the page.
  cmd(method, params = {}) { return this.send(method, params, this.session); }
  on(fn) { this.listeners.push(fn); }

  // Evaluates an expression in the page (awaiting a promise) and returns its value.
  async eval(expression) {
    const r = await this.cmd('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error('in the page: ' + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
    return r.result.value;
  }

  // Waits until the expression is truthy in the page; its value.
  async waitFor(expression, timeoutMs, what) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      let v;
      try { v = await this.eval(expression); } catch (e) { v = undefined; }
      if (v) return v;
      if (Date.now() > end) throw new Error('timed out waiting for ' + (what || expression));
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  async close() {
    try { await this.send('Browser.close'); } catch (e) { /* gone already */ }
    await new Promise((r) => { if (this.child.exitCode !== null) r(); else this.child.on('exit', r); });
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

module.exports = { Browser };
