#include "kernel/adapter/file_guard.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/adapter/step_lists.hpp"
#include "kernel/exchange/stl_layout.hpp"
#include "pennox/posix/fd.hpp"

namespace vx::kernel::adapter {
namespace {

std::atomic<std::uint64_t> size_limit{kDefaultModelFileSizeLimit};

using posix::Fd;

}  // namespace

std::uint64_t model_file_size_limit() { return size_limit.load(std::memory_order_relaxed); }
void set_model_file_size_limit(std::uint64_t bytes) { size_limit.store(bytes, std::memory_order_relaxed); }

namespace {

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(a[k])) != std::toupper(static_cast<unsigned char>(b[k]))) return false;
  return true;
}

bool icontains(std::string_view text, std::string_view part) {
  for (std::size_t k = 0; k + part.size() <= text.size(); ++k)
    if (iequal(text.substr(k, part.size()), part)) return true;
  return false;
}

// Words longer than this are kept only in part; numbers are judged whole all the same.
constexpr std::size_t kLongestWord = kStepLongestWord;

// A word's form as a number, read one character at a time so that a number of any length is judged
// whole: whether the word starts as a number does, keeps to the form of one, and has a finite value.
class NumberShape {
 public:
  // A sign, digits with at most one point among them (".5" and "5." included), then optionally E, a
  // sign and digits; with `step` false (IGES), D also marks the exponent.
  explicit NumberShape(bool step) : step_(step) {}

  void add(char c) {
    ++length_;
    const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
    const bool sign = c == '+' || c == '-';
    const bool exponent = c == 'E' || c == 'e' || (!step_ && (c == 'D' || c == 'd'));
    switch (state_) {
      case Start:
        if (digit) numeric_ = true, state_ = Int, integer_digit(c);
        else if (sign) numeric_ = true, state_ = Sign;
        else if (c == '.') state_ = LeadingPoint;
        else state_ = Bad;
        break;
      case Sign:
        if (digit) state_ = Int, integer_digit(c);
        else if (c == '.') state_ = LeadingPoint;
        else state_ = Bad;
        break;
      case LeadingPoint:
        // ".5" is written as a number; ".T." is an enumeration.
        if (digit && length_ == 2) numeric_ = true;
        if (digit) state_ = Fraction, fraction_digit(c);
        else state_ = Bad;
        break;
      case Int:
        if (digit) integer_digit(c);
        else if (c == '.') state_ = Fraction;
        else if (exponent) state_ = Exponent;
        else state_ = Bad;
        break;
      case Fraction:
        if (digit) fraction_digit(c);
        else if (exponent) state_ = Exponent;
        else state_ = Bad;
        break;
      case Exponent:
        if (sign) negative_exponent_ = c == '-', state_ = ExponentSign;
        else if (digit) state_ = ExponentDigits, exponent_digit(c);
        else state_ = Bad;
        break;
      case ExponentSign:
      case ExponentDigits:
        if (digit) state_ = ExponentDigits, exponent_digit(c);
        else state_ = Bad;
        break;
      case Bad:
        break;
    }
  }

  bool numeric() const { return numeric_; }
  bool well_formed() const { return state_ == Int || state_ == Fraction || state_ == ExponentDigits; }
  // Of the number as far as it keeps to the form: beyond the largest double is not finite, below the
  // smallest rounds to zero and is.
  bool finite() const {
    if (!nonzero_) return true;
    const std::int64_t lead = integer_digits_ > 0 ? static_cast<std::int64_t>(integer_digits_) - 1
                                                  : -static_cast<std::int64_t>(fraction_zeros_) - 1;
    const std::int64_t power = lead + (negative_exponent_ ? -exponent_ : exponent_);
    if (power > 400) return false;
    if (power < -400) return true;
    const std::string text = significant_.substr(0, 1) + "." + significant_.substr(1) + "E" + std::to_string(power);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) return power < 0;
    return ec == std::errc() && std::isfinite(value);
  }

 private:
  enum State : std::uint8_t { Start, Sign, LeadingPoint, Int, Fraction, Exponent, ExponentSign, ExponentDigits, Bad };
  // Enough significant digits to tell a finite double from one beyond.
  static constexpr std::size_t kSignificant = 24;
  static constexpr std::int64_t kLargestExponent = 1'000'000'000;

  void integer_digit(char c) {
    if (c == '0' && integer_digits_ == 0) return;
    nonzero_ = true;
    if (integer_digits_ < std::numeric_limits<std::uint32_t>::max()) ++integer_digits_;
    if (significant_.size() < kSignificant) significant_.push_back(c);
  }
  void fraction_digit(char c) {
    if (!nonzero_) {
      if (c == '0') {
        if (fraction_zeros_ < std::numeric_limits<std::uint32_t>::max()) ++fraction_zeros_;
        return;
      }
      nonzero_ = true;
    }
    if (significant_.size() < kSignificant) significant_.push_back(c);
  }
  void exponent_digit(char c) { exponent_ = std::min(exponent_ * 10 + (c - '0'), kLargestExponent); }

  bool step_;
  State state_ = Start;
  bool numeric_ = false;
  bool nonzero_ = false;
  bool negative_exponent_ = false;
  std::uint64_t length_ = 0;
  std::uint64_t integer_digits_ = 0;  // after the leading zeros
  std::uint64_t fraction_zeros_ = 0;  // before the first other digit, when the integer part is zero
  std::int64_t exponent_ = 0;
  std::string significant_;
};

// The forms some writers give to what is not a number: NaN, INF, 1.#INF, 1.#QNAN, 1.#IND.
bool not_a_number_word(std::string_view word) {
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.remove_prefix(1);
  if (word.empty()) return false;
  if (iequal(word, "NAN") || iequal(word, "INF") || iequal(word, "INFINITY")) return true;
  const bool numeric = std::isdigit(static_cast<unsigned char>(word[0])) ||
                       (word[0] == '.' && word.size() > 1 && std::isdigit(static_cast<unsigned char>(word[1])));
  return numeric && (word.find('#') != std::string_view::npos || icontains(word, "INF") || icontains(word, "NAN"));
}

// Collects the words of a file and stops at the first one it refuses.
class WordScan {
 public:
  enum class Refusal : std::uint8_t { None, NonFinite, Malformed, TooLong };

  // `step`: the words of a STEP file, whose numbers keep to STEP's form and whose other words are no
  // longer than kLongestWord; otherwise IGES's, where D also marks an exponent.
  explicit WordScan(bool step) : step_(step), shape_(step) {}

  void add(char c, std::uint64_t line) {
    if (length_ == 0) line_ = line;
    ++length_;
    if (text_.size() < kLongestWord) text_.push_back(c);
    shape_.add(c);
  }
  // Ends the current word; false when it was refused.
  bool end() {
    if (length_ == 0) return true;
    Refusal refusal = Refusal::None;
    if (not_a_number_word(text_)) refusal = Refusal::NonFinite;
    else if (shape_.numeric() && !shape_.well_formed()) refusal = Refusal::Malformed;
    else if (shape_.numeric() && !shape_.finite()) refusal = Refusal::NonFinite;
    else if (!shape_.numeric() && step_ && length_ > kLongestWord) refusal = Refusal::TooLong;
    if (refusal != Refusal::None) {
      found_ = NonFiniteNumber{line_, text_.substr(0, 40)};
      refusal_ = refusal;
    }
    last_ = NonFiniteNumber{line_, text_.substr(0, 40)};
    last_numeric_ = shape_.numeric();
    text_.clear();
    length_ = 0;
    shape_ = NumberShape(step_);
    return refusal == Refusal::None;
  }
  std::optional<NonFiniteNumber> found() const { return found_; }
  Refusal refusal() const { return refusal_; }
  // The word last ended, and whether it was written as a number.
  const NonFiniteNumber& last() const { return last_; }
  bool last_numeric() const { return last_numeric_; }
  // Refuses a number written apart from the next word with no comma between ("1 .5").
  void refuse_apart(const NonFiniteNumber& number, std::string_view next) {
    found_ = NonFiniteNumber{number.line, (number.text + " " + std::string(next)).substr(0, 40)};
    refusal_ = Refusal::Malformed;
  }

  // Puts the refused word where the scan reports it.
  void report(ModelFileScan& scan) const {
    switch (refusal_) {
      case Refusal::None: break;
      case Refusal::NonFinite: scan.non_finite = found_; break;
      case Refusal::Malformed: scan.malformed = found_; break;
      case Refusal::TooLong: scan.too_long_word = found_; break;
    }
  }

 private:
  bool step_;
  NumberShape shape_;
  std::string text_;
  std::uint64_t length_ = 0;
  std::uint64_t line_ = 0;
  std::optional<NonFiniteNumber> found_;
  Refusal refusal_ = Refusal::None;
  NonFiniteNumber last_;
  bool last_numeric_ = false;
};

bool word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-' || c == '_' || c == '#';
}

// STEP instance numbers as the kernel keeps them (a signed 32-bit number); a larger one is refused.
constexpr std::uint64_t kLargestFollowedNumber = 0x7FFFFFFFu;

// The instances whose references the mapping check follows: a mapped item, the map it places, and the
// representation the map holds, whose items may be mapped items again.
enum class MappingKind : std::uint8_t { None, MappedItem, Map, Representation };

MappingKind mapping_kind(std::string_view keyword) {
  if (iequal(keyword, "MAPPED_ITEM")) return MappingKind::MappedItem;
  if (iequal(keyword, "REPRESENTATION_MAP")) return MappingKind::Map;
  constexpr std::string_view tail = "REPRESENTATION";
  if (keyword.size() >= tail.size() && iequal(keyword.substr(keyword.size() - tail.size()), tail))
    return MappingKind::Representation;
  return MappingKind::None;
}

// The instances of an assembly's structure that place products, and the products' shapes: a usage of
// one product definition in another (NEXT_ASSEMBLY_USAGE_OCCURRENCE, relating then related), the shape
// of a definition (PRODUCT_DEFINITION_SHAPE), the representation of that shape
// (SHAPE_DEFINITION_REPRESENTATION, shape then representation) and a representation that makes one
// shape with another (SHAPE_REPRESENTATION_RELATIONSHIP without a transformation).
enum class AssemblyKind : std::uint8_t { None, Usage, DefinitionShape, ShapeDefinition, ShapeRelation };

