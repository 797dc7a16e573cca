/*
 * Turns texts and numbers into the diagnostic text form, and hashes or indents that form as it is
 * produced. Pieces reach a sink one at a time, so the hasher and the indenter carry state between
 * calls: a partly filled word and a running length in one, a line-start flag in the other. Quoting
 * decodes UTF-8 one character at a time and escapes what does not print. Number printing deals
 * with non-finite values and zeros before asking for the shortest digits.
 */
#include "record/text.hpp"

#include "pennox/i18n/float_digits.hpp"

#include <cmath>
#include <cstring>

#include <unicode/uchar.h>

namespace vx::record {



// ---- SipHash-1-3 ----------------------------------------------------------------------------------------

namespace {
// Valid for b from 1 to 63 only: with 0 the right shift would be by 64, which is undefined for a
// 64-bit value.
inline std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
inline void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
  v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
  v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
  v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
}
}  // namespace

void Sip13::compress(std::uint64_t m) {
  v3_ ^= m;
  sip_round(v0_, v1_, v2_, v3_);
  v0_ ^= m;
}

void Sip13::write_byte(std::uint8_t b) {
  // The low three bits of the length pick the byte's place in the word, lowest first: with 10
  // bytes already written, 10 & 7 = 2, so the eleventh byte is shifted left by 16.
  tail_ |= static_cast<std::uint64_t>(b) << (8 * (length_ & 7));
  ++length_;
  if ((length_ & 7) == 0) {
    compress(tail_);
    tail_ = 0;
  }
}

void Sip13::write(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  // Completes a word begun by an earlier call first. The loop on whole words then starts with an
  // empty tail, which is what makes the hash independent of how the text was cut.
  while (n && (length_ & 7)) {
    write_byte(*p++);
    --n;
  }
  while (n >= 8) {
    std::uint64_t m = 0;
    // Builds the word from its highest byte down, giving little-endian order on every host and
    // allowing unaligned input.
    for (int i = 7; i >= 0; --i) m = (m << 8) | p[i];
    compress(m);
    length_ += 8;
    p += 8;
    n -= 8;
  }
  while (n--) write_byte(*p++);
}

std::uint64_t Sip13::finish() const {
  std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  // The tail holds at most seven bytes, so the top byte is free for the length. The shift drops
  // all but the length modulo 256: 300 bytes leave 44 there. Working on copies lets writing go on
  // after a finish.
  std::uint64_t b = (length_ << 56) | tail_;
  v3 ^= b;
  sip_round(v0, v1, v2, v3);
  v0 ^= b;
  v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

std::uint64_t text_hash(std::string_view text) {
  Sip13 h;
  h.write(text);
  // 0xFF occurs in no valid UTF-8 text, so this end mark cannot be mistaken for content.
  h.write_byte(0xff);
  return h.finish();
}

// ---- indentation ----------------------------------------------------------------------------------------

bool IndentSink::write(std::string_view piece) {
  while (!piece.empty()) {
    // The indent waits for the text that follows a newline. A piece ending in '\n' therefore
    // leaves no trailing spaces, and a line cut over several pieces is indented once; an empty
    // line still gets its four spaces.
    if (at_line_start_ && !inner_.write("    ")) return false;
    auto nl = piece.find('\n');
    std::string_view line = nl == std::string_view::npos ? piece : piece.substr(0, nl + 1);
    at_line_start_ = line.back() == '\n';
    if (!inner_.write(line)) return false;
    piece.remove_prefix(line.size());
  }
  return true;
}

// ---- texts ----------------------------------------------------------------------------------------------

namespace {

// Decodes one UTF-8 character; an invalid sequence gives U+FFFD over one byte.
char32_t decode(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    // Steps over the lead byte alone, so the caller's loop advances and the bytes after it are
    // decoded afresh.
    ++i;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte; each continuation byte then adds six. For C3 A9: 0x03
  // shifted by 6 is 0xC0, and with 0x29 it gives U+00E9.
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto x = static_cast<unsigned char>(s[i + k]);
    if ((x >> 6) != 2) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (x & 0x3F);
  }
  i += len;
  return c;
}

bool printable(char32_t c) {
  if (c == ' ') return true;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR: return false;
    default: return !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND);
  }
}

void append_hex_escape(std::string& out, char32_t c) {
  static const char* hex = "0123456789abcdef";
  out += "\\u{";
  bool started = false;
  for (int shift = 20; shift >= 0; shift -= 4) {
    unsigned d = (c >> shift) & 0xF;
    if (d || started || shift == 0) {
      out += hex[d];
      started = true;
    }
  }
  out += '}';
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  std::size_t i = 0, run = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
      ++i;
      continue;
    }
    // Flushes the plain ASCII passed over since the last special character; run marks where the
    // uncopied text begins.
    out.append(text.substr(run, i - run));
    std::size_t start = i;
    char32_t c = decode(text, i);
    switch (c) {
      case '\0': out += "\\0"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c == 0xFFFD && !(i - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD")) append_hex_escape(out, c);
        else if (printable(c)) out.append(text.substr(start, i - start));
        else append_hex_escape(out, c);
    }
    run = i;
  }
  out.append(text.substr(run));
  out += '"';
}

void put_quoted(TextOut& o, std::string_view text) {
  std::string s;
  s.reserve(text.size() + 2);
  append_quoted(s, text);
  o.put(s);
}

// ---- numbers --------------------------------------------------------------------------------------------

namespace {
template <class F>
void append_debug(std::string& out, F v) {
  if (i18n::detail::non_finite(out, static_cast<double>(v))) return;
  if (v == 0) {
    // -0.0 compares equal to 0, so only the sign bit tells the two apart.
    out += std::signbit(v) ? "-0.0" : "0.0";
    return;
  }
  // The digits are taken from v in its own type, not from a double: 0.1f gives 0.1 rather than the
  // longer expansion of its widened value.
  auto d = i18n::detail::shortest_digits(v);
  i18n::detail::layout(out, d, d.exp < -4 || d.exp >= 16, true);
}
}  // namespace

void append_debug_f64(std::string& out, double v) { append_debug(out, v); }
void append_debug_f32(std::string& out, float v) { append_debug(out, v); }

}  // namespace vx::record
