#pragma once
// The document: its parts, global parameters, assemblies, drawings and render settings, the index of
// the active part; a new document with every default, feature ids and the default names of new
// parts, assemblies and features.
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc-model/records/appearance_records.hpp"
#include "doc-model/records/assembly_records.hpp"
#include "doc-model/records/drawing_records.hpp"
#include "doc-model/records/part_records.hpp"
#include "doc-model/records/out_of_line_members.hpp"
#include "doc-model/records/study_records.hpp"

namespace vx::doc {

struct Document {
  std::vector<Part> parts;
  Index active = 0;  // the part that edits without an explicit part index act on
  std::vector<Parameter> parameters;
  std::vector<Assembly> assemblies;
  std::vector<Drawing> drawings;
  RenderSettings render;

  // Compiled once, in document.cpp.
  VX_DOC_OUT_OF_LINE_MEMBERS(Document)
};

// The number of an id, whether ids are bare numbers or wrapped ones.
constexpr std::uint32_t id_number(std::uint32_t id) { return id; }
template <class T>
requires requires(const T& t) {
  { t.value } -> std::convertible_to<std::uint32_t>;
}
constexpr std::uint32_t id_number(const T& id) { return id.value; }
inline FeatureId feature_id(std::uint32_t n) { return FeatureId{n}; }

// "F12" for 12.
std::string feature_id_text(FeatureId id);

// One part named "Part1" with `next_id` 1, `active` 0, nothing else, the default render settings.
Document new_document();

// "Part" / "Assemblage" followed by the smallest n >= 1 that no part / assembly has as its name.
std::string unique_part_name(const Document& document);
std::string unique_assembly_name(const Document& document);
// `wanted`, or "{} ({})" with the smallest number from 2 that no name takes.
std::string unique_name(std::span<const std::string> names, std::string_view wanted);

// Names made unique one after another against those taken so far, each taken in turn: a set of the
// taken names and, per wanted name, the number below which every candidate is taken, so that naming n
// items costs time near-linear in n where a search of the list for each candidate cost its cube.
// Bracketed: `wanted`, then "{} (2)", "{} (3)", ... (unique_name); Numbered: "{}:1", "{}:2", ...
class UniqueNames {
 public:
  enum class Style : std::uint8_t { Bracketed, Numbered };
  explicit UniqueNames(std::span<const std::string> taken = {}, Style style = Style::Bracketed);
  // The first free candidate for `wanted`, now taken.
  std::string take(std::string_view wanted);

 private:
  std::string candidate(std::string_view wanted, std::uint64_t n) const;
  Style style_;
  std::unordered_set<std::string> taken_;
  std::unordered_map<std::string, std::uint64_t> next_;
};

// The base name of a new feature of that kind, French whatever the language.
std::string default_feature_name(const FeatureKind& kind);
// `base` followed by the smallest n >= 1 that no feature of the part has as its name.
std::string unique_feature_name(const Part& part, std::string_view base);

// The first feature of the part with that id, or null.
Feature* find_feature(Part& part, FeatureId id);
const Feature* find_feature(const Part& part, FeatureId id);
// Its position, or the number of features when there is none.
Index feature_position(const Part& part, FeatureId id);

}  // namespace vx::doc