AssemblyKind assembly_kind(std::string_view keyword) {
  if (iequal(keyword, "NEXT_ASSEMBLY_USAGE_OCCURRENCE")) return AssemblyKind::Usage;
  if (iequal(keyword, "PRODUCT_DEFINITION_SHAPE")) return AssemblyKind::DefinitionShape;
  if (iequal(keyword, "SHAPE_DEFINITION_REPRESENTATION")) return AssemblyKind::ShapeDefinition;
  if (iequal(keyword, "SHAPE_REPRESENTATION_RELATIONSHIP")) return AssemblyKind::ShapeRelation;
  return AssemblyKind::None;
}

// The entities the kernel's transfer makes one solid of each.
bool solid_keyword(std::string_view keyword) {
  return iequal(keyword, "MANIFOLD_SOLID_BREP") || iequal(keyword, "BREP_WITH_VOIDS") ||
         iequal(keyword, "FACETED_BREP");
}

// Saturating, since occurrences multiply level by level.
std::uint64_t add_occurrences(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The nodes of an acyclic graph (node v's references edges[first_edge[v]] to edges[first_edge[v + 1] - 1],
// `nodes` standing for none), each after every node that refers to it.
std::vector<std::size_t> referrers_first(std::size_t nodes, const std::vector<std::size_t>& first_edge,
                                         const std::vector<std::size_t>& edges) {
  std::vector<std::uint32_t> referrers(nodes, 0);
  for (const std::size_t to : edges)
    if (to < nodes) ++referrers[to];
  std::vector<std::size_t> order;
  order.reserve(nodes);
  for (std::size_t v = 0; v < nodes; ++v)
    if (referrers[v] == 0) order.push_back(v);
  for (std::size_t k = 0; k < order.size(); ++k)
    for (std::size_t e = first_edge[order[k]]; e < first_edge[order[k] + 1]; ++e)
      if (const std::size_t to = edges[e]; to < nodes && --referrers[to] == 0) order.push_back(to);
  return order;
}

std::string_view mapping_keyword(MappingKind kind) {
  switch (kind) {
    case MappingKind::MappedItem: return "MAPPED_ITEM";
    case MappingKind::Map: return "REPRESENTATION_MAP";
    case MappingKind::Representation: return "REPRESENTATION";
    case MappingKind::None: break;
  }
  return {};
}

// The instances of a STEP file and the instances each refers to, as written, for the checks that need
// them all: whether an instance refers back to itself, is defined twice or refers to none, and how deep
// its mapped items nest.
class StepReferences {
 public:
  // An instance name (#N at the outer level) opens its instance until the next ';' there.
  void begin(std::uint64_t number, std::uint64_t line) {
    open_ = number <= kLargestFollowedNumber;
    if (!open_) return;
    numbers_.push_back(static_cast<std::uint32_t>(number));
    lines_.push_back(line);
    kinds_.push_back(MappingKind::None);
    assembly_.push_back(AssemblyKind::None);
    solid_.push_back(false);
    first_reference_.push_back(references_.size());
  }
  // The keyword of the open instance's entity.
  void keyword(std::string_view word) {
    if (!open_) return;
    kinds_.back() = mapping_kind(word);
    assembly_.back() = assembly_kind(word);
    solid_.back() = solid_keyword(word);
    // A refusal names the entity as written (a SHAPE_DEFINITION_REPRESENTATION is no REPRESENTATION).
    if (kinds_.back() != MappingKind::None) mapping_keywords_.emplace_back(kinds_.size() - 1, word);
  }
  void refer(std::uint64_t number) {
    if (open_ && number <= kLargestFollowedNumber) references_.push_back(static_cast<std::uint32_t>(number));
  }
  void end() { open_ = false; }

  // The checks over all instances, in the order the scan reports them: a cycle, a number defined twice,
  // a reference to no instance, mapped items nesting too deep or unfolding too often.
  void check(ModelFileScan& scan) const {
    const std::size_t count = numbers_.size();
    if (count == 0) return;
    std::vector<std::size_t> by_number(count);
    for (std::size_t k = 0; k < count; ++k) by_number[k] = k;
    std::stable_sort(by_number.begin(), by_number.end(),
                     [&](std::size_t a, std::size_t b) { return numbers_[a] < numbers_[b]; });
    // One node per number (its first instance's line), its references those of all its instances.
    std::vector<std::size_t> node_of(count);
    std::vector<std::uint32_t> node_numbers;
    std::vector<std::uint64_t> node_lines;
    std::vector<MappingKind> node_kinds;
    std::vector<std::size_t> node_first;  // the node's first instance
    // The second definition met in the file's order, and the line of the first.
    std::optional<std::pair<std::size_t, std::uint64_t>> duplicate;
    for (const std::size_t k : by_number) {
      if (node_numbers.empty() || node_numbers.back() != numbers_[k]) {
        node_numbers.push_back(numbers_[k]);
        node_lines.push_back(lines_[k]);
        node_kinds.push_back(kinds_[k]);
        node_first.push_back(k);
      } else if (!duplicate || lines_[k] < lines_[duplicate->first]) {
        duplicate = std::pair{k, node_lines.back()};
      }
      node_of[k] = node_numbers.size() - 1;
    }
    const std::size_t nodes = node_numbers.size();
    const auto references_end = [&](std::size_t k) {
      return k + 1 < count ? first_reference_[k + 1] : references_.size();
    };
    std::vector<std::size_t> first_edge(nodes + 1, 0);
    for (std::size_t k = 0; k < count; ++k) first_edge[node_of[k] + 1] += references_end(k) - first_reference_[k];
    for (std::size_t v = 0; v < nodes; ++v) first_edge[v + 1] += first_edge[v];
    std::vector<std::size_t> fill(first_edge.begin(), first_edge.end() - 1);
    std::vector<std::size_t> edges(references_.size(), nodes);  // `nodes`: a reference to no instance
    // The first instance in the file's order that refers to no instance, and the number it names.
    std::optional<std::pair<std::size_t, std::uint32_t>> undefined;
    for (std::size_t k = 0; k < count; ++k)
      for (std::size_t r = first_reference_[k]; r < references_end(k); ++r) {
        const auto at = std::lower_bound(node_numbers.begin(), node_numbers.end(), references_[r]);
        const bool found = at != node_numbers.end() && *at == references_[r];
        edges[fill[node_of[k]]++] = found ? std::size_t(at - node_numbers.begin()) : nodes;
        if (!found && !undefined) undefined = std::pair{k, references_[r]};
      }
    if (const auto cycle = first_cycle(node_of, node_numbers, node_lines, first_edge, edges)) {
      scan.cycle = cycle;
      return;
    }
    const auto name = [](std::uint64_t number) { return "#" + std::to_string(number); };
    if (duplicate) {
      const std::size_t k = duplicate->first;
      scan.syntax = StepSyntaxFault{StepSyntaxFault::Kind::Duplicate, lines_[k], name(numbers_[k]), duplicate->second};
      return;
    }
    if (undefined) {
      const std::size_t k = undefined->first;
      scan.syntax = StepSyntaxFault{StepSyntaxFault::Kind::Undefined, lines_[k], name(numbers_[k]), undefined->second};
      return;
    }
    // The mapping's own graph: its instances and the references between them, walked as IGES's
    // subfigures are.
    std::vector<std::size_t> mapped_index(nodes, nodes);
    std::vector<std::size_t> mapped_nodes;
    for (std::size_t v = 0; v < nodes; ++v)
      if (node_kinds[v] != MappingKind::None) mapped_index[v] = mapped_nodes.size(), mapped_nodes.push_back(v);
    exchange::IgesReferences mapping;
    for (const std::size_t v : mapped_nodes) {
      for (std::size_t e = first_edge[v]; e < first_edge[v + 1]; ++e)
        if (edges[e] < nodes && mapped_index[edges[e]] < nodes) mapping.refer(mapped_index[edges[e]], true);
      mapping.end_entity();
    }
    const auto fault = exchange::iges_reference_fault(mapping);
    if (!fault) {
      std::vector<AssemblyKind> node_assembly(nodes);
      for (std::size_t v = 0; v < nodes; ++v) node_assembly[v] = assembly_[node_first[v]];
      const ProductPlacements products = product_placements(node_assembly, node_lines, first_edge, edges);
      if (products.loop) {
        const std::size_t v = *products.loop;
        scan.mapping = StepMappingFault{StepMappingFault::Kind::UsesItself, node_lines[v], node_numbers[v],
                                        "NEXT_ASSEMBLY_USAGE_OCCURRENCE"};
        return;
      }
      scan.solids = solids(node_kinds, node_first, first_edge, edges,
                           representation_placements(node_kinds, node_assembly, products.placed, first_edge, edges));
    }
    if (!fault || fault->kind == exchange::IgesReferenceFault::Kind::Loop) return;
    const std::size_t v = mapped_nodes[fault->entity];
    std::string keyword(mapping_keyword(node_kinds[v]));
    const auto written = std::lower_bound(mapping_keywords_.begin(), mapping_keywords_.end(), node_first[v],
                                          [](const auto& entry, std::size_t k) { return entry.first < k; });
    if (written != mapping_keywords_.end() && written->first == node_first[v]) keyword = written->second;
    scan.mapping = StepMappingFault{fault->kind == exchange::IgesReferenceFault::Kind::TooDeep
                                        ? StepMappingFault::Kind::TooDeep
                                        : StepMappingFault::Kind::TooMany,
                                    node_lines[v], node_numbers[v], std::move(keyword)};
  }

 private:
  struct ProductPlacements {
    std::vector<std::uint64_t> placed;  // by node: 1 for a node no usage places
    std::optional<std::size_t> loop;    // the usage, first in the file, on a loop of usages
  };

  // How often the transfer places each product definition: once for one no assembly uses, else as often
  // as the assemblies using it are placed, summed over its usages. A product that uses itself, directly or
  // through other assemblies, has no count: the usage on that loop that comes first in the file instead.
  static ProductPlacements product_placements(const std::vector<AssemblyKind>& kinds,
                                              const std::vector<std::uint64_t>& lines,
                                              const std::vector<std::size_t>& first_edge,
                                              const std::vector<std::size_t>& edges) {
    const std::size_t nodes = kinds.size();
    ProductPlacements out{std::vector<std::uint64_t>(nodes, 1), std::nullopt};
    // Usages as (parent, child, usage), grouped by parent.
    struct Use {
      std::size_t parent, child, usage;
    };
    std::vector<Use> uses;
    for (std::size_t v = 0; v < nodes; ++v)
      if (kinds[v] == AssemblyKind::Usage && first_edge[v + 1] - first_edge[v] >= 2) {
        const std::size_t parent = edges[first_edge[v]], child = edges[first_edge[v] + 1];
        if (parent < nodes && child < nodes) uses.push_back({parent, child, v});
      }
    if (uses.empty()) return out;
    std::stable_sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) { return a.parent < b.parent; });
    std::vector<std::size_t> first_use(nodes + 1, 0);
    std::vector<std::uint32_t> users(nodes, 0);
    for (const Use& u : uses) ++first_use[u.parent + 1], ++users[u.child];
    for (std::size_t v = 0; v < nodes; ++v) first_use[v + 1] += first_use[v];
    for (const Use& u : uses) out.placed[u.child] = 0;
    std::vector<std::size_t> order;
    for (std::size_t v = 0; v < nodes; ++v)
      if (users[v] == 0 && first_use[v + 1] > first_use[v]) order.push_back(v);
    for (std::size_t k = 0; k < order.size(); ++k)
      for (std::size_t e = first_use[order[k]]; e < first_use[order[k] + 1]; ++e) {
        const Use& u = uses[e];
        out.placed[u.child] = add_occurrences(out.placed[u.child], out.placed[u.parent]);
        if (--users[u.child] == 0) order.push_back(u.child);
      }
    // A child still used is on a loop or below one; going up its remaining users reaches the loop.
    std::optional<std::size_t> start;
    for (const Use& u : uses)
      if (users[u.child] > 0) start = u.child;
    if (!start) return out;
    std::vector<const Use*> into(nodes, nullptr);  // a remaining usage of each node still used
    for (const Use& u : uses)
      if (users[u.child] > 0 && users[u.parent] > 0) into[u.child] = &u;
    std::vector<std::uint8_t> seen(nodes, 0);
    std::size_t at = *start;
    while (!seen[at] && into[at] != nullptr) seen[at] = 1, at = into[at]->parent;
    // `at` is on the loop: its usages round it, the first in the file named.
    std::size_t first = into[at]->usage;
    for (std::size_t v = into[at]->parent; v != at; v = into[v]->parent)
      if (lines[into[v]->usage] < lines[first]) first = into[v]->usage;
    out.loop = first;
    return out;
  }

  // How often the transfer places each representation (by node): a product's shape representation as
  // often as its product definitions are placed, and so every representation that makes one shape with
  // it; once for any other. Representations placed by mapped items are the mapping's (`solids`).
  static std::vector<std::uint64_t> representation_placements(const std::vector<MappingKind>& kinds,
                                                              const std::vector<AssemblyKind>& assembly,
                                                              const std::vector<std::uint64_t>& products,
                                                              const std::vector<std::size_t>& first_edge,
                                                              const std::vector<std::size_t>& edges) {
    const std::size_t nodes = kinds.size();
    const auto reference = [&](std::size_t v, std::size_t k) {
      return first_edge[v] + k < first_edge[v + 1] ? edges[first_edge[v] + k] : nodes;
    };
    // Representations joined by relationships make one shape: one group each.
    std::vector<std::size_t> group(nodes);
    for (std::size_t v = 0; v < nodes; ++v) group[v] = v;
    const auto root = [&](std::size_t v) {
      while (group[v] != v) v = group[v] = group[group[v]];
      return v;
    };
    for (std::size_t v = 0; v < nodes; ++v)
      if (assembly[v] == AssemblyKind::ShapeRelation)
        if (const std::size_t a = reference(v, 0), b = reference(v, 1); a < nodes && b < nodes) group[root(a)] = root(b);
    std::vector<std::uint64_t> placed(nodes, 0);
    std::vector<bool> bound(nodes, false);
    for (std::size_t v = 0; v < nodes; ++v) {
      if (assembly[v] != AssemblyKind::ShapeDefinition) continue;
      const std::size_t shape = reference(v, 0), representation = reference(v, 1);
      if (shape >= nodes || representation >= nodes || assembly[shape] != AssemblyKind::DefinitionShape) continue;
      const std::size_t definition = reference(shape, 0);
      if (definition >= nodes || assembly[definition] == AssemblyKind::Usage) continue;
      const std::size_t g = root(representation);
      placed[g] = add_occurrences(placed[g], products[definition]);
      bound[g] = true;
    }
    std::vector<std::uint64_t> out(nodes, 0);
    for (std::size_t v = 0; v < nodes; ++v)
      if (kinds[v] == MappingKind::Representation) out[v] = bound[root(v)] ? placed[root(v)] : 1;
    return out;
  }

  // The solids the transfer gives: each solid entity as often as the representation holding it is placed
  // (as its products are, `placements`, unless a map places it, then as often as the mapped items over
  // that map are), the most of the representations that hold it, as an exporter may list one solid in
  // two of them.
  std::uint64_t solids(const std::vector<MappingKind>& node_kinds, const std::vector<std::size_t>& node_first,
                       const std::vector<std::size_t>& first_edge, const std::vector<std::size_t>& edges,
                       std::vector<std::uint64_t> placed) const {
    const std::size_t nodes = node_kinds.size();
    for (std::size_t v = 0; v < nodes; ++v)
      if (node_kinds[v] == MappingKind::Map)
        for (std::size_t e = first_edge[v]; e < first_edge[v + 1]; ++e)
          if (edges[e] < nodes && node_kinds[edges[e]] == MappingKind::Representation) placed[edges[e]] = 0;
    // A solid's own count is kept in `placed` too: nothing is placed from a solid.
    for (const std::size_t v : referrers_first(nodes, first_edge, edges)) {
      if (placed[v] == 0) continue;
      for (std::size_t e = first_edge[v]; e < first_edge[v + 1]; ++e) {
        const std::size_t to = edges[e];
        if (to == nodes) continue;
        const MappingKind from = node_kinds[v], kind = node_kinds[to];
        if ((from == MappingKind::Representation && kind == MappingKind::MappedItem) ||
            (from == MappingKind::MappedItem && kind == MappingKind::Map) ||
            (from == MappingKind::Map && kind == MappingKind::Representation))
          placed[to] = add_occurrences(placed[to], placed[v]);
        else if (from == MappingKind::Representation && solid_[node_first[to]])
          placed[to] = std::max(placed[to], placed[v]);
      }
    }
    std::uint64_t total = 0;
    for (std::size_t v = 0; v < nodes; ++v)
      if (solid_[node_first[v]]) total = add_occurrences(total, placed[v]);
    return total;
  }

  // The first instance found on a cycle of references, searched from each instance in file order. A
  // number written twice stands for all its instances, since readers differ on which one they keep.
  std::optional<ReferenceCycle> first_cycle(const std::vector<std::size_t>& node_of,
                                            const std::vector<std::uint32_t>& node_numbers,
                                            const std::vector<std::uint64_t>& node_lines,
                                            const std::vector<std::size_t>& first_edge,
                                            const std::vector<std::size_t>& edges) const {
    const std::size_t nodes = node_numbers.size();
    // Depth first without recursion: 0 not seen, 1 on the current path, 2 done.
    std::vector<std::uint8_t> state(nodes, 0);
    std::vector<std::pair<std::size_t, std::size_t>> path;  // node, its next edge
    for (std::size_t k = 0; k < node_of.size(); ++k) {
      const std::size_t root = node_of[k];
      if (state[root] != 0) continue;
      state[root] = 1;
      path.emplace_back(root, first_edge[root]);
      while (!path.empty()) {
        auto& [at, next] = path.back();
        if (next == first_edge[at + 1]) {
          state[at] = 2;
          path.pop_back();
          continue;
        }
        const std::size_t to = edges[next++];
        if (to == nodes) continue;  // a reference to no instance, refused after
        if (state[to] == 1) return ReferenceCycle{node_lines[to], node_numbers[to]};
        if (state[to] == 0) {
          state[to] = 1;
          path.emplace_back(to, first_edge[to]);
        }
      }
    }
    return std::nullopt;
  }

  std::vector<std::uint32_t> numbers_;
  std::vector<std::uint64_t> lines_;
  std::vector<MappingKind> kinds_;
  std::vector<AssemblyKind> assembly_;
  std::vector<bool> solid_;
  std::vector<std::pair<std::size_t, std::string>> mapping_keywords_;  // by instance, in order
  std::vector<std::size_t> first_reference_;
  std::vector<std::uint32_t> references_;
  bool open_ = false;
};

