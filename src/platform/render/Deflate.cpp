/*
 * Packs bytes into a zlib stream and unpacks one again. ZlibCompress turns the whole input into
 * literal and match tokens, cuts them into blocks, and has BlockWriter count the bits of three
 * codings before it writes the cheapest. ZlibInflate checks the header, decodes block after block
 * into one growing output, which is also the history that matches copy from, and compares the
 * checksum last. Both directions share the length and distance tables, FixedTrees and Codes, so a
 * change to these must suit writer and reader alike. Unfinished bytes carry over from one block to
 * the next.
 */
#include "platform/render/Deflate.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <queue>
#include <vector>

namespace denim {

namespace {
// Must stay a power of two: Matcher finds a position's slot in its ring by masking with kWindow -
// 1.
constexpr int kWindow = 1 << 15;
constexpr int kMinMatch = 3, kMaxMatch = 258;
constexpr int kHashBits = 15;
// How hard a match is looked for: a frame's filtered rows are mostly short repeats, which a
// short chain finds; a match this long is taken without looking further.
constexpr int kMaxChain = 48, kNiceMatch = 130, kLazyBelow = 32;
constexpr size_t kBlockTokens = 1 << 15;

// Length symbol 257 + c means kLengthBase[c] plus a number sent in kLengthExtra[c] further bits.
// Length 20 falls under base 19 at c = 12, so it is sent as symbol 269 and a 1 in two extra bits.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The same scheme for distances: 100 falls under base 97, so it is symbol 13 and a 3 in five extra
// bits.
constexpr uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order the code length code's lengths are sent in.
constexpr uint8_t kClOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// `len` must lie in 0..258, the range of a table filled once on the first call.
int LengthCode(int len) {
  static const std::array<uint8_t, kMaxMatch + 1> table = [] {
    std::array<uint8_t, kMaxMatch + 1> t{};
    for (int c = 0, l = 0; l <= kMaxMatch; ++l) {
      while (c < 28 && kLengthBase[c + 1] <= l) ++c;
      t[static_cast<size_t>(l)] = static_cast<uint8_t>(c);
    }
    return t;
  }();
  return table[static_cast<size_t>(len)];
}
// The first base above `dist` is one past the wanted code: for 6 that is 7 at index 5, giving code
// 4. `dist` must be at least 1, or the result is -1.
int DistCode(int dist) {
  return static_cast<int>(std::upper_bound(std::begin(kDistBase), std::end(kDistBase), dist) -
                          std::begin(kDistBase)) -
         1;
}

// Huffman codes are read from their top bit on, while BitWriter sends low bits first, so a code is
// turned round beforehand: 110 becomes 011.
uint32_t Reversed(uint32_t code, int len) {
  uint32_t r = 0;
  for (int i = 0; i < len; ++i) r |= ((code >> i) & 1u) << (len - 1 - i);
  return r;
}

// A literal (len 0) or a match.
struct Token {
  uint16_t len = 0;
  uint16_t distOrLiteral = 0;
};

// Fewer than 8 bits wait in acc_ between calls; whole bytes go straight to the string, which must
// outlive the writer.
class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out) {}
  // `bits` must be zero above `count`, as anything there would be mixed into the values put after
  // it.
  void Put(uint32_t bits, int count) {
    acc_ |= static_cast<uint64_t>(bits) << used_;
    used_ += count;
    while (used_ >= 8) {
      out_ += static_cast<char>(acc_ & 0xFF);
      acc_ >>= 8;
      used_ -= 8;
    }
  }
  void AlignToByte() {
    if (used_ > 0) Put(0, 8 - used_);
  }

 private:
  std::string& out_;
  uint64_t acc_ = 0;
  int used_ = 0;
};

