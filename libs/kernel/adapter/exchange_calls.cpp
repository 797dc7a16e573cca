/*
 * Reads STEP, IGES and STL files into owned shapes, fills the writer used for export, and words
 * the reason of a failed read in French or English. import_model and read_stl take the same path:
 * screen the file, run the kernel's reader through run_on_reader_stack, then hand the shapes over
 * or choose the most precise reason at hand. An empty text from one reason helper is the callers'
 * cue to ask the next, so a helper with nothing to tell must return an empty string and not a
 * vague sentence.
 */
#include "kernel/adapter/exchange_calls.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>

#include "kernel/adapter/file_guard.hpp"
#include "kernel/adapter/messages.hpp"
#include "kernel/adapter/step_lists.hpp"
#include "kernel/exchange/stl_reader.hpp"
#include "kernel/exchange/xde_reader.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::kernel::adapter {

namespace exchange = kernel::exchange;

namespace {

// Owned takes its name as a type, so the text is wrapped in a struct with a static member.
struct XdeReaderName { static constexpr std::string_view value = "VextrelXdeReader"; };
using XdeReaderHandle = kernel::bridge::Owned<std::unique_ptr<exchange::VextrelXdeReader>, XdeReaderName>;

// Saturating conversions of the list's numbers: NaN and negatives give 0 counts.
std::uint64_t to_count(double value) {
  // Written as a negated comparison because NaN fails every comparison: `value <= 0.0` would let
  // NaN through to the cast.
  if (!(value > 0.0)) return 0;
  // The literal rounds to 2^64 as a double, the first value that does not fit. Casting a double
  // outside the target's range is undefined, so the limit is answered before the cast. Fractions
  // are cut off: 2.9 gives 2.
  if (value >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

std::int32_t to_int32(double value) {
  // NaN would pass both range tests below and reach the cast, so it is answered first.
  if (std::isnan(value)) return 0;
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

// The kernel's account of a failed read as a user may read it: without the memory addresses it quotes
// (which tell nothing and change with every run) and no longer than a few lines, however much of the
// file it repeats.
constexpr std::size_t kLongestReason = 400;
// Copies the text byte by byte and skips each address on the way. Both the kernel's general
// account and its words on a single entity pass through here before they are shown.
std::string readable_kernel_text(std::string_view text) {
  std::string out;
  // The loop may add one byte beyond the limit, and that extra byte is how the code below knows
  // that text was left over. A result of exactly 400 bytes comes back whole; one that reaches 401
  // is cut and gets the dots.
  for (std::size_t k = 0; k < text.size() && out.size() <= kLongestReason;) {
    // An address is "0x" with at least one hexadecimal digit after it, and no letter or digit just
    // before it, so "a0x1f" inside a word stays. The casts to unsigned char are needed because
    // isxdigit and isalnum are undefined for negative values, which bytes above 0x7F may give.
    if (text[k] == '0' && k + 2 < text.size() && (text[k + 1] == 'x' || text[k + 1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[k + 2])) &&
        (k == 0 || !std::isalnum(static_cast<unsigned char>(text[k - 1])))) {
      // Skips the prefix and all digits, then takes back the spaces already written before the
      // address, so no double space is left: "at 0x7ffe in" becomes "at in".
      k += 2;
      while (k < text.size() && std::isxdigit(static_cast<unsigned char>(text[k]))) ++k;
      while (!out.empty() && out.back() == ' ') out.pop_back();
      continue;
    }
    const char c = text[k++];
    // Line breaks, tabs and other control characters become spaces, which keeps the reason on one
    // line. The cast keeps bytes above 0x7F, parts of accented characters, from being taken for
    // control characters.
    out += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
  }
  if (out.size() > kLongestReason) {
    // Steps back while the first byte to be dropped is a UTF-8 continuation byte (10xxxxxx), so
    // that a character of several bytes is removed whole and not cut in the middle. Reading
    // out[cut] is within bounds, as the text is longer than the limit here.
    std::size_t cut = kLongestReason;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    out += "...";
  }
  return out;
}

// The kernel's account of a failed read in the model language: its own English words as it gives them,
// or in French what its syntax errors say (the line, and that the text does not even start as a STEP
// file does); empty when nothing of it can be told in French.
std::string kernel_reason(std::string_view text) {
  // The addresses go first, so the search for "Line " and the English answer both work on the
  // shortened text. What stands beyond the length limit cannot be found any more.
  const std::string readable = readable_kernel_text(text);
  if (i18n::model_english() || readable.empty()) return readable;
  constexpr std::string_view line_word = "Line ";
  const std::size_t at = readable.find(line_word);
  if (at == std::string::npos || readable.find("syntax", at) == std::string::npos) return {};
  std::size_t end = at + line_word.size();
  while (end < readable.size() && std::isdigit(static_cast<unsigned char>(readable[end]))) ++end;
  // "Line " without a number gives no place to name, so nothing is told.
  if (end == at + line_word.size()) return {};
  const std::string line = readable.substr(at + line_word.size(), end - at - line_word.size());
  // Tested before the general syntax answer, because this message too holds a line and the word
  // "syntax" and would otherwise get the less precise sentence.
  if (readable.find("expecting STEP", at) != std::string::npos)
    return "ligne " + line + " : ce n'est pas un fichier STEP (en-tete ISO-10303-21 attendu)";
  return "ligne " + line + " : syntaxe STEP incorrecte";
}

// Where the kernel's reader stopped, when it said nothing.
std::string stop_reason(exchange::VextrelXdeReader::Stop stop, bool iges) {
  using Stop = exchange::VextrelXdeReader::Stop;
  // The last source of a reason in import_model, so each case has words. ReadingFile alone depends
  // on the format, since it names the reader.
  switch (stop) {
    case Stop::ReadingFile:
      return iges ? pick({"le lecteur IGES ne reconnait pas le contenu du fichier",
                          "the IGES reader does not recognise the file's content"})
                  : pick({"le lecteur STEP ne reconnait pas le contenu du fichier",
                          "the STEP reader does not recognise the file's content"});
    case Stop::Transfer:
      return pick({"la conversion des entites du fichier en formes a echoue",
                   "converting the file's entities into shapes failed"});
    case Stop::NoBody:
      return pick({"le fichier ne contient aucune forme", "the file holds no shape"});
    case Stop::Repair:
      return pick({"la reparation des pieces lues a echoue", "healing the parts read failed"});
    // Neither value tells of a stage a user could act on, so both fall to the general sentence
    // after the switch.
    case Stop::None:
    case Stop::Fault:
      break;
  }
  return pick({"le lecteur du noyau a echoue sur ce fichier (faute interne)",
               "the kernel's reader failed on this file (internal fault)"});
}

// Why a path is no file the scan may read: no such path, a folder, a pipe or device, too large.
std::string unreadable_reason(std::string_view path) {
  // Looks at the path afresh, as the scan reports only that it was not readable. The tests run
  // from the path to its content: existence, kind, size, permission. stat and access need a
  // terminated string, which a string_view does not promise, hence the copies.
  struct stat info {};
  if (::stat(std::string(path).c_str(), &info) != 0) return file_failure_words(errno);
  // stat succeeds on a folder, so errno holds nothing useful; EISDIR is passed by hand to get the
  // system's kind of wording. It comes before the regular-file test, which a folder would also
  // fail.
  if (S_ISDIR(info.st_mode)) return file_failure_words(EISDIR);
  if (!S_ISREG(info.st_mode)) return pick({"pas un fichier ordinaire", "not a regular file"});
  if (static_cast<std::uint64_t>(info.st_size) > model_file_size_limit())
    return std::to_string(info.st_size) + pick({" octets, plus que la limite de ", " bytes, more than the limit of "}) +
           std::to_string(model_file_size_limit());
  if (::access(std::string(path).c_str(), R_OK) != 0) return file_failure_words(errno);
  // Reached when the path passes every test above although the scan could not read it, for
  // instance because the file changed in between.
  return pick({"fichier illisible", "the file cannot be read"});
}

// An IGES entity refused for its references, with the line of its directory entry when it is known.
std::string iges_entity_refusal(std::uint64_t line, std::uint64_t number, std::uint32_t type,
                                exchange::IgesReferenceFault::Kind kind) {
  using Kind = exchange::IgesReferenceFault::Kind;
  std::string out = line > 0 ? pick({"ligne ", "line "}) + std::to_string(line) + pick({" : l'entite ", ": entity "})
                             : pick({"entite ", "entity "});
  out += std::to_string(number) + " (type " + std::to_string(type) + ")";
  switch (kind) {
    case Kind::Loop:
      return out + pick({" se reference elle-meme (directement ou par d'autres entites)",
                         " refers back to itself (directly or through other entities)"});
    case Kind::TooDeep:
      return out + pick({" imbrique plus de ", " nests more than "}) + std::to_string(kIgesNestingLimit) +
             pick({" niveaux d'entites", " levels of entities"});
    case Kind::TooMany:
      return out + pick({" se deploie en plus de ", " unfolds into more than "}) +
             std::to_string(kIgesOccurrenceLimit) + pick({" occurrences", " occurrences"});
  }
  return out;
}

// The entity an IGES transfer made no shape of, and the kernel's words for why when it gave any (in
// English only: they are its own).
std::string iges_transfer_reason(const exchange::VextrelXdeReader::IgesTransferFault& fault) {
  std::string out = pick({"l'entite ", "entity "}) + std::to_string(fault.entity) + " (type " + std::to_string(fault.type);
  // Form 0 is left out of the text: type 144 with form 0 reads "(type 144)", with form 2 "(type
  // 144, form 2)". The closing parenthesis is added afterwards in both cases.
  if (fault.form != 0) out += pick({", forme ", ", form "}) + std::to_string(fault.form);
  out += ")";
  out += pick({" n'a pas pu etre convertie en forme par le noyau", " could not be converted into a shape by the kernel"});
  if (i18n::model_english() && !fault.message.empty()) out += " (" + readable_kernel_text(fault.message) + ")";
  return out;
}

// A fault of a STEP file's syntax or structure, where it stands.
std::string step_syntax_reason(const StepSyntaxFault& fault) {
  using Kind = StepSyntaxFault::Kind;
  const std::string at = pick({"ligne ", "line "}) + std::to_string(fault.line) + pick({" : ", ": "});
  const std::string quoted = " (" + fault.text + ")";
  // `fault.other` changes its meaning with the kind: an earlier line for UnclosedParenthesis,
  // SecondData and Duplicate, the number of the missing instance for Undefined. `fault.text` is
  // either the offending text, shown in parentheses, or the subject of the sentence.
  switch (fault.kind) {
    case Kind::NotStep:
      if (fault.line == 0) return pick({"le fichier est vide", "the file is empty"});
      return at + pick({"ce n'est pas un fichier STEP (en-tete ISO-10303-21 attendu)",
                        "not a STEP file (ISO-10303-21 header expected)"});
    case Kind::BadName:
      return at + pick({"nom d'instance mal forme, # suivi de chiffres attendu", "malformed instance name, # and digits expected"}) +
             quoted;
    case Kind::NameOutOfRange:
      return at + pick({"numero d'instance hors limites (1 a 2147483647)", "instance number out of range (1 to 2147483647)"}) +
             quoted;
    case Kind::UnclosedEnumeration:
      return at + pick({"enumeration sans point final", "enumeration without its closing point"}) + quoted;
    case Kind::StrayWord:
      return at + pick({"texte inattendu a cet endroit", "unexpected text here"}) + quoted;
    case Kind::NoCoordinates:
      return at + pick({"point ou direction sans coordonnees", "a point or direction without coordinates"});
    case Kind::EmptyInstance:
      return at + fault.text + pick({" ne contient aucune entite", " holds no entity"});
    case Kind::UnclosedParenthesis:
      return at + pick({"';' avant que les parentheses ouvertes ligne ", "';' before the parentheses opened on line "}) +
             std::to_string(fault.other) + pick({" soient fermees", " are closed"});
    case Kind::UnclosedString:
      return at + pick({"chaine ouverte ici et jamais fermee", "a string opened here is never closed"});
    case Kind::LongString:
      return at + pick({"chaine de plus de ", "a string of more than "}) + std::to_string(kStepLongestString) +
             pick({" caracteres", " characters"});
    case Kind::UnclosedComment:
      return at + pick({"commentaire ouvert ici et jamais ferme", "a comment opened here is never closed"});
    case Kind::Undefined:
      return at + fault.text + pick({" fait reference a #", " refers to #"}) + std::to_string(fault.other) +
             pick({", qui n'est pas defini", ", which is not defined"});
    case Kind::ControlCharacter:
      return at + pick({"caractere de controle ", "control character "}) + fault.text +
             pick({" dans le texte du fichier", " in the file's text"});
    case Kind::SecondParameters:
      return at + fault.text + pick({" a une seconde liste de parametres", " has a second list of parameters"});
    case Kind::SecondData:
      return at + pick({"seconde section DATA (la premiere ouverte ligne ", "a second DATA section (the first opened on line "}) +
             std::to_string(fault.other) + ")";
    case Kind::Duplicate:
      return at + fault.text + pick({" est defini une seconde fois (d'abord ligne ", " is defined a second time (first on line "}) +
             std::to_string(fault.other) + ")";
  }
  return {};
}

// A failure the kernel's parse left on an entity or the file: the parameter it names when it names one.
std::string step_check_reason(std::string_view path, const exchange::VextrelXdeReader::StepCheckFault& fault) {
  // Without a positive instance number the fault belongs to the file as a whole. The kernel's
  // words may come back empty, in French above all, and the general sentence then takes their
  // place.
  if (fault.instance <= 0) {
    std::string reason = kernel_reason(fault.message);
    return reason.empty() ? pick({"le lecteur STEP refuse la syntaxe du fichier", "the STEP reader refuses the file's syntax"})
                          : reason;
  }
  std::string out;
  // The reader gives the instance number only, so its line is looked up in the file. When it is
  // not found the text simply begins at "#".
  if (const auto line = step_instance_line(path, static_cast<std::uint64_t>(fault.instance)))
    out = pick({"ligne ", "line "}) + std::to_string(*line) + pick({" : ", ": "});
  out += "#" + std::to_string(fault.instance);
  // The kernel's words name a parameter as "Parameter n0.5 (same_sense) : ...".
  const std::string_view message = fault.message;
  constexpr std::string_view head = "Parameter n0.";
  // From "Parameter n0.5 (same_sense) : ..." on instance 120 the digits give "5", the bracket adds
  // " (same_sense)", and the English answer is "#120: parameter 5 (same_sense) does not hold a
  // value of the kind expected", after the line if known. Only the first such mention is used.
  if (const std::size_t at = message.find(head); at != std::string_view::npos) {
    std::size_t end = at + head.size();
    while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
    std::string parameter(message.substr(at + head.size(), end - at - head.size()));
    // No digits after the head means no parameter to name; the general sentence below is used
    // then.
    if (!parameter.empty()) {
      // `end` is at most the message's length, so substr gives a short or empty string at the end
      // of the text and does not throw. A bracket that is never closed is left out.
      if (message.substr(end, 2) == " (") {
        const std::size_t close = message.find(')', end);
        if (close != std::string_view::npos) parameter += std::string(message.substr(end, close + 1 - end));
      }
      return out + pick({" : le parametre ", ": parameter "}) + parameter +
             pick({" n'a pas une valeur du type attendu", " does not hold a value of the kind expected"});
    }
  }
  out += pick({" : l'entite ne peut pas etre lue telle qu'elle est ecrite", ": the entity cannot be read as written"});
  // The kernel's words are English, so a French text goes without them.
  if (i18n::model_english() && !message.empty()) out += " (" + readable_kernel_text(message) + ")";
  return out;
}

// How a STEP file's sections fall short, when the kernel failed on it.
std::string step_outline_reason(const StepOutline& outline) {
  using Fault = StepOutline::Fault;
  const std::string last = std::to_string(outline.last_line);
  // import_model asks for this only when the fault is not None. The last line is given for each
  // missing section or end mark, because that is where a file cut short breaks off.
  switch (outline.fault) {
    case Fault::NoHeader:
      return pick({"aucune section HEADER (le fichier se termine ligne ", "no HEADER section (the file ends on line "}) +
             last + ")";
    case Fault::Unclosed:
      return pick({"la section ", "the "}) + outline.section + pick({" ouverte ligne ", " section opened on line "}) +
             std::to_string(outline.opened) +
             pick({" n'est pas fermee : ENDSEC; manque, le fichier se termine ligne ",
                   " is not closed: ENDSEC; is missing, the file ends on line "}) +
             last;
    case Fault::NoData:
      return pick({"aucune section DATA (le fichier se termine ligne ", "no DATA section (the file ends on line "}) +
             last + ")";
    case Fault::NoEnd:
      return pick({"le fichier se termine ligne ", "the file ends on line "}) + last +
             pick({" sans END-ISO-10303-21;", " without END-ISO-10303-21;"});
    case Fault::NoInstance: return pick({"la section DATA ne contient aucune entite", "the DATA section holds no entity"});
    case Fault::None: break;
  }
  return {};
}

// What is wrong with an IGES file's records or one of its entities, where.
std::string iges_fault_reason(const IgesFault& fault) {
  using Kind = IgesFault::Kind;
  // The kinds that concern a record or the whole file are answered one by one before `entity` is
  // built, since they have no entity to name. `value` and `limit` are read per kind, in general as
  // what was found and what it is compared with.
  const std::string at = pick({"ligne ", "line "}) + std::to_string(fault.line) + pick({" : ", ": "});
  if (fault.kind == Kind::SectionOrder)
    return at + pick({"enregistrement de la section ", "a record of section "}) + std::string(1, fault.section) +
           pick({" apres la section ", " after section "}) + std::string(1, fault.after) +
           pick({" (ordre attendu S, G, D, P, T)", " (order expected S, G, D, P, T)"});
  if (fault.kind == Kind::Empty) return pick({"le fichier est vide", "the file is empty"});
  if (fault.kind == Kind::NoEntity)
    return pick({"le fichier ne contient aucune entite (sa section de repertoire D n'a aucun enregistrement)",
                 "the file holds no entity (its directory section D has no record)"});
  if (fault.kind == Kind::Columns) {
    const std::string line = std::to_string(fault.line);
    if (fault.value != 80)
      return pick({"la ligne ", "line "}) + line + pick({" a ", " has "}) + std::to_string(fault.value) +
             pick({" colonnes alors qu'un enregistrement IGES en a 80", " columns where an IGES record has 80"});
    return at + pick({"lettre de section ", "section letter "}) + std::string(1, fault.section) +
           pick({" en colonne ", " in column "}) + std::to_string(fault.limit) +
           pick({" alors qu'un enregistrement IGES l'a en colonne 73", " where an IGES record has it in column 73"});
  }
  if (fault.kind == Kind::HollerithOverrun)
    return at + pick({"la chaine Hollerith de ", "the Hollerith string of "}) + std::to_string(fault.value) +
           pick({" caracteres deborde de son champ", " characters runs past its field"});
  if (fault.kind == Kind::NegativeType)
    return at + pick({"type d'entite ", "entity type "}) + std::to_string(fault.value) +
           pick({" : un type d'entite IGES n'est jamais negatif", ": an IGES entity type is never negative"});
  // The two directions of the link disagree: `value` is the entry the parameter record names,
  // `limit` the entry the directory assigns it to.
  if (fault.kind == Kind::BackPointer)
    return at + pick({"l'enregistrement de parametres designe l'entree de repertoire ",
                      "the parameter record points back to directory entry "}) +
           std::to_string(fault.value) + pick({", le repertoire le donne a l'entree ", ", the directory gives it to entry "}) +
           std::to_string(fault.limit);
  if (fault.kind == Kind::SwallowedTerminator)
    return at + pick({"la chaine Hollerith de ", "the Hollerith string of "}) + std::to_string(fault.value) +
           pick({" caracteres englobe le ';' qui termine les parametres de l'entite ",
                 " characters takes in the ';' that ends the parameters of entity "}) +
           std::to_string(fault.limit);
  if (fault.kind == Kind::TerminateCount)
    return at + pick({"l'enregistrement de fin compte ", "the terminate record counts "}) + std::to_string(fault.value) +
           pick({" enregistrements de la section ", " records of section "}) + std::string(1, fault.section) +
           pick({", le fichier en a ", ", the file has "}) + std::to_string(fault.limit);
  // A negative value marks a sequence field that could not be read as a number; it must not be
  // printed as if it stood in the file. `limit` is the number expected there.
  if (fault.kind == Kind::Sequence)
    return at + pick({"numero de sequence ", "sequence number "}) +
           (fault.value < 0 ? pick({"illisible", "unreadable"}) : std::to_string(fault.value)) +
           pick({" dans la section ", " in section "}) + std::string(1, fault.section) + pick({", ", ", "}) +
           std::to_string(fault.limit) + pick({" attendu", " expected"});
  // From here on each remaining kind speaks of one entity, so the sentences share this beginning
  // with its line, number and type.
  const std::string entity = at + pick({"l'entite ", "entity "}) + std::to_string(fault.entity.number) + " (type " +
                             std::to_string(fault.entity.type) + ")";
  switch (fault.kind) {
    case Kind::Dangling:
      return entity + pick({" designe l'entree de repertoire ", " points to directory entry "}) +
             std::to_string(fault.value) + pick({", qui n'est pas une entite", ", which is no entity"});
    case Kind::CountBeyond:
      return entity + pick({" annonce ", " declares "}) + std::to_string(fault.value) +
             pick({" elements, ses parametres en contiennent ", " items, its parameters hold "}) +
             std::to_string(fault.limit);
    case Kind::TooFewParameters:
      return entity + pick({" a ", " has "}) + std::to_string(fault.value) + pick({" parametre(s), ", " parameter(s), "}) +
             std::to_string(fault.limit) + pick({" attendus", " expected"});
    case Kind::ParameterPointer:
      return entity + pick({" designe la ligne de parametres ", " points to parameter line "}) +
             std::to_string(fault.value) + pick({", la section P en a ", ", section P has "}) + std::to_string(fault.limit);
    case Kind::ParameterCount:
      return entity + pick({" compte ", " counts "}) + std::to_string(fault.value) +
             pick({" ligne(s) de parametres, ", " parameter line(s), "}) + std::to_string(fault.limit) +
             pick({" la designent en retour", " point back to it"});
    // These have all returned above. They are listed in place of a default so that the switch
    // names each kind, and a compiler that warns about unhandled enumerators can point out a new
    // one.
    case Kind::Empty:
    case Kind::NoEntity:
    case Kind::SectionOrder:
    case Kind::Sequence:
    case Kind::HollerithOverrun:
    case Kind::Columns:
    case Kind::NegativeType:
    case Kind::BackPointer:
    case Kind::SwallowedTerminator:
    case Kind::TerminateCount: break;
  }
  return {};
}

// Why the scan kept the file from the kernel; empty when it is no readable file (said by the caller).
std::string model_refusal_reason(const ModelFileScan& scan) {
  // Every finding of the scan has a line, so the prefix is written in one place.
  const auto at_line = [](std::uint64_t line) { return pick({"ligne ", "line "}) + std::to_string(line); };
  // The findings are tested in a fixed order and the first one set gives the reason. Moving a test
  // changes which fault a user hears of when a file has several.
  if (scan.non_finite)
    return at_line(scan.non_finite->line) + pick({" : nombre non fini (", ": number not finite ("}) +
           scan.non_finite->text + ")";
  if (scan.malformed)
    return at_line(scan.malformed->line) + pick({" : nombre mal forme (", ": malformed number ("}) +
           scan.malformed->text + ")";
  // The text kept for an overlong word is only its beginning, hence the dots after it.
  if (scan.too_long_word)
    return at_line(scan.too_long_word->line) + pick({" : mot de plus de ", ": a word of more than "}) +
           std::to_string(kStepLongestWord) + pick({" caracteres (", " characters ("}) +
           scan.too_long_word->text + "...)";
  if (scan.too_many_coordinates)
    return at_line(scan.too_many_coordinates->line) + pick({" : ", ": "}) +
           std::to_string(scan.too_many_coordinates->count) +
           pick({" coordonnees pour un point ou une direction (", " coordinates for a point or direction ("}) +
           std::to_string(scan.too_many_coordinates->limit) + pick({" au plus)", " at most)"});
  if (scan.cycle) {
    const std::string instance = "#" + std::to_string(scan.cycle->instance);
    return at_line(scan.cycle->line) + pick({" : ", ": "}) + instance +
           pick({" se reference lui-meme (directement ou par d'autres entites)",
                 " refers back to itself (directly or through other entities)"});
  }
  if (scan.syntax) return step_syntax_reason(*scan.syntax);
  if (scan.mapping) {
    // Three kinds share this prefix with line, instance and keyword. The first two return by
    // themselves; what is left is the number of occurrences.
    const StepMappingFault& m = *scan.mapping;
    std::string out = at_line(m.line) + pick({" : #", ": #"}) + std::to_string(m.instance) + " (" + m.keyword + ")";
    if (m.kind == StepMappingFault::Kind::UsesItself)
      return out + pick({" place un produit dans lui-meme (directement ou par d'autres assemblages)",
                         " places a product inside itself (directly or through other assemblies)"});
    if (m.kind == StepMappingFault::Kind::TooDeep)
      return out + pick({" imbrique plus de ", " nests more than "}) + std::to_string(kStepMappingLimit) +
             pick({" niveaux d'entites par ses elements places (MAPPED_ITEM)",
                   " levels of entities through its mapped items (MAPPED_ITEM)"});
    return out + pick({" se deploie en plus de ", " unfolds into more than "}) + std::to_string(kStepOccurrenceLimit) +
           pick({" occurrences par ses elements places (MAPPED_ITEM)", " occurrences through its mapped items (MAPPED_ITEM)"});
  }
  if (scan.too_deep)
    return at_line(*scan.too_deep) + pick({" : plus de ", ": more than "}) + std::to_string(kStepNestingLimit) +
           pick({" parentheses imbriquees", " nested parentheses"});
  if (scan.iges_fault) return iges_fault_reason(*scan.iges_fault);
  using Kind = exchange::IgesReferenceFault::Kind;
  // Loop comes first, then depth, then number, and the first entity present is reported. The array
  // pairs each optional entity with its kind so that one sentence builder serves all three.
  for (const auto& [entity, kind] : {std::pair{scan.iges_loop, Kind::Loop}, {scan.iges_too_deep, Kind::TooDeep},
                                     {scan.iges_too_many, Kind::TooMany}})
    if (entity) return iges_entity_refusal(entity->line, entity->number, entity->type, kind);
  return {};
}

}  // namespace

// Unpacks a flat list: the number of edges, then for each edge its curve type, a closed flag, a
// point count and three numbers per point. {1, 2, 0, 2, 0,0,0, 1,0,0} gives one open edge of type
// 2 with two points. A list that ends early gives the edges complete up to there.
std::vector<ImportedEdge> decode_free_edges(std::span<const double> list) {
  std::vector<ImportedEdge> edges;
  if (list.empty()) return edges;
  const std::uint64_t announced = to_count(list[0]);
  std::size_t at = 1;
  for (std::uint64_t e = 0; e < announced; ++e) {
    // `at` never passes the end of the list, so the unsigned subtraction cannot wrap. This test
    // also ends the loop for an absurd number of announced edges, as each edge takes at least
    // three numbers.
    if (list.size() - at < 3) break;
    ImportedEdge edge;
    edge.curve_type = to_int32(list[at]);
    // The flag travels as a double, 0 or 1, and is split halfway so that no exact comparison is
    // needed.
    edge.closed = list[at + 1] > 0.5;
    // The test that follows divides the numbers left by three instead of multiplying the count,
    // which could overflow when to_count has saturated. With 6 numbers left, 2 points pass and 3
    // end the decoding.
    const std::uint64_t points = to_count(list[at + 2]);
    at += 3;
    // The count is checked against what the list holds before anything is reserved.
    if (points > (list.size() - at) / 3) break;
    edge.points.reserve(static_cast<std::size_t>(points));
    for (std::uint64_t p = 0; p < points; ++p, at += 3) {
      edge.points.push_back(Point3{list[at], list[at + 1], list[at + 2]});
    }
    edges.push_back(std::move(edge));
  }
  return edges;
}

// Works in three stages: checks on the file itself, the kernel's read, and copying bodies and
// instances into the model. Each refusal gives the read error of the format, and fills `why` only
// when the caller passed one, so every use of it is guarded.
std::expected<ImportedModel, BindingError> import_model(std::string_view path, bool iges, bool parallel_repair,
                                                        double precision,
                                                        const kernel::bridge::StagedProgressFn& progress,
                                                        std::string* why, const ModelFileScan* scanned) {
  // Cleared at once, so that after a success no reason from an earlier call is left in it.
  if (why) why->clear();
  // Holds the scan made here for as long as the reference `scan` is used; a scan handed in by the
  // caller is used in place, and the file is not scanned again.
  std::optional<ModelFileScan> own;
  if (!scanned) own = scan_model_file(path, iges ? ModelFileKind::Iges : ModelFileKind::Step);
  const ModelFileScan& scan = scanned ? *scanned : *own;
  if (!scan.acceptable()) {
    // An unreadable file has no findings to word, so the path itself is examined in that case. A
    // string span, when there is one, is then put in front of whatever reason was found.
    if (why) *why = scan.readable ? model_refusal_reason(scan) : unreadable_reason(path);
    // A quote left out makes the string run on to the next one and the text after it misread, often far
    // below: the string's opening line leads, the fault seen after it follows.
    if (why && scan.string_span)
      *why = pick({"ligne ", "line "}) + std::to_string(scan.string_span->first) +
             pick({" : une chaine ouverte ici n'est fermee que ligne ", ": a string opened here is closed only on line "}) +
             std::to_string(scan.string_span->second) +
             pick({" (une apostrophe manque-t-elle ?), puis ", " (is a quote missing?), and then "}) + *why;
    return std::unexpected(iges ? BindingError::IgesReadFailed : BindingError::StepReadFailed);
  }
  // A separate pass over the path, made for STEP only and also when the caller brought its own
  // scan. It comes before the reader is created, so a refused list never reaches the kernel.
  if (!iges)
    if (const auto list = first_long_step_list(path)) {
      if (why)
        *why = pick({"ligne ", "line "}) + std::to_string(list->line) +
               pick({" : liste de plus de ", ": a list of more than "}) + std::to_string(kStepListLimit) +
               pick({" elements", " items"});
      return std::unexpected(BindingError::StepReadFailed);
    }
  // Lives until the function returns: after a failed run the branches below still ask it for what
  // it found.
  XdeReaderHandle reader(exchange::new_xde_reader());
  const kernel::bridge::KernelStagedProgress pair = kernel::bridge::model_read_progress(progress);
  // Set only when the lambda reaches its assignment. A run that is broken off leaves it false and
  // so goes to the failure branch, where `run` tells whether the stack was the cause.
  bool read = false;
  const ReaderRun run = run_on_reader_stack(
      [&] { read = reader.write()->read(path, iges, parallel_repair, precision, pair.entry, pair.context); });
  if (!read) {
    // The failure branch goes from the most precise finding to the vaguest, and the first that
    // applies returns. A shell shared by two solids names three instances, so it is asked for
    // first.
    if (const auto& shared = reader.read()->shared_shell(); shared && why) {
      *why = pick({"entite #", "entity #"}) + std::to_string(shared->solid) +
             pick({" : la coque #", ": shell #"}) + std::to_string(shared->shell) +
             pick({" borne deja le solide #", " already bounds solid #"}) + std::to_string(shared->first_solid);
      return std::unexpected(BindingError::StepReadFailed);
    }
    // A file cut short or without a section, which the kernel names by a line past its end; a fault it
    // finds on an entity is named first.
    if (const auto& fault = reader.read()->step_check_fault();
        !iges && scan.step_outline.fault != StepOutline::Fault::None && (!fault || fault->instance <= 0)) {
      // A fault on a real instance (number above 0) does not come here; it says more than the
      // outline and is left to the next test.
      if (why) *why = step_outline_reason(scan.step_outline);
      return std::unexpected(BindingError::StepReadFailed);
    }
    if (const auto& fault = reader.read()->step_check_fault(); fault) {
      // The path goes along because the fault names an instance and the line has to be looked up
      // in the file.
      if (why) *why = step_check_reason(path, *fault);
      return std::unexpected(BindingError::StepReadFailed);
    }
    if (const auto& refusal = reader.read()->iges_refusal(); refusal) {
      // The reader knows the entity but gives no line, and 0 leaves the line out of the text.
      if (why) *why = iges_entity_refusal(0, refusal->entity, refusal->type, refusal->kind);
      return std::unexpected(BindingError::IgesReadFailed);
    }
    if (const auto& fault = reader.read()->iges_transfer_fault(); fault && why) {
      *why = iges_transfer_reason(*fault);
      return std::unexpected(BindingError::IgesReadFailed);
    }
    // The kernel's own account of the fault says only where in memory it was.
    if (run.stack_exhausted && why) {
      *why = pick({"le lecteur a epuise sa pile en suivant les references du fichier (une boucle de references ou "
                   "une chaine trop longue)",
                   "the reader ran out of stack following the file's references (a loop of references or a chain "
                   "too long)"});
      return std::unexpected(iges ? BindingError::IgesReadFailed : BindingError::StepReadFailed);
    }
    // Three sources in turn: the kernel's words, for IGES the first line that is no IGES record,
    // and last the stage where the reader stopped. Each is asked only while `why` is still empty.
    if (why) {
      *why = kernel_reason(reader.read()->failure_reason());
      if (why->empty() && iges) {
        // Goes through the file once more, which is why it waits until the kernel has given no
        // usable words.
        if (const auto line = iges_first_foreign_line(path))
          *why = pick({"ligne ", "line "}) + std::to_string(*line) +
                 pick({" : enregistrement IGES attendu (lettre de section S, G, D, P ou T en colonne 73)",
                       ": IGES record expected (section letter S, G, D, P or T in column 73)"});
      }
      if (why->empty()) *why = stop_reason(reader.read()->stop(), iges);
    }
    return std::unexpected(iges ? BindingError::IgesReadFailed : BindingError::StepReadFailed);
  }
  // Borrowed from the handle, so the reader must stay alive while bodies and instances are copied
  // out.
  const exchange::VextrelXdeReader& r = *reader.read();
  ImportedModel model;
  // Declared outside the loop so that one buffer serves all bodies and its memory is reused.
  std::vector<double> edges;
  for (std::int32_t j = 0; j < r.body_count(); ++j) {
    kernel::model::Shape shape = r.body_shape(j);
    if (!shape) continue;
    ImportedBody body;
    std::array<double, 3> rgb{};
    // The colour is set only when the reader reports one, so a body without a colour is not
    // mistaken for a black one, which the zeros in `rgb` would suggest.
    if (r.body_color(j, rgb)) body.color = rgb;
    r.body_free_edges(j, edges);
    body.free_edges = decode_free_edges(edges);
    // `shape` is empty after the move; the calls below ask the reader by number and do not need
    // it.
    body.shape = ShapeHandle(std::move(shape));
    body.name = r.body_name(j);
    body.has_faces = r.body_has_faces(j);
    model.bodies.push_back(std::move(body));
  }
  for (std::int32_t k = 0; k < r.instance_count(); ++k) {
    ImportedInstance instance;
    r.instance_transform(k, instance.placement);
    const std::int32_t parent = r.instance_parent(k);
    const std::int32_t body = r.instance_body(k);
    // A negative number from the reader means that there is none, and the field then keeps its
    // initial state. It must not be stored as an index.
    if (parent >= 0) instance.parent = parent;
    if (body >= 0) instance.body = body;
    instance.name = r.instance_name(k);
    model.instances.push_back(std::move(instance));
  }
  // The shape of the whole model is optional: when the reader has none, the import still succeeds
  // and the field is left as it was.
  if (kernel::model::Shape whole = r.model_shape()) model.shape = ShapeHandle(std::move(whole));
  for (const auto& u : r.iges_unconverted()) model.unconverted.push_back({u.type, u.count});
  return model;
}

// Joins the entries into one line. An entry of 3 entities of type 5001 gives "IGES: 3 entity(ies)
// of type 5001, of a kind the reader does not know, left out". An empty list gives an empty text,
// so there is nothing to warn of.
std::string unconverted_warning(const std::vector<UnconvertedEntities>& unconverted) {
  std::string out;
  for (const UnconvertedEntities& u : unconverted) {
    // An empty `out` marks the first entry, which gets the format's name; later ones get only a
    // separator.
    out += out.empty() ? "IGES" + pick({" : ", ": "}) : "; ";
    out += std::to_string(u.count) + pick({" entite(s) de type ", " entity(ies) of type "}) + std::to_string(u.type) +
           pick({", d'un genre que le lecteur ne connait pas, laissee(s) de cote",
                 ", of a kind the reader does not know, left out"});
  }
  return out;
}

namespace {

// What was wrong with which facet or line, once the layout passed.
std::string stl_refusal_reason(const exchange::StlRefusal& refusal) {
  using Kind = exchange::StlRefusal::Kind;
  // Facet and line are both prepared, though a refusal uses at most one: binary layouts are
  // located by facet, text by line.
  const std::string facet = pick({"facette ", "facet "}) + std::to_string(refusal.facet);
  const std::string line = pick({"ligne ", "line "}) + std::to_string(refusal.line);
  switch (refusal.kind) {
    case Kind::None: return {};
    case Kind::CornerNotFinite: return facet + pick({" : un sommet n'est pas un nombre fini", ": a corner is not a finite number"});
    // The braces give the buffer a scope of its own, as a later case label may not jump past an
    // initialised variable. "%g" keeps at most six significant digits and an exponent, which fits
    // 32 characters: 2500000 is shown as 2.5e+06.
    case Kind::CornerOutOfRange: {
      char value[32];
      std::snprintf(value, sizeof value, "%g", refusal.value);
      return facet + pick({" : un sommet est trop loin (", ": a corner is too far out ("}) + value +
             pick({", limite 1e6)", ", limit 1e6)"});
    }
    case Kind::TextLine:
      return line + pick({" : ligne de facette, de boucle ou de sommet attendue",
                          ": a facet, loop or vertex line was expected"});
    case Kind::TextCutShort: return line + pick({" : le texte s'arrete avant \"endsolid\"", ": the text ends before \"endsolid\""});
    case Kind::NoArea: return pick({"aucune facette n'a d'aire (toutes degenerees)", "no facet has an area (all degenerate)"});
    case Kind::NoFacet: return pick({"le fichier annonce 0 facette", "the file announces 0 facets"});
    case Kind::TooManyFaces:
      return std::to_string(refusal.faces) + pick({" faces planes, plus que la limite de ", " flat faces, more than the limit of "}) +
             std::to_string(exchange::kStlFaceLimit);
  }
  return {};
}

// What is wrong with the file as a whole, before any facet is read.
std::string stl_layout_reason(const exchange::StlFileLayout& layout) {
  // The size in bytes is the one figure that nearly all the answers quote.
  const std::string bytes = std::to_string(layout.bytes);
  switch (layout.layout) {
    // The number of triangles the header announces does not agree with the number the size leaves
    // room for; both are shown with the size.
    case exchange::StlLayout::SizeMismatch:
      return pick({"taille incoherente : ", "inconsistent size: "}) + std::to_string(layout.announced) +
             pick({" triangles annonces, ", " triangles announced, "}) + std::to_string(layout.held) +
             pick({" contenus dans ", " held in "}) + bytes + pick({" octets", " bytes"});
    case exchange::StlLayout::TooShort:
      // An empty file is also too short, so it is told apart first to get the plainer sentence.
      if (layout.bytes == 0) return pick({"le fichier est vide", "the file is empty"});
      // Text shorter than a binary header: no facet fits in it.
      if (layout.solid)
        return pick({"STL texte de ", "text STL of "}) + bytes +
               pick({" octets, trop court pour contenir une facette", " bytes, too short to hold a facet"});
      // A binary STL begins with an 80-byte header and a 4-byte facet count, 84 bytes before the
      // first facet.
      return bytes + pick({" octets, moins qu'un en-tete de STL binaire (84 octets)",
                           " bytes, shorter than a binary STL header (84 bytes)"});
    case exchange::StlLayout::Unreadable:
      return pick({"pas un fichier ordinaire lisible", "not a readable regular file"});
    case exchange::StlLayout::Binary:
    case exchange::StlLayout::Ascii:
      // The layout itself is in order here, so only the size can still be wrong. If it is not, the
      // empty text tells read_stl to look for the reason in the facets.
      if (layout.bytes > model_file_size_limit())
        return bytes + pick({" octets, plus que la limite de ", " bytes, more than the limit of "}) +
               std::to_string(model_file_size_limit());
      return {};
  }
  return {};
}

}  // namespace

// Same pattern as import_model: a check of the file, the read on the reader's stack, then the
// shape or a reason. All failures give OperationFailed, so only `why` tells them apart.
std::expected<ShapeHandle, BindingError> read_stl(std::string_view path, double sewing_tolerance,
                                                  std::string* why, const kernel::bridge::StagedProgressFn& progress) {
  if (why) why->clear();
  if (!model_file_acceptable(path, ModelFileKind::Stl)) {
    // The layout is worked out here only when a reason is wanted, since the file has already been
    // refused.
    if (why) *why = stl_layout_reason(exchange::stl_file_layout(path));
    return std::unexpected(BindingError::OperationFailed);
  }
  // These are declared outside the lambda because it fills them by reference and they are read
  // after the run. `ok` starts false, so a run broken off before the reader answers is a failure.
  bool ok = false;
  exchange::StlFileLayout layout;
  exchange::StlRefusal refusal;
  kernel::model::Shape shape;
  const kernel::bridge::KernelStagedProgress pair = kernel::bridge::model_read_progress(progress);
  run_on_reader_stack([&] {
    shape = exchange::read_stl_solid(path, sewing_tolerance, ok, layout, pair.entry, pair.context, &refusal);
  });
  // Success needs both the flag and a shape; a null shape is never wrapped into a handle.
  if (!ok || !shape) {
    // The layout is asked first: details of a facet mean little when the file as a whole does not
    // add up. The refusal is used only if the layout has nothing against it.
    if (why) {
      *why = stl_layout_reason(layout);
      if (why->empty()) *why = stl_refusal_reason(refusal);
    }
    return std::unexpected(BindingError::OperationFailed);
  }
  return ShapeHandle(std::move(shape));
}

XdeWriterHandle new_xde_writer() { return XdeWriterHandle(exchange::new_xde_writer()); }

std::int32_t export_model(XdeWriterHandle& writer, const ShapeHandle& shape, std::string_view name,
                          std::optional<std::array<double, 3>> color) {
  // The zeros only fill the three arguments when no colour is given. The last argument tells the
  // writer whether they count, so black and no colour remain distinct.
  const std::array<double, 3> rgb = color.value_or(std::array<double, 3>{0.0, 0.0, 0.0});
  // The writer's number is passed on unchanged; the shape is only read, while the writer is
  // modified.
  return writer.write()->add_shape(shape.read(), name, rgb[0], rgb[1], rgb[2], color.has_value());
}

}  // namespace vx::kernel::adapter
