// "Direkt berechnen", checked in headless Chromium against the runs of
// fixtures/direct/runs.txt (the native command line's output, which
// direct-runs.sh checks against the native programs):
// - a link with the run's values opens the result without typing; the text
//   shown, the downloaded text and both downloaded CSVs are the native
//   bytes; a refused operand shows the native message beside its field and
//   no result;
// - where the build writes chart files, the chart is shown, its SVG
//   download is the file the run wrote (and the native NAME.svg where that
//   fixture is there), its PNG download is 1600 x 1000 and reads back;
// - a link with a test (test=, alpha=, stichsim's p0=) shows the region's
//   lines as the native command line writes them, a refused level or p0
//   the native message beside its field;
// - the form: typed values and "Berechnen" give the same result, put the
//   values into the address and "Link kopieren" copies that address; the
//   test's side chosen in its list goes into the command line and the
//   address as test=;
// - ?seed=S alone still starts stichsim's dialog.
//   node direct-checks.js SITE_FOLDER
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { launch, ProgramPage, checks } = require('./site');

const fixtures = path.join(__dirname, 'fixtures', 'direct');
const runs = fs.readFileSync(path.join(fixtures, 'runs.txt'), 'utf8').split('\n')
  .filter((line) => line && !line.startsWith('#'))
  .map((line) => {
    const [name, page] = line.split('\t');
    const file = (ending) => path.join(fixtures, name + ending);
    return { name, page, refused: fs.existsSync(file('.err')), file };
  });
// A fixture is the native output itself, or, for an output too large to
// keep, the SHA-256 of its bytes in hex (NAME.csv.sha256 and so on).
function sameAsFixture(run, ending, bytes) {
  const whole = run.file(ending);
  if (fs.existsSync(whole)) return bytes.equals(fs.readFileSync(whole));
  const digest = crypto.createHash('sha256').update(bytes).digest('hex');
  return digest === fs.readFileSync(whole + '.sha256', 'utf8').trim();
}

const { check, run } = checks();