// Code lengths of at most `limit` bits for `freq`; a symbol never seen gets none. At least two
// symbols get a code, so every code is complete (some inflaters refuse one that is not).
std::vector<uint8_t> CodeLengths(std::vector<uint32_t> freq, int limit) {
  const size_t n = freq.size();
  size_t used = 0;
  for (uint32_t f : freq) used += f > 0;
  // A lone symbol would be the root of its tree, at depth 0, and so have no code. A block without
  // matches therefore gets one-bit codes for distance symbols 0 and 1.
  for (size_t s = 0; used < 2 && s < n; ++s) {
    if (freq[s] == 0) freq[s] = 1, ++used;
  }
  std::vector<uint8_t> lengths(n, 0);
  for (;;) {
    // Huffman's merge of the two lightest, then depths read off the tree.
    std::vector<int> parent(2 * n, -1);
    using Item = std::pair<uint64_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
    for (size_t s = 0; s < n; ++s) {
      if (freq[s]) heap.push({freq[s], static_cast<int>(s)});
    }
    // Leaves are numbered 0..n-1 and merged nodes from n up; there are fewer than n merges, so 2 *
    // n parents are enough.
    int next = static_cast<int>(n);
    while (heap.size() > 1) {
      const Item a = heap.top();
      heap.pop();
      const Item b = heap.top();
      heap.pop();
      parent[static_cast<size_t>(a.second)] = parent[static_cast<size_t>(b.second)] = next;
      heap.push({a.first + b.first, next++});
    }
    int longest = 0;
    for (size_t s = 0; s < n; ++s) {
      if (!freq[s]) continue;
      int depth = 0;
      // The depth is the number of steps up to the root, whose parent is still -1. Counts 1, 1, 2
      // give lengths 2, 2, 1.
      for (int p = parent[s]; p >= 0; p = parent[static_cast<size_t>(p)]) ++depth;
      lengths[s] = static_cast<uint8_t>(depth);
      longest = std::max(longest, depth);
    }
    if (longest <= limit) return lengths;
    // Too deep: flatten the counts and build again (rare, and costs little size).
    for (uint32_t& f : freq) {
      // Rounding up keeps a used symbol at 1 or more, so none loses its code. Repeated halving
      // ends at equal counts, whose tree is at most 9 deep for 286 symbols and 5 for 19, within
      // the limits asked for here, so the loop ends.
      if (f) f = (f + 1) / 2;
    }
  }
}

// Canonical codes for the lengths (RFC 1951 3.2.2), bit-reversed as they are sent.
std::vector<uint16_t> Codes(const std::vector<uint8_t>& lengths) {
  std::array<uint16_t, 16> count{}, next{};
  for (uint8_t l : lengths) ++count[l];
  // Symbols without a code must not take up code space.
  count[0] = 0;
  uint16_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    // The first code of each length follows the last one of the shorter length, with a zero
    // appended. Lengths 1, 2, 2 give 0, 10, 11.
    code = static_cast<uint16_t>((code + count[static_cast<size_t>(bits - 1)]) << 1);
    next[static_cast<size_t>(bits)] = code;
  }
  std::vector<uint16_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s]) codes[s] = static_cast<uint16_t>(Reversed(next[lengths[s]]++, lengths[s]));
  }
  return codes;
}

// head_ holds the newest position for each hash and prev_, a ring of kWindow slots, the one before
// it with the same hash. Positions must go in ascending and once each: a second insert would link
// a position to itself. The bytes are only viewed and must outlive the matcher.
class Matcher {
 public:
  explicit Matcher(std::string_view data)
      : data_(reinterpret_cast<const uint8_t*>(data.data())),
        size_(static_cast<int>(data.size())),
        head_(size_t{1} << kHashBits, -1),
        prev_(kWindow, -1) {}

  struct Match {
    int len = 0, dist = 0;
  };

