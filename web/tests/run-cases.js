// Plays terminal case files (the ones the tmux runner plays against the
// native programs) against the web pages of the site:
//   node run-cases.js SITE_FOLDER [--http] CASE_FILE...
// Each case's program is the folder above its tests/ folder; fixtures are
// beside the cases in tests/fixtures. A case that needs what only a Unix
// terminal has (signals, stopping, resizing, a failing spooler) is skipped.
'use strict';
const fs = require('fs');
const path = require('path');
const { launch, serve, ProgramPage } = require('./site');

const unixOnly = {
  size: 'a terminal size', resize: 'resizing', signal: 'Unix signals', stopped: 'job control',
  'clear-terminal': 'wiping the terminal', shell: 'a shell', 'lp-running': 'a spooler that hangs',
  tmux: 'tmux options', history: "a terminal's history",
};

// "repeat N" ... "end": the lines in between, N times.
function expandRepeats(lines) {
  const out = [];
  for (let i = 0; i < lines.length; i++) {
    const m = /^repeat (\d+)$/.exec(lines[i]);
    if (!m) {
      out.push(lines[i]);
      continue;
    }
    let depth = 1, j = i + 1;
    for (; j < lines.length; j++) {
      if (/^repeat \d+$/.test(lines[j])) depth++;
      else if (lines[j] === 'end' && --depth === 0) break;
    }
    const body = expandRepeats(lines.slice(i + 1, j));
    for (let k = 0; k < Number(m[1]); k++) out.push(...body);
    i = j;
  }
  return out;
}

function unescape(text) {
  return text.replace(/\\([rn])/g, (whole, c) => (c === 'r' ? '\r' : '\n'));
}

// Why a case cannot run in the browser, or null.
function needsUnix(lines) {
  for (const line of lines) {
    const [command, ...rest] = line.split(' ');
    if (unixOnly[command]) return unixOnly[command];
    if (command === 'lp' && rest[0] !== 'ok') return 'a spooler that is missing, fails or hangs';
    if (command === 'type' && line.includes('{C-z}')) return 'job control';
    if (command === 'start' && rest.length && !(rest.length === 2 && rest[0] === '--seed')) return 'arguments';
  }
  return null;
}

async function runCase(browser, site, file, base) {
  const lines = expandRepeats(fs.readFileSync(file, 'utf8').split('\n').filter((l) => l && !l.startsWith('#')));
  const why = needsUnix(lines);
  if (why) return { skipped: why };
  const program = path.basename(path.dirname(path.dirname(path.dirname(file))));
  const fixtures = path.join(path.dirname(path.dirname(file)), 'fixtures');
  const page = new ProgramPage(await browser.newPage());
  const failures = [];
  try {
    for (const [index, line] of lines.entries()) {
      const space = line.indexOf(' ');
      const command = space < 0 ? line : line.slice(0, space);
      const rest = space < 0 ? '' : line.slice(space + 1);
      const fail = async (what) => failures.push(`${file}: "${line}": ${what}\n${await page.screenText()}`);
      // The print view takes every job at once; a page has no tty modes.
      if (['lp', 'stty-restored', 'lp-started', 'bound'].includes(command)) continue;
      if (command === 'start') {
        const words = rest.split(' ').filter(Boolean);
        const query = words.length ? '?seed=' + encodeURIComponent(words[1]) : '';
        await page.open(`${base}/${program}.html${query}`);
      } else if (command === 'type') {
        await page.type(rest);
      } else if (command === 'paste') {
        await page.page.keyboard.insertText(unescape(rest));
      } else if (command === 'wait') {
        if (!(await page.until(async () => (await page.screenText()).includes(rest)))) await fail('not shown');
      } else if (command === 'row') {
        const y = parseInt(rest, 10);
        const expected = rest.slice(rest.indexOf('|') + 1);
        await page.until(async () => (await page.row(y)) === expected, 5000);
        const got = await page.row(y);
        if (got !== expected) await fail(`row ${y} reads "${got}"`);
      } else if (command === 'line') {
        const expected = rest.slice(rest.indexOf('|') + 1);
        if (!(await page.until(async () => (await page.screenText()).split('\n').includes(expected), 5000)))
          await fail('no such row');
      } else if (command === 'screen') {
        const expected = fs.readFileSync(path.join(fixtures, rest), 'utf8');
        await page.until(async () => (await page.screenText()) === expected, 5000);
        if ((await page.screenText()) !== expected) await fail(`screen differs from ${rest}:\n${expected}`);
      } else if (command === 'attr') {
        const y = parseInt(rest, 10);
        const expected = rest.slice(rest.indexOf(' ') + 1).trim();
        const got = await page.attributeRuns(y);
        if (got !== expected) await fail(`attributes of row ${y}: ${got}`);
      } else if (command === 'cursor') {
        const [x, y] = rest.split(' ').map(Number);
        await page.until(async () => String(await page.cursor()) === String([x, y]), 5000);
        const got = await page.cursor();
        if (String(got) !== String([x, y])) await fail(`cursor at ${got}`);
      } else if (command === 'exit') {
        if (!(await page.until(async () => (await page.state()).ended, 20000))) {
          await fail('still running');
          break;
        }
        const state = await page.state();
        if (state.exitCode !== Number(rest)) await fail(`exit code ${state.exitCode}`);
        if (!state.restartShown) await fail('no "Neu starten" button');
      } else if (command === 'absent') {
        if ((await page.screenText()).includes(rest)) await fail('shown');
      } else if (command === 'lp-ended') {
        if (!(await page.state()).jobs.length) await fail('no job handed over');
      } else if (command === 'jobs') {
        const { jobs } = await page.state();
        if (jobs.length !== Number(rest)) await fail(`${jobs.length} print jobs`);
      } else if (command === 'printed-contains') {
        const { jobs } = await page.state();
        if (!jobs.join('').includes(unescape(rest))) await fail(`not printed; printed:\n${jobs.join('')}`);
      } else if (command === 'printed') {
        const { jobs } = await page.state();
        if (jobs.join('') !== fs.readFileSync(path.join(fixtures, rest), 'utf8')) await fail(`print differs from ${rest}`);
      } else {
        await fail(`unknown command (line ${index + 1})`);
      }
    }
    if (page.errors.length) failures.push(`${file}: page errors: ${page.errors.join('; ')}`);
  } finally {
    await page.page.close();
  }
  return { failures };
}

async function main() {
  const args = process.argv.slice(2);
  const site = path.resolve(args.shift());
  const overHttp = args[0] === '--http' && args.shift();
  const server = overHttp ? await serve(site) : null;
  const base = server ? `http://127.0.0.1:${server.address().port}` : 'file://' + site;
  const browser = await launch();
  let passed = 0, failed = 0, skipped = 0;
  try {
    for (const file of args) {
      const result = await runCase(browser, site, file, base);
      if (result.skipped) {
        skipped++;
        console.log(`SKIP ${file} (needs ${result.skipped})`);
      } else if (result.failures.length) {
        failed++;
        console.log(`FAIL ${file}\n${result.failures.join('\n')}`);
      } else {
        passed++;
        console.log(`PASS ${file}`);
      }
    }
  } finally {
    await browser.close();
    if (server) server.close();
  }
  console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
