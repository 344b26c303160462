// Figures of the web edition (a benchmark, run by hand, not by ctest):
// page size per program (bytes, and gzipped), time from page load to the
// first prompt in headless Chromium, and binomtab n = 65534, p = 0.5 from
// the device answer to the first page of the table on the screen, in the
// browser and natively in tmux.
//   node figures.js SITE_FOLDER NATIVE_BINOMTAB [RUNS]
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const { launch, ProgramPage } = require('./site');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function tmux(...args) {
  return execFileSync('tmux', ['-L', 'stats-figures', ...args], { encoding: 'utf8' });
}

// The native program in an 80 x 25 tmux window: ms from sending B and Enter
// to the page-break prompt on the screen.
function nativeFarTable(binary) {
  tmux('new-session', '-d', '-x', '80', '-y', '25', '-s', 'run', binary);
  try {
    const shows = (text) => tmux('capture-pane', '-p', '-t', 'run').includes(text);
    const waitFor = (text) => {
      const end = Date.now() + 20000;
      while (!shows(text)) if (Date.now() > end) throw new Error('native: no ' + text);
    };
    waitFor('n =');
    tmux('send-keys', '-t', 'run', '65534', 'Enter', '0.5', 'Enter');
    waitFor('Ausgabe auf dem');
    const start = process.hrtime.bigint();
    tmux('send-keys', '-t', 'run', 'B', 'Enter');
    waitFor('Bitte Taste');
    return Number(process.hrtime.bigint() - start) / 1e6;
  } finally {
    tmux('kill-server');
  }
}

async function main() {
  const [site, native, runsText] = process.argv.slice(2);
  const runs = Number(runsText || 5);
  console.log('page            bytes    gzipped');
  for (const program of ['stichsim', 'binomtab', 'heiltest']) {
    const bytes = fs.readFileSync(path.join(site, program + '.html'));
    console.log(`${(program + '.html').padEnd(14)} ${String(bytes.length).padStart(8)} ${String(zlib.gzipSync(bytes, { level: 9 }).length).padStart(10)}`);
  }
  const browser = await launch();
  const firstPrompt = { stichsim: [], binomtab: [], heiltest: [] };
  const prompts = { stichsim: 'Ho:', binomtab: 'n =', heiltest: 'eingeben:' };
  const farTable = [];
  try {
    for (let i = 0; i < runs; i++) {
      for (const program of Object.keys(firstPrompt)) {
        const page = new ProgramPage(await browser.newPage());
        const start = Date.now();
        await page.page.goto('file://' + path.resolve(site, program + '.html'));
        await page.page.waitForFunction((text) => {
          const b = window.statsPage && window.statsPage.term.buffer.active;
          if (!b) return false;
          for (let y = 0; y < 25; y++) if (b.getLine(y).translateToString().includes(text)) return true;
          return false;
        }, prompts[program], { polling: 5, timeout: 20000 });
        firstPrompt[program].push(Date.now() - start);
        if (program === 'binomtab') {
          await page.type('65534{Enter}0.5{Enter}');
          await page.until(async () => (await page.screenText()).includes('Ausgabe auf dem'));
          const t0 = Date.now();
          await page.type('B{Enter}');
          await page.page.waitForFunction(() => {
            const b = window.statsPage.term.buffer.active;
            for (let y = 0; y < 25; y++) if (b.getLine(y).translateToString().includes('Bitte Taste')) return true;
            return false;
          }, null, { polling: 5, timeout: 60000 });
          farTable.push(Date.now() - t0);
        }
        await page.page.close();
      }
    }
  } finally {
    await browser.close();
  }
  for (const [program, times] of Object.entries(firstPrompt))
    console.log(`first prompt ${program}: median ${median(times)} ms of ${runs} loads (${times.join(', ')})`);
  console.log(`binomtab 65534 0.5 to the first table page, browser: median ${median(farTable)} ms (${farTable.join(', ')})`);
  if (native) {
    const times = [];
    for (let i = 0; i < runs; i++) times.push(Math.round(nativeFarTable(path.resolve(native))));
    console.log(`binomtab 65534 0.5 to the first table page, native in tmux: median ${median(times)} ms (${times.join(', ')})`);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