// The entities whose coordinates the scan counts, and how many they may have: the kernel reads a longer
// list as if it were valid.
std::optional<std::size_t> coordinates_limit(std::string_view keyword) {
  if (iequal(keyword, "CARTESIAN_POINT") || iequal(keyword, "DIRECTION")) return 3;
  return std::nullopt;
}

// Room for the longest entity keyword (the schemas' longest are about 60 characters); a longer word is
// kept in part and names no entity.
constexpr std::size_t kLongestKeyword = 256;

// The one pass over a STEP file, in blocks: its header, nesting, words and numbers, its points'
// coordinates, what may follow each word, and its references, outside its strings ('...' with ''
// inside), binaries ("...") and comments (/* */). It stops at the first refusal.
// Whether the caller stops the scan at this block: asked every 16 blocks of 64 KiB.
bool stop_at_block(const ScanStop& stop, std::uint64_t& blocks, ModelFileScan& scan) {
  if (!stop || ++blocks % 16 != 0 || !stop()) return false;
  scan.stopped = true;
  return true;
}

void scan_step_text(int fd, ModelFileScan& scan, std::optional<std::pair<std::uint64_t, std::uint64_t>>& span,
                    const ScanStop& stop) {
  using Syntax = StepSyntaxFault::Kind;
  char buf[1 << 16];
  WordScan words(true);
  StepReferences references;
  std::uint64_t line = 1;
  std::size_t depth = 0;
  bool in_string = false, in_comment = false, in_binary = false;
  std::uint64_t string_line = 0, comment_line = 0, string_length = 0;
  char prev = 0;
  // The digits after a '#': an instance's name at the outer level, a reference inside parentheses.
  bool in_number = false, digits = false;
  std::uint64_t number = 0;
  // The instance named last at the outer level.
  std::uint64_t instance = 0;
  // A '#N' inside parentheses waits for its next character: followed by '=' it names an instance all the
  // same, since the kernel's parser starts a new instance there whatever the parentheses left open.
  bool pending = false;
  std::uint64_t pending_number = 0;
  // The last word, when it may name the entity whose parameters a '(' opens.
  std::string keyword;
  bool keyword_open = false, word_long = false;
  std::string word;
  std::uint64_t word_line = 0;
  char word_last = 0;
  bool any_word = false;
  // The sections met: HEADER and DATA, the one open and where, END-ISO-10303-21 after them.
  bool header_seen = false, data_seen = false, end_seen = false;
  std::uint64_t data_line = 0;
  // An entity's parameters closed at the outer level: only the ';' ending the instance may follow
  // (a second list of parameters the kernel's parser fails on a line later, in its own words).
  bool parameters_closed = false;
  std::string open_section;
  std::uint64_t section_line = 0, last_word_line = 0;
  // What must come next after a keyword (its parameters, or at the outer level the ';' ending a section
  // keyword) or an instance's name (its '='); the kernel's parser otherwise joins the word to what follows.
  enum class Expect : std::uint8_t { Nothing, Parameters, ParametersOrEnd, Equals };
  Expect expect = Expect::Nothing;
  NonFiniteNumber expected_after;
  // One per open parenthesis: the entity's parameters whose coordinates are counted, or those coordinates.
  struct Open {
    std::size_t limit = 0;  // of a coordinates list; 0 for any other list
    bool counted = false;   // the parameters of an entity whose coordinates are counted
    bool complex = false;   // the list of a complex instance's entities, #N = ( A() B() )
    std::uint64_t commas = 0;
    std::uint64_t line = 0;
    bool any = false;
  };
  std::vector<Open> open;
  // A number inside parentheses waits for a comma or a closing parenthesis; what else follows it first
  // makes it one number written with a blank inside, which the kernel reads as two.
  std::optional<NonFiniteNumber> apart;
  bool after_number = false;
  const auto refuse = [&](Syntax kind, std::uint64_t at, std::string text, std::uint64_t other = 0) {
    scan.syntax = StepSyntaxFault{kind, at, text.substr(0, 40), other};
  };
  const auto end_number = [&] {
    in_number = false;
    if (!digits) return;
    if (depth == 0) {
      references.begin(number, line);
      instance = number;
    } else {
      pending = true, pending_number = number;
    }
  };
  // What the word just ended is, and what must follow it; false when it was refused.
  const auto judge_word = [&]() -> bool {
    const bool first = !any_word;
    any_word = true;
    last_word_line = word_line;
    if (first && !iequal(word, "ISO-10303-21")) {
      refuse(Syntax::NotStep, word_line, word);
      return false;
    }
    const char head = word[0];
    if (head == '#') {
      const std::string_view digits_part = std::string_view(word).substr(1);
      if (digits_part.empty() ||
          !std::ranges::all_of(digits_part, [](char d) { return std::isdigit(static_cast<unsigned char>(d)) != 0; })) {
        refuse(Syntax::BadName, word_line, word);
        return false;
      }
      std::uint64_t value = 0;
      const auto [end, ec] = std::from_chars(digits_part.data(), digits_part.data() + digits_part.size(), value);
      if (word_long || ec != std::errc() || value == 0 || value > kLargestFollowedNumber) {
        refuse(Syntax::NameOutOfRange, word_line, word_long ? word + "..." : word);
        return false;
      }
      if (depth == 0) expect = Expect::Equals, expected_after = NonFiniteNumber{word_line, word};
    } else if (head == '.' && word.size() > 1 && std::isalpha(static_cast<unsigned char>(word[1]))) {
      const bool closed = (word_long || word.size() >= 3) && word_last == '.' &&
                          std::all_of(word.begin() + 1, word.end() - (word_long ? 0 : 1), [](char e) {
                            return std::isalnum(static_cast<unsigned char>(e)) || e == '_';
                          });
      if (!closed) {
        refuse(Syntax::UnclosedEnumeration, word_line, word);
        return false;
      }
      if (depth == 0) {
        refuse(Syntax::StrayWord, word_line, word);
        return false;
      }
    } else if (std::isalpha(static_cast<unsigned char>(head))) {
      expect = depth == 0 ? Expect::ParametersOrEnd : Expect::Parameters;
      expected_after = NonFiniteNumber{word_line, word};
      if (depth == 0) {
        if (iequal(word, "DATA") && data_seen) {
          // The kernel's parser reads one DATA section and fails a line past the second one's keyword.
          refuse(Syntax::SecondData, word_line, word, data_line);
          return false;
        }
        if (iequal(word, "DATA")) data_line = word_line;
        if (iequal(word, "HEADER") || iequal(word, "DATA")) {
          (iequal(word, "HEADER") ? header_seen : data_seen) = true;
          open_section = iequal(word, "HEADER") ? "HEADER" : "DATA";
          section_line = word_line;
        } else if (iequal(word, "ENDSEC")) {
          open_section.clear();
        } else if (iequal(word, "END-ISO-10303-21")) {
          end_seen = true;
        }
      }
    } else if (depth == 0) {
      refuse(Syntax::StrayWord, word_line, word);
      return false;
    }
    return true;
  };
  // Whether `c`, the next character that counts, may follow the word before it.
  const auto follows = [&](char c) -> bool {
    if (expect == Expect::Nothing) return true;
    const bool fits = c == '(' || (expect == Expect::ParametersOrEnd && c == ';') || (expect == Expect::Equals && c == '=');
    expect = Expect::Nothing;
    if (!fits) refuse(Syntax::StrayWord, expected_after.line, expected_after.text);
    return fits;
  };
  std::uint64_t blocks = 0;
  for (;;) {
    if (stop_at_block(stop, blocks, scan)) return;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      scan.readable = false;
      return;
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (c == '\n') ++line;
      if (in_comment) {
        if (prev == '*' && c == '/') in_comment = false, prev = 0;
        else prev = c;
        continue;
      }
      // A control character where the file's text stands (a NUL byte anywhere, the others outside
      // strings): the kernel's scanner passes over it or ends the text there, reading another model.
      if (const auto u = static_cast<unsigned char>(c);
          u == 0 || (!in_string && !in_binary && (u < 0x20 || u == 0x7F) && c != '\t' && c != '\r' && c != '\n'))
      {
        char code[8];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(u));
        return refuse(Syntax::ControlCharacter, line, code);
      }
      if (in_string || in_binary) {
        // A doubled quote stays inside the string: it closes here and opens again at once.
        if ((in_string && c == '\'') || (in_binary && c == '"')) {
          in_string = in_binary = false;
          // Counted in case a second quote follows, which makes both part of the string.
          ++string_length;
          if (line > string_line) span = std::pair{string_line, line};
        } else if (++string_length > kStepLongestString) {
          return refuse(Syntax::LongString, string_line, "");
        }
        prev = c;
        continue;
      }
      if (in_number) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
          digits = true;
          number = number > kLargestFollowedNumber ? number : number * 10 + static_cast<std::uint64_t>(c - '0');
        } else {
          end_number();
        }
      }
      const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
      // A '/' may open a comment: it counts as what follows a word only when the next character is no '*'.
      const bool comment_mark = c == '/' || (prev == '/' && c == '*');
      if (after_number && !blank && c != '/' && !(prev == '/' && c == '*')) {
        after_number = false;
        if (c != ',' && c != ')') apart = words.last();
      }
      if (apart && !word_char(c) && word.empty()) {
        words.refuse_apart(*apart, std::string(1, c));
        return words.report(scan);
      }
      if (pending && !blank) {
        if (c == '=') {
          references.begin(pending_number, line);
          instance = pending_number;
          depth = 0;
          open.clear();
        } else {
          references.refer(pending_number);
        }
        pending = false;
      }
      if (word_char(c)) {
        if (word.empty() && !follows(c)) return;
        words.add(c, line);
        if (word.empty()) word_line = line;
        if (word.size() < kLongestKeyword) word.push_back(c);
        else word_long = true;
        word_last = c;
        if (c == '#') in_number = true, digits = false, number = 0;
        if (!open.empty()) open.back().any = true;
        prev = c;
        continue;
      }
      const bool ended = !word.empty();
      if (!words.end()) return words.report(scan);
      if (apart && ended) {
        words.refuse_apart(*apart, words.last().text);
        return words.report(scan);
      }
      if (ended && depth > 0 && words.last_numeric()) {
        if (blank) {
          after_number = true;
        } else if (c != ',' && c != ')' && c != '/') {
          words.refuse_apart(words.last(), std::string(1, c));
          return words.report(scan);
        }
      }
      if (ended && !judge_word()) return;
      if (!word.empty()) {
        keyword_open = !word_long && std::isalpha(static_cast<unsigned char>(word[0]));
        keyword = keyword_open ? word : std::string();
        word.clear();
        word_long = false;
      }
      if (parameters_closed && !blank && !comment_mark) {
        parameters_closed = false;
        if (c == '(') return refuse(Syntax::SecondParameters, line, "#" + std::to_string(instance));
      }
      if (!blank && !comment_mark) {
        if (!any_word) {
          refuse(Syntax::NotStep, line, std::string(1, c));
          return;
        }
        if (!follows(c)) return;
        if (depth == 0 && c != ';' && c != '(' && c != '=') {
          refuse(Syntax::StrayWord, line, std::string(1, c));
          return;
        }
        if (depth > 0 && c == ';') {
          refuse(Syntax::UnclosedParenthesis, line, ";", open.empty() ? line : open.front().line);
          return;
        }
      }
      if (c == '\'' || c == '"') {
        // A doubled quote continues the string it closed, and is as long as it is written.
        if (!(c == '\'' && prev == '\'')) string_line = line, string_length = 0;
        else if (++string_length > kStepLongestString) return refuse(Syntax::LongString, string_line, "");
        (c == '\'' ? in_string : in_binary) = true;
      } else if (prev == '/' && c == '*') {
        in_comment = true;
        comment_line = line;
        prev = 0;
        continue;
      } else if (c == '(') {
        const bool outer = depth == 0;
        if (++depth > kStepNestingLimit) {
          scan.too_deep = line;
          return;
        }
        Open list;
        list.line = line;
        if (keyword_open) {
          if (outer) references.keyword(keyword);
          list.counted = coordinates_limit(keyword).has_value();
          if (list.counted) list.limit = *coordinates_limit(keyword);
        } else if (outer) {
          list.complex = true;
        } else if (!open.empty() && open.back().counted && open.back().commas == 1) {
          // The second parameter of a point or direction: its coordinates.
          list.limit = open.back().limit;
        }
        if (!open.empty()) open.back().any = true;
        open.push_back(list);
      } else if (c == ')') {
        if (depth > 0 && --depth == 0) parameters_closed = true;
        if (!open.empty()) {
          const Open list = open.back();
          open.pop_back();
          const std::uint64_t items = list.any ? list.commas + 1 : 0;
          if (list.complex && items == 0) {
            refuse(Syntax::EmptyInstance, list.line, "#" + std::to_string(instance));
            return;
          }
          if (!list.counted && list.limit > 0 && items == 0) {
            refuse(Syntax::NoCoordinates, list.line, "()");
            return;
          }
          // Longer lists are the list check's, which names them as such.
          if (!list.counted && list.limit > 0 && items > list.limit && items <= kStepListLimit) {
            scan.too_many_coordinates = TooManyCoordinates{list.line, items, list.limit};
            return;
          }
        }
      } else if (c == ',') {
        if (!open.empty()) ++open.back().commas;
      } else if (c == ';' && depth == 0) {
        references.end();
        open.clear();
      } else if (!blank && !open.empty()) {
        open.back().any = true;
      }
      if (!blank) keyword_open = false;
      prev = c;
    }
  }
  if (in_string || in_binary) return refuse(Syntax::UnclosedString, string_line, in_string ? "'" : "\"");
  if (in_comment) return refuse(Syntax::UnclosedComment, comment_line, "/*");
  if (in_number) end_number();
  if (pending) references.refer(pending_number);
  if (!words.end()) return words.report(scan);
  if (!word.empty() && !judge_word()) return;
  if (!any_word) return refuse(Syntax::NotStep, 0, "");
  references.check(scan);
  using Fault = StepOutline::Fault;
  StepOutline& outline = scan.step_outline;
  outline.last_line = last_word_line;
  if (!header_seen) outline.fault = Fault::NoHeader;
  else if (!open_section.empty()) outline.fault = Fault::Unclosed, outline.section = open_section, outline.opened = section_line;
  else if (!data_seen) outline.fault = Fault::NoData;
  else if (!end_seen) outline.fault = Fault::NoEnd;
  else if (instance == 0) outline.fault = Fault::NoInstance;
}

