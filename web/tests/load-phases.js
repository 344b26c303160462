// The load of each program page to its first prompt, broken down into its
// phases (a benchmark, run by hand, not by ctest). In headless Chromium,
// from file://, several site folders interleaved as in figures.js: a page
// of each in turn, the order changing from run to run. The page is left as
// it is; a script run before the page's own notes the moment of each step
// from outside, through the names the page's scripts set and the calls
// they make:
//   wasm literal read   the first script has made the bytes of the
//                       WebAssembly and handed them to the compiler
//   xterm.js run        xterm.js has defined Terminal
//   program script run  the program's script has defined createProgram
//   new Terminal        the page script creates the terminal (and
//                       "done": has created it) ...
//   term.open           ... opens it into the page (and "done") ...
//   page set up         ... and has made its tools (window.statsPage)
//   createProgram       the page starts the program
//   wasm compiled       the compiled module reached the page's thread
//   instantiate called  the program's instance is asked for (at once or
//                       asynchronously) ...
//   instantiated        ... and made
//   first write         the program has written its first screen
//   prompt parsed       xterm.js has parsed the first prompt (the figure
//                       of figures.js)
//   prompt drawn        xterm.js has drawn the rows with it
//   response end, DOMContentLoaded   from the navigation's timing
// Each moment is ms since the start of the navigation; a step a page does
// in another order shows as it happens. The font measures (every
// measureText of the page: xterm.js measures its cell with it) are summed.
//   node load-phases.js RUNS SITE_FOLDER...
'use strict';
const fs = require('fs');
const path = require('path');
const { launch } = require('./site');

const quantile = (values, q) => {
  const v = [...values].sort((a, b) => a - b);
  const at = q * (v.length - 1), low = Math.floor(at), high = Math.min(low + 1, v.length - 1);
  return v[low] + (v[high] - v[low]) * (at - low);
};

// In the page before its scripts run.
function notePhases(prompt) {
  const moments = {};
  const note = (name) => {
    if (!(name in moments)) moments[name] = performance.now();
  };
  const fonts = { count: 0, ms: 0, first: 0 };
  window.loadPhases = { moments, fonts };

  // Names the page's scripts define, noted when they are set.
  const watch = (name, phase, wrap) => {
    let value;
    Object.defineProperty(window, name, {
      configurable: true,
      get: () => value,
      set: (v) => {
        note(phase);
        value = wrap ? wrap(v) : v;
      },
    });
  };
  const compile = WebAssembly.compile;
  WebAssembly.compile = function (bytes) {
    note('wasm literal read');
    return compile.call(WebAssembly, bytes).then((module) => {
      note('wasm compiled');
      return module;
    });
  };
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = function (...args) {
    note('instantiate called');
    return instantiate.apply(WebAssembly, args).then((result) => {
      note('instantiated');
      return result;
    });
  };
  // A module already compiled may be made an instance at once.
  WebAssembly.Instance = new Proxy(WebAssembly.Instance, {
    construct(target, args) {
      note('instantiate called');
      const instance = Reflect.construct(target, args);
      note('instantiated');
      return instance;
    },
  });
  watch('Terminal', 'xterm.js run', (Terminal) => {
    const open = Terminal.prototype.open;
    Terminal.prototype.open = function (element) {
      note('term.open');
      const result = open.call(this, element);
      note('term.open done');
      return result;
    };
    return new Proxy(Terminal, {
      construct(target, args) {
        note('new Terminal');
        const term = Reflect.construct(target, args);
        note('new Terminal done');
        return term;
      },
    });
  });
  // The first set is the program's script, the next the page's wrapper
  // around it; the page's call of it starts the program.
  let programSet = false;
  watch('createProgram', 'program script run', (create) => {
    if (!programSet) {
      programSet = true;
      return create;
    }
    return function (...args) {
      note('createProgram');
      return create.apply(this, args);
    };
  });
  watch('statsPage', 'page set up', (state) => {
    const term = state.term;
    const write = term.write;
    term.write = function (...args) {
      note('first write');
      return write.apply(this, args);
    };
    const shown = () => {
      const b = term.buffer.active;
      for (let y = 0; y < 25; y++) if (b.getLine(b.viewportY + y).translateToString(true).includes(prompt)) return true;
      return false;
    };
    term.onWriteParsed(() => {
      if (!('prompt parsed' in moments) && shown()) note('prompt parsed');
    });
    term.onRender(() => {
      if ('prompt parsed' in moments) note('prompt drawn');
    });
    return state;
  });
  for (const Context of [window.OffscreenCanvasRenderingContext2D, window.CanvasRenderingContext2D]) {
    if (!Context) continue;
    const measureText = Context.prototype.measureText;
    Context.prototype.measureText = function (text) {
      const start = performance.now();
      const result = measureText.call(this, text);
      const ms = performance.now() - start;
      if (!fonts.count) fonts.first = ms;
      fonts.count += 1;
      fonts.ms += ms;
      return result;
    };
  }
}