  // The longest match for position `at` in the window before it; `at` then joins the window.
  Match FindAndInsert(int at) {
    Match best;
    // Fewer than three bytes are left, too few to hash or to match.
    if (at + kMinMatch > size_) return best;
    const uint32_t h = Hash(at);
    const int limit = std::min(kMaxMatch, size_ - at);
    int chain = kMaxChain;
    // Goes from the newest candidate to older ones, and only a strictly longer match replaces the
    // best, so the nearest of equal length wins. The distance test also ends the walk at links
    // older than the window, whose slots may be reused.
    for (int p = head_[h]; p >= 0 && at - p <= kWindow - 1 && chain-- > 0;
         p = prev_[static_cast<size_t>(p & (kWindow - 1))]) {
      // A candidate that differs at best.len cannot be longer. The index stays inside the data
      // because a match that reached `limit` has already ended the loop.
      if (data_[p + best.len] != data_[at + best.len] || data_[p] != data_[at]) continue;
      // The match may run past `at` into the bytes it describes: in "aaaaaa", position 1 matches
      // position 0 for 5 bytes at distance 1.
      int len = 0;
      while (len < limit && data_[p + len] == data_[at + len]) ++len;
      if (len > best.len) {
        best = {len, at - p};
        if (len >= kNiceMatch || len == limit) break;
      }
    }
    // Only after the search, or the position would find itself at distance 0.
    Insert(at, h);
    if (best.len < kMinMatch) best = {};
    return best;
  }
  void Insert(int at) {
    if (at + kMinMatch <= size_) Insert(at, Hash(at));
  }

 private:
  uint32_t Hash(int at) const {
    // Different triples can share a hash, which is why FindAndInsert compares the bytes
    // themselves.
    const uint32_t v = data_[at] | (data_[at + 1] << 8) | (data_[at + 2] << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
  }
  void Insert(int at, uint32_t h) {
    prev_[static_cast<size_t>(at & (kWindow - 1))] = head_[h];
    head_[h] = at;
  }
  const uint8_t* data_;
  int size_;
  std::vector<int> head_, prev_;
};

// At the top of the loop `cur` is the match for position `i`, which is already in the window. The
// tokens cover each byte once and in order, which lets ZlibCompress add up how much data a block
// spans.
std::vector<Token> Tokenize(std::string_view data) {
  std::vector<Token> tokens;
  tokens.reserve(data.size() / 4 + 16);
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  const int n = static_cast<int>(data.size());
  Matcher m(data);
  int i = 0;
  Matcher::Match cur = n > 0 ? m.FindAndInsert(0) : Matcher::Match{};
  while (i < n) {
    if (cur.len == 0) {
      tokens.push_back({0, bytes[i]});
      if (++i < n) cur = m.FindAndInsert(i);
      continue;
    }
    if (cur.len < kLazyBelow && i + 1 < n) {
      // Lazy: a longer match one byte on is worth a literal first.
      const Matcher::Match next = m.FindAndInsert(i + 1);
      if (next.len > cur.len) {
        tokens.push_back({0, bytes[i]});
        ++i;
        // The search for the new `i` is already done and must not be repeated, since it also
        // inserted the position.
        cur = next;
        continue;
      }
      // `i` and `i + 1` are in the window by now; in the other branch only `i` is.
      for (int k = i + 2; k < i + cur.len; ++k) m.Insert(k);
    } else {
      for (int k = i + 1; k < i + cur.len; ++k) m.Insert(k);
    }
    tokens.push_back({static_cast<uint16_t>(cur.len), static_cast<uint16_t>(cur.dist)});
    i += cur.len;
    cur = i < n ? m.FindAndInsert(i) : Matcher::Match{};
  }
  return tokens;
}

struct Trees {
  std::vector<uint8_t> litLen, dist;
};

// The lengths the format fixes for block type 1. Symbols 286 and 287 are not sent, but they hold
// code space: without them the nine-bit codes would shift.
Trees FixedTrees() {
  Trees t;
  t.litLen.assign(288, 8);
  std::fill(t.litLen.begin() + 144, t.litLen.begin() + 256, 9);
  std::fill(t.litLen.begin() + 256, t.litLen.begin() + 280, 7);
  t.dist.assign(30, 5);
  return t;
}

// The code length code's symbols for a run of lengths: 16 repeats, 17 and 18 zeros.
struct ClSymbol {
  uint8_t sym, extra;
};
// 140 zeros become an 18 for 138 of them and two plain zeros. Nine 8s become a plain 8, a 16 for
// six more and two plain 8s, since 16 can only repeat a length already sent.
std::vector<ClSymbol> RunLengths(const std::vector<uint8_t>& lengths) {
  std::vector<ClSymbol> out;
  for (size_t i = 0; i < lengths.size();) {
    const uint8_t l = lengths[i];
    size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == l) ++run;
    i += run;
    if (l == 0) {
      while (run >= 11) {
        const size_t r = std::min<size_t>(run, 138);
        out.push_back({18, static_cast<uint8_t>(r - 11)});
        run -= r;
      }
      if (run >= 3) {
        out.push_back({17, static_cast<uint8_t>(run - 3)});
        run = 0;
      }
    } else {
      out.push_back({l, 0});
      --run;
      while (run >= 3) {
        const size_t r = std::min<size_t>(run, 6);
        out.push_back({16, static_cast<uint8_t>(r - 3)});
        run -= r;
      }
    }
    for (; run > 0; --run) out.push_back({l, 0});
  }
  return out;
}

