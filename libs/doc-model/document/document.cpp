#include "doc-model/document/document.hpp"

#include <algorithm>
#include <type_traits>

#include <fmt/format.h>

#include "record/overloaded.hpp"

namespace vx::doc {

VX_DOC_DEFINE_OUT_OF_LINE_MEMBERS(Document)

namespace {

// The names of a list never change during one search, so the loop ends after at most size + 1 tries.
template <class List>
std::string first_free_name(const List& items, std::string_view base) {
  for (std::uint64_t n = 1;; ++n) {
    std::string candidate = fmt::format("{}{}", base, n);
    const bool taken =
        std::any_of(items.begin(), items.end(), [&](const auto& item) { return item.name == candidate; });
    if (!taken) return candidate;
  }
}

std::string_view construction_name(const Construction& c) {
  const std::size_t k = c.index();
  if (k <= 7) return "Plan";
  if (k <= 12) return "Axe";
  if (k <= 21) return "Point";
  if (k == 22) return "Repere";
  const auto& ext = std::get<construction::External>(c).value;
  switch (ext.geometry.index()) {
    case 0: return "Plan";
    case 1: return "Axe";
    default: return "Point";
  }
}

constexpr std::string_view SURFACE_NAMES[] = {
    "ExtrusionSurface", "RevolutionSurface", "BalayageSurface", "LissageSurface", "Piece",           "SurfaceReglee",
    "DecalageSurface",  "Extraction",        "Ajuster",         "Desajuster",     "Prolonger",       "Coudre",
    "Decoudre",         "Extension",         "Retrait",         "Scission",       "SymetrieSurface", "Decoudre",
    "InverserNormale"};
static_assert(std::size(SURFACE_NAMES) == std::variant_size_v<SurfaceOp>);

constexpr std::string_view PRIMITIVE_NAMES[] = {"Boite", "Cylindre", "Sphere", "Cone", "Tore"};
static_assert(std::size(PRIMITIVE_NAMES) == std::variant_size_v<Primitive>);

}  // namespace

std::string feature_id_text(FeatureId id) { return fmt::format("F{}", id_number(id)); }

Document new_document() {
  Document d;
  d.parts.emplace_back();
  d.parts.back().name = "Part1";
  return d;
}

std::string unique_part_name(const Document& document) { return first_free_name(document.parts, "Part"); }

std::string unique_name(std::span<const std::string> names, std::string_view wanted) {
  return UniqueNames(names).take(wanted);
}

UniqueNames::UniqueNames(std::span<const std::string> taken, Style style)
    : style_(style), taken_(taken.begin(), taken.end()) {}

std::string UniqueNames::candidate(std::string_view wanted, std::uint64_t n) const {
  if (style_ == Style::Numbered) return fmt::format("{}:{}", wanted, n);
  return n == 1 ? std::string(wanted) : fmt::format("{} ({})", wanted, n);
}

std::string UniqueNames::take(std::string_view wanted) {
  const auto at = next_.try_emplace(std::string(wanted), 1).first;
  // Names are only ever added: every candidate below the kept number stays taken.
  for (std::uint64_t n = at->second;; ++n) {
    std::string name = candidate(wanted, n);
    if (taken_.insert(name).second) {
      at->second = n + 1;
      return name;
    }
  }
}

std::string unique_assembly_name(const Document& document) {
  return first_free_name(document.assemblies, "Assemblage");
}

std::string unique_feature_name(const Part& part, std::string_view base) {
  return first_free_name(part.features, base);
}

std::string default_feature_name(const FeatureKind& kind) {
  using namespace feature_kind;
  return std::string(std::visit(
      record::overloaded{
          [](const Sketch&) -> std::string_view { return "Esquisse"; },
          [](const Extrude&) -> std::string_view { return "Extrusion"; },
          [](const Revolve&) -> std::string_view { return "Revolution"; },
          [](const feature_kind::Primitive& p) -> std::string_view { return PRIMITIVE_NAMES[p.value.shape.index()]; },
          [](const Fillet&) -> std::string_view { return "Conge"; },
          [](const Chamfer&) -> std::string_view { return "Chanfrein"; },
          [](const Shell&) -> std::string_view { return "Coque"; },
          [](const DeleteFace&) -> std::string_view { return "SupprimerFace"; },
          [](const Thread&) -> std::string_view { return "Filetage"; },
          [](const Rib& r) -> std::string_view { return r.value.web ? "Ame" : "Nervure"; },
          [](const RemoveBody&) -> std::string_view { return "SupprimerCorps"; },
          [](const Combine&) -> std::string_view { return "Combiner"; },
          [](const Import&) -> std::string_view { return "Import"; },
          [](const Solid&) -> std::string_view { return "Solide"; },
          [](const feature_kind::Construction& c) -> std::string_view { return construction_name(c.value); },
          [](const Sweep&) -> std::string_view { return "Balayage"; },
          [](const Loft&) -> std::string_view { return "Lissage"; },
          [](const Pipe&) -> std::string_view { return "Tuyau"; },
          [](const Coil&) -> std::string_view { return "Spire"; },
          [](const Hole&) -> std::string_view { return "Percage"; },
          [](const Thicken&) -> std::string_view { return "Epaississement"; },
          [](const PressPull&) -> std::string_view { return "AppuyerTirer"; },
          [](const Draft&) -> std::string_view { return "Depouille"; },
          [](const Split&) -> std::string_view { return "Scission"; },
          [](const Scale&) -> std::string_view { return "Echelle"; },
          [](const Move&) -> std::string_view { return "Deplacement"; },
          [](const Mirror&) -> std::string_view { return "Symetrie"; },
          [](const Pattern& p) -> std::string_view {
            if (p.value.path) return "ReseauTrajectoire";
            return p.value.circular ? "ReseauCirculaire" : "ReseauRectangulaire";
          },
          [](const Surface& s) -> std::string_view { return SURFACE_NAMES[s.value.index()]; },
          [](const Form&) -> std::string_view { return "Forme"; },
          [](const Sketch3d&) -> std::string_view { return "Esquisse3D"; },
          [](const Emboss&) -> std::string_view { return "Gaufrage"; },
      },
      kind));
}

Feature* find_feature(Part& part, FeatureId id) {
  for (auto& f : part.features)
    if (f.id == id) return &f;
  return nullptr;
}

const Feature* find_feature(const Part& part, FeatureId id) {
  for (const auto& f : part.features)
    if (f.id == id) return &f;
  return nullptr;
}

Index feature_position(const Part& part, FeatureId id) {
  Index i = 0;
  while (i < part.features.size() && !(part.features[i].id == id)) ++i;
  return i;
}

}  // namespace vx::doc
