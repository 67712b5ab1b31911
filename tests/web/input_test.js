'use strict';
// Touch, keys, focus, sound and links in headless chromium, each case on a fresh load of the page
// with a returning player's save, read back through the game's state dump:
//   several fingers at once, each lifting its own button;
//   a hold let go away from its button still lets go;
//   losing the page's focus (to a frame, to another tab) lets go of every finger and key;
//   sound starts with the first touch, click or key, and not before;
//   the privacy policy opens in a new tab that cannot reach back into the game.
// Fails on any error or exception in the page's console.
//
//   node input_test.js URL SAVE.db
const fs = require('fs');
const S = require('./page_support.js');

const [url, savePath] = process.argv.slice(2);
const W = 1280, H = 720;

// The hero of the level: the active copy of the template.
function hero(d) {
  const [, o] = Object.entries(d.objects).find(([k, v]) => v.flipController && v.active) || [];
  if (!o) throw new Error('no active hero in the level');
  return o.flipController;
}
// Touches the hero has taken on the jump: 1 crouched, 2 jumped.
const jumpTouches = async (b) => hero(await S.dump(b)).currentJumpTouch;
// A level button holds its press by taking itself out of hit testing until the finger lifts.
async function held(b, name) {
  const d = await S.dump(b);
  const [, o] = Object.entries(d.objects).find(([k]) => k.endsWith('/' + name)) || [];
  if (!o) throw new Error('no ' + name + ' in the dump');
  return o.Image.raycastTarget === false;
}
async function shown(b, path) {
  const d = await S.dump(b);
  return Boolean(d.objects[path] ? d.objects[path].active : d.texts[path] !== undefined);
}
const soundState = (b) => S.waitFor(b, 'Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state');
// Takes the focus from the page as another window would: into a frame of its own, which the
// browser answers with a real blur of the page (a headless page has no other window to lose
// it to). Whether the blur came.
const blur = (b) => b.eval(`new Promise((resolve) => {
  window.addEventListener('blur', (e) => resolve(e.isTrusted), { once: true });
  const frame = document.createElement('iframe');
  frame.style.cssText = 'position: fixed; width: 1px; height: 1px; left: 0; top: 0; border: 0';
  document.body.appendChild(frame);
  frame.contentWindow.focus();
  setTimeout(() => resolve(false), 2000);
})`);
// One frame of the game at least: the page runs a frame per animation frame.
const settle = () => S.sleep(250);

function expect(problems, name, what, actual, wanted) {
  if (actual !== wanted) problems.push(`${name}: ${what}: ${JSON.stringify(actual)}, expected ${JSON.stringify(wanted)}`);
}

async function level(b) {
  await S.load(b, url, '?seed=1&scene=level0');
  await S.sleep(1000);
}
async function menu(b) {
  await S.load(b, url, '?seed=1');
  // The menu's cover fades before its buttons take touches.
  await S.sleep(3000);
}

