#pragma once
// The refusal of an import that would join more solids than one boolean takes, or that gives more solids
// than an import takes at all, as the application tells it from other failures.
#include <string>
#include <string_view>

#include "kernel/traits/build_error.hpp"

namespace vx::features {

// Whether a feature's failure text, in either language, is one of those refusals: it stands until the
// user chooses otherwise, never switched to a new body on the user's behalf.
bool is_import_join_refusal(std::string_view text);

// The text of a failed read for an import: the refusal of a file whose scan counts too many solids as it
// is written, as the count of a file read says it; any other failure in its kind's words.
std::string import_read_error_text(const kernel::traits::BuildError& error);

}  // namespace vx::features
