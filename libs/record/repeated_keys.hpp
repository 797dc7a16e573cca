#pragma once
// The keys a JSON text writes more than once within one object, which parse reads as the last value: for
// peers whose repeated keys are refused rather than bent.
#include <string>
#include <string_view>
#include <vector>

namespace vx::record {

// Each repeated key as its path from the root (object keys, array positions as decimal text), in text
// order; none for a text that does not parse.
std::vector<std::vector<std::string>> repeated_keys(std::string_view text);

}  // namespace vx::record
