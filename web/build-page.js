// Puts one program's page together as a single file: xterm.js, its style
// sheet, the program (its WebAssembly embedded in the script), the page
// script and the program's help (help/PROGRAM.html, help/common.html), so
// that the page needs no fetch and works from a file:// address.
//   node build-page.js PROGRAM PROGRAM_JS XTERM_DIR OUTPUT
'use strict';
const fs = require('fs');
const path = require('path');

const [program, programJs, xtermDir, output] = process.argv.slice(2);
const titles = {
  stichsim: 'stichsim – Stichproben-Simulation',
  binomtab: 'binomtab – Binomialverteilung',
  heiltest: 'heiltest – Vergleich zweier Heilmittel',
};
const read = (file) => fs.readFileSync(file, 'utf8');
// Inline scripts must not end their <script> element early.
const script = (text) => text.replace(/<\/(script)/gi, '<\\/$1');
const here = __dirname;
const parts = {
  TITLE: titles[program] || program,
  PROGRAM: program,
  XTERM_CSS: read(path.join(xtermDir, 'css', 'xterm.css')),
  PAGE_CSS: read(path.join(here, 'page.css')),
  XTERM_JS: script(read(path.join(xtermDir, 'lib', 'xterm.js'))),
  PROGRAM_JS: script(read(programJs)),
  PAGE_JS: script(read(path.join(here, 'page.js'))),
  HELP: read(path.join(here, 'help', program + '.html')),
  COMMON_HELP: read(path.join(here, 'help', 'common.html')),
};
let html = read(path.join(here, 'page.html')).replace('<html lang="de">', `<html lang="de" data-program="${program}">`);
// One pass, so that a placeholder-like text inside a part stays as it is.
html = html.replace(/\{\{([A-Z_]+)\}\}/g, (whole, name) => (name in parts ? parts[name] : whole));
fs.mkdirSync(path.dirname(output), { recursive: true });
fs.writeFileSync(output, html);
