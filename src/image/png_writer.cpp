#include "image/png_writer.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace png_writer {
namespace {

// ---- Huffman code lengths ------------------------------------------------------------

// Code lengths (at most `limit` bits) for the symbols 0..n-1 with the given counts; unused
// symbols get 0. At least two symbols always get a code, so that every decoder accepts it.
void huffmanLengths(const uint32_t* freq, int n, int limit, uint8_t* lens) {
  struct TSym {
    uint32_t Freq;
    int Sym;
  };
  std::array<TSym, 320> syms;
  int used = 0;
  for (int s = 0; s < n; ++s) {
    lens[s] = 0;
    if (freq[s]) syms[used++] = {freq[s], s};
  }
  for (int s = 0; used < 2 && s < n; ++s)
    if (!freq[s]) syms[used++] = {1, s};
  std::sort(syms.begin(), syms.begin() + used, [](const TSym& a, const TSym& b) { return a.Freq < b.Freq; });

  // Moffat and Katajainen's in-place minimum-redundancy code over the ascending counts:
  // afterwards a[i] is the depth of the i-th symbol in that order.
  std::array<uint32_t, 320> a{};
  for (int i = 0; i < used; ++i) a[i] = syms[i].Freq;
  {
    const int m = used;
    a[0] += a[1];
    int root = 0, leaf = 2;
    for (int next = 1; next < m - 1; ++next) {
      if (leaf >= m || a[root] < a[leaf]) { a[next] = a[root]; a[root++] = uint32_t(next); }
      else a[next] = a[leaf++];
      if (leaf >= m || (root < next && a[root] < a[leaf])) { a[next] += a[root]; a[root++] = uint32_t(next); }
      else a[next] += a[leaf++];
    }
    a[m - 2] = 0;
    for (int next = m - 3; next >= 0; --next) a[next] = a[a[next]] + 1;
    int avbl = 1, usedHere = 0, depth = 0, root2 = m - 2, next = m - 1;
    while (avbl > 0) {
      while (root2 >= 0 && int(a[root2]) == depth) { ++usedHere; --root2; }
      while (avbl > usedHere) { a[next--] = uint32_t(depth); --avbl; }
      avbl = 2 * usedHere;
      ++depth;
      usedHere = 0;
    }
  }

  // Fold depths beyond the limit into it and restore the Kraft sum by lengthening shorter
  // codes; then hand the shortest lengths to the most frequent symbols.
  std::array<int, 330> count{};
  for (int i = 0; i < used; ++i) ++count[std::min<uint32_t>(a[i], 329)];
  for (int d = limit + 1; d < 330; ++d) { count[limit] += count[d]; count[d] = 0; }
  uint32_t total = 0;
  for (int d = limit; d > 0; --d) total += uint32_t(count[d]) << (limit - d);
  while (total != (1u << limit)) {
    --count[limit];
    for (int d = limit - 1; d > 0; --d)
      if (count[d]) { --count[d]; count[d + 1] += 2; break; }
    --total;
  }
  int j = used;
  for (int d = 1; d <= limit; ++d)
    for (int k = count[d]; k > 0; --k) lens[syms[--j].Sym] = uint8_t(d);
}

// Canonical codes for the lengths, bit-reversed for the least-significant-bit-first stream.
void canonicalCodes(const uint8_t* lens, int n, uint16_t* codes) {
  std::array<uint16_t, 17> blCount{}, next{};
  for (int s = 0; s < n; ++s) ++blCount[lens[s]];
  blCount[0] = 0;
  uint16_t code = 0;
  for (int b = 1; b <= 16; ++b) { code = uint16_t((code + blCount[b - 1]) << 1); next[b] = code; }
  for (int s = 0; s < n; ++s) {
    const int len = lens[s];
    codes[s] = 0;
    if (!len) continue;
    uint16_t c = next[len]++, r = 0;
    for (int b = 0; b < len; ++b) { r = uint16_t((r << 1) | (c & 1)); c >>= 1; }
    codes[s] = r;
  }
}

// ---- Length codes -----------------------------------------------------------------------

struct TLengthTable {
  uint16_t Sym[259];
  uint8_t ExtraBits[259];
  uint16_t Extra[259];
  TLengthTable() {
    static const uint16_t base[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const uint8_t extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (int code = 0; code < 29; ++code) {
      const int last = code == 28 ? 258 : (code == 27 ? 257 : base[code + 1] - 1);
      for (int len = base[code]; len <= last; ++len) {
        Sym[len] = uint16_t(257 + code);
        ExtraBits[len] = extra[code];
        Extra[len] = uint16_t(len - base[code]);
      }
    }
  }
};
const TLengthTable& lengthTable() {
  static const TLengthTable t;
  return t;
}

// ---- The run-length deflate ------------------------------------------------------------

class TRleDeflate {
 public:
  // Appends the stream to out.
  explicit TRleDeflate(std::vector<uint8_t>& out) : FOut(out), FLen(out.size()) {
    FSyms.reserve(kBlockSymbols);
    FLitFreq.fill(0);
    room(64);
    put(0x78, 8);  // zlib header: deflate, 32 KB window, fastest level
    put(0x01, 8);
  }