class BlockWriter {
 public:
  BlockWriter(BitWriter& bits, std::string_view data) : bits_(bits), data_(data) {}

  // Tokens [begin, end) covering data bytes [from, to).
  void Write(const Token* begin, const Token* end, size_t from, size_t to, bool last) {
    std::vector<uint32_t> litFreq(286, 0), distFreq(30, 0);
    for (const Token* t = begin; t != end; ++t) {
      if (t->len == 0) {
        ++litFreq[t->distOrLiteral];
      } else {
        ++litFreq[static_cast<size_t>(257 + LengthCode(t->len))];
        ++distFreq[static_cast<size_t>(DistCode(t->distOrLiteral))];
      }
    }
    // No token stands for the end of the block, so it is counted here to be sure of a code.
    litFreq[256] = 1;
    Trees dynamic{CodeLengths(litFreq, 15), CodeLengths(distFreq, 15)};
    TrimTrailingZeros(dynamic);
    // Literal and distance lengths form one sequence, so a run may cross from one into the other;
    // InflateDynamic reads them the same way.
    const std::vector<ClSymbol> cl = RunLengths(Joined(dynamic));
    std::vector<uint32_t> clFreq(19, 0);
    for (const ClSymbol& s : cl) ++clFreq[s.sym];
    const std::vector<uint8_t> clLengths = CodeLengths(clFreq, 7);
    size_t clCount = 19;
    while (clCount > 4 && clLengths[kClOrder[clCount - 1]] == 0) --clCount;

    const Trees fixed = FixedTrees();
    // The 17 bits are the 3 of the block header and the three counts of 5, 5 and 4 bits.
    const uint64_t dynamicBits =
        17 + 3 * clCount + ClBits(cl, clLengths) + BodyBits(litFreq, distFreq, dynamic);
    const uint64_t fixedBits = 3 + BodyBits(litFreq, distFreq, fixed);
    // An estimate: the header, up to 7 bits of padding, the bytes, and 32 bits of length and
    // complement for each piece.
    const uint64_t storedBits = 3 + 7 + (to - from) * 8 + 32 * ((to - from) / 65535 + 1);
    // Decided before any bit of the block is put, because WriteStored writes headers of its own.
    if (storedBits < std::min(dynamicBits, fixedBits)) return WriteStored(from, to, last);
    bits_.Put(last ? 1 : 0, 1);
    if (fixedBits <= dynamicBits) {
      bits_.Put(1, 2);
      return WriteBody(begin, end, fixed);
    }
    bits_.Put(2, 2);
    // The counts are sent less their least values, 257, 1 and 4, which is why trimming stops at
    // those sizes.
    bits_.Put(static_cast<uint32_t>(dynamic.litLen.size() - 257), 5);
    bits_.Put(static_cast<uint32_t>(dynamic.dist.size() - 1), 5);
    bits_.Put(static_cast<uint32_t>(clCount - 4), 4);
    for (size_t i = 0; i < clCount; ++i) bits_.Put(clLengths[kClOrder[i]], 3);
    const std::vector<uint16_t> clCodes = Codes(clLengths);
    for (const ClSymbol& s : cl) {
      bits_.Put(clCodes[s.sym], clLengths[s.sym]);
      if (s.sym == 16) bits_.Put(s.extra, 2);
      if (s.sym == 17) bits_.Put(s.extra, 3);
      if (s.sym == 18) bits_.Put(s.extra, 7);
    }
    WriteBody(begin, end, dynamic);
  }

