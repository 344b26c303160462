// Puts one program's page together as a single file: xterm.js, its style
// sheet, the program's script, its WebAssembly, the page script and the
// program's help (help/PROGRAM.html, help/common.html), so that the page
// needs no fetch and works from a file:// address. The program's script and
// the page script go in minified (terser: shorter local names, no comments
// or blanks). Fails when the page, gzipped, weighs more than LIMIT bytes.
//   node build-page.js PROGRAM PROGRAM_JS PROGRAM_WASM XTERM_DIR OUTPUT LIMIT
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { minify } = require(path.join(__dirname, 'node_modules', 'terser'));

const [program, programJs, programWasm, xtermDir, output, limitText] = process.argv.slice(2);
const titles = {
  stichsim: 'stichsim – Stichproben-Simulation',
  binomtab: 'binomtab – Binomialverteilung',
  heiltest: 'heiltest – Vergleich zweier Heilmittel',
};
const read = (file) => fs.readFileSync(file, 'utf8');
// Inline scripts must not end their <script> element early.
const script = (text) => text.replace(/<\/(script)/gi, '<\\/$1');

// The WebAssembly as a string literal of one character per byte, each
// byte moved by 42 so that the frequent zero bytes become ordinary
// letters: gzipped, a third smaller than base64. Escaped are what a
// string literal or an inline script cannot hold as it is (the quote, the
// backslash, line ends, which HTML would change, NUL, and "<").
const shift = 42;
function binaryLiteral(bytes) {
  const escapes = { 0x00: '\\x00', 0x0a: '\\n', 0x0d: '\\r', 0x22: '\\"', 0x3c: '\\x3c', 0x5c: '\\\\' };
  const parts = [];
  for (const byte of bytes) {
    const c = (byte + shift) & 0xff;
    parts.push(escapes[c] || String.fromCharCode(c));
  }
  return '"' + parts.join('') + '"';
}
// The WebAssembly is compiled from the page's first script on, while the
// browser goes on with xterm.js and the page; createProgram() then takes
// the compiled module instead of fetching a file. Once compiled (as it
// mostly is when the page starts the program), it is made an instance at
// once: the program then runs to its first key wait within
// createProgram(), and its first screen goes to the terminal before the
// page script ends.
const compileEarly = `
var programCompiled = null;
var programModule = (function (text) {
  var bytes = new Uint8Array(text.length);
  for (var i = 0; i < text.length; i++) bytes[i] = (text.charCodeAt(i) - ${shift}) & 255;
  return WebAssembly.compile(bytes);
})(${binaryLiteral(fs.readFileSync(programWasm))});
programModule.then(function (compiled) {
  programCompiled = compiled;
}, function () {});
`;
const withModule = `
var createProgram = (function (create) {
  return function (module) {
    module.instantiateWasm = function (imports, receive) {
      var instance = null;
      try {
        if (programCompiled) instance = new WebAssembly.Instance(programCompiled, imports);
      } catch (error) {
        // A browser that makes large instances only asynchronously.
        instance = null;
      }
      if (instance) {
        receive(instance, programCompiled);
        return {};
      }
      programModule.then(function (compiled) {
        return WebAssembly.instantiate(compiled, imports).then(function (instance) {
          receive(instance, compiled);
        });
      }).catch(function (error) {
        console.error(error);
      });
      return {};
    };
    // A program run within the call that fails (an abort) is reported as
    // one in a later turn would be: the page script goes on.
    try {
      return create(module);
    } catch (error) {
      console.error(error);
      return Promise.resolve(module);
    }
  };
})(createProgram);
`;

async function minified(code) {
  const result = await minify(code, { compress: { passes: 2 }, mangle: true, format: { comments: false } });
  return result.code;
}

async function main() {
  const here = __dirname;
  const parts = {
    TITLE: titles[program] || program,
    PROGRAM: program,
    XTERM_CSS: read(path.join(xtermDir, 'css', 'xterm.css')),
    PAGE_CSS: read(path.join(here, 'page.css')),
    XTERM_JS: script(read(path.join(xtermDir, 'lib', 'xterm.js'))),
    PROGRAM_JS: script(await minified(read(programJs) + withModule)),
    PAGE_JS: script(await minified(read(path.join(here, 'page.js')))),
    HELP: read(path.join(here, 'help', program + '.html')),
    COMMON_HELP: read(path.join(here, 'help', 'common.html')),
  };
  let html = read(path.join(here, 'page.html')).replace('<html lang="de">', `<html lang="de" data-program="${program}">`);
  // Before the page's first script (or at the end of the body).
  let firstScript = html.search(/<script\b/i);
  if (firstScript < 0) firstScript = html.search(/<\/body>/i);
  if (firstScript < 0) firstScript = html.length;
  html = html.slice(0, firstScript) + '<script>' + compileEarly + '</script>\n' + html.slice(firstScript);
  // One pass, so that a placeholder-like text inside a part stays as it is.
  html = html.replace(/\{\{([A-Z_]+)\}\}/g, (whole, name) => (name in parts ? parts[name] : whole));
  const page = Buffer.from(html, 'utf8');
  const gzipped = zlib.gzipSync(page, { level: 9 }).length;
  const limit = Number(limitText);
  if (limit && gzipped > limit) {
    console.error(`${program}.html is ${gzipped} bytes gzipped (${page.length} bytes), more than its limit of ${limit}`);
    process.exit(1);
  }
  fs.mkdirSync(path.dirname(output), { recursive: true });
  fs.writeFileSync(output, page);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