void scan_step(int fd, ModelFileScan& scan, const ScanStop& stop) {
  std::optional<std::pair<std::uint64_t, std::uint64_t>> span;
  scan_step_text(fd, scan, span, stop);
  if (span && scan.readable && !scan.acceptable()) scan.string_span = span;
}

// The fields of an IGES file's global and parameter sections, read as one text per section kind (the
// data columns of each record run on into the next record), Hollerith strings (nH...) passed over.
class IgesFields {
 public:
  // One record's data columns; false once a non-finite number was found.
  bool feed(std::string_view data, std::uint64_t line) {
    for (const char c : data) {
      if (!feed_char(c, line)) return false;
    }
    return true;
  }
  bool finish() { return words_.end(); }
  std::optional<NonFiniteNumber> found() const { return words_.found(); }
  void report(ModelFileScan& scan) const { words_.report(scan); }
  // A Hollerith string still open: where it began and how long it said it was.
  bool in_string() const { return skip_ > 0; }
  std::uint64_t string_line() const { return string_line_; }
  std::uint64_t string_length() const { return string_length_; }

  // The global section names its own delimiters in its first two fields ("1H," and "1H;" by default).
  void set_delimiters(char field, char record) { field_ = field, record_ = record; }
  // Whether the entity's parameters since `begin_entity` ended with the record delimiter, and whether a
  // Hollerith string took one in (a count too long by the rest of its record).
  void begin_entity() { ended_ = swallowed_ = false; }
  bool ended() const { return ended_; }
  bool swallowed() const { return swallowed_; }