async function main() {
  const site = path.resolve(process.argv[2]);
  const browser = await launch();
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
      await page.goto('file://' + path.join(site, run.page));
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
        check(shown.result && shown.refusals.length === 0, `${run.page}: no result: ${JSON.stringify(shown).slice(0, 400)}`);
        check(sameAsFixture(run, '.txt', Buffer.from(shown.text, 'utf8')),
          `${run.page}: the text shown differs from ${run.name}.txt:\n${shown.text.slice(0, 400)}`);
        if (/[?&]test=/.test(run.page)) {
          const text = fs.readFileSync(run.file('.txt'), 'utf8');
          check(text.includes('\nAblehnungsbereich: ') && text.includes('\nKritische'), `${run.page}: ${run.name}.txt has no region lines`);
        }
        const files = [['#download-text', '.txt'], ['#download-csv', '.csv'], ['#download-csv-de', '.de.csv']];
        for (const [button, ending] of files) {
          const file = await downloaded(page, button);
          check(sameAsFixture(run, ending, file.bytes), `${run.page}: ${button} differs from ${run.name}${ending}:\n${file.bytes.toString().slice(0, 300)}`);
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
      const link = await page.page.evaluate(async () => {
        for (let i = 0; i < 150; i++) {
          const text = await navigator.clipboard.readText();
          if (text.startsWith('file:')) return text;
          await new Promise((resolve) => setTimeout(resolve, 20));
        }
        return navigator.clipboard.readText();
      });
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
      await again.goto(link);
      await computed(again);
      check((await again.page.textContent('#direct-text')) === text, 'the copied link does not open the same result');
      check(page.errors.length === 0 && again.errors.length === 0, 'page errors: ' + [...page.errors, ...again.errors].join('; '));
      await again.page.close();
      await page.page.close();
    }

    // The test chosen in the form: its side from the list, the level typed.
    {
      const page = new ProgramPage(await context.newPage());
      await page.open('file://' + path.join(site, 'binomtab.html'));
      await page.page.click('#view-direct');
      await page.page.fill('#field-n', '20');
      await page.page.fill('#field-p', '0.5');
      await page.page.selectOption('#field-test', 'rechts');
      await page.page.fill('#field-alpha', '0.05');
      await page.page.click('#compute');
      await computed(page);
      const text = await page.page.textContent('#direct-text');
      check(text === fs.readFileSync(path.join(fixtures, 'binomtab-test.txt'), 'utf8'), 'the typed test gives:\n' + text.slice(-300));
      const address = await page.page.evaluate(() => window.location.search);
      check(address === '?n=20&p=0.5&test=rechts&alpha=0.05', 'the address of the typed test ends with ' + address);
      // Back to no test: no region, the address without test=.
      await page.page.selectOption('#field-test', '');
      await page.page.fill('#field-alpha', '');
      await page.page.click('#compute');
      await computed(page, 1);
      const plain = await page.page.textContent('#direct-text');
      check(plain === fs.readFileSync(path.join(fixtures, 'binomtab-near.txt'), 'utf8'), 'without a test the form gives:\n' + plain.slice(-300));
      check((await page.page.evaluate(() => window.location.search)) === '?n=20&p=0.5', 'the address without a test keeps test=');
      check(page.errors.length === 0, 'the typed test: page errors: ' + page.errors.join('; '));
      await page.page.close();
    }

    // stichsim without a seed: a new one each time, kept in the address so
    // that the link repeats the samples.
    {
      const page = new ProgramPage(await context.newPage());
      await page.goto('file://' + path.join(site, 'stichsim.html') + '?n=20&p=0.5&anzahl=20');
      await computed(page);
      const first = await page.page.textContent('#direct-text');
      const address = await page.page.evaluate(() => window.location.search);
      check(/&seed=\d+$/.test(address), 'no seed in the address of an unseeded run: ' + address);
      await page.page.click('#compute');
      await computed(page, 1);
      check((await page.page.textContent('#direct-text')) !== first, 'two unseeded runs show the same samples');
      const repeat = new ProgramPage(await context.newPage());
      await repeat.goto('file://' + path.join(site, 'stichsim.html') + address);
      await computed(repeat);
      check((await repeat.page.textContent('#direct-text')) === first, 'the address of an unseeded run does not repeat its samples');
      await repeat.page.close();
      await page.page.close();
    }

    // The chart of each run, where the build writes chart files: shown, as
    // SVG the file the run wrote, as PNG 1600 x 1000 that reads back.
    for (const run of runs.filter((r) => !r.refused && /near|example|labels|test|power/.test(r.name))) {
      const page = new ProgramPage(await context.newPage());
      await page.goto('file://' + path.join(site, run.page));
      await computed(page);
      const charts = await page.page.evaluate(() => window.statsPage.direct.charts);
      if (!charts) {
        console.log(`SKIP the chart of ${run.page}: this build writes no chart files`);
        check((await page.page.isHidden('#direct-chart')) && (await page.page.isHidden('#download-png')),
          `${run.page}: a chart is offered without a chart file`);
        check(!(await page.page.isHidden('#direct-result')), `${run.page}: no result without a chart`);
        await page.page.close();
        continue;
      }
      const image = await page.page.evaluate(async () => {
        const img = document.getElementById('direct-chart-image');
        await img.decode();
        return { width: img.naturalWidth, height: img.naturalHeight, shown: img.getBoundingClientRect().width };
      });
      check(image.width > 0 && image.height > 0 && image.shown > 0, `${run.page}: the chart is not shown: ${JSON.stringify(image)}`);
      const svg = await downloaded(page, '#download-svg');
      const written = await page.page.evaluate(() => [...window.statsPage.direct.svg]);
      check(svg.bytes.equals(Buffer.from(written)) && svg.bytes.toString().includes('<svg') && svg.bytes.toString().includes('<text'),
        `${run.page}: the SVG download is not the chart file the run wrote`);
      check(svg.name.endsWith('.svg'), `${run.page}: the SVG is named ${svg.name}`);
      // The native chart of the same run, where its fixture is there.
      if (fs.existsSync(run.file('.svg')))
        check(svg.bytes.equals(fs.readFileSync(run.file('.svg'))), `${run.page}: the chart differs from the native ${run.name}.svg`);
      else console.log(`SKIP the native chart of ${run.page}: no ${run.name}.svg (direct-runs.sh BUILD --write-charts)`);
      const png = await downloaded(page, '#download-png');
      const signature = png.bytes.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
      const size = signature ? [png.bytes.readUInt32BE(16), png.bytes.readUInt32BE(20)] : [];
      check(String(size) === '1600,1000' && png.name.endsWith('.png'), `${run.page}: the PNG ${png.name} is ${size.join(' x ') || 'no PNG'}`);
      const readBack = await page.page.evaluate(async (bytes) => {
        const bitmap = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
        let drawn = 0;
        for (let i = 0; i < pixels.length; i += 4) if (pixels[i] < 200 || pixels[i + 1] < 200 || pixels[i + 2] < 200) drawn++;
        return { width: bitmap.width, height: bitmap.height, drawn: drawn / (pixels.length / 4) };
      }, [...png.bytes]);
      check(readBack.width === 1600 && readBack.height === 1000 && readBack.drawn > 0.01 && readBack.drawn < 0.9,
        `${run.page}: the PNG does not read back as a drawn 1600 x 1000 chart: ${JSON.stringify(readBack)}`);
      check(page.errors.length === 0, `${run.page}: page errors: ${page.errors.join('; ')}`);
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
}

run(main);