  void feed(const uint8_t* p, size_t n) {
    if (!n) return;
    FAdler = libdeflate_adler32(FAdler, p, n);
    size_t i = 0;
    if (!FHavePrev) { literal(p[0]); i = 1; FHavePrev = true; }
    uint8_t prev = i ? p[0] : FPrev;
    while (i < n) {
      if (p[i] == prev) {
        const size_t len = runLength(p + i, std::min<size_t>(n - i, 258), prev);
        if (len >= 3) { match(unsigned(len)); i += len; continue; }
      }
      prev = p[i];
      literal(prev);
      ++i;
    }
    FPrev = p[n - 1];
  }

  void finish() {
    room(64);
    if (FSyms.empty()) {
      put(1, 1);  // the last block, fixed codes, nothing but its end code (seven zero bits)
      put(1, 2);
      put(0, 7);
    } else {
      flushBlock(true);
    }
    const int pad = (8 - (FBitCount & 7)) & 7;
    if (pad) put(0, pad);
    while (FBitCount) { FOut[FLen++] = uint8_t(FBits); FBits >>= 8; FBitCount -= 8; }
    for (int s = 24; s >= 0; s -= 8) FOut[FLen++] = uint8_t(FAdler >> s);
    FOut.resize(FLen);
  }

 private:
  static constexpr size_t kBlockSymbols = 1 << 15;

  static size_t runLength(const uint8_t* p, size_t max, uint8_t c) {
    size_t k = 0;
#if defined(__SSE2__)
    const __m128i cv = _mm_set1_epi8(char(c));
    while (k + 16 <= max) {
      const unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)), cv)));
      if (m != 0xFFFFu) return k + unsigned(__builtin_ctz(~m));
      k += 16;
    }