 private:
  bool feed_char(char c, std::uint64_t line) {
    if (skip_ > 0) {
      --skip_;
      if (c == record_) swallowed_ = true;
      return true;
    }
    if (c == record_) ended_ = true;
    if (c == field_ || c == record_) {
      count_.clear();
      counting_ = true;
      content_ = blank_ = false;
      return words_.end();
    }
    if (c == ' ') {
      blank_ = content_;
      if (counting_ && count_.empty()) return true;
    } else if (blank_) {
      // A blank inside a field parts two values, of which the kernel reads one ("1.0 2.0").
      if (!words_.end()) return false;
      words_.refuse_apart(words_.last(), std::string(1, c));
      return false;
    }
    if (counting_) {
      if (std::isdigit(static_cast<unsigned char>(c))) {
        count_.push_back(c);
        if (count_.size() > 9) counting_ = false;
        words_.add(c, line);
        content_ = true;
        return true;
      }
      counting_ = false;
      if ((c == 'H' || c == 'h') && !count_.empty()) {
        std::uint64_t n = 0;
        std::from_chars(count_.data(), count_.data() + count_.size(), n);
        skip_ = n;
        string_line_ = line, string_length_ = n;
        words_ = WordScan(false);
        content_ = blank_ = false;
        return true;
      }
    }
    if (c == ' ') return true;
    words_.add(c, line);
    content_ = true;
    return true;
  }

  WordScan words_{false};
  std::string count_;
  bool counting_ = true;
  // Something of the field was read, and a blank came after it.
  bool content_ = false, blank_ = false;
  std::uint64_t skip_ = 0;
  std::uint64_t string_line_ = 0, string_length_ = 0;
  char field_ = ',', record_ = ';';
  bool ended_ = false, swallowed_ = false;
};

// The delimiters the global section's first two fields name, "1H," and "1H;" by default.
void iges_delimiters(std::string_view global, char& field, char& record) {
  field = ',', record = ';';
  std::size_t at = 0;
  while (at < global.size() && global[at] == ' ') ++at;
  if (global.substr(at, 2) == "1H" && at + 2 < global.size()) {
    field = global[at + 2];
    at += 3;
  }
  if (at < global.size() && global[at] == field) ++at;
  while (at < global.size() && global[at] == ' ') ++at;
  if (global.substr(at, 2) == "1H" && at + 2 < global.size()) record = global[at + 2];
}

// A parameter that is no whole number (a real, a string, one out of range): it points nowhere.
constexpr std::int32_t kNoPointer = std::numeric_limits<std::int32_t>::min();

struct IgesNode {
  std::uint32_t type = 0;
  std::uint32_t form = 0;
  std::uint64_t line = 0;
  std::int32_t transform = 0;       // the directory entry's transformation matrix
  std::int64_t first_parameter = 0, parameter_records = 0;  // its parameter records, by sequence number
  std::int64_t records_pointing_back = 0;                   // parameter records whose back pointer names it
  std::vector<std::int32_t> params;  // after the entity type, followed and counted types only
  bool counted = false;              // its parameters were read to the end of its record
};

// The parameters an entity of a few common kinds cannot do without (a line's two ends, a point's three
// coordinates, an arc's plane, centre and ends): the kernel drops one with fewer without a word. 0 for
// the other kinds.
std::size_t iges_parameters_needed(std::uint32_t type) {
  switch (type) {
    case 100: return 7;  // circular arc
    case 110: return 6;  // line
    case 116: return 3;  // point
    default: return 0;
  }
}

// Calls `refer(pointer, instancing)` for each parameter of `node` that points to another entity;
// `instancing` marks the references that place their target once more (an instance and its definition,
// a definition and its members, a group and its members).
// A list that declares more items than the entity's parameters hold: the count and the room there is.
struct ShortList {
  std::int64_t declared = 0, room = 0;
};