async function measurePage(browser, site, program, prompt) {
  const page = await browser.newPage();
  await page.addInitScript(notePhases, prompt);
  await page.goto('file://' + path.resolve(site, program + '.html'));
  await page.waitForFunction(() => 'prompt drawn' in window.loadPhases.moments, null, { timeout: 20000 });
  const result = await page.evaluate(() => {
    const [navigation] = performance.getEntriesByType('navigation');
    return {
      moments: { 'response end': navigation.responseEnd, ...window.loadPhases.moments,
        'DOMContentLoaded': navigation.domContentLoadedEventStart },
      fonts: window.loadPhases.fonts,
    };
  });
  await page.close();
  return result;
}

async function main() {
  const [runsText, ...sites] = process.argv.slice(2);
  const runs = Number(runsText || 5);
  const programs = { stichsim: 'Ho:', binomtab: 'n =', heiltest: 'eingeben:' };
  console.log(`load average ${fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
  const browser = await launch();
  const results = sites.map(() => Object.fromEntries(Object.keys(programs).map((p) => [p, []])));
  try {
    for (let i = 0; i < runs; i++) {
      for (const [program, prompt] of Object.entries(programs)) {
        const order = sites.map((_, s) => s);
        if (i % 2) order.reverse();
        for (const s of order) results[s][program].push(await measurePage(browser, sites[s], program, prompt));
      }
    }
  } finally {
    await browser.close();
  }
  sites.forEach((site, s) => {
    console.log(site);
    for (const [program, list] of Object.entries(results[s])) {
      console.log(`  ${program}: median ms since navigation start (step: median of the time since the step before), ${list.length} runs`);
      // The steps in the order of their median moments.
      const names = [...new Set(list.flatMap((r) => Object.keys(r.moments)))];
      const medians = Object.fromEntries(names.map((n) => [n, quantile(list.filter((r) => n in r.moments).map((r) => r.moments[n]), 0.5)]));
      names.sort((a, b) => medians[a] - medians[b]);
      names.forEach((name, i) => {
        const before = names[i - 1];
        const steps = before ? list.filter((r) => name in r.moments && before in r.moments).map((r) => r.moments[name] - r.moments[before]) : [];
        const step = steps.length ? `+${quantile(steps, 0.5).toFixed(1).padStart(5)}` : '';
        console.log(`    ${name.padEnd(20)} ${medians[name].toFixed(1).padStart(6)}  ${step}`);
      });
      const fonts = list.map((r) => r.fonts);
      console.log(`    font measures: ${quantile(fonts.map((f) => f.count), 0.5)} a load, ${quantile(fonts.map((f) => f.ms), 0.5).toFixed(1)} ms in all, ` +
        `the first ${quantile(fonts.map((f) => f.first), 0.5).toFixed(1)} ms (medians)`);
    }
  });
  console.log(`load average ${fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
