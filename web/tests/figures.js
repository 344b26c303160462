// Figures of the web edition (a benchmark, run by hand, not by ctest):
// page size per program (bytes, and gzipped), and in headless Chromium the
// time from the start of the page's load to the first prompt on the
// screen (parsed, and drawn into the page), and binomtab n = 65534,
// p = 0.5 from the device answer to the first page of the table and from a
// key to each of the next pages; the same natively in tmux. Times are
// taken inside the page (the keys given to the terminal there, the screen
// read when xterm.js has parsed what the program wrote, or has drawn its
// rows). Several site folders are measured interleaved, a
// page of each in turn, so that they meet the same load of the machine.
// FIGURES_PAUSE_MS=N waits N ms at the question for the device before B,
// as a person reading it would (the browser goes on optimising the
// program's code meanwhile); without it B comes at once.
//   node figures.js NATIVE_BINOMTAB|- RUNS SITE_FOLDER...
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const { launch } = require('./site');

const quantile = (values, q) => {
  const v = [...values].sort((a, b) => a - b);
  const at = q * (v.length - 1), low = Math.floor(at), high = Math.min(low + 1, v.length - 1);
  return v[low] + (v[high] - v[low]) * (at - low);
};
const summary = (values) =>
  `median ${quantile(values, 0.5).toFixed(1)} ms (q1 ${quantile(values, 0.25).toFixed(1)}, q3 ${quantile(values, 0.75).toFixed(1)}, ${values.length} runs)`;

function tmux(...args) {
  return execFileSync('tmux', ['-L', 'stats-figures', ...args], { encoding: 'utf8' });
}

