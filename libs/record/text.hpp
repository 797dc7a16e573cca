#pragma once
// Sinks and scalar pieces of the diagnostic text form. The text form of a record is written piece by piece
// into a sink: a growing string, a SipHash-1-3 hasher (zero keys) that keeps only the hash, or an indenting
// sink that prefixes four spaces to every line for the multi-line layout.
#include <cstdint>
#include <string>
#include <string_view>

#include "pennox/i18n/number.hpp"

namespace vx::record {

class TextSink {
 public:
  virtual ~TextSink() = default;
  // False refuses the piece; the formatting then stops.
  virtual bool write(std::string_view piece) = 0;
};

class StringSink final : public TextSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  bool write(std::string_view piece) override {
    out_.append(piece);
    return true;
  }

 private:
  std::string& out_;
};

// SipHash-1-3 with both keys zero over every byte written, in order; the pieces may be cut anywhere.
class Sip13 {
 public:
  void write(std::string_view bytes);
  void write_byte(std::uint8_t b);
  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t m);
  std::uint64_t v0_ = 0x736f6d6570736575ULL, v1_ = 0x646f72616e646f6dULL;
  std::uint64_t v2_ = 0x6c7967656e657261ULL, v3_ = 0x7465646279746573ULL;
  std::uint64_t tail_ = 0;
  std::uint64_t length_ = 0;
};

class HashSink final : public TextSink {
 public:
  bool write(std::string_view piece) override {
    hash_.write(piece);
    return true;
  }
  Sip13& hasher() { return hash_; }
  std::uint64_t finish() const { return hash_.finish(); }

 private:
  Sip13 hash_;
};

// Puts four spaces before every piece of text that begins a line.
class IndentSink final : public TextSink {
 public:
  explicit IndentSink(TextSink& inner) : inner_(inner) {}
  bool write(std::string_view piece) override;

 private:
  TextSink& inner_;
  bool at_line_start_ = true;
};

// The state handed down through a text form: the sink, the layout, and whether a piece was refused.
struct TextOut {
  TextSink* sink;
  bool multiline = false;
  bool ok = true;
  void put(std::string_view piece) {
    if (ok && !sink->write(piece)) ok = false;
  }
};

// A text between double quotes with the escapes of the text form (also used by the error descriptions):
// \\ \" \0 \t \n \r, and \u{hex} for characters that do not print and for combining marks.
void append_quoted(std::string& out, std::string_view text);
void put_quoted(TextOut& o, std::string_view text);

// Numbers of the text form: shortest digits in the value's own precision; scientific from 1e16 up and below
// 1e-4, positional otherwise with at least one decimal.
void append_debug_f64(std::string& out, double v);
void append_debug_f32(std::string& out, float v);

// The plain text of a number for messages and files (one printer with the expression errors').
using i18n::plain_number;

// Hash of a text the way the fingerprints of texts are taken: its bytes then one byte 0xFF.
std::uint64_t text_hash(std::string_view text);

}  // namespace vx::record
