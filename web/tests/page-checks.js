// What the page adds to the program, checked in headless Chromium:
// - a printed run (binomtab n = 1000, p = 0.5, answer D): the print view
//   holds the complete job, split at the report's own page breaks, the print
//   dialog was opened, and "Als Textdatei speichern" downloads the same text;
// - "Neu starten" at the end starts the program again;
// - ?seed=S gives the same samples at every load;
// - where the browser compiles or instantiates the program's WebAssembly
//   only asynchronously, the program runs all the same;
// - a window smaller than 80 x 25 cells scales the terminal down whole;
// - a paste larger than the program takes at once goes in whole and in order.
//   node page-checks.js SITE_FOLDER FIXTURE
'use strict';
const fs = require('fs');
const path = require('path');
const { launch, ProgramPage, checks } = require('./site');

const { check, run } = checks();

async function main() {
  const [site, fixture] = process.argv.slice(2);
  const expected = fs.readFileSync(fixture, 'utf8');
  const browser = await launch();
  try {
    const page = new ProgramPage(await browser.newPage({ acceptDownloads: true }));
    await page.open('file://' + path.resolve(site, 'binomtab.html'));
    await page.type('1000{Enter}0.5{Enter}D{Enter}j{Enter}');
    // Page breaks until the repeat prompt, then "no".
    const prompt = async () => (await page.screenText()).includes('Eine weitere Binomialverteilung');
    for (let i = 0; i < 10 && !(await page.until(prompt, 1500)); i++) await page.type('{Space}');
    await page.type('n');
    check(await page.until(async () => (await page.state()).ended), 'the program did not end');
    const state = await page.state();
    check(state.exitCode === 0, `exit code ${state.exitCode}`);
    check(state.jobs.length === 1, `${state.jobs.length} jobs`);
    const job = state.jobs[0] || '';
    check(job.replace(/\r\n/g, '\n') === expected, 'the job differs from ' + fixture + ':\n' + job);
    check(job.includes('\r\n'), 'the job has no CR LF line ends');
    // Three pages, each starting with the header, together the whole job.
    check(state.printView.length === 3, `${state.printView.length} pages in the print view`);
    check(state.printView.every((p) => p.startsWith('                   Binomialverteilung für n =  1000')),
      'a page does not start with the header');
    check(state.printView.join('\n') + '\n' === expected, 'the print view does not hold the complete job');
    check(state.printDialogs >= 1, 'the print dialog was not opened');
    const [download] = await Promise.all([page.page.waitForEvent('download'), page.page.click('#save')]);
    const saved = fs.readFileSync(await download.path(), 'utf8');
    check(saved === job, 'the saved text file differs from the job');
    check(download.suggestedFilename() === 'binomtab-ausdruck.txt', 'file name ' + download.suggestedFilename());
    check(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));

    await page.page.click('#restart');
    await page.page.waitForFunction(() => window.statsPage && window.statsPage.ready, null, { timeout: 20000 });
    check(await page.until(async () => (await page.screenText()).includes('n =')), 'no new start after "Neu starten"');
    check((await page.state()).exitCode === null, 'the restarted program has an exit code');

    // ?seed=S: the same samples at every load with the same seed, others
    // with another seed.
    const samples = async (seed) => {
      const seeded = new ProgramPage(await browser.newPage());
      await seeded.open('file://' + path.resolve(site, 'stichsim.html') + '?seed=' + seed);
      await seeded.type('{Enter}{Enter}{Enter}50{Enter}0.5{Enter}5{Enter}B{Enter}');
      await seeded.until(async () => (await seeded.screenText()).includes('Bitte Taste'));
      const text = await seeded.screenText();
      await seeded.page.close();
      return text;
    };
    const first = await samples(7);
    check(first.includes('Simulation Nr. 1'), 'no samples with ?seed=7:\n' + first);
    check((await samples(7)) === first, 'two loads with ?seed=7 show different samples');
    check((await samples(8)) !== first, '?seed=8 shows the samples of ?seed=7');

    // The same address ending on every page: binomtab draws nothing and
    // runs its dialog; a seed stichsim cannot take is named on the screen.
    const opened = async (name, query, expected) => {
      const other = new ProgramPage(await browser.newPage());
      await other.goto('file://' + path.resolve(site, name + '.html') + query);
      await other.until(async () => (await other.state()).ended || (await other.screenText()).includes(expected));
      const result = { state: await other.state(), text: await other.screenText() };
      await other.page.close();
      return result;
    };
    const unseeded = await opened('binomtab', '?seed=7', 'Bitte geben Sie die Parameter ein');
    check(!unseeded.state.ended && unseeded.text.includes('Bitte geben Sie die Parameter ein'),
      'binomtab.html?seed=7 does not run its dialog:\n' + unseeded.text);
    const badSeed = await opened('stichsim', '?seed=abc', '--seed braucht');
    check(badSeed.state.ended && badSeed.text.includes('--seed braucht eine ganze Zahl von 0 bis 18446744073709551615'),
      'stichsim.html?seed=abc does not show why it ended:\n' + badSeed.text);
    // A seed with escape sequences (clear the screen, cursor home, text of
    // its own) is named with them made visible: the refusal stays readable.
    const escapedSeed = await opened('stichsim', '?seed=%1b%5b2J%1b%5bHFalsch', '--seed braucht');
    check(escapedSeed.state.ended && escapedSeed.text.includes('18446744073709551615, nicht "') &&
        escapedSeed.text.includes('^[[2J^[[HFalsch" (Hilfe mit --help)'),
      'stichsim.html?seed=ESC[2J... does not show its refusal with the escapes made visible:\n' + escapedSeed.text);

    // Where the browser makes a module or an instance of this size only
    // asynchronously, the page takes that way, and where it has no decoder
    // of base64 into bytes, the page decodes them itself: the program
    // starts all the same. (The unpacker's own module, 1.6 KB, is always
    // made at once.)
    const refused = () => {
      throw new RangeError('refused at once');
    };
    const otherBrowsers = {
      'no module at once': () => {
        const Module = WebAssembly.Module;
        WebAssembly.Module = function (bytes) {
          if (bytes.byteLength > 4096) refused();
          return new Module(bytes);
        };
      },
      'no instance at once': () => {
        const Instance = WebAssembly.Instance;
        WebAssembly.Instance = function (module, imports) {
          if (imports && imports.env) refused();
          return new Instance(module, imports);
        };
      },
      'no base64 decoder of the browser': () => {
        delete Uint8Array.fromBase64;
      },
    };
    for (const [name, script] of Object.entries(otherBrowsers)) {
      const alone = new ProgramPage(await browser.newPage());
      await alone.page.addInitScript(script);
      await alone.open('file://' + path.resolve(site, 'stichsim.html'));
      await alone.type('{Enter}{Enter}{Enter}20{Enter}0.5{Enter}3{Enter}B{Enter}');
      check(await alone.until(async () => (await alone.screenText()).includes('Simulation Nr. 1')), `${name}: no samples`);
      check(alone.errors.length === 0, `${name}: page errors: ` + alone.errors.join('; '));
      await alone.page.close();
    }

    const small = new ProgramPage(await browser.newPage({ viewport: { width: 420, height: 300 } }));
    await small.open('file://' + path.resolve(site, 'heiltest.html'));
    const box = await small.page.evaluate(() => {
      const frame = document.getElementById('frame').getBoundingClientRect();
      const screen = document.querySelector('#terminal .xterm-screen').getBoundingClientRect();
      return { right: frame.right, screenWidth: screen.width, screenRight: screen.right, viewport: window.innerWidth };
    });
    check(box.screenRight <= box.viewport + 1 && box.screenWidth > 0, `terminal cut in a small window: ${JSON.stringify(box)}`);
    check((await small.screenText()).includes('Irrtumswahrscheinlichkeit eingeben:'), 'no prompt in a small window');

    // A paste larger than the program takes at once: every answer of the
    // worked example in it, the first one followed by 20,000 blanks (the
    // line keeps its first 126 characters), each piece of the page's queue
    // taken in order.
    const pasted = new ProgramPage(await browser.newPage());
    await pasted.open('file://' + path.resolve(site, 'heiltest.html'));
    await pasted.page.evaluate((t) => window.statsPage.term.paste(t), '0.05' + ' '.repeat(20000) + '\r10\r12\r8\r');
    const checked = await pasted.until(async () => (await pasted.screenText()).includes('sonst bitte n'), 20000);
    const rows = (await pasted.screenText()).split('\n');
    // The first line with its blanks fills three rows.
    const dialog = ['Sicherheits- bzw. Irrtumswahrscheinlichkeit eingeben: 0.05', '', '',
      'Zahl der mit Mittel A Behandelten eingeben (N1): 10', 'Zahl der mit Mittel B Behandelten eingeben (N2): 12',
      'Zahl der insgesamt Geheilten eingeben (W): 8'];
    check(checked && dialog.every((row, i) => rows[i] === row), 'the pasted answers:\n' + rows.join('\n'));
    check(pasted.errors.length === 0, 'page errors after the paste: ' + pasted.errors.join('; '));
  } finally {
    await browser.close();
  }
}

run(main);
