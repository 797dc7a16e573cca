#pragma once
// Cheap checks of a model file before the kernel reads it. The kernel's readers trust their input:
// a FIFO or device blocks them or grows without end, a tiny ASCII STL makes them read past their
// buffer, a STEP file of deeply nested parentheses exhausts their stack.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kernel/exchange/iges_references.hpp"

namespace vx::kernel::adapter {

enum class ModelFileKind { Step, Iges, Stl };

// Files above this size are refused before they are read (2 GiB unless raised, e.g. by a preference).
inline constexpr std::uint64_t kDefaultModelFileSizeLimit = std::uint64_t{2} << 30;
std::uint64_t model_file_size_limit();
void set_model_file_size_limit(std::uint64_t bytes);

// The deepest parenthesis nesting a STEP file may have outside its strings and comments.
inline constexpr std::size_t kStepNestingLimit = 1000;
// The longest string of a STEP file, as written between its quotes (a doubled quote counts two): the
// kernel's scanner fails on a longer one with its own internal text ("input buffer overflow"); names and
// descriptions of real files hold a few hundred characters.
inline constexpr std::uint64_t kStepLongestString = 16380;
// The longest word of a STEP file other than a number: no keyword is anywhere near as long.
inline constexpr std::size_t kStepLongestWord = 4096;

// The first line (counted from 1) of an IGES file that is no IGES record: shorter than 73 columns or
// without a section letter (S, G, D, P or T) in column 73; none when every line is one, or the file
// cannot be read. The kernel's reader says "File not found" for such a file.
std::optional<std::uint64_t> iges_first_foreign_line(std::string_view path);

// A number of a STEP or IGES file that is not finite: NaN, an infinity, or one beyond the largest
// double (1E999), however many digits it is written with. The kernel's readers take it as written, and
// some of its algorithms never end on one. Also a word of a STEP file refused for its form.
struct NonFiniteNumber {
  std::uint64_t line = 0;  // counted from 1
  std::string text;        // as written (its first 40 characters)
};
// A point or direction of a STEP file with more coordinates than it may have.
struct TooManyCoordinates {
  std::uint64_t line = 0;  // where its coordinates open, counted from 1
  std::uint64_t count = 0;
  std::uint64_t limit = 0;
};
// An instance of a STEP file that refers back to itself, directly or through other instances: the
// kernel's readers follow such references without end until their stack overflows.
struct ReferenceCycle {
  std::uint64_t line = 0;      // where the instance is named, counted from 1
  std::uint64_t instance = 0;  // its number, #N
};

// A fault of a STEP file's syntax or structure that the kernel's parser passes over, reading what
// follows as it can (a reference to no instance reads as nothing, a second definition replaces the
// first, a word cut short joins the next one).
struct StepSyntaxFault {
  enum class Kind : std::uint8_t {
    NotStep,             // the first word is no ISO-10303-21 header (an empty file included)
    BadName,             // '#' not followed by digits (#-5, #x)
    NameOutOfRange,      // #0, or a number beyond what the kernel keeps (`text`)
    UnclosedEnumeration, // .F with no closing point
    StrayWord,           // a word or character where none may stand (a keyword not followed by its
                         // parameters, text after a comment closed early, a number between instances)
    NoCoordinates,       // a point or direction with an empty list of coordinates
    EmptyInstance,       // #12 = ();
    UnclosedParenthesis, // a ';' inside an entity's parameters (`other`: the line where they open)
    UnclosedString,      // a string still open at the end of the file, `line` where it opens
    LongString,          // a string longer than kStepLongestString, `line` where it opens
    UnclosedComment,     // the same for a comment
    Undefined,           // a reference to an instance the file does not define (`other`)
    Duplicate,           // an instance defined a second time (`other`: the line of the first)
    ControlCharacter,    // a NUL byte, or another control character outside strings (`text`: U+00XX)
    SecondParameters,    // a second list of parameters after an instance's own (`text`: the instance)
    SecondData,          // a second DATA section (`other`: the line of the first)
  };
  Kind kind = Kind::NotStep;
  std::uint64_t line = 0;  // counted from 1
  std::string text;        // the word or instance concerned, as written (its first 40 characters)
  std::uint64_t other = 0;
};

// How a STEP file's sections stand at its end, as the scan met their keywords: what names a file cut
// short or without a section when the kernel fails on it with a line past the end.
struct StepOutline {
  enum class Fault : std::uint8_t {
    None,
    NoHeader,    // no HEADER section
    Unclosed,    // a section (`section`, opened on `opened`) without its ENDSEC
    NoData,      // no DATA section
    NoEnd,       // no END-ISO-10303-21 after the sections
    NoInstance,  // a DATA section that names no instance
  };
  Fault fault = Fault::None;
  std::string section;         // Unclosed: HEADER or DATA
  std::uint64_t opened = 0;    // Unclosed: the line of its keyword
  std::uint64_t last_line = 0; // the line of the file's last word
};

// A STEP instance whose mapped items (MAPPED_ITEM -> REPRESENTATION_MAP -> a representation whose
// items hold further mapped items) nest deeper than kStepMappingLimit levels or unfold into more than
// kStepOccurrenceLimit occurrences: the kernel's transfer makes a copy of every one, 50,000 nested
// levels took it past 17 GB.
struct StepMappingFault {
  // UsesItself: an assembly's usage (NEXT_ASSEMBLY_USAGE_OCCURRENCE) on a loop of products using each other.
  enum class Kind : std::uint8_t { TooDeep, TooMany, UsesItself };
  Kind kind = Kind::TooDeep;
  std::uint64_t line = 0;      // where the instance is named
  std::uint64_t instance = 0;  // #N
  std::string keyword;         // its entity keyword (MAPPED_ITEM, REPRESENTATION_MAP, ...)
};
// Counted in entities along the mapping, as IGES's subfigures are: three per level of mapped items.
inline constexpr std::size_t kStepMappingLimit = exchange::kIgesNestingLimit;
inline constexpr std::uint64_t kStepOccurrenceLimit = exchange::kIgesOccurrenceLimit;

// IGES: the deepest nesting of references and the most occurrences, as the kernel's parse is checked too.
using exchange::kIgesNestingLimit;
using exchange::kIgesOccurrenceLimit;

// An entity of an IGES file, as a refusal names it.
struct IgesEntity {
  std::uint64_t line = 0;    // the line of its directory entry, counted from 1
  std::uint64_t number = 0;  // its directory entry's sequence number, as other entities point to it
  std::uint32_t type = 0;    // its entity type (308 a subfigure definition, 408 an instance of one...)
};

// A fault of an IGES file's records or entities that the kernel's reader passes over, losing or
// inventing data: a section out of its order (directory records among the parameters), a record whose
// sequence number (columns 74 to 80) is not the one after its section's last, an instance
// pointing to no entity, a list declaring more items than its parameters hold, an entity with too few
// parameters to be what it is, a record of another length than 80 columns or with its section letter
// elsewhere than in column 73, which the kernel reads with its columns moved.
struct IgesFault {
  enum class Kind : std::uint8_t {
    Empty,
    NoEntity,  // start or global records, and no directory entry
    SectionOrder,
    Sequence,
    HollerithOverrun,
    Dangling,
    CountBeyond,
    TooFewParameters,
    Columns,
    NegativeType,         // a directory entry's entity type below 0 (`value`)
    BackPointer,          // a parameter record pointing back to entry `value`, the directory giving it to `limit`
    SwallowedTerminator,  // a Hollerith string of `value` characters taking in entity `limit`'s ';'
    TerminateCount,       // the terminate record counts `value` records of `section`, the file has `limit`
    ParameterPointer,     // a directory entry pointing to parameter record `value`, the file having `limit`
    ParameterCount        // a directory entry counting `value` parameter records, `limit` pointing back to it
  };
  Kind kind = Kind::SectionOrder;
  std::uint64_t line = 0;  // counted from 1: the record, or the entity's directory entry
  IgesEntity entity;       // for the entity kinds
  char section = 0, after = 0;  // SectionOrder: the record's section letter and the one it came after;
                                // Columns: the record's section letter
  std::int64_t value = 0;       // the pointer, the count declared, the parameters held, the sequence
                                // number read (-1 for none), the Hollerith string's length, the
                                // record's columns
  std::int64_t limit = 0;       // the parameters the list has room for, the parameters expected, the
                                // sequence number expected, the column of the section letter
};

// What one pass over a model file found, stopping at the first refusal.
struct ModelFileScan {
  // A regular file within the size limit; an STL at least as long as a binary header (84 bytes: no STL
  // with a triangle is shorter) whose layout is binary or ASCII (kernel/exchange/stl_layout.hpp: a
  // binary count the file cannot hold is refused).
  bool readable = false;
  // STEP: the line where the nesting of parentheses, outside strings and comments, passes
  // kStepNestingLimit.
  std::optional<std::uint64_t> too_deep;
  // STEP and IGES: the first number that is not finite, outside the file's strings and comments (STEP)
  // or in its global and parameter sections outside Hollerith strings (IGES).
  std::optional<NonFiniteNumber> non_finite;
  // STEP and IGES (there also two values in one field, 1.0 2.0): the first word written as a number that is none (1.2.3, --5., 1.E5E5, +., 0x1F; a sign,
  // digits with at most one point among them and an exponent is the only form), or with no comma
  // before the next value (1 .5, which the kernel reads as two); the first other word longer than a
  // keyword can be.
  std::optional<NonFiniteNumber> malformed;
  std::optional<NonFiniteNumber> too_long_word;
  // STEP: the first point or direction with more than three coordinates.
  std::optional<TooManyCoordinates> too_many_coordinates;
  // STEP: the first instance on a cycle of references.
  std::optional<ReferenceCycle> cycle;
  // STEP: the first fault of syntax or structure, and mapped items nesting too deep or too many, or a
  // product placed inside itself.
  std::optional<StepSyntaxFault> syntax;
  std::optional<StepMappingFault> mapping;
  // STEP, beside a refusal: the last string before it that ran over several lines (the line it opens
  // and the one it closes on), which a quote left out makes of the text after it.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> string_span;
  // STEP: its sections at the end of a file the scan accepted, for the kernel's failure to be told by.
  StepOutline step_outline;
  // IGES: the first entity on a loop of references, the first whose references nest deeper than
  // kIgesNestingLimit, the first whose instances unfold into more than kIgesOccurrenceLimit occurrences.
  std::optional<IgesEntity> iges_loop;
  std::optional<IgesEntity> iges_too_deep;
  std::optional<IgesEntity> iges_too_many;
  std::optional<IgesFault> iges_fault;
  // STEP and IGES, for a file the scan accepted: the solids the kernel's transfer gives of it, each solid
  // entity (MANIFOLD_SOLID_BREP, BREP_WITH_VOIDS, FACETED_BREP; IGES type 186) counted as often as the
  // assemblies' usages of its product (NEXT_ASSEMBLY_USAGE_OCCURRENCE), the mapped items, or the IGES
  // instances and subfigures over it place it. What the scan does not follow (the operands of a boolean
  // tree) is left out: the count errs low, never high.
  std::uint64_t solids = 0;
  // The caller stopped the scan before its end: nothing is known of the rest.
  bool stopped = false;