template <class Refer>
void iges_references(const IgesNode& node, Refer&& refer, std::optional<ShortList>* short_list = nullptr) {
  const std::vector<std::int32_t>& p = node.params;
  const auto at = [&](std::size_t k) -> std::int64_t { return k >= 1 && k <= p.size() ? p[k - 1] : 0; };
  // The count of a list, as many as the parameters hold at most.
  const auto count = [&](std::size_t k) -> std::size_t {
    const std::int64_t n = at(k);
    return n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), p.size()) : 0;
  };
  const auto list = [&](std::size_t first, std::size_t n, std::size_t stride, bool instancing) {
    const std::size_t room = first <= p.size() ? (p.size() - first) / stride + 1 : 0;
    if (n > room && short_list && !*short_list) {
      // The count as declared, which `count` bounds.
      const std::int64_t declared = at(first - 1) > 0 && stride == 1 ? at(first - 1) : static_cast<std::int64_t>(n);
      *short_list = ShortList{declared, static_cast<std::int64_t>(room)};
    }
    for (std::size_t j = 0; j < n && first + j * stride <= p.size(); ++j) refer(at(first + j * stride), instancing);
  };
  if (node.transform > 0) refer(node.transform, false);
  switch (node.type) {
    case 102: list(2, count(1), 1, false); break;                       // composite curve
    case 118: case 120: refer(at(1), false), refer(at(2), false); break;  // ruled surface, revolution
    case 122: refer(at(1), false); break;                               // tabulated cylinder
    case 130: refer(at(1), false), refer(at(3), false); break;          // offset curve
    case 140: refer(at(5), false); break;                               // offset surface
    case 141: {                                                         // boundary
      refer(at(3), false);
      std::size_t k = 5;
      for (std::size_t j = 0, n = count(4); j < n && k <= p.size(); ++j) {
        refer(at(k), false);
        const std::size_t curves = count(k + 2);
        list(k + 3, curves, 1, false);
        k += 3 + curves;
      }
      break;
    }
    case 142: refer(at(2), false), refer(at(3), false), refer(at(4), false); break;  // curve on a surface
    case 143: refer(at(2), false), list(4, count(3), 1, false); break;              // bounded surface
    case 144: refer(at(1), false), refer(at(4), false), list(5, count(3), 1, false); break;  // trimmed surface
    case 180:                                                                       // boolean tree
      for (std::size_t j = 0, n = count(1); j < n; ++j)
        if (const std::int64_t v = at(2 + j); v < 0 && v != kNoPointer) refer(-v, true);
      break;
    case 184: list(2, count(1), 1, true), list(2 + count(1), count(1), 1, false); break;  // solid assembly
    case 186: refer(at(1), false), list(4, count(3), 2, false); break;                   // manifold solid
    case 308: case 320: list(4, count(3), 1, true); break;  // subfigure definitions
    case 402:                                               // groups
      if (node.form == 1 || node.form == 7 || node.form == 14 || node.form == 15) list(2, count(1), 1, true);
      break;
    case 408: case 420: case 430: refer(at(1), true); break;  // subfigure and solid instances
    case 510: refer(at(1), false), list(4, count(2), 1, false); break;  // face
    case 514: list(2, count(1), 2, false); break;                      // shell
    default: break;
  }
}

// The parameters of one followed entity, read field by field from its records' data columns: whole
// numbers kept, everything else (reals, Hollerith strings) as kNoPointer; the entity type itself left out.
class IgesParams {
 public:
  // By the entity's place, not its address: a damaged file's directory records after its parameters grow
  // the list under a reading that has begun.
  void start(std::vector<IgesNode>* nodes, std::size_t entity, char field, char record) {
    out_ = nodes, entity_ = entity, field_ = field, record_ = record;
    text_.clear(), count_.clear();
    counting_ = true, string_ = false, first_ = true, done_ = false, skip_ = 0;
  }
  void feed(std::string_view data) {
    for (const char c : data) {
      if (done_ || out_ == nullptr) return;
      if (skip_ > 0) {
        --skip_;
        continue;
      }
      if (c == field_ || c == record_) {
        end_field();
        if (c == record_) done_ = true, (*out_)[entity_].counted = true;
        continue;
      }
      if (c == ' ') continue;
      if (counting_ && std::isdigit(static_cast<unsigned char>(c)) && count_.size() < 9) {
        count_.push_back(c);
      } else if (counting_ && (c == 'H' || c == 'h') && !count_.empty()) {
        std::from_chars(count_.data(), count_.data() + count_.size(), skip_);
        string_ = true;
      } else {
        counting_ = false;
      }
      if (!string_ && text_.size() < 32) text_.push_back(c);
    }
  }
  void finish() {
    if (!done_ && out_ != nullptr) end_field();
    out_ = nullptr;
  }

 private:
  void end_field() {
    std::int32_t value = 0;
    if (string_) {
      value = kNoPointer;
    } else if (!text_.empty()) {
      const auto [end, ec] = std::from_chars(text_.data() + (text_[0] == '+' ? 1 : 0), text_.data() + text_.size(), value);
      if (ec != std::errc() || end != text_.data() + text_.size()) value = kNoPointer;
    }
    if (!first_) (*out_)[entity_].params.push_back(value);
    first_ = false;
    text_.clear(), count_.clear();
    counting_ = true, string_ = false;
  }

  std::vector<IgesNode>* out_ = nullptr;
  std::size_t entity_ = 0;
  char field_ = ',', record_ = ';';
  std::string text_, count_;
  bool counting_ = true, string_ = false, first_ = true, done_ = false;
  std::uint64_t skip_ = 0;
};

// The whole number in one 8-column field of a directory entry; 0 when it holds none.
std::int64_t iges_de_field(std::string_view record, std::size_t field) {
  if (record.size() < (field + 1) * 8) return 0;
  std::string_view text = record.substr(field * 8, 8);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The solids the transfer gives of a sound file: each manifold solid (186) once for an entity nothing
// refers to, and as often as the instances, subfigures, groups and assemblies over it place it. The
// operands of a boolean tree make one solid between them, and definitions nothing instances are not
// placed: neither counts.
std::uint64_t iges_solids(const std::vector<IgesNode>& nodes, const exchange::IgesReferences& references) {
  const std::size_t n = nodes.size();
  std::vector<std::size_t> targets;
  targets.reserve(references.edges.size());
  for (const auto& [to, instancing] : references.edges) targets.push_back(to);
  std::vector<std::uint64_t> placed(n, 0);
  std::vector<bool> referred(n, false);
  for (const std::size_t to : targets) referred[to] = true;
  for (std::size_t v = 0; v < n; ++v)
    if (!referred[v] && nodes[v].type != 308 && nodes[v].type != 320) placed[v] = 1;
  std::uint64_t total = 0;
  for (const std::size_t v : referrers_first(n, references.first_edge, targets)) {
    if (nodes[v].type == 186) total = add_occurrences(total, placed[v]);
    if (placed[v] == 0 || nodes[v].type == 180) continue;
    for (std::size_t e = references.first_edge[v]; e < references.first_edge[v + 1]; ++e)
      if (const auto& [to, instancing] = references.edges[e]; instancing) placed[to] = add_occurrences(placed[to], placed[v]);
  }
  return total;
}

// The references between the entities of an IGES file: a loop, a nesting too deep, instances unfolding
// into too many occurrences; the solids it gives when it has none of these.
std::uint64_t iges_check_references(const std::vector<IgesNode>& nodes, ModelFileScan& scan) {
  const std::size_t n = nodes.size();
  if (n == 0) return 0;
  // Pointers are the odd sequence numbers of the directory entries' first lines; others dangle, and
  // dangling ones are the kernel's to refuse.
  const auto target = [&](std::int64_t pointer) -> std::size_t {
    if (pointer <= 0 || pointer % 2 == 0) return n;
    const auto k = static_cast<std::uint64_t>(pointer - 1) / 2;
    return k < n ? static_cast<std::size_t>(k) : n;
  };
  exchange::IgesReferences references;
  const auto entity_of = [&](std::size_t v) {
    return IgesEntity{nodes[v].line, 2 * static_cast<std::uint64_t>(v) + 1, nodes[v].type};
  };
  using Fault = IgesFault::Kind;
  for (std::size_t v = 0; v < n; ++v) {
    std::optional<std::int64_t> dangling;
    std::optional<ShortList> short_list;
    iges_references(
        nodes[v],
        [&](std::int64_t pointer, bool instancing) {
          const std::size_t to = target(pointer);
          if (to < n) references.refer(to, instancing);
          // What an instance places must be there: the kernel drops the instance without a word.
          else if (instancing && !dangling) dangling = pointer;
        },
        &short_list);
    references.end_entity();
    // An entity whose parameters were not read to their end (a damaged record the kernel reads its own
    // way) is the kernel parse's check to judge.
    if (!nodes[v].counted) continue;
    const IgesEntity entity = entity_of(v);
    if (short_list) {
      scan.iges_fault = IgesFault{Fault::CountBeyond, entity.line, entity, 0, 0, short_list->declared, short_list->room};
      return 0;
    }
    if (dangling) {
      scan.iges_fault = IgesFault{Fault::Dangling, entity.line, entity, 0, 0, *dangling == kNoPointer ? 0 : *dangling, 0};
      return 0;
    }
    if (const std::size_t needed = iges_parameters_needed(nodes[v].type); nodes[v].params.size() < needed) {
      scan.iges_fault = IgesFault{Fault::TooFewParameters, entity.line, entity, 0, 0,
                                  static_cast<std::int64_t>(nodes[v].params.size()), static_cast<std::int64_t>(needed)};
      return 0;
    }
  }
  const auto fault = exchange::iges_reference_fault(references);
  if (!fault) return iges_solids(nodes, references);
  const std::size_t v = fault->entity;
  const IgesEntity entity{nodes[v].line, 2 * static_cast<std::uint64_t>(v) + 1, nodes[v].type};
  using Kind = exchange::IgesReferenceFault::Kind;
  (fault->kind == Kind::Loop ? scan.iges_loop : fault->kind == Kind::TooDeep ? scan.iges_too_deep : scan.iges_too_many) =
      entity;
  return 0;
}

// Where the kernel's reader finds the section letter of a record whose column 73 holds none: before the
// last number on the line, spaces between; npos when the line ends in no number after a section letter
// (the reader passes over it).
std::size_t iges_moved_section_letter(std::string_view record, std::string_view sections) {
  std::size_t end = record.size();
  while (end > 0 && record[end - 1] == ' ') --end;
  std::size_t at = end;
  while (at > 0 && std::isdigit(static_cast<unsigned char>(record[at - 1]))) --at;
  if (at == end) return std::string_view::npos;
  while (at > 0 && record[at - 1] == ' ') --at;
  return at > 0 && sections.find(record[at - 1]) != std::string_view::npos ? at - 1 : std::string_view::npos;
}

// The kernel reads an entity's parameters from the records its directory entry points to, so many of them:
// a pointer past the parameter section, or a count unlike the records that point back to the entity, makes
// it read nothing or another entity's records without a word. True when one is refused.
bool iges_check_parameter_runs(const std::vector<IgesNode>& nodes, std::int64_t parameter_records, ModelFileScan& scan) {
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const IgesNode& node = nodes[k];
    const IgesEntity entity{node.line, 2 * static_cast<std::uint64_t>(k) + 1, node.type};
    // A null entity may have no parameters at all.
    if (node.type == 0 && node.first_parameter == 0 && node.parameter_records == 0) continue;
    if (node.first_parameter < 1 || node.first_parameter > parameter_records) {
      scan.iges_fault = IgesFault{IgesFault::Kind::ParameterPointer, node.line, entity, 0, 0, node.first_parameter,
                                  parameter_records};
      return true;
    }
    // A file whose records point back to nothing is read by its directory alone.
    const bool past_the_end = node.parameter_records > parameter_records - node.first_parameter + 1;
    if (past_the_end || (node.records_pointing_back > 0 && node.records_pointing_back != node.parameter_records)) {
      scan.iges_fault = IgesFault{IgesFault::Kind::ParameterCount, node.line, entity, 0, 0, node.parameter_records,
                                  node.records_pointing_back};
      return true;
    }
  }
  return false;
}