 private:
  static void TrimTrailingZeros(Trees& t) {
    while (t.litLen.size() > 257 && t.litLen.back() == 0) t.litLen.pop_back();
    while (t.dist.size() > 1 && t.dist.back() == 0) t.dist.pop_back();
  }
  static std::vector<uint8_t> Joined(const Trees& t) {
    std::vector<uint8_t> all(t.litLen);
    all.insert(all.end(), t.dist.begin(), t.dist.end());
    return all;
  }
  static uint64_t ClBits(const std::vector<ClSymbol>& cl, const std::vector<uint8_t>& lengths) {
    uint64_t bits = 0;
    for (const ClSymbol& s : cl) {
      bits += lengths[s.sym] + (s.sym == 16 ? 2 : s.sym == 17 ? 3 : s.sym == 18 ? 7 : 0);
    }
    return bits;
  }
  static uint64_t BodyBits(const std::vector<uint32_t>& litFreq,
                           const std::vector<uint32_t>& distFreq, const Trees& t) {
    uint64_t bits = 0;
    for (size_t s = 0; s < litFreq.size(); ++s) {
      if (!litFreq[s]) continue;
      const uint64_t extra = s > 256 ? kLengthExtra[s - 257] : 0;
      // The extra bits cost the same under either tree but are needed for the comparison with a
      // stored block.
      bits += litFreq[s] * ((s < t.litLen.size() ? t.litLen[s] : 0) + extra);
    }
    for (size_t s = 0; s < distFreq.size(); ++s) {
      if (distFreq[s]) bits += distFreq[s] * (t.dist[s] + kDistExtra[s]);
    }
    return bits;
  }
  void WriteBody(const Token* begin, const Token* end, const Trees& t) {
    const std::vector<uint16_t> lit = Codes(t.litLen), dist = Codes(t.dist);
    for (const Token* k = begin; k != end; ++k) {
      if (k->len == 0) {
        bits_.Put(lit[k->distOrLiteral], t.litLen[k->distOrLiteral]);
        continue;
      }
      // The reader expects this order: length symbol, its extra bits, distance symbol, its extra
      // bits.
      const int lc = LengthCode(k->len), dc = DistCode(k->distOrLiteral);
      bits_.Put(lit[static_cast<size_t>(257 + lc)], t.litLen[static_cast<size_t>(257 + lc)]);
      bits_.Put(static_cast<uint32_t>(k->len - kLengthBase[lc]), kLengthExtra[lc]);
      bits_.Put(dist[static_cast<size_t>(dc)], t.dist[static_cast<size_t>(dc)]);
      bits_.Put(static_cast<uint32_t>(k->distOrLiteral - kDistBase[dc]), kDistExtra[dc]);
    }
    bits_.Put(lit[256], t.litLen[256]);
  }
  void WriteStored(size_t from, size_t to, bool last) {
    do {
      // The length field has 16 bits, so 70000 bytes go out as pieces of 65535 and 4465, and only
      // the final piece may carry the last-block flag.
      const size_t n = std::min<size_t>(to - from, 65535);
      const bool end = from + n == to;
      bits_.Put(last && end ? 1 : 0, 1);
      bits_.Put(0, 2);
      bits_.AlignToByte();
      bits_.Put(static_cast<uint32_t>(n), 16);
      bits_.Put(static_cast<uint32_t>(~n & 0xFFFF), 16);
      for (size_t i = 0; i < n; ++i) bits_.Put(static_cast<uint8_t>(data_[from + i]), 8);
      from += n;
    } while (from < to);
  }

  BitWriter& bits_;
  std::string_view data_;
};
}  // namespace

// Pass 1 to start, or an earlier result to continue it. From 1, the single byte 97 makes both sums
// 98, giving 0x00620062.
uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size) {
  constexpr uint32_t kMod = 65521;
  constexpr size_t kRun = 5552;  // the most bytes before the sums can overflow 32 bits
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (size > 0) {
    const size_t n = std::min(size, kRun);
    for (size_t i = 0; i < n; ++i) {
      a += data[i];
      b += a;
    }
    a %= kMod;
    b %= kMod;
    data += n;
    size -= n;
  }
  return (b << 16) | a;
}

