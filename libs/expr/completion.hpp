#pragma once
// Auto-completion of the name being typed at the end of an expression field.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::expr {

// The names (the given ones, then the built-in functions) that extend the name being typed at the end
// of `text`, sorted in byte order without repeats; empty when no name is being typed.
std::vector<std::string> expression_completions(std::string_view text,
                                                std::span<const std::string> names);

// `text` with the name being typed at its end replaced by `candidate` (appended when there is none).
std::string apply_completion(std::string_view text, std::string_view candidate);

}  // namespace vx::expr
