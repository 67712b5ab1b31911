'use strict';
// The page's fault pages, in headless chromium: each case loads the page in a way that must fail
// and expects the page to say why in plain words (and to offer a retry where one can help).
//
//   node fault_test.js URL URL_WITHOUT_DATA
const { Browser } = require('./cdp.js');
const [url, urlWithoutData] = process.argv.slice(2);

const cases = [
  { name: 'no WebGL2', switches: ['--disable-webgl2'], url, text: /needs WebGL 2/, retry: false },
  { name: 'the data file missing', switches: [], url: urlWithoutData, text: /Could not download ragflip\.data/, retry: true },
  { name: 'a scene that does not exist', switches: [], url: url + '?scene=nosuchscene', text: /^ragflip: .*nosuchscene/, retry: false },
];

(async () => {
  let failed = 0;
  for (const c of cases) {
    const b = await Browser.launch(1280, 720, c.switches);
    try {
      await b.cmd('Runtime.enable');
      await b.cmd('Page.enable');
      await b.cmd('Page.navigate', { url: c.url });
      await b.waitFor("document.title === 'ragflip: fault'", 60000, 'the fault page');
      const text = await b.eval("document.getElementById('faultText').textContent");
      const retry = !(await b.eval("document.getElementById('retry').hidden"));
      const ok = c.text.test(text) && retry === c.retry;
      console.log(`fault_test: ${c.name}: ${ok ? 'ok' : 'FAILED'}: "${text}"${retry ? ' [Try again]' : ''}`);
      if (!ok) failed++;
    } catch (e) {
      console.log(`fault_test: ${c.name}: FAILED: ${e.message}`);
      failed++;
    } finally {
      await b.close();
    }
  }
  process.exit(failed ? 1 : 0);
})();