std::string ZlibCompress(std::string_view data) {
  std::string out("\x78\x9c", 2);  // deflate, 32 KiB window, the default level's flag
  out.reserve(data.size() / 3 + 64);
  BitWriter bits(out);
  const std::vector<Token> tokens = Tokenize(data);
  BlockWriter blocks(bits, data);
  size_t at = 0, covered = 0;
  // Runs once even without tokens: empty input still needs a last block, here a fixed one of ten
  // bits holding only the end symbol.
  do {
    const size_t end = std::min(tokens.size(), at + kBlockTokens);
    size_t bytes = 0;
    for (size_t i = at; i < end; ++i) bytes += tokens[i].len ? tokens[i].len : 1;
    blocks.Write(tokens.data() + at, tokens.data() + end, covered, covered + bytes,
                 end == tokens.size());
    covered += bytes;
    at = end;
  } while (at < tokens.size());
  // The checksum is appended to `out` directly, so the writer's last partial byte has to be there
  // first.
  bits.AlignToByte();
  const uint32_t adler = Adler32(1, reinterpret_cast<const uint8_t*>(data.data()), data.size());
  // Highest byte first, unlike the bit fields before it.
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(adler >> shift);
  return out;
}

namespace {
class BitReader {
 public:
  explicit BitReader(std::string_view in) : in_(in) {}
  // `count` bits, least significant first; false past the end.
  bool Get(int count, uint32_t& v) {
    // Loads whole bytes, so after a failure the bits already loaded are still there.
    while (used_ < count) {
      if (at_ >= in_.size()) return false;
      acc_ |= static_cast<uint64_t>(static_cast<uint8_t>(in_[at_++])) << used_;
      used_ += 8;
    }
    v = static_cast<uint32_t>(acc_ & ((uint64_t{1} << count) - 1));
    acc_ >>= count;
    used_ -= count;
    return true;
  }
  void AlignToByte() {
    // Since bytes are loaded whole, used_ % 8 is what remains of the byte being read.
    acc_ >>= used_ % 8;
    used_ -= used_ % 8;
  }
  // Peek may have loaded bytes nobody has taken, so the whole ones still waiting are subtracted.
  size_t ByteOffset() const { return at_ - static_cast<size_t>(used_ / 8); }
  // The next `count` bits without taking them, zeros past the end; `have` how many are real.
  uint32_t Peek(int count, int& have) {
    while (used_ < count && at_ < in_.size()) {
      acc_ |= static_cast<uint64_t>(static_cast<uint8_t>(in_[at_++])) << used_;
      used_ += 8;
    }
    have = std::min(used_, count);
    return static_cast<uint32_t>(acc_ & ((uint64_t{1} << count) - 1));
  }
  // `count` must not exceed the `have` that Peek gave.
  void Drop(int count) {
    acc_ >>= count;
    used_ -= count;
  }

