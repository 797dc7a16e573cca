/*
 * Turns a reading error's message and path into a sentence, built once in French and once in
 * English. The message is matched against known prefixes and split into what was found and what
 * was expected, and each half is reworded by text comparison. The path is cut at its dots into
 * list items and field names and appended in brackets. Wording that matches no known form passes
 * through unchanged, so an unfamiliar message still reaches the reader. Nothing is kept between
 * calls; the language travels in a small value handed to each helper.
 */
#include "persist/record_words.hpp"

#include <string>
#include <utility>
#include <vector>

namespace vx::persist {

namespace {

struct Words {
  bool english = true;
  std::string pick(std::string_view fr, std::string_view en) const { return std::string(english ? en : fr); }
};

// The text between the first pair of backticks after `head`, when the message starts with it.
bool quoted_after(std::string_view message, std::string_view head, std::string& out) {
  if (!message.starts_with(head)) return false;
  // The search starts past the head, which ends in the opening backtick. In "missing field `unit`"
  // the head is 15 long, the closing backtick is found at 19, and the 4 characters between are
  // "unit".
  const std::size_t close = message.find('`', head.size());
  if (close == std::string_view::npos) return false;
  out = std::string(message.substr(head.size(), close - head.size()));
  return true;
}

// An empty text, a sign or a decimal point gives false, so a true result means at least one digit
// and nothing else.
bool digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A value as the engine describes what it found: "integer `3`", "string \"x\"", "map", "null".
std::string found_words(std::string_view v, const Words& w) {
  const auto ticked = [&](std::string_view head, std::string_view fr, std::string_view en, std::string& out) {
    // The size test keeps the head's own backtick from counting as the closing one: "integer `"
    // alone is refused, while "integer `3`" gives 11 - 9 - 1 = 1 character, "3". The output is
    // written only on a match.
    if (!v.starts_with(head) || v.size() < head.size() + 1 || v.back() != '`') return false;
    out = w.pick(fr, en) + std::string(v.substr(head.size(), v.size() - head.size() - 1));
    return true;
  };
  std::string out;
  if (ticked("integer `", "l'entier ", "the integer ", out) || ticked("floating point `", "le nombre ", "the number ", out) ||
      ticked("boolean `", "", "", out))
    return out;
  // The quotes stay around the value: what follows the 7 characters of "string " is copied as it
  // is.
  if (v.starts_with("string ")) return w.pick("le texte ", "the text ") + std::string(v.substr(7));
  if (v == "map") return w.pick("un objet", "an object");
  if (v == "sequence") return w.pick("une liste", "a list");
  if (v == "unit" || v == "unit variant") return w.pick("un nom seul", "a bare name");
  return std::string(v);
}

// "a list of 3 values", "a list of 1 value".
std::string list_of(std::string_view count, const Words& w) {
  // The count is compared as text, so only "1" takes the singular and "0" gives "0 values".
  return w.pick("une liste de ", "a list of ") + std::string(count) +
         (count == "1" ? w.pick(" valeur", " value") : w.pick(" valeurs", " values"));
}

// What the engine expected: "usize", "a sequence", "struct PrimitiveFeature", "a tuple of size 3".
std::string expected_words(std::string_view v, const Words& w) {
  if (v == "usize" || v == "u8" || v == "u16" || v == "u32" || v == "u64")
    return w.pick("un entier positif ou nul", "a whole number of 0 or more");
  if (v == "i8" || v == "i16" || v == "i32" || v == "i64" || v == "isize") return w.pick("un entier", "an integer");
  if (v == "f32" || v == "f64") return w.pick("un nombre", "a number");
  if (v == "a string" || v == "a character") return w.pick("un texte", "a text");
  if (v == "a sequence") return w.pick("une liste", "a list");
  if (v == "a boolean" || v == "bool") return w.pick("true ou false", "true or false");
  if (v.starts_with("struct ") || v == "newtype variant" || v == "struct variant" || v == "map")
    return w.pick("un objet", "an object");
  if (v == "tuple variant") return w.pick("une liste", "a list");
  if (v == "string or map") return w.pick("un nom ou un objet", "a name or an object");
  if (v == "map with a single key") return w.pick("un objet d'une seule cle", "an object of a single key");
  if (v == "unit") return w.pick("un nom seul", "a bare name");
  if (v == "variant identifier") return w.pick("un nom de genre", "the name of a kind");
  // Both heads must be followed by digits alone: "a tuple of size 3" becomes "a list of 3 values".
  // Anything else goes on to the later forms and, in the end, comes back as it was.
  for (std::string_view head : {"a tuple of size ", "an array of length "})
    if (v.starts_with(head) && digits(v.substr(head.size()))) return list_of(v.substr(head.size()), w);
  if (const std::size_t space = v.find(' '); space != std::string_view::npos && digits(v.substr(0, space)) &&
                                             v.substr(space) == " elements in sequence")
    return list_of(v.substr(0, space), w);
  // A list too long for the record written as one.
  if (v == "fewer elements in array") return w.pick("une liste plus courte", "a shorter list");
  if (v == "any valid JSON value") return w.pick("une valeur JSON", "a JSON value");
  return std::string(v);
}

// "X where Y is expected", in French "X au lieu d'Y".
std::string instead_of(const std::string& found, const std::string& expected, const Words& w) {
  if (w.english) return found + " where " + expected + " is expected";
  // French shortens "de" before a vowel: "un entier" gives "au lieu d'un entier", "true ou false"
  // gives "au lieu de true ou false". The test on empty comes first because front() needs a
  // character.
  const bool vowel = !expected.empty() && std::string_view("aeiouy").find(expected.front()) != std::string_view::npos;
  return found + (vowel ? " au lieu d'" : " au lieu de ") + expected;
}

std::string what_words(std::string_view m, const Words& w) {
  std::string name;
  if (quoted_after(m, "missing field `", name)) return w.pick("champ manquant : ", "missing field: ") + name;
  if (quoted_after(m, "duplicate field `", name)) return w.pick("champ donne deux fois : ", "field given twice: ") + name;
  if (quoted_after(m, "unknown field `", name)) return w.pick("champ inconnu : ", "unknown field: ") + name;
  if (quoted_after(m, "unknown variant `", name)) return w.pick("genre inconnu : ", "unknown kind: ") + name;
  for (std::string_view head : {"invalid type: ", "invalid value: "})
    if (m.starts_with(head)) {
      const std::string_view rest = m.substr(head.size());
      // The split is at the last ", expected ", because a text found in the file may hold the same
      // words itself. The separator is 11 characters long, hence the offset below.
      const std::size_t split = rest.rfind(", expected ");
      if (split == std::string_view::npos) break;
      return instead_of(found_words(rest.substr(0, split), w), expected_words(rest.substr(split + 11), w), w);
    }
  if (m.starts_with("invalid length ")) {
    const std::string_view rest = m.substr(15);
    // Here the first separator will do, since what stands before it must be digits only.
    const std::size_t split = rest.find(", expected ");
    if (split != std::string_view::npos && digits(rest.substr(0, split))) {
      // A record written as a list of its fields: "struct Parameter with 3 elements".
      const std::string_view expected = rest.substr(split + 11);
      const std::size_t with = expected.find(" with ");
      if (expected.starts_with("struct ") && with != std::string_view::npos) {
        // For "struct Parameter with 3 elements" the word "with" is matched at 16, the count
        // starts at 22 and ends at the next space, giving "3". A count that is not a number falls
        // back to the general wording, "an object".
        const std::string_view count = expected.substr(with + 6, expected.find(' ', with + 6) - (with + 6));
        if (digits(count)) return instead_of(list_of(rest.substr(0, split), w), list_of(count, w), w);
      }
      return instead_of(list_of(rest.substr(0, split), w), expected_words(expected, w), w);
    }
  }
  if (m.starts_with("data did not match any variant of untagged enum "))
    return w.pick("valeur d'aucune des formes admises", "a value of none of the forms accepted");
  return std::string(m);
}

// The list items the path goes through, in words ("part 1, feature 3"), then the fields within the last
// one ("at kind.Primitive.shape.Box").
std::string place_words(std::string_view path, const Words& w) {
  // The names are compared exactly with the list's name in the path. Each noun ends in a space
  // because the number is appended directly to it.
  static constexpr struct {
    std::string_view list, fr, en;
  } nouns[] = {
      {"parts", "la piece ", "part "},           {"features", "la fonction ", "feature "},
      {"parameters", "le parametre ", "parameter "}, {"drawings", "le dessin ", "drawing "},
      {"sheets", "la feuille ", "sheet "},       {"views", "la vue ", "view "},
      {"components", "le composant ", "component "}, {"assemblies", "l'assemblage ", "assembly "},
      {"bodies", "le corps ", "body "},          {"files", "le fichier joint ", "embedded file "},
      {"done", "l'etape annulable ", "undo step "}, {"undone", "l'etape retablissable ", "redo step "},
      {"blobs", "la forme stockee ", "stored shape "},
  };
  // `items` holds finished phrases, `fields` the dotted names met since the last list item. For
  // "parts[0].features[2].kind.Box" the items become "part 1" and "feature 3", and "kind.Box" is
  // left in `fields` to close the sentence with "at kind.Box".
  std::vector<std::string> items;
  std::string fields;
  bool in_document = false;
  while (!path.empty()) {
    const std::size_t dot = path.find('.');
    std::string_view step = path.substr(0, dot);
    // Without a further dot the path becomes empty, which ends the loop after this step.
    path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
    const std::size_t open = step.find('[');
    const std::string_view name = step.substr(0, open);
    if (open == std::string_view::npos || !step.ends_with("]")) {
      // Only a leading "document" is dropped; further down the path it counts as an ordinary field
      // name.
      if (name == "document" && items.empty() && fields.empty()) {
        in_document = true;
        continue;
      }
      if (!fields.empty()) fields += '.';
      fields += std::string(step);
      continue;
    }
    // Each index of a list of lists ("profiles[0][1]") counts from 1 as the others.
    std::string numbers;
    // The step ends in "]", so while anything is left a closing bracket is found. "[0][1]" gives
    // "1/2".
    for (std::string_view rest = step.substr(open); rest.size() > 2 && rest.front() == '[';) {
      const std::size_t close = rest.find(']');
      const std::string_view index = rest.substr(1, close - 1);
      if (!numbers.empty()) numbers += '/';
      // At most 18 digits are converted, which fits 64 bits even after adding 1; a longer or
      // non-numeric index is shown as written.
      numbers += digits(index) && index.size() < 19 ? std::to_string(std::stoull(std::string(index)) + 1) : std::string(index);
      rest = rest.substr(close + 1);
    }
    std::string noun;
    for (const auto& n : nouns)
      if (n.list == name) noun = w.pick(n.fr, n.en);
    // A list without a noun of its own takes the waiting fields into its name: "shape.profiles[0]"
    // reads "shape.profiles, item 1". Before a known list the waiting fields become a phrase of
    // their own. Either way they are used up, so they are cleared next.
    if (noun.empty())
      noun = (fields.empty() ? std::string() : fields + ".") + std::string(name) + w.pick(", element ", ", item ");
    else if (!fields.empty())
      items.push_back(w.pick("en ", "at ") + fields);
    fields.clear();
    items.push_back(noun + numbers);
  }
  if (!fields.empty()) items.push_back(w.pick("en ", "at ") + fields);
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  // An empty path adds nothing, while "document" alone still names the document as the place.
  if (out.empty()) return in_document ? w.pick(" (dans le document)", " (in the document)") : out;
  return w.pick(" (dans ", " (in ") + out + ")";
}

std::string words(std::string_view message, std::string_view path, bool english) {
  const Words w{english};
  std::string out = what_words(message, w) + place_words(path, w);
  // "dans en active" reads as "en active": a path of fields only needs no "in".
  for (std::string_view from : {std::string_view(" (dans en "), std::string_view(" (in at ")}) {
    // For "document.active" the place arrives as " (in at active)" and leaves as " (at active)". A
    // path that starts with a list item, such as " (in part 1, at name)", does not match and keeps
    // its "in".
    if (const std::size_t at = out.find(from); at != std::string::npos)
      out.replace(at, from.size(), english ? " (at " : " (en ");
  }
  return out;
}

}  // namespace

// The French text goes first in the pair, the English one second.
i18n::TextPair record_error_words(std::string_view message, std::string_view path) {
  return {words(message, path, false), words(message, path, true)};
}

}  // namespace vx::persist
