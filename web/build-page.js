// Puts one program's page together as a single file: xterm.js, its style
// sheet, the program's script, its WebAssembly, the page script and the
// program's help (help/PROGRAM.html, help/common.html), so that the page
// needs no fetch and works from a file:// address. The program's script and
// the page script go in minified (terser: shorter local names, no comments
// or blanks), all three scripts in ASCII only (other characters as
// escapes). The WebAssembly and the three scripts go in packed (LZMA, by
// PYTHON's lzma module), unpacked by the small WebAssembly module UNPACK_WASM
// (unpack.cpp) when the page starts. Fails when the page, gzipped, weighs
// more than LIMIT bytes.
//   node build-page.js PROGRAM PROGRAM_JS PROGRAM_WASM XTERM_DIR OUTPUT LIMIT UNPACK_WASM PYTHON
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const { minify } = require(path.join(__dirname, 'node_modules', 'terser'));

const [program, programJs, programWasm, xtermDir, output, limitText, unpackWasm, python] = process.argv.slice(2);
const titles = {
  stichsim: 'stichsim – Stichproben-Simulation',
  binomtab: 'binomtab – Binomialverteilung',
  heiltest: 'heiltest – Vergleich zweier Heilmittel',
};
const read = (file) => fs.readFileSync(file, 'utf8');

// LZMA (raw stream, no header, the length known): three literal context
// bits, no position bits, the largest dictionary the parts need. Against
// gzip alone, the packed WebAssembly is a sixth smaller gzipped and the
// scripts a seventh.
const lzma = { lc: 3, lp: 0, pb: 0 };
function pack(bytes) {
  const code = `import lzma, sys
sys.stdout.buffer.write(lzma.compress(sys.stdin.buffer.read(), format=lzma.FORMAT_RAW, filters=[{
    "id": lzma.FILTER_LZMA1, "preset": 9 | lzma.PRESET_EXTREME, "dict_size": 1 << 22,
    "lc": ${lzma.lc}, "lp": ${lzma.lp}, "pb": ${lzma.pb}}]))`;
  return execFileSync(python, ['-c', code], { input: bytes, maxBuffer: 1 << 26 });
}

// The unpacker, as the page runs it: the input copied to the module's free
// memory, the output right behind it.
function unpacker(module) {
  var exports = new WebAssembly.Instance(module).exports;
  return function (packed, size) {
    var at = exports.heap(), end = at + packed.length + size;
    var memory = exports.memory;
    if (end > memory.buffer.byteLength) memory.grow(Math.ceil((end - memory.buffer.byteLength) / 65536));
    new Uint8Array(memory.buffer).set(packed, at);
    exports.unpack(at, at + packed.length, size, LC, LP, PB);
    return new Uint8Array(memory.buffer, at + packed.length, size).slice();
  };
}
const LC = lzma.lc, LP = lzma.lp, PB = lzma.pb;
// The packed bytes are in base64, which gzip takes back to their own size.
// The browser's own decoder of base64 into bytes, where there is one, takes
// a tenth of the time of atob and a loop over its characters.
function bytes(text) {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
  var binary = atob(text), result = new Uint8Array(binary.length);
  for (var i = 0; i < binary.length; i++) result[i] = binary.charCodeAt(i);
  return result;
}

// Packed, and unpacked again here by the page's own unpacker: the build
// fails if anything would come out different in the page.
function packChecked(bytes, unpackBytes) {
  const packed = pack(bytes);
  const back = unpacker(new WebAssembly.Module(unpackBytes))(packed, bytes.length);
  if (!Buffer.from(back).equals(bytes)) throw new Error(`${program}: the packed parts do not unpack to what they were`);
  return packed;
}

