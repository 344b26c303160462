// The pages' unpacker (unpack.cpp) against Python's lzma module, on data
// made to reach each kind of symbol the format has: plain and matched
// literals, short and long repeats from each of the four last distances,
// lengths from each of the three length trees, distances from the small
// slots to those with many direct bits, copies overlapping what they copy;
// with each context setting the unpacker takes (lc + lp up to 4).
//   node unpack-checks.js UNPACK_WASM PYTHON
'use strict';
const fs = require('fs');
const { execFileSync } = require('child_process');

const [unpackWasm, python] = process.argv.slice(2);

function pack(bytes, { lc, lp, pb }) {
  const code = `import lzma, sys
sys.stdout.buffer.write(lzma.compress(sys.stdin.buffer.read(), format=lzma.FORMAT_RAW, filters=[{
    "id": lzma.FILTER_LZMA1, "preset": 9 | lzma.PRESET_EXTREME, "dict_size": 1 << 22,
    "lc": ${lc}, "lp": ${lp}, "pb": ${pb}}]))`;
  return execFileSync(python, ['-c', code], { input: bytes, maxBuffer: 1 << 26 });
}

// A fresh instance for each stream, used as the page uses it.
function unpack(packed, size, { lc, lp, pb }) {
  const exports = new WebAssembly.Instance(new WebAssembly.Module(fs.readFileSync(unpackWasm))).exports;
  const at = exports.heap(), end = at + packed.length + size, memory = exports.memory;
  if (end > memory.buffer.byteLength) memory.grow(Math.ceil((end - memory.buffer.byteLength) / 65536));
  new Uint8Array(memory.buffer).set(packed, at);
  exports.unpack(at, at + packed.length, size, lc, lp, pb);
  return Buffer.from(new Uint8Array(memory.buffer, at + packed.length, size));
}

// The same bytes on each run.
function random(seed) {
  let x = seed >>> 0 || 1;
  return () => {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    return (x >>> 0) / 4294967296;
  };
}

const data = {
  // Literals only, each after a literal or (rarely) a short match.
  noise: () => {
    const next = random(1);
    return Buffer.from(Array.from({ length: 20000 }, () => Math.floor(next() * 256)));
  },
  // Words from a small vocabulary with random gaps: repeats from each of the
  // last four distances, matched literals where a word differs by a letter.
  words: () => {
    const next = random(2);
    const vocabulary = Array.from({ length: 12 }, (_, i) =>
      Array.from({ length: 3 + (i % 9) }, () => String.fromCharCode(97 + Math.floor(next() * 26))).join(''));
    let text = '';
    while (text.length < 60000) {
      let word = vocabulary[Math.floor(next() ** 2 * vocabulary.length)];
      if (next() < 0.1) word = word.slice(0, -1) + String.fromCharCode(65 + Math.floor(next() * 26));
      text += word + ' .,;\n'[Math.floor(next() * 5)];
    }
    return Buffer.from(text);
  },
  // Runs of one byte and of short patterns: copies that overlap their
  // source, lengths up to the longest.
  runs: () => {
    const next = random(3);
    const parts = [];
    for (let i = 0; i < 400; i++) {
      const pattern = Buffer.from(Array.from({ length: 1 + Math.floor(next() * 4) }, () => Math.floor(next() * 256)));
      parts.push(Buffer.alloc(Math.floor(next() * 700), pattern));
    }
    return Buffer.concat(parts);
  },
  // Blocks taken again from anywhere before: distances up to a megabyte,
  // the larger ones with many direct bits.
  far: () => {
    const next = random(4);
    const blocks = [];
    let size = 0;
    const whole = () => Buffer.concat(blocks);
    while (size < 1500000) {
      let block;
      if (blocks.length > 8 && next() < 0.6) {
        const so = whole(), from = Math.floor(next() * (so.length - 300));
        block = so.subarray(from, from + 20 + Math.floor(next() * 280));
      } else {
        block = Buffer.from(Array.from({ length: 30000 }, () => Math.floor(next() * 256)));
      }
      blocks.push(block);
      size += block.length;
    }
    return whole();
  },
};
const settings = [
  { lc: 3, lp: 0, pb: 0 },
  { lc: 0, lp: 2, pb: 2 },
  { lc: 1, lp: 1, pb: 1 },
  { lc: 4, lp: 0, pb: 4 },
  { lc: 2, lp: 2, pb: 3 },
];

let failures = 0;
for (const [name, make] of Object.entries(data)) {
  const bytes = make();
  for (const setting of settings) {
    const label = `${name} (${bytes.length} bytes) lc=${setting.lc} lp=${setting.lp} pb=${setting.pb}`;
    let back;
    try {
      back = unpack(pack(bytes, setting), bytes.length, setting);
    } catch (error) {
      console.log(`FAIL ${label}: ${error.message}`);
      failures++;
      continue;
    }
    if (back.equals(bytes)) {
      console.log(`ok   ${label}`);
    } else {
      let at = 0;
      while (back[at] === bytes[at]) at++;
      console.log(`FAIL ${label}: first different byte at ${at}`);
      failures++;
    }
  }
}
process.exit(failures ? 1 : 0);
