// Figures of "Direkt berechnen" (a benchmark, run by hand, not by ctest):
// ms from pressing "Berechnen", and from opening a link, to the text on
// the page, and from "CSV herunterladen" to the download, for binomtab
// 65534 0.5 and stichsim 250 0.5 65535 (seed 7).
//   node direct-figures.js SITE_FOLDER [RUNS]
'use strict';
const path = require('path');
const { launch, ProgramPage } = require('./site');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const cases = [
  { page: 'binomtab.html', values: { n: '65534', p: '0.5' } },
  { page: 'stichsim.html', values: { n: '250', p: '0.5', anzahl: '65535', seed: '7' } },
];

async function main() {
  const [site, runsText] = process.argv.slice(2);
  const runs = Number(runsText || 5);
  const browser = await launch();
  const context = await browser.newContext({ acceptDownloads: true });
  try {
    for (const c of cases) {
      const fromButton = [], fromLink = [], csv = [];
      let bytes = 0;
      for (let i = 0; i < runs; i++) {
        const page = new ProgramPage(await context.newPage());
        await page.open('file://' + path.resolve(site, c.page));
        await page.page.click('#view-direct');
        for (const [key, value] of Object.entries(c.values)) await page.page.fill('#field-' + key, value);
        const t0 = await page.page.evaluate(() => performance.now());
        await page.page.click('#compute');
        await page.page.waitForFunction(() => window.statsPage.direct.runs > 0 && !document.getElementById('direct-result').hidden,
          null, { polling: 5, timeout: 60000 });
        const t1 = await page.page.evaluate(() => performance.now());
        fromButton.push(Math.round(t1 - t0));
        bytes = await page.page.evaluate(() => document.getElementById('direct-text').textContent.length);
        const query = '?' + new URLSearchParams(c.values).toString();
        const start = Date.now();
        await page.goto('file://' + path.resolve(site, c.page) + query);
        await page.page.waitForFunction(() => window.statsPage && window.statsPage.direct && window.statsPage.direct.runs > 0,
          null, { polling: 5, timeout: 60000 });
        fromLink.push(Date.now() - start);
        const clicked = Date.now();
        await Promise.all([page.page.waitForEvent('download', { timeout: 120000 }), page.page.click('#download-csv', { timeout: 120000 })]);
        csv.push(Date.now() - clicked);
        await page.page.close();
      }
      const name = c.page.replace('.html', '') + ' ' + Object.values(c.values).join(' ');
      console.log(`${name}: ${bytes} characters; from "Berechnen" median ${median(fromButton)} ms (${fromButton.join(', ')}); ` +
        `from opening the link median ${median(fromLink)} ms (${fromLink.join(', ')}); ` +
        `from "CSV herunterladen" median ${median(csv)} ms (${csv.join(', ')})`);
    }
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
