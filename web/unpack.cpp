// Unpacks what build-page.js packed: an LZMA stream (raw, no header) of
// known length. Compiled to a small WebAssembly module of its own, which
// the page runs before anything else: it gives the page its WebAssembly
// and scripts, a sixth smaller gzipped than they are as they are. The
// whole output is the dictionary; a match copies from what came before.
//   unpack(input, output, size, lc, lp, pb): output gets size bytes.
//
// The whole decoder is one function: the range coder's state (the input,
// range and code) lives in a Coder on its stack whose member functions are
// all inlined, so that the compiler keeps it in the function's locals and
// the engine in registers, with no load and store through memory for each
// bit. The few places that decode trees of bits are shared between the
// kinds of symbol that use them, which keeps the module small.
#include <cstdint>

enum {
  isMatch = 0,
  isRep = 192,
  isRepG0 = 204,
  isRepG1 = 216,
  isRepG2 = 228,
  isRep0Long = 240,
  posSlots = 432,
  specPos = 688,
  align = 802,
  matchLength = 818,
  repLength = 1332,
  literals = 1846,
  // Literal coders for up to 4 context bits (lc + lp).
  probabilityCount = literals + (0x300 << 4),
};

// The bit probabilities (11 bits each).
static uint16_t probs[probabilityCount];

namespace {

struct Coder {
  const uint8_t* in;
  uint32_t range, code;

  [[gnu::always_inline]] void normalize() {
    if (range < (1u << 24)) {
      range <<= 8;
      code = (code << 8) | *in++;
    }
  }

  // One bit with the probability at `index`, which it adapts.
  [[gnu::always_inline]] unsigned bit(unsigned index) {
    normalize();
    const uint32_t p = probs[index];
    const uint32_t bound = (range >> 11) * p;
    if (code < bound) {
      range = bound;
      probs[index] = (uint16_t)(p + ((2048 - p) >> 5));
      return 0;
    }
    range -= bound;
    code -= bound;
    probs[index] = (uint16_t)(p - (p >> 5));
    return 1;
  }

  // `bits` bits, the highest first, from the tree of probabilities at base.
  [[gnu::always_inline]] unsigned tree(unsigned base, unsigned bits) {
    unsigned m = 1;
    for (unsigned i = 0; i < bits; i++) m = (m << 1) | bit(base + m);
    return m - (1u << bits);
  }

  // The same, the lowest bit first.
  [[gnu::always_inline]] unsigned reverseTree(unsigned base, unsigned bits) {
    unsigned m = 1, symbol = 0;
    for (unsigned i = 0; i < bits; i++) {
      const unsigned b = bit(base + m);
      m = (m << 1) | b;
      symbol |= b << i;
    }
    return symbol;
  }
};

}  // namespace

// The first free byte of the memory, for the page's input and output.
extern "C" unsigned char __heap_base;
__attribute__((export_name("heap"))) uintptr_t heap(void) { return (uintptr_t)&__heap_base; }

__attribute__((export_name("unpack"))) void unpack(const uint8_t* input, uint8_t* out, uint32_t size, unsigned lc,
                                                    unsigned lp, unsigned pb) {
  for (unsigned i = 0; i < literals + (0x300u << (lc + lp)); i++) probs[i] = 1024;
  Coder c{input + 5, 0xffffffffu,
          (uint32_t)input[1] << 24 | (uint32_t)input[2] << 16 | (uint32_t)input[3] << 8 | input[4]};
  const uint32_t pbMask = (1u << pb) - 1, lpMask = (1u << lp) - 1;
  unsigned state = 0;
  uint32_t rep0 = 0, rep1 = 0, rep2 = 0, rep3 = 0, pos = 0;
  while (pos < size) {
    const unsigned posState = pos & pbMask;
    if (!c.bit(isMatch + (state << 4) + posState)) {
      const unsigned prev = pos ? out[pos - 1] : 0;
      const unsigned base = literals + 0x300 * (((pos & lpMask) << lc) + (prev >> (8 - lc)));
      unsigned symbol = 1;
      if (state >= 7) {
        // After a match: the byte at the last distance picks the
        // probabilities while the bits agree with its bits.
        unsigned matchByte = out[pos - rep0 - 1];
        while (symbol < 0x100) {
          const unsigned matchBit = (matchByte >> 7) & 1;
          matchByte <<= 1;
          const unsigned b = c.bit(base + ((1 + matchBit) << 8) + symbol);
          symbol = (symbol << 1) | b;
          if (matchBit != b) break;
        }
      }
      while (symbol < 0x100) symbol = (symbol << 1) | c.bit(base + symbol);
      out[pos++] = (uint8_t)symbol;
      state = state < 4 ? 0 : state < 10 ? state - 3 : state - 6;
      continue;
    }
    const bool repeat = c.bit(isRep + state);
    if (repeat) {
      if (!c.bit(isRepG0 + state)) {
        if (!c.bit(isRep0Long + (state << 4) + posState)) {
          state = state < 7 ? 9 : 11;
          out[pos] = out[pos - rep0 - 1];
          pos++;
          continue;
        }
      } else {
        uint32_t distance;
        if (!c.bit(isRepG1 + state)) {
          distance = rep1;
        } else {
          if (!c.bit(isRepG2 + state)) {
            distance = rep2;
          } else {
            distance = rep3;
            rep3 = rep2;
          }
          rep2 = rep1;
        }
        rep1 = rep0;
        rep0 = distance;
      }
      state = state < 7 ? 8 : 11;
    } else {
      rep3 = rep2;
      rep2 = rep1;
      rep1 = rep0;
      state = state < 7 ? 7 : 10;
    }
    // The length, 2 to 273: a choice of three trees, the same for matches
    // and repeats with their own probabilities.
    const unsigned lengthBase = repeat ? repLength : matchLength;
    unsigned len, lenTree, lenBits;
    if (!c.bit(lengthBase)) {
      len = 2, lenTree = lengthBase + 2 + (posState << 3), lenBits = 3;
    } else if (!c.bit(lengthBase + 1)) {
      len = 10, lenTree = lengthBase + 130 + (posState << 3), lenBits = 3;
    } else {
      len = 18, lenTree = lengthBase + 258, lenBits = 8;
    }
    len += c.tree(lenTree, lenBits);
    if (!repeat) {
      // A new distance: its slot, then the bits below its highest two,
      // the middle ones at even odds and the lowest four modelled where
      // there are more than four.
      const unsigned slot = c.tree(posSlots + ((len < 5 ? len - 2 : 3) << 6), 6);
      if (slot < 4) {
        rep0 = slot;
      } else {
        const unsigned direct = (slot >> 1) - 1;
        rep0 = (2 | (slot & 1)) << direct;
        unsigned modelled = specPos + rep0 - slot - 1, modelledBits = direct;
        if (slot >= 14) {
          uint32_t bits = 0;
          for (unsigned d = direct - 4; d > 0; d--) {
            c.normalize();
            c.range >>= 1;
            const uint32_t t = c.code >= c.range;
            if (t) c.code -= c.range;
            bits = (bits << 1) | t;
          }
          rep0 += bits << 4;
          modelled = align - 1, modelledBits = 4;
        }
        rep0 += c.reverseTree(modelled, modelledBits);
      }
    }
    if (len > size - pos) len = size - pos;
    const uint8_t* from = out + pos - rep0 - 1;
    for (uint8_t *to = out + pos, *end = to + len; to < end;) *to++ = *from++;
    pos += len;
  }
}