const cases = [
  { name: 'two fingers each lift their own button', run: async (b, check) => {
    await level(b);
    const jump = await S.where(b, 'jumpButton');
    await S.touch(b, 'touchStart', [{ ...jump, id: 1 }]);
    await settle();
    check('the jump button, one finger down', await held(b, 'jumpButton'), true);
    const flip = await S.where(b, 'firstFlipButton');
    await S.touch(b, 'touchStart', [{ ...jump, id: 1 }, { ...flip, id: 2 }]);
    await settle();
    check('the flip button, a second finger down', await held(b, 'firstFlipButton'), true);
    check('the jump button, a second finger down', await held(b, 'jumpButton'), true);
    check('jump touches, a second finger down', await jumpTouches(b), 1);
    await S.touch(b, 'touchEnd', [{ ...flip, id: 2 }]);
    await settle();
    check('the flip button, its finger lifted', await held(b, 'firstFlipButton'), false);
    check('the jump button, the other finger lifted', await held(b, 'jumpButton'), true);
    check('jump touches, the other finger lifted', await jumpTouches(b), 1);
    await S.touch(b, 'touchEnd', [{ ...jump, id: 1 }]);
    await settle();
    check('jump touches, its finger lifted', await jumpTouches(b), 2);
  } },
  { name: 'a hold let go away from its button lets go', run: async (b, check) => {
    await level(b);
    const jump = await S.where(b, 'jumpButton');
    await S.touch(b, 'touchStart', [{ ...jump, id: 1 }]);
    await settle();
    const away = { x: W / 2, y: H / 2 };
    await S.touch(b, 'touchMove', [{ ...away, id: 1 }]);
    await settle();
    check('jump touches, the finger moved off', await jumpTouches(b), 1);
    await S.touch(b, 'touchEnd', [{ ...away, id: 1 }]);
    await settle();
    check('jump touches, lifted away', await jumpTouches(b), 2);
    check('the jump button, lifted away', await held(b, 'jumpButton'), false);
  } },
  { name: 'losing the focus lets go of a finger and a key', run: async (b, check) => {
    await level(b);
    const jump = await S.where(b, 'jumpButton');
    await S.touch(b, 'touchStart', [{ ...jump, id: 1 }]);
    await settle();
    check('jump touches, a finger down', await jumpTouches(b), 1);
    check('the page\'s blur, the finger down', await blur(b), true);
    await settle();
    check('jump touches, the focus lost under a finger', await jumpTouches(b), 2);
    check('the jump button, the focus lost', await held(b, 'jumpButton'), false);
    await S.touch(b, 'touchEnd', [{ ...jump, id: 1 }]);
    await settle();
    check('jump touches, the finger lifted after', await jumpTouches(b), 2);

    await level(b);
    await S.key(b, 'down', ' ');
    await settle();
    check('jump touches, the space key down', await jumpTouches(b), 1);
    check('the page\'s blur, the key down', await blur(b), true);
    await settle();
    check('jump touches, the focus lost under the key', await jumpTouches(b), 2);
    await S.key(b, 'up', ' ');
    await settle();
    check('jump touches, the key lifted after', await jumpTouches(b), 2);
  } },
  { name: 'another tab brought to the front lets go of a finger', run: async (b, check) => {
    await level(b);
    const jump = await S.where(b, 'jumpButton');
    await S.touch(b, 'touchStart', [{ ...jump, id: 1 }]);
    await settle();
    check('jump touches, a finger down', await jumpTouches(b), 1);
    // Another tab in front, then the game's again: a hidden page runs no frames meanwhile.
    const other = await b.send('Target.createTarget', { url: 'about:blank' });
    await b.send('Target.activateTarget', { targetId: other.targetId });
    await S.waitFor(b, "document.visibilityState === 'hidden'");
    await b.send('Target.activateTarget', { targetId: b.targetId });
    await b.send('Target.closeTarget', { targetId: other.targetId });
    await S.waitFor(b, "document.visibilityState === 'visible'");
    await settle();
    check('jump touches, back in sight', await jumpTouches(b), 2);
    await S.touch(b, 'touchEnd', [{ ...jump, id: 1 }]);
  } },
  ...[['the end of a touch', async (b) => {
    await S.touch(b, 'touchStart', [{ x: W / 2, y: H / 2, id: 1 }]);
    await S.touch(b, 'touchEnd', [{ x: W / 2, y: H / 2, id: 1 }]);
  }], ['a click', async (b) => {
    for (const type of ['mousePressed', 'mouseReleased'])
      await b.cmd('Input.dispatchMouseEvent', { type, x: W / 2, y: H / 2, button: 'left', clickCount: 1 });
  }], ['a key', async (b) => {
    await S.key(b, 'down', 'ArrowLeft');
    await S.key(b, 'up', 'ArrowLeft');
  }]].map(([gesture, act]) => ({ name: 'sound starts with ' + gesture, run: async (b, check) => {
    await menu(b);
    check('the sound before any gesture', await soundState(b), 'suspended');
    await act(b);
    await S.waitFor(b, "Module.SDL2.audioContext.state !== 'suspended'", 5000).catch(() => {});
    check('the sound after ' + gesture, await soundState(b), 'running');
  } })),
  { name: 'the privacy policy opens in a new tab', run: async (b, check) => {
    await menu(b);
    const opened = [];
    b.on((m) => { if (m.method === 'Target.targetCreated' && m.params.targetInfo.type === 'page') opened.push(m.params.targetInfo); });
    await b.send('Target.setDiscoverTargets', { discover: true });
    const pageUrl = await b.eval('location.href');
    for (const name of ['menuBarButtons4', 'privacyPolicyBut']) {
      const at = await S.where(b, name);
      await S.touch(b, 'touchStart', [{ ...at, id: 1 }]);
      await S.touch(b, 'touchEnd', [{ ...at, id: 1 }]);
      await settle();
    }
    await S.sleep(1000);
    await b.send('Target.setDiscoverTargets', { discover: false });
    const tabs = opened.filter((t) => t.openerId === b.targetId);
    check('new tabs opened by the game', tabs.length, 1);
    if (tabs.length) {
      check('the new tab can reach the game', tabs[0].canAccessOpener, false);
      const { targetInfos } = await b.send('Target.getTargets');
      const tab = targetInfos.find((t) => t.targetId === tabs[0].targetId);
      check('the new tab\'s address', tab && tab.url, 'https://ragflip.example/privacypolicy');
      await b.send('Target.closeTarget', { targetId: tabs[0].targetId }).catch(() => {});
    }
    check('the game\'s page afterwards', await b.eval('document.title + " " + location.href'), 'ragflip: running ' + pageUrl);
  } },
];

(async () => {
  const problems = [];
  const b = await S.openPage(W, H, problems, [], { gestureForSound: true });
  let failed = 0;
  try {
    await S.placeSave(b, url, { 'settings.db': fs.readFileSync(savePath) });
    for (const c of cases) {
      const found = [];
      try {
        await c.run(b, (what, actual, wanted) => expect(found, c.name, what, actual, wanted));
      } catch (e) {
        found.push(`${c.name}: ${e.stack || e}`);
      }
      console.log(`input_test: ${c.name}: ${found.length ? 'FAILED' : 'ok'}`);
      for (const p of found) console.error('input_test: ' + p);
      failed += found.length ? 1 : 0;
    }
  } catch (e) {
    problems.push(String(e.stack || e));
  } finally {
    await b.close();
  }
  for (const p of problems) console.error('input_test: ' + p);
  process.exit(failed || problems.length ? 1 : 0);
})();
