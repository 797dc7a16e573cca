#pragma once
// Our JSON reader: text to tree. Objects keep the last value of a repeated key; "-0" reads as the unsigned 0;
// an integer beyond the 64-bit ranges reads as a float. Errors carry the reader's text and position:
// "expected value at line 1 column 1". Nesting deeper than 127 arrays or objects is refused
// ("recursion limit exceeded").
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "record/error.hpp"
#include "record/json.hpp"

namespace vx::record {

std::expected<Json, Error> parse(std::string_view text);

// A reading error of `parse` ("expected value at line 1 column 1") in the model language: as it stands
// in English, its French words in French ("valeur attendue a la ligne 1, colonne 1"). Any other text
// is returned as it is.
std::string parse_error_text(std::string_view message);

// The text scanner under the parser and the text-stream reader.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  static constexpr int kDepthLimit = 128;

  std::string_view text() const { return text_; }
  std::size_t index() const { return i_; }
  bool at_end() const { return i_ >= text_.size(); }
  int peek() const { return i_ < text_.size() ? static_cast<unsigned char>(text_[i_]) : -1; }
  void bump() { ++i_; }
  // Skips blanks, tabs, line feeds and carriage returns; returns the next byte or -1.
  int skip_ws() {
    while (i_ < text_.size()) {
      char c = text_[i_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
      ++i_;
    }
    return -1;
  }

  // Message with the position of the last byte taken (error) or of the next one (peek_error).
  std::string error_at(std::string_view message, std::size_t index) const;
  std::string error(std::string_view message) const { return error_at(message, i_); }
  std::string peek_error(std::string_view message) const {
    return error_at(message, i_ + 1 < text_.size() ? i_ + 1 : text_.size());
  }

  // Value parsers; false leaves the message in err.
  bool parse_value(Json& out, std::string& err);
  bool parse_string(std::string& out, std::string& err);  // after the opening quote
  bool parse_number(Json& out, std::string& err);
  bool parse_ident(std::string_view rest, std::string& err);  // after the first letter
  bool skip_value(std::string& err);

  int depth = kDepthLimit;

 private:
  bool parse_array(Json& out, std::string& err);
  bool parse_object(Json& out, std::string& err);
  std::string_view text_;
  std::size_t i_ = 0;
};

}  // namespace vx::record