  // Whether the kernel may read the file.
  bool acceptable() const {
    return readable && !stopped && !too_deep && !non_finite && !malformed && !too_long_word && !too_many_coordinates && !cycle &&
           !syntax && !mapping && !iges_loop && !iges_too_deep && !iges_too_many && !iges_fault;
  }
};
// Asked once per megabyte a scan reads: true stops it (`stopped`), a scan of a large file taking seconds.
using ScanStop = std::function<bool()>;
ModelFileScan scan_model_file(std::string_view path, ModelFileKind kind, const ScanStop& stop = {});

// The scan's verdict alone: whether the kernel may read the file.
bool model_file_acceptable(std::string_view path, ModelFileKind kind);
// Whether one word of a file, as it stands between delimiters, is a number that is not finite.
bool non_finite_number_word(std::string_view word);

// The line (counted from 1) where a STEP file names instance #`number`; none when it does not or the
// file cannot be read. For a refusal that names an instance the kernel parsed.
std::optional<std::uint64_t> step_instance_line(std::string_view path, std::uint64_t number);

// The kernel's readers recurse with the nesting of what they read: they run on a thread of their own
// with this much stack, whatever thread asks, and the caller waits. Enough for kStepNestingLimit
// levels with sanitizers on.
inline constexpr std::size_t kReaderStackBytes = std::size_t{256} << 20;
// How a read on the reader's stack went.
struct ReaderRun {
  // The read went down to the end of its stack: the kernel recursed without end (a loop of references
  // its own reading made, or a chain too long). The overflow is a fault inside the kernel's guarded
  // call, which fails like any other; the thread has a signal stack for the kernel's handler to run on.
  bool stack_exhausted = false;
};
// Runs `read` on such a thread (on the calling thread when none can be started); an exception it throws
// reaches the caller.
ReaderRun run_on_reader_stack(const std::function<void()>& read);

}  // namespace vx::kernel::adapter
