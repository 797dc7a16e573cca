/*
 * Walks a JSON text once, holding the path to the current value, and records that path when a key
 * is already in its object's set. One value call handles one value and calls itself for the
 * members. A failure anywhere, or text after the value, throws away what was found.
 */
#include "record/repeated_keys.hpp"

#include <set>

#include "record/parser.hpp"

namespace vx::record {
namespace {

struct Walk {
  Scanner scanner;
  std::vector<std::string> path;
  std::vector<std::vector<std::string>> repeats;
  std::string err;

  // One value at the scanner; false when the text does not parse.
  bool value() {
    const int c = scanner.skip_ws();
    if (c != '{' && c != '[') return scanner.skip_value(err);
    if (--scanner.depth == 0) return false;
    scanner.bump();
    const char close = c == '{' ? '}' : ']';
    if (scanner.skip_ws() == close) {
      scanner.bump();
      ++scanner.depth;
      return true;
    }
    std::set<std::string> keys;
    for (std::size_t index = 0;; ++index) {
      if (c == '{') {
        std::string key;
        if (scanner.skip_ws() != '"') return false;
        scanner.bump();
        if (!scanner.parse_string(key, err) || scanner.skip_ws() != ':') return false;
        scanner.bump();
        path.push_back(key);
        if (!value()) return false;
        // The check comes after the value has been walked, so a repeat inside it is recorded
        // first: in {"b":1,"b":{"x":1,"x":2}} the path b, x precedes b.
        if (!keys.insert(std::move(key)).second) repeats.push_back(path);
      } else {
        path.push_back(std::to_string(index));
        if (!value()) return false;
      }
      path.pop_back();
      const int next = scanner.skip_ws();
      scanner.bump();
      if (next == close) {
        ++scanner.depth;
        return true;
      }
      if (next != ',') return false;
    }
  }
};

}  // namespace

std::vector<std::vector<std::string>> repeated_keys(std::string_view text) {
  Walk walk{Scanner(text), {}, {}, {}};
  if (!walk.value() || walk.scanner.skip_ws() != -1) return {};
  return std::move(walk.repeats);
}

}  // namespace vx::record