// The one pass over an IGES file, record by record: the numbers of its global and parameter sections,
// then the references between its entities.
void scan_iges(int fd, ModelFileScan& scan, const ScanStop& stop) {
  char buf[1 << 16];
  std::string record;
  std::uint64_t columns = 0;  // of the record, which keeps the first 128
  bool carriage_return = false;
  std::uint64_t line = 0;
  bool delimiters_known = false;
  char field = ',', end = ';';
  IgesFields global, parameters;
  std::vector<IgesNode> nodes;
  // The same entries by the sequence numbers of their records (columns 74 to 80), which a damaged file's
  // repeated or missing records set apart from their order: both readings are checked, so that a loop
  // stands out whichever one the kernel follows.
  std::vector<IgesNode> numbered;
  std::uint64_t directory_records = 0;
  IgesParams params;
  std::int64_t params_of = 0;  // the entity whose parameter records are being read
  // The sections come in their order, S, G, D, P, T: a directory record among the parameters makes the
  // kernel read one entity of two.
  constexpr std::string_view kSections = "SGDPT";
  std::size_t section_at = 0;
  char last_section = 0;
  std::uint64_t section_records[5] = {};
  bool foreign_lines = false;  // lines that are no record, which the kernel's failure names
  // The parameter records of the directory's entities, by their first sequence number.
  struct ParameterRun {
    std::int64_t first = 0, count = 0, entity = 0;
  };
  std::vector<ParameterRun> owners;
  bool owners_known = false;
  const auto swallowed = [&](const IgesFields& fields) {
    scan.iges_fault = IgesFault{IgesFault::Kind::SwallowedTerminator, fields.string_line(), {}, 0, 0,
                                static_cast<std::int64_t>(fields.string_length()), params_of};
    return false;
  };
  const auto overrun = [&](const IgesFields& fields) {
    scan.iges_fault = IgesFault{IgesFault::Kind::HollerithOverrun, fields.string_line(), {}, 0, 0,
                                static_cast<std::int64_t>(fields.string_length()), 0};
    return false;
  };
  const auto take = [&]() -> bool {
    ++line;
    std::size_t letter = 72;
    if (record.size() < 73 || kSections.find(record[72]) == std::string_view::npos) {
      letter = iges_moved_section_letter(record, kSections);
      if (letter == std::string_view::npos) {
        foreign_lines = true;
        return true;
      }
    }
    const char section = record[letter];
    // Blanks after column 80 are a record the kernel passes over.
    if (columns > 80 && columns <= record.size() && record.find_first_not_of(" \t", 80) == std::string::npos)
      columns = 80;
    const auto columns_fault = [&] {
      scan.iges_fault = IgesFault{IgesFault::Kind::Columns,
                                  line,
                                  {},
                                  section,
                                  0,
                                  static_cast<std::int64_t>(columns),
                                  static_cast<std::int64_t>(letter) + 1};
      return false;
    };
    // The kernel reads 80 columns of a line and the rest as a record of its own. A letter found elsewhere
    // moves the columns of what it reads: a start or terminate record holds nothing of the model, the
    // others' fields are read from columns they are not in.
    if (columns > 80 || (letter != 72 && section != 'S' && section != 'T')) return columns_fault();
    if (const std::size_t order = kSections.find(section); order != std::string_view::npos) {
      if (order < section_at) {
        scan.iges_fault = IgesFault{IgesFault::Kind::SectionOrder, line, {}, section, last_section, 0, 0};
        return false;
      }
      section_at = order;
      last_section = section;
      // Each section counts its records from 1.
      std::string digits = record.substr(letter + 1, 7);
      digits.insert(0, 8 - digits.size(), ' ');
      const std::int64_t sequence = iges_de_field(digits, 0);
      const std::int64_t expected = static_cast<std::int64_t>(++section_records[order]);
      if (sequence != expected) {
        // A record cut short or run long lost the end of its number.
        if (columns != 80) return columns_fault();
        scan.iges_fault = IgesFault{IgesFault::Kind::Sequence, line, {}, section, 0, sequence > 0 ? sequence : -1, expected};
        return false;
      }
    }
    if (section != 'G' && section != 'S' && global.in_string()) return overrun(global);
    if (section == 'G') {
      // The delimiters the file names for itself part the global section's own fields too.
      if (!delimiters_known) {
        iges_delimiters(std::string_view(record).substr(0, 72), field, end);
        global.set_delimiters(field, end);
        parameters.set_delimiters(field, end);
        delimiters_known = true;
      }
      return global.feed(std::string_view(record).substr(0, 72), line);
    }
    if (section == 'D') {
      const auto first_record = [&](IgesNode& node) {
        node.type = static_cast<std::uint32_t>(std::clamp<std::int64_t>(iges_de_field(record, 0), 0, 1'000'000));
        node.line = line;
        node.transform = static_cast<std::int32_t>(std::clamp<std::int64_t>(iges_de_field(record, 6), 0, INT32_MAX));
        node.first_parameter = iges_de_field(record, 1);
      };
      // The kernel takes a negative type as an entity of no kind and leaves it out without a word.
      if (directory_records % 2 == 0) {
        if (const std::int64_t type = iges_de_field(record, 0); type < 0) {
          scan.iges_fault = IgesFault{IgesFault::Kind::NegativeType, line, {}, 0, 0, type, 0};
          return false;
        }
      }
      const auto form = [&] {
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(iges_de_field(record, 4), 0, 1'000'000));
      };
      // A sequence number is never above the count of the records read; others are left out.
      std::string number = record.substr(73, 7);
      number.insert(0, 8 - number.size(), ' ');
      const std::int64_t sequence = iges_de_field(number, 0);
      if (sequence > 0 && sequence % 2 == 1 && static_cast<std::uint64_t>(sequence) <= directory_records + 1) {
        const auto slot = static_cast<std::size_t>(sequence - 1) / 2;
        if (numbered.size() <= slot) numbered.resize(slot + 1);
        first_record(numbered[slot]);
      } else if (sequence > 1 && sequence % 2 == 0 && static_cast<std::size_t>(sequence / 2 - 1) < numbered.size()) {
        numbered[static_cast<std::size_t>(sequence / 2 - 1)].form = form();
      }
      if (directory_records++ % 2 == 0) {
        first_record(nodes.emplace_back());
      } else if (!nodes.empty()) {
        nodes.back().form = form();
        nodes.back().parameter_records = iges_de_field(record, 3);
      }
      return true;
    }
    if (section == 'P') {
      // Columns 66 to 72 point back to the entity the record belongs to.
      const std::int64_t owner = iges_de_field(std::string_view(record).substr(64, 8), 0);
      if (owner > 0 && owner % 2 == 1 && static_cast<std::uint64_t>(owner - 1) / 2 < nodes.size())
        ++nodes[static_cast<std::size_t>(owner - 1) / 2].records_pointing_back;
      // Its own sequence number, which the directory gives to one entity: a back pointer naming another
      // makes the kernel read one entity's parameters as another's (and lose one of them).
      if (!owners_known) {
        owners_known = true;
        for (std::size_t k = 0; k < nodes.size(); ++k)
          if (nodes[k].first_parameter > 0 && nodes[k].parameter_records > 0)
            owners.push_back({nodes[k].first_parameter, nodes[k].parameter_records, 2 * static_cast<std::int64_t>(k) + 1});
        std::ranges::sort(owners, {}, &ParameterRun::first);
      }
      {
        const std::int64_t sequence = static_cast<std::int64_t>(section_records[3]);
        auto run = std::ranges::upper_bound(owners, sequence, {}, &ParameterRun::first);
        const bool names_an_entry = owner > 0 && owner % 2 == 1 && static_cast<std::uint64_t>(owner - 1) / 2 < nodes.size();
        if (names_an_entry && run != owners.begin() && sequence < std::prev(run)->first + std::prev(run)->count &&
            std::prev(run)->entity != owner) {
          scan.iges_fault = IgesFault{IgesFault::Kind::BackPointer, line, {}, 0, 0, owner, std::prev(run)->entity};
          return false;
        }
      }
      if (owner != params_of) {
        // A Hollerith string runs on into the next entity's parameters, which the kernel then reads
        // as text.
        if (params_of != 0 && parameters.in_string()) return overrun(parameters);
        if (params_of != 0 && !parameters.ended() && parameters.swallowed()) return swallowed(parameters);
        parameters.begin_entity();
        params.finish();
        params_of = owner;
        if (owner > 0 && owner % 2 == 1 && static_cast<std::uint64_t>(owner - 1) / 2 < nodes.size()) {
          const auto k = static_cast<std::size_t>(owner - 1) / 2;
          IgesNode& node = nodes[k];
          const bool followed = exchange::iges_followed_type(node.type) ||
                                (k < numbered.size() && exchange::iges_followed_type(numbered[k].type));
          if ((followed || iges_parameters_needed(node.type) > 0) && node.params.empty())
            params.start(&nodes, k, field, end);
        }
      }
      params.feed(std::string_view(record).substr(0, 64));
      return parameters.feed(std::string_view(record).substr(0, 64), line);
    }
    if (section == 'T') {
      // The counts of the sections' records, which the kernel reads its sections by.
      for (std::size_t k = 0; k < 4 && k * 8 < record.size(); ++k) {
        std::string field = record.substr(k * 8, 8);
        field.resize(8, ' ');
        if (field[0] != kSections[k]) continue;
        field[0] = ' ';
        const std::int64_t counted = iges_de_field(field, 0);
        if (counted != static_cast<std::int64_t>(section_records[k])) {
          scan.iges_fault = IgesFault{IgesFault::Kind::TerminateCount, line, {}, kSections[k], 0, counted,
                                      static_cast<std::int64_t>(section_records[k])};
          return false;
        }
      }
    }
    return true;
  };
  const auto refused = [&] {
    if (scan.iges_fault) return;
    (global.found() ? global : parameters).report(scan);
  };
  std::uint64_t blocks = 0;
  for (;;) {
    if (stop_at_block(stop, blocks, scan)) return;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) return;
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      // A line ends in LF, CR LF or CR alone, as the kernel reads them.
      const bool after_cr = carriage_return;
      carriage_return = buf[i] == '\r';
      if (buf[i] == '\n' && after_cr) continue;
      if (buf[i] != '\n' && buf[i] != '\r') {
        if (record.size() < 128) record.push_back(buf[i]);
        ++columns;
        continue;
      }
      const bool go_on = take();
      record.clear();
      columns = 0;
      if (!go_on) return refused();
    }
  }
  if (!record.empty() && !take()) return refused();
  if (line == 0) {
    scan.iges_fault = IgesFault{IgesFault::Kind::Empty, 0, {}, 0, 0, 0, 0};
    return;
  }
  if (global.in_string()) return (void)overrun(global);
  if (parameters.in_string()) return (void)overrun(parameters);
  if (params_of != 0 && !parameters.ended() && parameters.swallowed()) return (void)swallowed(parameters);
  if (!global.finish()) return refused();
  if (!parameters.finish()) return refused();
  // The kernel's transfer of no entity fails as one of entities it cannot convert.
  if (directory_records == 0 && !foreign_lines && section_records[0] + section_records[1] > 0) {
    scan.iges_fault = IgesFault{IgesFault::Kind::NoEntity, 0, {}, 0, 0, 0, 0};
    return;
  }
  params.finish();
  if (iges_check_parameter_runs(nodes, static_cast<std::int64_t>(section_records[3]), scan)) return;
  const std::uint64_t solids = iges_check_references(nodes, scan);
  if (scan.iges_loop || scan.iges_too_deep || scan.iges_too_many || scan.iges_fault) return;
  // The parameters belong to the pointer that both readings share.
  for (std::size_t k = 0; k < numbered.size() && k < nodes.size(); ++k) numbered[k].params = nodes[k].params;
  numbered.resize(std::min(numbered.size(), nodes.size()));
  // The kernel follows one of the two readings: the fewer solids is the one the count can stand on.
  scan.solids = std::min(solids, iges_check_references(numbered, scan));
}

}  // namespace

