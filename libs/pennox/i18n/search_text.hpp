#pragma once
// The one text normalisation of every search of the window: commands, features, tools, materials.
// Case and the common French accents do not count, so "dépouille", "DEPOUILLE" and "depouille" all find
// "Depouille".
#include <string>
#include <string_view>

namespace vx::i18n {

// Appends `c`, with à â ä ç è é ê ë î ï ô ö ù û ü replaced by their base letter; the caller lower-cases first.
void fold_accent(std::string& out, char32_t c);

// Each code point lower-cased (ASCII letters below U+00C0, the full Unicode mapping from there on), then
// folded. Bytes that are not UTF-8 are kept as they are.
std::string normalize_search_text(std::string_view text);

// A typed query: trimmed of white space at both ends, then normalised; empty means "search nothing".
std::string search_query(std::string_view typed);

// True when the normalised label contains `query`, a text that `search_query` made.
bool search_matches(std::string_view label, std::string_view query);

}  // namespace vx::i18n
