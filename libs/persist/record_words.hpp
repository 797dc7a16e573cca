#pragma once
// The record engine's reading errors ("missing field `unit`" at "document.parameters[0]") in words a
// user reads, in both languages: "champ manquant : unit (dans le parametre 1)" / "missing field: unit (in
// parameter 1)". The engine's own texts stay as they are for the callers that rely on them.
#include <string_view>

#include "pennox/i18n/text.hpp"

namespace vx::persist {

i18n::TextPair record_error_words(std::string_view message, std::string_view path);

}  // namespace vx::persist
