// Unpacks what build-page.js packed: an LZMA stream (raw, no header) of
// known length. Compiled to a small WebAssembly module of its own, which
// the page runs before anything else: it gives the page its WebAssembly
// and scripts, a sixth smaller gzipped than they are as they are. The
// whole output is the dictionary; a match copies from what came before.
//   unpack(input, output, size, lc, lp, pb): output gets size bytes.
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

// The bit probabilities (11 bits each) and the range decoder.
static uint16_t probs[probabilityCount];
static const uint8_t* in;
static uint32_t range, code;

static inline unsigned bit(unsigned index) {
  uint32_t p = probs[index];
  uint32_t bound = (range >> 11) * p;
  unsigned b;
  if (code < bound) {
    range = bound;
    probs[index] = (uint16_t)(p + ((2048 - p) >> 5));
    b = 0;
  } else {
    range -= bound;
    code -= bound;
    probs[index] = (uint16_t)(p - (p >> 5));
    b = 1;
  }
  if (range < (1u << 24)) {
    range <<= 8;
    code = (code << 8) | *in++;
  }
  return b;
}

static unsigned tree(unsigned base, int bits) {
  unsigned m = 1;
  for (int i = 0; i < bits; i++) m = (m << 1) | bit(base + m);
  return m - (1u << bits);
}

static unsigned reverseTree(unsigned base, int bits) {
  unsigned m = 1, symbol = 0;
  for (int i = 0; i < bits; i++) {
    unsigned b = bit(base + m);
    m = (m << 1) | b;
    symbol |= b << i;
  }
  return symbol;
}

// A length of 2 to 273, less 2; `base` the coder of matches or of repeats.
static unsigned length(unsigned base, unsigned posState) {
  if (!bit(base)) return tree(base + 2 + (posState << 3), 3);
  if (!bit(base + 1)) return 8 + tree(base + 130 + (posState << 3), 3);
  return 16 + tree(base + 258, 8);
}

// The first free byte of the memory, for the page's input and output.
extern "C" unsigned char __heap_base;
__attribute__((export_name("heap"))) uintptr_t heap(void) { return (uintptr_t)&__heap_base; }

__attribute__((export_name("unpack"))) void unpack(const uint8_t* input, uint8_t* out, uint32_t size, unsigned lc,
                                                    unsigned lp, unsigned pb) {
  for (unsigned i = 0; i < literals + (0x300u << (lc + lp)); i++) probs[i] = 1024;
  in = input + 5;
  range = 0xffffffffu;
  code = (uint32_t)input[1] << 24 | (uint32_t)input[2] << 16 | (uint32_t)input[3] << 8 | input[4];
  const uint32_t pbMask = (1u << pb) - 1, lpMask = (1u << lp) - 1;
  unsigned state = 0;
  uint32_t rep0 = 0, rep1 = 0, rep2 = 0, rep3 = 0, pos = 0;
  while (pos < size) {
    const unsigned posState = pos & pbMask;
    if (!bit(isMatch + (state << 4) + posState)) {
      const unsigned prev = pos ? out[pos - 1] : 0;
      const unsigned base = literals + 0x300 * (((pos & lpMask) << lc) + (prev >> (8 - lc)));
      unsigned symbol = 1;
      if (state >= 7) {
        unsigned matchByte = out[pos - rep0 - 1];
        while (symbol < 0x100) {
          const unsigned matchBit = (matchByte >> 7) & 1;
          matchByte <<= 1;
          const unsigned b = bit(base + ((1 + matchBit) << 8) + symbol);
          symbol = (symbol << 1) | b;
          if (matchBit != b) break;
        }
      }
      while (symbol < 0x100) symbol = (symbol << 1) | bit(base + symbol);
      out[pos++] = (uint8_t)symbol;
      state = state < 4 ? 0 : state < 10 ? state - 3 : state - 6;
      continue;
    }
    unsigned len;
    if (bit(isRep + state)) {
      if (!bit(isRepG0 + state)) {
        if (!bit(isRep0Long + (state << 4) + posState)) {
          state = state < 7 ? 9 : 11;
          out[pos] = out[pos - rep0 - 1];
          pos++;
          continue;
        }
      } else {
        uint32_t distance;
        if (!bit(isRepG1 + state)) {
          distance = rep1;
        } else {
          if (!bit(isRepG2 + state)) {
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
      len = length(repLength, posState);
      state = state < 7 ? 8 : 11;
    } else {
      rep3 = rep2;
      rep2 = rep1;
      rep1 = rep0;
      len = length(matchLength, posState);
      state = state < 7 ? 7 : 10;
      const unsigned slot = tree(posSlots + ((len < 3 ? len : 3) << 6), 6);
      if (slot < 4) {
        rep0 = slot;
      } else {
        const int direct = (int)(slot >> 1) - 1;
        rep0 = (2 | (slot & 1)) << direct;
        if (slot < 14) {
          rep0 += reverseTree(specPos + rep0 - slot - 1, direct);
        } else {
          uint32_t bits = 0;
          for (int d = direct - 4; d > 0; d--) {
            range >>= 1;
            const uint32_t t = code >= range;
            if (t) code -= range;
            bits = (bits << 1) | t;
            if (range < (1u << 24)) {
              range <<= 8;
              code = (code << 8) | *in++;
            }
          }
          rep0 += (bits << 4) + reverseTree(align - 1, 4);
        }
      }
    }
    for (len += 2; len > 0 && pos < size; len--, pos++) out[pos] = out[pos - rep0 - 1];
  }
}
