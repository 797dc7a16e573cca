#pragma once
#include <string>

namespace vx::record {

// A reading or parsing failure: one English text (the JSON reader's own texts are not translated).
struct Error {
  std::string message;
  // Where a reading error arose in the value read ("parts[0].features[3].kind"); empty at the top, for
  // parsing errors (their text has the line and column) and where the reader cannot tell.
  std::string path{};
  bool operator==(const Error&) const = default;
};

// The message with its path: "{message} at {path}", or the message alone.
std::string error_text(const Error& error);

}  // namespace vx::record
