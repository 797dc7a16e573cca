#pragma once
// The short-array folding of document files (fold_short_arrays in record/printer.hpp) done inside the
// text itself, which ends as fold_short_arrays(text) would return it, without a second copy of a large
// text alive at once: the folded text is never longer than a JSON text's own lines.
#include <string>

namespace vx::record {

void fold_short_arrays_in_place(std::string& text);

}  // namespace vx::record
