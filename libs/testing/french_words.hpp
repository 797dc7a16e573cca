#pragma once
// Words that show a text was left in French, for the tests that check the English half of the texts.
#include <cctype>
#include <initializer_list>
#include <string_view>

namespace vx::testing {

// Common words of the French texts of the tools: refusals, notes and the catalogue's descriptions.
inline constexpr std::string_view kFrenchWords[] = {
    "inconnu",  "inconnue", "introuvable", "attendu",   "attendue", "attendus", "manquant", "manquante",
    "invalide", "aucun",    "aucune",      "n'est pas", "au moins", "esquisse", "piece",    "arete",
    "corps",    "fonction", "contrainte",  "composant", "sans",     "avec",     "pour",     "impossible :"};

// The first of `words` that stands alone in `text` (not inside a longer word or a name such as Corps1),
// or an empty view. Matching is exact: the French texts are written without accents, in lower case.
inline std::string_view french_word(std::string_view text, std::initializer_list<std::string_view> more = {}) {
  const auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  const auto alone = [&](std::string_view word) {
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1))
      if ((at == 0 || !letter(text[at - 1])) && (at + word.size() == text.size() || !letter(text[at + word.size()])))
        return true;
    return false;
  };
  for (std::string_view word : kFrenchWords)
    if (alone(word)) return word;
  for (std::string_view word : more)
    if (alone(word)) return word;
  return {};
}

}  // namespace vx::testing
