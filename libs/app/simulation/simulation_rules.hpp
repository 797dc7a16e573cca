#pragma once
// Small rules of the simulation jobs: naming load cases, moving one body's local indices into the
// study's numbering, and splitting a face selection into the two sides of a new contact.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pennox/i18n/text.hpp"
#include "quorlax/core/study.hpp"

namespace vx::app {

template <class Load>
struct LoadCase {
  std::string name;
  Load load;
};

// "Cas n" / "Case n", counted from 1, in the interface language.
std::string load_case_name(std::size_t number);

// One case per load entry, in order. Every case bears the first case's name: a study has a single load
// case, and its results are read under that name.
template <class Load, class Case = LoadCase<Load>>
std::vector<Case> label_load_cases(std::vector<Load> loads) {
  std::vector<Case> cases;
  cases.reserve(loads.size());
  for (Load& load : loads) cases.push_back(Case{load_case_name(1), std::move(load)});
  return cases;
}

// local + offsets[body]; an empty list reads no offset. A body outside `offsets` is a broken invariant.
std::vector<std::uint32_t> offset_body_indices(std::span<const std::uint32_t> local,
                                               std::span<const std::uint32_t> offsets, std::size_t body);

// Half-open range [first, end) of the face ids of one body of the study, in scope order.
struct BodyRange {
  std::uint32_t first = 0;
  std::uint32_t end = 0;
};

// The position of the first range holding the first face id; none for no face or no range.
std::optional<std::size_t> body_of_faces(std::span<const std::uint32_t> faces, std::span<const BodyRange> ranges);

// The first side takes the items on the first item's body (or, when it has none, the items without
// a body); the second side takes the rest. Both keep selection order.
template <class Item, class FacesOf>
std::pair<std::vector<Item>, std::vector<Item>> split_contact_sides(std::span<const Item> items,
                                                                    std::span<const BodyRange> ranges,
                                                                    std::optional<std::size_t> first_body,
                                                                    FacesOf faces_of) {
  std::pair<std::vector<Item>, std::vector<Item>> sides;
  for (const Item& item : items) {
    const std::optional<std::size_t> body = body_of_faces(faces_of(item), ranges);
    (body == first_body ? sides.first : sides.second).push_back(item);
  }
  return sides;
}

// The built-in structural material named exactly `name` (case-sensitive), for the simulation tool.
std::optional<quorlax::SimMaterial> find_structural_material(std::string_view name);

}  // namespace vx::app
