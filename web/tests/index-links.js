// The site's index as a teacher opens it from a folder (file://): every
// program it links opens from there and its program starts.
//   node index-links.js SITE_FOLDER
'use strict';
const path = require('path');
const { launch, ProgramPage } = require('./site');

async function main() {
  const site = path.resolve(process.argv[2]);
  const browser = await launch();
  let failed = 0;
  try {
    const index = await browser.newPage();
    await index.goto('file://' + path.join(site, 'index.html'));
    const links = await index.$$eval('a', (as) => as.map((a) => a.getAttribute('href')));
    const expected = ['stichsim.html', 'binomtab.html', 'heiltest.html'];
    for (const href of expected) {
      if (!links.includes(href)) {
        console.log(`FAIL: index.html does not link ${href}: ${JSON.stringify(links)}`);
        failed++;
      }
    }
    // No link depends on where the folder was unpacked: none absolute on
    // the disk, none up out of the folder.
    for (const href of links) {
      if (/^file:|^\/|\.\./i.test(href)) {
        console.log(`FAIL: index.html links ${href}, which depends on where the folder is`);
        failed++;
      }
    }
    for (const href of expected) {
      const page = new ProgramPage(await browser.newPage());
      await page.goto('file://' + path.join(site, 'index.html'));
      await Promise.all([page.page.waitForNavigation(), page.page.click(`a[href="${href}"]`)]);
      await page.page.waitForFunction(() => window.statsPage && window.statsPage.ready, null, { timeout: 20000 });
      const text = await page.screenText();
      if (!text.trim() || page.errors.length) {
        console.log(`FAIL: ${href} from the index shows ${JSON.stringify(text.trim().slice(0, 80))}, errors ${page.errors}`);
        failed++;
      } else {
        console.log(`ok: ${href} opened from index.html: ${JSON.stringify(text.trim().split('\n')[0].trim())}`);
      }
      await page.page.close();
    }
  } finally {
    await browser.close();
  }
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.log(`FAIL: ${e.message}`);
  process.exit(1);
});