bool non_finite_number_word(std::string_view word) {
  if (not_a_number_word(word)) return true;
  NumberShape shape(false);
  for (const char c : word) shape.add(c);
  return shape.numeric() && !shape.finite();
}

ModelFileScan scan_model_file(std::string_view path, ModelFileKind kind, const ScanStop& stop) {
  ModelFileScan scan;
  // Opened without blocking, so that a FIFO answers its type instead of waiting for a writer.
  Fd fd(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return scan;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return scan;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > model_file_size_limit()) return scan;
  switch (kind) {
    case ModelFileKind::Stl: {
      unsigned char head[kernel::exchange::kStlHeaderBytes];
      const ssize_t got = ::pread(fd.get(), head, sizeof head, 0);
      if (got < 0) return scan;
      const auto layout =
          kernel::exchange::stl_layout(std::span(head, static_cast<std::size_t>(got)), size).layout;
      scan.readable = layout == kernel::exchange::StlLayout::Binary || layout == kernel::exchange::StlLayout::Ascii;
      break;
    }
    case ModelFileKind::Step:
      scan.readable = true;
      scan_step(fd.get(), scan, stop);
      break;
    case ModelFileKind::Iges:
      scan.readable = true;
      scan_iges(fd.get(), scan, stop);
      break;
  }
  return scan;
}

bool model_file_acceptable(std::string_view path, ModelFileKind kind) { return scan_model_file(path, kind).acceptable(); }

std::optional<std::uint64_t> step_instance_line(std::string_view path, std::uint64_t wanted) {
  Fd fd(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  char buf[1 << 16];
  std::uint64_t line = 1, number = 0, named_on = 0;
  std::size_t depth = 0;
  bool in_string = false, in_comment = false, in_binary = false, in_number = false, named = false;
  char prev = 0;
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (c == '\n') ++line;
      if (in_comment) {
        if (prev == '*' && c == '/') in_comment = false, prev = 0;
        else prev = c;
        continue;
      }
      if (in_string || in_binary) {
        if ((in_string && c == '\'') || (in_binary && c == '"')) in_string = in_binary = false;
        prev = c;
        continue;
      }
      if (in_number) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
          number = std::min<std::uint64_t>(number * 10 + static_cast<std::uint64_t>(c - '0'), kLargestFollowedNumber + 1);
          continue;
        }
        in_number = false;
        named = number == wanted;
      }
      const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
      if (blank) continue;
      if (named && c == '=') return named_on;
      named = false;
      if (c == '\'') in_string = true;
      else if (c == '"') in_binary = true;
      else if (prev == '/' && c == '*') in_comment = true;
      else if (c == '(') ++depth;
      else if (c == ')' && depth > 0) --depth;
      else if (c == ';') depth = 0;
      else if (c == '#' && depth == 0) in_number = true, number = 0, named_on = line;
      prev = in_comment ? 0 : c;
    }
  }
  return std::nullopt;
}

std::optional<std::uint64_t> iges_first_foreign_line(std::string_view path) {
  Fd fd(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  char buf[1 << 16];
  std::uint64_t line = 1;
  std::size_t column = 0;  // characters of the current line so far
  char section = 0;
  const auto record = [&] {
    return column >= 73 && (section == 'S' || section == 'G' || section == 'D' || section == 'P' || section == 'T');
  };
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (c == '\n') {
        if (!record()) return line;
        ++line;
        column = 0;
        section = 0;
      } else if (c != '\r') {
        if (++column == 73) section = c;
      }
    }
  }
  if (column > 0 && !record()) return line;
  return std::nullopt;
}

}  // namespace vx::kernel::adapter

namespace vx::kernel::adapter {
namespace {

// Below the reader's stack, pages no access may reach, so that a frame larger than a page still faults
// there rather than landing in another mapping.
constexpr std::size_t kReaderGuardBytes = std::size_t{1} << 20;
// The signal stack the kernel's fault handler runs on once the reader's stack is full: room for the
// handler, the crash handler before it and the sanitizers' frames.
constexpr std::size_t kSignalStackBytes = std::size_t{256} << 10;
// A read that touched any of its stack's lowest pages went to its end.
constexpr std::size_t kExhaustedBytes = std::size_t{256} << 10;

// One mapping per read, from low to high: a guard, the signal stack, another guard, the stack. Mapped
// fresh each time, so that which of its pages are resident afterwards tells how deep the read went.
class ReaderStack {
 public:
  ReaderStack() {
    void* at = ::mmap(nullptr, kTotal, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                      -1, 0);
    if (at == MAP_FAILED) return;
    base_ = static_cast<char*>(at);
    if (::mprotect(base_, kReaderGuardBytes, PROT_NONE) != 0 ||
        ::mprotect(signal_stack() + kSignalStackBytes, kReaderGuardBytes, PROT_NONE) != 0) {
      ::munmap(base_, kTotal);
      base_ = nullptr;
    }
  }
  ~ReaderStack() {
    if (base_) ::munmap(base_, kTotal);
  }
  ReaderStack(const ReaderStack&) = delete;
  ReaderStack& operator=(const ReaderStack&) = delete;

  bool mapped() const { return base_ != nullptr; }
  char* signal_stack() const { return base_ + kReaderGuardBytes; }
  char* stack() const { return signal_stack() + kSignalStackBytes + kReaderGuardBytes; }

  bool exhausted() const {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((kExhaustedBytes + page - 1) / page);
    if (::mincore(stack(), kExhaustedBytes, resident.data()) != 0) return false;
    return std::ranges::any_of(resident, [](unsigned char r) { return (r & 1) != 0; });
  }

 private:
  static constexpr std::size_t kTotal = kReaderGuardBytes + kSignalStackBytes + kReaderGuardBytes + kReaderStackBytes;
  char* base_ = nullptr;
};

struct ReaderCall {
  const std::function<void()>* read;
  const ReaderStack* stack;
  std::exception_ptr failure;
};

void* reader_thread(void* arg) {
  auto* call = static_cast<ReaderCall*>(arg);
  // The thread's signal stack while it reads; the one it had before (a sanitizer's, which the sanitizer
  // frees when the thread ends) is put back after.
  stack_t ours{}, before{};
  ours.ss_sp = call->stack->signal_stack();
  ours.ss_size = kSignalStackBytes;
  const bool replaced = ::sigaltstack(&ours, &before) == 0;
  try {
    (*call->read)();
  } catch (...) {
    call->failure = std::current_exception();
  }
  if (replaced) ::sigaltstack(&before, nullptr);
  return nullptr;
}

}  // namespace

ReaderRun run_on_reader_stack(const std::function<void()>& read) {
  const ReaderStack stack;
  ReaderCall call{&read, &stack, nullptr};
  pthread_attr_t attr;
  bool started = false;
  pthread_t thread{};
  if (stack.mapped() && pthread_attr_init(&attr) == 0) {
    // The stack's pages are only touched as deep as the read goes.
    started = pthread_attr_setstack(&attr, stack.stack(), kReaderStackBytes) == 0 &&
              pthread_create(&thread, &attr, &reader_thread, &call) == 0;
    pthread_attr_destroy(&attr);
  }
  if (!started) {
    read();
    return {};
  }
  pthread_join(thread, nullptr);
  if (call.failure) std::rethrow_exception(call.failure);
  return ReaderRun{stack.exhausted()};
}

}  // namespace vx::kernel::adapter