 private:
  std::string_view in_;
  size_t at_ = 0;
  uint64_t acc_ = 0;
  int used_ = 0;
};

// A canonical code for decoding, read a bit at a time (counts per length, symbols in order).
class Decoder {
 public:
  // Lengths must be 0..15. A code that leaves space unused is accepted, as the fixed distance code
  // needs: it has 30 of 32 five-bit codes.
  bool Build(const uint8_t* lengths, size_t n) {
    count_.fill(0);
    for (size_t s = 0; s < n; ++s) ++count_[lengths[s]];
    count_[0] = 0;
    int left = 1;
    for (int len = 1; len < 16; ++len) {
      // `left` counts the codes of this length still free; each one unused at a length gives two
      // at the next.
      left = left * 2 - count_[static_cast<size_t>(len)];
      if (left < 0) return false;  // over-subscribed
    }
    std::array<uint16_t, 16> offset{};
    for (int len = 1; len < 15; ++len) {
      // symbols_ is grouped by length, ascending within a group, and offset is where each group
      // starts.
      offset[static_cast<size_t>(len + 1)] =
          offset[static_cast<size_t>(len)] + count_[static_cast<size_t>(len)];
    }
    symbols_.assign(n, 0);
    for (size_t s = 0; s < n; ++s) {
      if (lengths[s]) symbols_[offset[lengths[s]]++] = static_cast<uint16_t>(s);
    }
    // Codes of up to kFastBits bits are found in one look; longer ones a bit at a time.
    fast_.fill(0);
    const std::vector<uint8_t> lens(lengths, lengths + n);
    const std::vector<uint16_t> codes = Codes(lens);
    for (size_t s = 0; s < n; ++s) {
      const int len = lengths[s];
      if (len == 0 || len > kFastBits) continue;
      // The bits after a short code can be anything, so each combination gets an entry: a two-bit
      // code fills 128 of the 512.
      for (uint32_t high = 0; high < (1u << (kFastBits - len)); ++high) {
        fast_[codes[s] | (high << len)] =
            static_cast<uint32_t>(s) | (static_cast<uint32_t>(len) << 16);
      }
    }
    return true;
  }
  bool Decode(BitReader& in, int& symbol) const {
    int have = 0;
    const uint32_t entry = fast_[in.Peek(kFastBits, have)];
    const int len = static_cast<int>(entry >> 16);
    // Length 0 marks an entry no short code fills. A length above `have` matched padding zeros
    // past the end; the slow path then starts from the same bits, as Peek took none.
    if (len > 0 && len <= have) {
      in.Drop(len);
      symbol = static_cast<int>(entry & 0xFFFF);
      return true;
    }
    return DecodeSlowly(in, symbol);
  }

