#pragma once
#include <string>

namespace vx::record {

// A reading or parsing failure: one English text (the JSON reader's own texts are not translated).
struct Error {
  std::string message;
  bool operator==(const Error&) const = default;
};

}  // namespace vx::record