#endif
    while (k < max && p[k] == c) ++k;
    return k;
  }

  void literal(uint8_t b) {
    FSyms.push_back(b);
    ++FLitFreq[b];
    if (FSyms.size() == kBlockSymbols) flushBlock(false);
  }
  void match(unsigned len) {
    FSyms.push_back(uint16_t(256 + len));
    ++FLitFreq[lengthTable().Sym[len]];
    if (FSyms.size() == kBlockSymbols) flushBlock(false);
  }

  // Makes room for n more bytes of output; the vector grows geometrically.
  void room(size_t n) {
    if (FOut.size() < FLen + n) FOut.resize(std::max(FLen + n, FOut.size() * 2));
  }

  // Appends the n low bits of bits (n <= 16); the room was made beforehand.
  void put(uint32_t bits, int n) {
    FBits |= uint64_t(bits) << FBitCount;
    FBitCount += n;
    if (FBitCount >= 32) {
      uint8_t* d = FOut.data() + FLen;
      for (int k = 0; k < 4; ++k) d[k] = uint8_t(FBits >> (8 * k));
      FLen += 4;
      FBits >>= 32;
      FBitCount -= 32;
    }
  }

  void flushBlock(bool last) {
    const TLengthTable& lt = lengthTable();
    FLitFreq[256] = 1;
    uint8_t litLen[286];
    uint16_t litCode[286];
    huffmanLengths(FLitFreq.data(), 286, 15, litLen);
    canonicalCodes(litLen, 286, litCode);
    int hlit = 286;
    while (hlit > 257 && !litLen[hlit - 1]) --hlit;
    // Every match is at distance 1: two distance codes of one bit, of which only the first
    // (distance 1) is used, make a complete code.
    const int hdist = 2;

    // The code lengths of both alphabets in one run-length coded sequence.
    uint8_t all[288];
    std::memcpy(all, litLen, size_t(hlit));
    all[hlit] = 1;
    all[hlit + 1] = 1;
    const int total = hlit + hdist;
    struct TClSym { uint8_t Sym, Extra; };
    TClSym seq[288];
    int nseq = 0;
    uint32_t clFreq[19] = {0};
    for (int i = 0; i < total;) {
      const uint8_t v = all[i];
      int run = 1;
      while (i + run < total && all[i + run] == v) ++run;
      if (v == 0 && run >= 3) {
        int left = run;
        while (left >= 11) { const int r = std::min(left, 138); seq[nseq++] = {18, uint8_t(r - 11)}; ++clFreq[18]; left -= r; }
        if (left >= 3) { seq[nseq++] = {17, uint8_t(left - 3)}; ++clFreq[17]; left = 0; }
        while (left-- > 0) { seq[nseq++] = {0, 0}; ++clFreq[0]; }
      } else if (v != 0 && run >= 4) {
        seq[nseq++] = {v, 0};
        ++clFreq[v];
        int left = run - 1;
        while (left >= 3) { const int r = std::min(left, 6); seq[nseq++] = {16, uint8_t(r - 3)}; ++clFreq[16]; left -= r; }
        while (left-- > 0) { seq[nseq++] = {v, 0}; ++clFreq[v]; }
      } else {
        for (int k = 0; k < run; ++k) { seq[nseq++] = {v, 0}; ++clFreq[v]; }
      }
      i += run;
    }
    uint8_t clLen[19];
    uint16_t clCode[19];
    huffmanLengths(clFreq, 19, 7, clLen);
    canonicalCodes(clLen, 19, clCode);
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int hclen = 19;
    while (hclen > 4 && !clLen[order[hclen - 1]]) --hclen;

    // Room for the block: at most 15 + 5 + 1 bits a symbol, plus a header of at most
    // 14 + 19 * 3 + 288 * 14 bits.
    room(FSyms.size() * 3 + 1024);

    put(last ? 1 : 0, 1);
    put(2, 2);
    put(uint32_t(hlit - 257), 5);
    put(uint32_t(hdist - 1), 5);
    put(uint32_t(hclen - 4), 4);
    for (int k = 0; k < hclen; ++k) put(clLen[order[k]], 3);
    for (int k = 0; k < nseq; ++k) {
      put(clCode[seq[k].Sym], clLen[seq[k].Sym]);
      if (seq[k].Sym == 16) put(seq[k].Extra, 2);
      else if (seq[k].Sym == 17) put(seq[k].Extra, 3);
      else if (seq[k].Sym == 18) put(seq[k].Extra, 7);
    }
    for (const uint16_t s : FSyms) {
      if (s < 256) {
        put(litCode[s], litLen[s]);
      } else {
        const unsigned len = s - 256u;
        const unsigned sym = lt.Sym[len];
        put(litCode[sym], litLen[sym]);
        if (lt.ExtraBits[len]) put(lt.Extra[len], lt.ExtraBits[len]);
        put(0, 1);  // distance code 0: distance 1
      }
    }
    put(litCode[256], litLen[256]);
    FSyms.clear();
    FLitFreq.fill(0);
  }

  std::vector<uint8_t>& FOut;
  size_t FLen;  // bytes of FOut written
  std::vector<uint16_t> FSyms;  // < 256: a literal; 256 + n: a match of n bytes
  std::array<uint32_t, 286> FLitFreq;
  uint64_t FBits = 0;
  int FBitCount = 0;
  uint32_t FAdler = 1;
  bool FHavePrev = false;
  uint8_t FPrev = 0;
};

// ---- The Paeth filter --------------------------------------------------------------------

