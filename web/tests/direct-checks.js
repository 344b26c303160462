// "Direkt berechnen", checked in headless Chromium against the runs of
// fixtures/direct/runs.txt (the native command line's output, which
// direct-runs.sh checks against the native programs):
// - a link with the run's values opens the result without typing; the text
//   shown, the downloaded text and both downloaded CSVs are the native
//   bytes; a refused operand shows the native message beside its field and
//   no result;
// - the form: typed values and "Berechnen" give the same result, put the
//   values into the address and "Link kopieren" copies that address;
// - ?seed=S alone still starts stichsim's dialog.
//   node direct-checks.js SITE_FOLDER
'use strict';
const fs = require('fs');
const path = require('path');
const { launch, ProgramPage } = require('./site');

const fixtures = path.join(__dirname, 'fixtures', 'direct');
const runs = fs.readFileSync(path.join(fixtures, 'runs.txt'), 'utf8').split('\n')
  .filter((line) => line && !line.startsWith('#'))
  .map((line) => {
    const [name, page] = line.split('\t');
    const file = (ending) => path.join(fixtures, name + ending);
    return { name, page, refused: fs.existsSync(file('.err')), file };
  });

async function main() {
  const site = path.resolve(process.argv[2]);
  const browser = await launch();
  const failures = [];
  const check = (ok, what) => { if (!ok) failures.push(what); };
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1366, height: 900 } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const computed = (page, runsBefore = 0) => page.page.waitForFunction(
    (before) => window.statsPage && window.statsPage.direct && window.statsPage.direct.runs > before, runsBefore, { timeout: 30000 });
  const downloaded = async (page, button) => {
    const [download] = await Promise.all([page.page.waitForEvent('download'), page.page.click(button)]);
    return { bytes: fs.readFileSync(await download.path()), name: download.suggestedFilename() };
  };
  try {
    for (const run of runs) {
      const page = new ProgramPage(await context.newPage());
      await page.page.goto('file://' + path.join(site, run.page));
      await computed(page);
      const shown = await page.page.evaluate(() => ({
        directView: !document.getElementById('direct').hidden,
        result: !document.getElementById('direct-result').hidden,
        text: document.getElementById('direct-text').textContent,
        refusals: [...document.querySelectorAll('#direct-fields .refusal')].filter((e) => e.textContent)
          .map((e) => ({ field: e.id.replace(/^field-|-refusal$/g, ''), text: e.textContent })),
        general: document.getElementById('direct-error').hidden ? '' : document.getElementById('direct-error').textContent,
      }));
      check(shown.directView, `${run.page}: the link does not open "Direkt berechnen"`);
      if (run.refused) {
        const message = fs.readFileSync(run.file('.err'), 'utf8').trim();
        check(!shown.result, `${run.page}: a refused operand shows a result`);
        check(shown.refusals.length === 1 && shown.refusals[0].text === message && !shown.general,
          `${run.page}: the refusal is not "${message}" beside one field: ${JSON.stringify(shown)}`);
      } else {
        const text = fs.readFileSync(run.file('.txt'));
        check(shown.result && shown.refusals.length === 0, `${run.page}: no result: ${JSON.stringify(shown).slice(0, 400)}`);
        check(shown.text === text.toString('utf8'), `${run.page}: the text shown differs from ${run.name}.txt:\n${shown.text.slice(0, 400)}`);
        const files = [['#download-text', '.txt'], ['#download-csv', '.csv'], ['#download-csv-de', '.de.csv']];
        for (const [button, ending] of files) {
          const file = await downloaded(page, button);
          check(file.bytes.equals(fs.readFileSync(run.file(ending))), `${run.page}: ${button} differs from ${run.name}${ending}:\n${file.bytes.toString().slice(0, 300)}`);
          check(file.name.endsWith(ending === '.de.csv' ? '-de.csv' : ending) && file.name.startsWith(run.page.split('.')[0]),
            `${run.page}: ${button} is named ${file.name}`);
        }
      }
      check(page.errors.length === 0, `${run.page}: page errors: ${page.errors.join('; ')}`);
      await page.page.close();
    }

    // The form, typed: the terminal is the first view; the result, the
    // address and the copied link.
    {
      const page = new ProgramPage(await context.newPage());
      await page.open('file://' + path.join(site, 'heiltest.html'));
      check(await page.page.isHidden('#direct'), 'the page does not start with the terminal');
      await page.page.click('#view-direct');
      for (const [field, value] of [['n1', '10'], ['n2', '12'], ['w', '8'], ['grenze', '0.05']]) await page.page.fill('#field-' + field, value);
      await page.page.click('#compute');
      await computed(page);
      const text = await page.page.textContent('#direct-text');
      check(text === fs.readFileSync(path.join(fixtures, 'heiltest-example.txt'), 'utf8'), 'the typed form gives:\n' + text);
      const address = await page.page.evaluate(() => window.location.search);
      check(address === '?n1=10&n2=12&w=8&grenze=0.05', 'the address after "Berechnen" ends with ' + address);
      await page.page.click('#copy-link');
      await page.page.waitForTimeout(200);
      const link = await page.page.evaluate(() => navigator.clipboard.readText());
      check(link === 'file://' + path.join(site, 'heiltest.html') + '?n1=10&n2=12&w=8&grenze=0.05', '"Link kopieren" copied ' + link);
      // A refusal after a result: the message beside the field, the result gone.
      await page.page.fill('#field-w', '-1');
      await page.page.click('#compute');
      await computed(page, 1);
      const refusal = await page.page.textContent('#field-w-refusal');
      check(refusal === 'heiltest: W muß eine ganze Zahl und darf nicht negativ sein.' && (await page.page.isHidden('#direct-result')),
        `W = -1: "${refusal}"`);
      // The link opens the result again, without typing.
      const again = new ProgramPage(await context.newPage());
      await again.page.goto(link);
      await computed(again);
      check((await again.page.textContent('#direct-text')) === text, 'the copied link does not open the same result');
      check(page.errors.length === 0 && again.errors.length === 0, 'page errors: ' + [...page.errors, ...again.errors].join('; '));
      await again.page.close();
      await page.page.close();
    }

    // stichsim without a seed: a new one each time, kept in the address so
    // that the link repeats the samples.
    {
      const page = new ProgramPage(await context.newPage());
      await page.page.goto('file://' + path.join(site, 'stichsim.html') + '?n=20&p=0.5&anzahl=20');
      await computed(page);
      const first = await page.page.textContent('#direct-text');
      const address = await page.page.evaluate(() => window.location.search);
      check(/&seed=\d+$/.test(address), 'no seed in the address of an unseeded run: ' + address);
      await page.page.click('#compute');
      await computed(page, 1);
      check((await page.page.textContent('#direct-text')) !== first, 'two unseeded runs show the same samples');
      const repeat = new ProgramPage(await context.newPage());
      await repeat.page.goto('file://' + path.join(site, 'stichsim.html') + address);
      await computed(repeat);
      check((await repeat.page.textContent('#direct-text')) === first, 'the address of an unseeded run does not repeat its samples');
      await repeat.page.close();
      await page.page.close();
    }

    // ?seed=S alone: the dialog, not this view.
    {
      const page = new ProgramPage(await context.newPage());
      await page.open('file://' + path.join(site, 'stichsim.html') + '?seed=7');
      await page.until(async () => (await page.screenText()).includes('Ho:'));
      check((await page.page.isHidden('#direct')) && (await page.screenText()).includes('Ho:'), '?seed=7 does not start the dialog');
      await page.page.close();
    }
  } finally {
    await browser.close();
  }
  for (const f of failures) console.log('FAIL ' + f);
  console.log(failures.length ? `0 passed, 1 failed (${failures.length} checks)` : '1 passed, 0 failed');
  process.exit(failures.length ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