 private:
  static constexpr int kFastBits = 9;
  bool DecodeSlowly(BitReader& in, int& symbol) const {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
      uint32_t bit = 0;
      if (!in.Get(1, bit)) return false;
      code |= static_cast<int>(bit);
      const int count = count_[static_cast<size_t>(len)];
      // `first` is the first code of this length and `index` its place in symbols_. With lengths
      // 1, 2, 2 the bits 1, 0 miss at length 1, then make code 2 with first 2 and index 1, the
      // second symbol.
      if (code - count < first) {
        symbol = symbols_[static_cast<size_t>(index + (code - first))];
        return true;
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return false;
  }

  std::array<uint16_t, 16> count_{};
  std::vector<uint16_t> symbols_;
  std::array<uint32_t, 1u << kFastBits> fast_{};
};

// `limit` bounds the whole of `out`, not just this block, and is tested before each write.
bool InflateCodes(BitReader& in, const Decoder& lit, const Decoder& dist, std::string& out,
                  size_t limit) {
  for (;;) {
    int sym = 0;
    if (!lit.Decode(in, sym)) return false;
    if (sym < 256) {
      if (out.size() >= limit) return false;
      out += static_cast<char>(sym);
      continue;
    }
    if (sym == 256) return true;
    sym -= 257;
    // The fixed code has entries for 286 and 287, which have no length in the tables.
    if (sym >= 29) return false;
    uint32_t extra = 0;
    if (!in.Get(kLengthExtra[sym], extra)) return false;
    const size_t len = kLengthBase[sym] + extra;
    int dsym = 0;
    if (!dist.Decode(in, dsym) || dsym >= 30 || !in.Get(kDistExtra[dsym], extra)) return false;
    const size_t d = kDistBase[dsym] + extra;
    if (d > out.size() || out.size() + len > limit) return false;
    // Byte by byte, because the source may overlap what is being written: distance 2 and length 5
    // after "ab" append "ababa".
    for (size_t k = 0; k < len; ++k) out += out[out.size() - d];
  }
}

bool InflateDynamic(BitReader& in, std::string& out, size_t limit) {
  uint32_t hlit = 0, hdist = 0, hclen = 0;
  if (!in.Get(5, hlit) || !in.Get(5, hdist) || !in.Get(4, hclen)) return false;
  hlit += 257, hdist += 1, hclen += 4;
  if (hlit > 286 || hdist > 30) return false;
  uint8_t clLengths[19] = {};
  for (uint32_t i = 0; i < hclen; ++i) {
    uint32_t v = 0;
    if (!in.Get(3, v)) return false;
    clLengths[kClOrder[i]] = static_cast<uint8_t>(v);
  }
  Decoder cl;
  if (!cl.Build(clLengths, 19)) return false;
  uint8_t lengths[286 + 30] = {};
  for (uint32_t i = 0; i < hlit + hdist;) {
    int sym = 0;
    if (!cl.Decode(in, sym)) return false;
    if (sym < 16) {
      lengths[i++] = static_cast<uint8_t>(sym);
      continue;
    }
    uint32_t rep = 0;
    uint8_t value = 0;
    if (sym == 16) {
      // A repeat needs a length before it.
      if (i == 0 || !in.Get(2, rep)) return false;
      value = lengths[i - 1], rep += 3;
    } else if (!in.Get(sym == 17 ? 3 : 7, rep)) {
      return false;
    } else {
      rep += sym == 17 ? 3 : 11;
    }
    // Checked before the fill, so a run cannot pass the announced number of lengths.
    if (i + rep > hlit + hdist) return false;
    for (; rep > 0; --rep) lengths[i++] = value;
  }
  Decoder lit, dist;
  // Without a code for symbol 256 the block could not end.
  return lengths[256] != 0 && lit.Build(lengths, hlit) && dist.Build(lengths + hlit, hdist) &&
         InflateCodes(in, lit, dist, out, limit);
}

bool InflateStored(BitReader& in, std::string_view stream, std::string& out, size_t limit) {
  in.AlignToByte();
  uint32_t len = 0, nlen = 0;
  if (!in.Get(16, len) || !in.Get(16, nlen) || (len ^ 0xFFFF) != nlen) return false;
  // `stream` must be the view the reader was made on, since the offset counts from its start.
  const size_t at = in.ByteOffset();
  if (stream.size() - at < len || out.size() + len > limit) return false;
  out.append(stream.substr(at, len));
  // The bytes were copied from the view, so the reader still has to be moved past them.
  for (uint32_t i = 0; i < len; ++i) {
    uint32_t skip = 0;
    in.Get(8, skip);
  }
  return true;
}
}  // namespace

// False for a malformed or cut-off stream, a wrong checksum or output beyond `limit`; `out` may
// then hold the part decoded so far.
bool ZlibInflate(std::string_view stream, std::string& out, size_t limit) {
  out.clear();
  if (stream.size() < 6) return false;
  const auto cmf = static_cast<uint8_t>(stream[0]), flg = static_cast<uint8_t>(stream[1]);
  // Takes only deflate with a window of at most 32 KiB, a header divisible by 31 and no preset
  // dictionary.
  if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20)) {
    return false;
  }
  const std::string_view body = stream.substr(2);
  BitReader in(body);
  static const Trees fixed = FixedTrees();
  Decoder fixedLit, fixedDist;
  fixedLit.Build(fixed.litLen.data(), fixed.litLen.size());
  fixedDist.Build(fixed.dist.data(), fixed.dist.size());
  for (uint32_t last = 0; !last;) {
    uint32_t type = 0;
    if (!in.Get(1, last) || !in.Get(2, type)) return false;
    const bool ok = type == 0   ? InflateStored(in, body, out, limit)
                    : type == 1 ? InflateCodes(in, fixedLit, fixedDist, out, limit)
                    : type == 2 ? InflateDynamic(in, out, limit)
                                : false;
    if (!ok) return false;
  }
  in.AlignToByte();
  // The offset counts from after the two header bytes, so they are added back to find the
  // checksum.
  const size_t at = 2 + in.ByteOffset();
  if (stream.size() - at < 4) return false;
  uint32_t stored = 0;
  for (size_t i = 0; i < 4; ++i) stored = (stored << 8) | static_cast<uint8_t>(stream[at + i]);
  return stored == Adler32(1, reinterpret_cast<const uint8_t*>(out.data()), out.size());
}

}  // namespace denim