// out[i] = row[i] - Paeth(left, up, upper left) over one row of 3-byte pixels; `up` is the
// row above (all zero above the first row).
void paethRow(const uint8_t* row, const uint8_t* up, uint8_t* out, size_t n) {
  size_t i = 0;
  for (; i < 3 && i < n; ++i) out[i] = uint8_t(row[i] - up[i]);
#if defined(__SSE2__)
  const __m128i z = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi16(-1);
  const __m128i lowByte = _mm_set1_epi16(255);
  for (; i + 8 <= n; i += 8) {
    const auto load = [&](const uint8_t* p) { return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), z); };
    const __m128i a = load(row + i - 3), b = load(up + i), c = load(up + i - 3), x = load(row + i);
    __m128i pa = _mm_sub_epi16(b, c), pb = _mm_sub_epi16(a, c);
    __m128i pc = _mm_add_epi16(pa, pb);
    pa = _mm_max_epi16(pa, _mm_sub_epi16(z, pa));
    pb = _mm_max_epi16(pb, _mm_sub_epi16(z, pb));
    pc = _mm_max_epi16(pc, _mm_sub_epi16(z, pc));
    const __m128i useA = _mm_andnot_si128(_mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc)), ones);
    const __m128i useB = _mm_andnot_si128(_mm_cmpgt_epi16(pb, pc), ones);
    const __m128i bc = _mm_or_si128(_mm_and_si128(useB, b), _mm_andnot_si128(useB, c));
    const __m128i pred = _mm_or_si128(_mm_and_si128(useA, a), _mm_andnot_si128(useA, bc));
    const __m128i d = _mm_and_si128(_mm_sub_epi16(x, pred), lowByte);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(d, z));
  }
#endif
  for (; i < n; ++i) {
    const int a = row[i - 3], b = up[i], c = up[i - 3];
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
    out[i] = uint8_t(row[i] - pred);
  }
}

void putBe32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}

void putChunk(std::vector<uint8_t>& file, const char* type, const uint8_t* data, size_t n) {
  putBe32(file, uint32_t(n));
  const size_t at = file.size();
  file.insert(file.end(), type, type + 4);
  if (n) file.insert(file.end(), data, data + n);
  putBe32(file, libdeflate_crc32(0, file.data() + at, n + 4));
}

}  // namespace

std::vector<uint8_t> CompressZlib(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size / 4 + 64);
  TRleDeflate z(out);
  z.feed(data, size);
  z.finish();
  return out;
}

std::vector<uint8_t> EncodeRgb(int width, int height, const TRowSource& rows) {
  const size_t rowBytes = size_t(width) * 3;
  std::vector<uint8_t> stream;
  stream.reserve(rowBytes * size_t(height) / 8 + 1024);
  {
    TRleDeflate z(stream);
    std::vector<uint8_t> zero(rowBytes, 0), scratchA(rowBytes), scratchB(rowBytes), filtered(rowBytes + 1);
    // The row above may live in a scratch buffer: alternate the two so it stays intact.
    uint8_t* scratch[2] = {scratchA.data(), scratchB.data()};
    const uint8_t* up = zero.data();
    filtered[0] = 4;  // Paeth
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = rows(y, scratch[y & 1]);
      paethRow(row, up, filtered.data() + 1, rowBytes);
      z.feed(filtered.data(), filtered.size());
      up = row;
    }
    z.finish();
  }

  std::vector<uint8_t> file;
  file.reserve(stream.size() + stream.size() / 65536 * 12 + 64);
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  file.insert(file.end(), signature, signature + 8);
  uint8_t ihdr[13];
  for (int k = 0; k < 4; ++k) {
    ihdr[k] = uint8_t(uint32_t(width) >> (24 - 8 * k));
    ihdr[4 + k] = uint8_t(uint32_t(height) >> (24 - 8 * k));
  }
  ihdr[8] = 8;   // bits per channel
  ihdr[9] = 2;   // true colour
  ihdr[10] = 0;  // deflate
  ihdr[11] = 0;  // adaptive filtering
  ihdr[12] = 0;  // not interlaced
  putChunk(file, "IHDR", ihdr, sizeof ihdr);
  constexpr size_t kIdatBytes = size_t(1) << 18;
  for (size_t at = 0; at < stream.size(); at += kIdatBytes)
    putChunk(file, "IDAT", stream.data() + at, std::min(kIdatBytes, stream.size() - at));
  putChunk(file, "IEND", nullptr, 0);
  return file;
}

}  // namespace png_writer