// The page's first script. It unpacks the scripts (xterm.js, the
// program's script, the page script) and runs each as a script of its own,
// in that order. The program's WebAssembly is unpacked and compiled when
// the page starts the program (programModule(), in createProgram() below):
// the page's scripts run in this one task, so that a compilation begun
// here in the background could not be taken up before they end, and a
// worker would not start before then either.
async function firstScript(unpackBytes, wasm, scripts) {
  const wasmPacked = packChecked(wasm, unpackBytes);
  const text = scripts.join('');
  if (/[^\0-\x7f]/.test(text)) throw new Error(`${program}: the scripts hold characters beyond ASCII`);
  const textBytes = Buffer.from(text, 'ascii');
  const textPacked = packChecked(textBytes, unpackBytes);
  const constants = (code) => code.replace(/\b(LC|LP|PB)\b/g, (name) => ({ LC, LP, PB })[name]);
  const code = `
var programWasm, programModule;
(function () {
  ${bytes}
  ${constants(unpacker.toString())}
  var unpack = unpacker(new WebAssembly.Module(bytes("@UNPACK@"))), wasm = "@WASM@", compiled = null;
  // The program's WebAssembly, unpacked once.
  programWasm = function () {
    if (typeof wasm === 'string') wasm = unpack(bytes(wasm), ${wasm.length});
    return wasm;
  };
  // The program's module, compiled once (where the browser compiles a
  // module of this size at once; otherwise this throws).
  programModule = function () {
    if (!compiled) {
      compiled = new WebAssembly.Module(programWasm());
      wasm = null;
    }
    return compiled;
  };
  var text = new TextDecoder().decode(unpack(bytes("@SCRIPTS@"), ${textBytes.length}));
  var at = 0;
  [${scripts.map((part) => part.length).join(', ')}].forEach(function (length) {
    var element = document.createElement('script');
    element.text = text.slice(at, at += length);
    document.body.appendChild(element);
  });
})();
`;
  // Minified; then the packed bytes in place of their names.
  const packed = { UNPACK: unpackBytes, WASM: wasmPacked, SCRIPTS: textPacked };
  const small = await minified(code);
  for (const name of Object.keys(packed))
    if (small.split(`@${name}@`).length !== 2) throw new Error(`the first script holds @${name}@ other than once`);
  return small.replace(/(["'])@([A-Z]+)@\1/g, (whole, quote, name) => `"${packed[name].toString('base64')}"`);
}

const withModule = `
var createProgram = (function (create) {
  return function (module) {
    module.instantiateWasm = function (imports, receive) {
      // Made at once: the program then runs to its first key wait within
      // createProgram(), and its first screen reaches the terminal before
      // the page script ends.
      var compiled = null, instance = null;
      try {
        compiled = programModule();
        instance = new WebAssembly.Instance(compiled, imports);
      } catch (error) {
        // A browser that compiles or instantiates a module this large only
        // asynchronously.
        instance = null;
      }
      if (instance) {
        receive(instance, compiled);
        return {};
      }
      (compiled ? Promise.resolve(compiled) : WebAssembly.compile(programWasm())).then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (made) {
          receive(made, module);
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

// Minified, in ASCII only: a character beyond it is written as an escape.
async function minified(code) {
  const result = await minify(code, {
    compress: { passes: 2 },
    mangle: true,
    format: { comments: false, ascii_only: true },
  });
  return result.code;
}

// xterm.js as it is but with each character beyond ASCII written as its
// \u escape (its only such characters are in its strings: the character
// sets and control names). With the scripts all ASCII, TextDecoder takes
// its fast path and gives a string of one byte per character: about a
// seventh of its time on the scripts with them in UTF-8. The build fails
// if the escapes would change the program: both read back by terser and
// printed again must come out the same.
async function asciiScript(code) {
  const escaped = code.replace(/[^\0-\x7f]/g, (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
  const printed = async (text) =>
    (await minify(text, { compress: false, mangle: false, format: { comments: false } })).code;
  if ((await printed(code)) !== (await printed(escaped)))
    throw new Error('xterm.js: its characters beyond ASCII are not only in strings');
  return escaped;
}

async function main() {
  const here = __dirname;
  const parts = {
    TITLE: titles[program] || program,
    PROGRAM: program,
    XTERM_CSS: read(path.join(xtermDir, 'css', 'xterm.css')),
    PAGE_CSS: read(path.join(here, 'page.css')),
    HELP: read(path.join(here, 'help', program + '.html')),
    COMMON_HELP: read(path.join(here, 'help', 'common.html')),
  };
  const scripts = {
    XTERM_JS: await asciiScript(read(path.join(xtermDir, 'lib', 'xterm.js'))),
    PROGRAM_JS: await minified(read(programJs) + withModule),
    PAGE_JS: await minified(read(path.join(here, 'page.js'))),
  };
  let html = read(path.join(here, 'page.html')).replace('<html lang="de">', `<html lang="de" data-program="${program}">`);
  // The scripts' elements give way to the first script, which runs them.
  const scriptElement = /<script>\s*\{\{([A-Z_]+)\}\}\s*<\/script>\s*/g;
  const order = [...html.matchAll(scriptElement)].map((match) => match[1]);
  if (order.join() !== Object.keys(scripts).join()) throw new Error(`page.html: scripts ${order.join()}`);
  const first = html.search(scriptElement);
  html = html.slice(0, first) + html.slice(first).replace(scriptElement, '');
  const unpackBytes = fs.readFileSync(unpackWasm);
  const start = await firstScript(unpackBytes, fs.readFileSync(programWasm), order.map((name) => scripts[name]));
  html = html.slice(0, first) + '<script>' + start + '</script>\n' + html.slice(first);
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
