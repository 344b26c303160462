// Drives a program page of the site in headless Chromium (the system's
// browser through playwright-core): load it, type keys as a person would,
// and read the screen back from xterm.js's buffer.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { chromium } = require('playwright-core');

const browserPath = process.env.CHROMIUM || ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find(fs.existsSync);

// CHROMIUM_FLAGS: more flags for the browser, separated by spaces, for the
// benchmarks (for example --js-flags=--no-wasm-lazy-compilation, to see
// what the engine's compiling on first call costs).
const extraFlags = (process.env.CHROMIUM_FLAGS || '').split(' ').filter((flag) => flag);

async function launch() {
  if (!browserPath) throw new Error('no Chromium found (apt-get install chromium, or set CHROMIUM)');
  return chromium.launch({ executablePath: browserPath, args: ['--no-sandbox', ...extraFlags] });
}

// A static server of the site folder on a free local port.
function serve(folder) {
  const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css' };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(folder, path.normalize(name));
    if (!file.startsWith(path.resolve(folder)) || !fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

class ProgramPage {
  constructor(page) {
    this.page = page;
    this.errors = [];
    page.on('pageerror', (e) => this.errors.push(e.message));
    // The print dialog would wait for a person. The stand-in must be in place
    // before the first navigation: a page loaded before it keeps the real
    // print(), which blocks it.
    this.printStubbed = page.addInitScript(() => {
      window.printDialogs = 0;
      window.print = () => { window.printDialogs += 1; };
    });
  }

  // Every navigation of the page goes through here.
  async goto(url) {
    await this.printStubbed;
    return this.page.goto(url);
  }

  async open(url) {
    await this.goto(url);
    await this.page.waitForFunction(() => window.statsPage && window.statsPage.ready, null, { timeout: 20000 });
  }

  screenText() {
    return this.page.evaluate(() => {
      const buffer = window.statsPage.term.buffer.active;
      let out = '';
      for (let y = 0; y < 25; y++) out += buffer.getLine(buffer.viewportY + y).translateToString(false).replace(/ +$/, '') + '\n';
      return out;
    });
  }

  async row(y) {
    return (await this.screenText()).split('\n')[y - 1];
  }

  // The PC attributes of row y as runs ("1E*29 73*1 ..."), "--" for a cell
  // in the terminal's default colours.
  attributeRuns(y) {
    return this.page.evaluate((row) => {
      const ansi = [0, 4, 2, 6, 1, 5, 3, 7];
      const buffer = window.statsPage.term.buffer.active;
      const line = buffer.getLine(buffer.viewportY + row - 1);
      const attributes = [];
      for (let x = 0; x < 80; x++) {
        const cell = line.getCell(x);
        if (!cell || cell.isFgDefault() || cell.isBgDefault() || !cell.isFgPalette() || !cell.isBgPalette()) {
          attributes.push(-1);
          continue;
        }
        const fg = cell.getFgColor(), bg = cell.getBgColor();
        attributes.push(bg > 7 ? -1 : (fg & 8) | ansi[fg & 7] | (ansi[bg] << 4) | (cell.isBlink() ? 0x80 : 0));
      }
      const runs = [];
      for (let x = 0; x < attributes.length;) {
        let end = x;
        while (end < attributes.length && attributes[end] === attributes[x]) end++;
        const a = attributes[x];
        runs.push((a < 0 ? '--' : a.toString(16).toUpperCase().padStart(2, '0')) + '*' + (end - x));
        x = end;
      }
      return runs.join(' ');
    }, y);
  }

  cursor() {
    return this.page.evaluate(() => {
      const buffer = window.statsPage.term.buffer.active;
      return [buffer.cursorX + 1, buffer.cursorY + 1];
    });
  }

  state() {
    return this.page.evaluate(() => ({
      ended: !!window.statsPage.ended,
      exitCode: window.statsPage.exitCode,
      jobs: window.statsPage.jobs,
      printDialogs: window.printDialogs,
      printView: [...document.querySelectorAll('#print-view .page')].map((e) => e.textContent),
      restartShown: !document.getElementById('ended').hidden,
    }));
  }

  // Polls `check` (an async function) until it holds or the bound passes.
  async until(check, ms = 10000) {
    const end = Date.now() + ms;
    for (;;) {
      if (await check()) return true;
      if (Date.now() > end) return false;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  // Text with {Enter}, {Esc}, {Space}, {F1}, {C-c} ... as the keys of a keyboard.
  async type(text) {
    const names = {
      Enter: 'Enter', Esc: 'Escape', Escape: 'Escape', Space: ' ', BSpace: 'Backspace', Tab: 'Tab',
      Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight', Home: 'Home', End: 'End',
      PPage: 'PageUp', NPage: 'PageDown', IC: 'Insert', DC: 'Delete', 'C-c': 'Control+c',
    };
    for (let i = 1; i <= 12; i++) names['F' + i] = 'F' + i;
    const pieces = text.split(/(\{[^{}]+\})/);
    for (const piece of pieces) {
      if (!piece) continue;
      const m = /^\{([^{}]+)\}$/.exec(piece);
      if (m && names[m[1]]) await this.page.keyboard.press(names[m[1]]);
      else await this.page.keyboard.type(piece);
    }
  }
}

// The checks of one test script: check() notes each failed one, and run()
// runs the script's body, prints the failures and the closing tally, and
// ends the process with its outcome (1 also when the body throws).
function checks() {
  const failures = [];
  const check = (ok, what) => {
    if (!ok) failures.push(what);
  };
  const run = (body) =>
    body().then(
      () => {
        for (const f of failures) console.log('FAIL ' + f);
        console.log(failures.length ? `0 passed, 1 failed (${failures.length} checks)` : '1 passed, 0 failed');
        process.exit(failures.length ? 1 : 0);
      },
      (e) => {
        console.error(e);
        process.exit(1);
      });
  return { check, run, failures };
}

module.exports = { launch, serve, ProgramPage, checks };
