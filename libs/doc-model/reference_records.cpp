/*
 * Turns a stored mate reference into the form in use, moving the path and element out of the
 * by-value argument; `face` is ignored when `element` is present.
 */
#include "doc-model/reference_records.hpp"

#include "pennox/i18n/text.hpp"

namespace vx::doc {

std::expected<MateRef, std::string> mate_ref_from_data(MateRefData data) {
    if (data.element) return MateRef{std::move(data.path), std::move(*data.element)};
    if (data.face) return MateRef{std::move(data.path), mate_element::Face{std::move(*data.face)}};
    return std::unexpected(std::string(i18n::model("element de contrainte manquant", "missing mate element")));
}

}  // namespace vx::doc