// The native program in an 80 x 25 tmux window: ms from sending B and Enter
// to the page-break prompt on the screen, and from a key to the next page.
function nativeTable(binary) {
  tmux('new-session', '-d', '-x', '80', '-y', '25', '-s', 'run', binary);
  try {
    const screen = () => tmux('capture-pane', '-p', '-t', 'run');
    const waitFor = (test) => {
      const end = Date.now() + 20000;
      for (;;) {
        const text = screen();
        if (test(text)) return text;
        if (Date.now() > end) throw new Error('native: the screen did not come');
      }
    };
    waitFor((t) => t.includes('n ='));
    tmux('send-keys', '-t', 'run', '65534', 'Enter', '0.5', 'Enter');
    waitFor((t) => t.includes('Ausgabe auf dem'));
    let start = process.hrtime.bigint();
    tmux('send-keys', '-t', 'run', 'B', 'Enter');
    let page = waitFor((t) => t.includes('Bitte Taste'));
    const first = Number(process.hrtime.bigint() - start) / 1e6;
    const later = [];
    for (let i = 0; i < 5; i++) {
      const before = page.split('\n')[4];
      start = process.hrtime.bigint();
      tmux('send-keys', '-t', 'run', ' ');
      page = waitFor((t) => t.includes('Bitte Taste') && t.split('\n')[4] !== before);
      later.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    return { first, later };
  } finally {
    tmux('kill-server');
  }
}

// In the page before its scripts run: the moment each awaited text is on
// the screen, taken when xterm.js has parsed a write; for the first
// prompt also the moment xterm.js has first drawn the rows with it.
function watchScreen() {
  let state = null;
  const waits = [];
  const screen = () => {
    const b = state.term.buffer.active;
    const rows = [];
    for (let y = 0; y < 25; y++) rows.push(b.getLine(b.viewportY + y).translateToString(true));
    return rows;
  };
  // Each screen parsed until the first wait, with its moment: the first
  // prompt may be on the screen before the page has loaded and the first
  // wait is set.
  let history = [];
  const check = () => {
    if (!state) return;
    const rows = screen();
    if (history) history.push({ at: performance.now(), rows });
    for (const w of waits.splice(0)) {
      if (w.test(rows)) w.resolve(performance.now());
      else waits.push(w);
    }
  };
  // Each screen drawn until the first question for one, with its moment.
  let drawn = [];
  Object.defineProperty(window, 'statsPage', {
    configurable: true,
    get: () => state,
    set: (value) => {
      state = value;
      state.term.onWriteParsed(check);
      state.term.onRender(() => {
        if (drawn) drawn.push({ at: performance.now(), rows: screen() });
      });
    },
  });
  // Resolves with the time at which the screen passes `test`.
  window.figures = {
    until(test) {
      const seen = history && history.find((h) => test(h.rows));
      history = null;
      if (seen) return Promise.resolve(seen.at);
      return new Promise((resolve) => {
        waits.push({ test, resolve });
        check();
      });
    },
    // Resolves with the time at which the screen drawn first passed `test`.
    drawnAt(test) {
      const end = performance.now() + 20000;
      return new Promise((resolve, reject) => {
        const look = () => {
          const seen = drawn.find((h) => test(h.rows));
          if (!seen && performance.now() > end) return reject(new Error('the screen was not drawn'));
          if (!seen) return setTimeout(look, 20);
          drawn = null;
          resolve(seen.at);
        };
        look();
      });
    },
    screen,
  };
}

async function measurePage(browser, site, program, prompt, table) {
  const page = await browser.newPage();
  await page.addInitScript(watchScreen);
  await page.goto('file://' + path.resolve(site, program + '.html'));
  const result = {};
  result.load = await page.evaluate(
    (text) => window.figures.until((rows) => rows.some((r) => r.includes(text))),
    prompt);
  result.drawn = await page.evaluate(
    (text) => window.figures.drawnAt((rows) => rows.some((r) => r.includes(text))),
    prompt);
  if (table) {
    Object.assign(result, await page.evaluate(async (pause) => {
      const f = window.figures;
      const type = (text) => window.statsPage.term.input(text, true);
      type('65534\r0.5\r');
      await f.until((rows) => rows.some((r) => r.includes('Ausgabe auf dem')));
      if (pause > 0) await new Promise((resolve) => setTimeout(resolve, pause));
      let start = performance.now();
      type('B\r');
      let shown = await f.until((rows) => rows.some((r) => r.includes('Bitte Taste')));
      const first = shown - start;
      const later = [];
      for (let i = 0; i < 5; i++) {
        const before = f.screen()[4];
        start = performance.now();
        type(' ');
        shown = await f.until((rows) => rows.some((r) => r.includes('Bitte Taste')) && rows[4] !== before);
        later.push(shown - start);
      }
      return { first, later };
    }, Number(process.env.FIGURES_PAUSE_MS || 0)));
  }
  await page.close();
  return result;
}

async function main() {
  const [native, runsText, ...sites] = process.argv.slice(2);
  const runs = Number(runsText || 5);
  const programs = { stichsim: 'Ho:', binomtab: 'n =', heiltest: 'eingeben:' };
  console.log(`load average ${fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
  for (const site of sites) {
    console.log(site);
    for (const program of Object.keys(programs)) {
      const bytes = fs.readFileSync(path.join(site, program + '.html'));
      console.log(`  ${(program + '.html').padEnd(14)} ${String(bytes.length).padStart(8)} bytes, ${String(zlib.gzipSync(bytes, { level: 9 }).length).padStart(7)} gzipped`);
    }
  }
  const browser = await launch();
  const figures = sites.map(() => ({
    load: { stichsim: [], binomtab: [], heiltest: [] }, drawn: { stichsim: [], binomtab: [], heiltest: [] }, first: [], later: [],
  }));
  try {
    for (let i = 0; i < runs; i++) {
      for (const program of Object.keys(programs)) {
        // Each site's page in turn, the order changing from run to run.
        const order = sites.map((_, s) => s);
        if (i % 2) order.reverse();
        for (const s of order) {
          const r = await measurePage(browser, sites[s], program, programs[program], program === 'binomtab');
          figures[s].load[program].push(r.load);
          figures[s].drawn[program].push(r.drawn);
          if (r.first !== undefined) {
            figures[s].first.push(r.first);
            figures[s].later.push(...r.later);
          }
        }
      }
    }
  } finally {
    await browser.close();
  }
  sites.forEach((site, s) => {
    console.log(site);
    for (const [program, times] of Object.entries(figures[s].load)) console.log(`  first prompt ${program.padEnd(9)} ${summary(times)}`);
    for (const [program, times] of Object.entries(figures[s].drawn)) console.log(`  first prompt ${program.padEnd(9)} drawn: ${summary(times)}`);
    console.log(`  binomtab 65534 0.5, B to the first page:  ${summary(figures[s].first)}`);
    console.log(`  binomtab 65534 0.5, a key to pages 2-6:   ${summary(figures[s].later)}`);
  });
  if (native && native !== '-') {
    const first = [], later = [];
    for (let i = 0; i < runs; i++) {
      const r = nativeTable(path.resolve(native));
      first.push(r.first);
      later.push(...r.later);
    }
    // Each tmux command takes milliseconds itself: the pty cases of
    // binomtab_process_bench time the program alone.
    console.log(`native in tmux (with tmux's own command latency)\n  binomtab 65534 0.5, B to the first page:  ${summary(first)}\n  binomtab 65534 0.5, a key to pages 2-6:   ${summary(later)}`);
  }
  console.log(`load average ${fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
