/*
 * Turns the words and JSON values of tool arguments into enums, mate kinds, camera settings and
 * sheet points. The word readers search small constant tables through `lookup` or compare words
 * one after another, and a word that matches nothing comes back as an error text quoting it.
 * Matching is exact, so case counts; `export_format` lower-cases the path but not the `format`
 * word. The functions keep no state between calls; `read_camera_args` alone writes into an object
 * of its caller.
 */
#include "tools/words.hpp"

#include <utility>

#include <fmt/format.h>

#include "pennox/i18n/text.hpp"
#include "record/json.hpp"

namespace vx::tools {
namespace {

// Scans the table from the top and returns the first equal name, so the order of entries would
// matter only if a name stood twice. `N` is deduced from the array, so a table can grow without a
// count to update.
template <class E, std::size_t N>
std::optional<E> lookup(std::string_view word, const std::pair<std::string_view, E> (&table)[N]) {
  for (const auto& [name, value] : table)
    if (name == word) return value;
  return std::nullopt;
}

bool is_number(const Json& v) { return v.is_number(); }

}  // namespace

Read<StandardView> parse_standard_view(std::string_view word) {
  static constexpr std::pair<std::string_view, StandardView> table[] = {
      {"iso", StandardView::Iso},     {"top", StandardView::Top},       {"front", StandardView::Front},
      {"right", StandardView::Right}, {"bottom", StandardView::Bottom}, {"back", StandardView::Back},
      {"left", StandardView::Left}};
  if (auto v = lookup(word, table)) return *v;
  return std::unexpected(std::string(i18n::ui("vue inconnue : ", "unknown view : ")) + std::string(word));
}

Read<DisplayMode> parse_display_mode(std::string_view word) {
  static constexpr std::pair<std::string_view, DisplayMode> table[] = {{"shaded", DisplayMode::Shaded},
                                                                       {"edges", DisplayMode::ShadedEdges},
                                                                       {"wireframe", DisplayMode::Wireframe},
                                                                       {"hidden", DisplayMode::HiddenLine},
                                                                       {"realistic", DisplayMode::Realistic}};
  if (auto v = lookup(word, table)) return *v;
  return std::unexpected(std::string(i18n::ui("affichage inconnu : ", "unknown display mode : ")) + std::string(word));
}

// The result is reversed from the other readers here: an empty optional means success and a string
// is the error. Each `arg_number` result has two layers, the read error outside and the absence of
// a value inside, hence the double dereference. An absent field leaves the caller's value in
// place, and `roll` is not touched.
std::optional<std::string> read_camera_args(const Json& camera, CameraState& state) {
  // Pi / 180: a yaw of 90 is stored as about 1.5708.
  constexpr float kDegree = 0.017453292f;
  auto yaw = arg_number(camera, "yaw");
  if (!yaw) return yaw.error();
  if (*yaw) state.yaw = static_cast<float>(**yaw) * kDegree;
  auto pitch = arg_number(camera, "pitch");
  if (!pitch) return pitch.error();
  if (*pitch) state.pitch = static_cast<float>(**pitch) * kDegree;
  auto distance = arg_number(camera, "distance");
  if (!distance) return distance.error();
  if (*distance) {
    // Written as a negated comparison so that NaN is refused along with zero and negative numbers.
    if (!(**distance > 0.0)) return std::string("camera.distance : positive");
    state.distance = static_cast<float>(**distance);
  }
  auto target = arg_point3(arg_value(camera, "target"), "camera.target");
  if (!target) return target.error();
  if (*target)
    state.target = {static_cast<float>((**target)[0]), static_cast<float>((**target)[1]),
                    static_cast<float>((**target)[2])};
  return std::nullopt;
}

// Works out the extension first, even when `format` is given, because the two are checked against
// each other. With no usable `format` string the extension alone decides.
Read<ExportFormat> export_format(const Json& args, std::string_view path) {
  std::string extension;
  {
    std::string lower(path);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::string_view name = lower;
    // Only the last path component counts, with either slash as separator, so the dot in
    // "v1.2/part" is not taken for an extension.
    if (auto slash = name.find_last_of("/\\"); slash != std::string_view::npos) name = name.substr(slash + 1);
    auto dot = name.rfind('.');
    // The text after the last dot: "a.b.STP" gives "stp". A name whose only dot comes first, such
    // as ".step", has no extension, and "part." leaves it empty too.
    if (name != ".." && dot != std::string_view::npos && dot != 0) extension = std::string(name.substr(dot + 1));
  }
  // Serves both as the list of `format` words and as the list of extensions, so a name added here
  // is accepted in both places.
  static constexpr std::pair<std::string_view, ExportFormat> table[] = {
      {"step", ExportFormat::Step}, {"stp", ExportFormat::Step}, {"step242", ExportFormat::StepAp242},
      {"iges", ExportFormat::Iges}, {"igs", ExportFormat::Iges}, {"stl", ExportFormat::Stl},
      {"gltf", ExportFormat::Gltf}, {"glb", ExportFormat::Gltf}};
  const auto by_extension = lookup(std::string_view(extension), table);
  const auto no_format = [] {
    return std::string(i18n::ui("format d'export absent : donner format= ou un chemin finissant par .step, .iges, .stl ou .gltf",
                                "no export format: give format= or a path ending in .step, .iges, .stl or .gltf"));
  };
  if (const Json* f = arg_value(args, "format"); f && f->is_string()) {
    const std::string word = f->get<std::string>();
    const auto chosen = lookup(std::string_view(word), table);
    if (!chosen && word.empty()) return std::unexpected(no_format());
    if (!chosen) return std::unexpected(std::string(i18n::ui("format d'export inconnu : ", "unknown export format : ")) + word);
    // A file named for one format and holding another would be read as the one its name says; both STEP
    // schemas share the name.
    const auto family = [](ExportFormat v) { return v == ExportFormat::StepAp242 ? ExportFormat::Step : v; };
    // An extension missing from the table does not block an explicit format: "stl" with "part.bin"
    // passes. "step242" with "part.stp" passes as one family and yields StepAp242, while "step"
    // with "part.stl" is refused.
    if (by_extension && family(*by_extension) != family(*chosen))
      return std::unexpected(fmt::format(fmt::runtime(i18n::ui("format : {} ne correspond pas a l'extension .{} du chemin",
                                                               "format: {} does not match the path's extension .{}")),
                                         word, extension));
    return *chosen;
  }
  if (by_extension) return *by_extension;
  // "part" has nothing to name and gets the advice text; "part.obj" gets an error naming "obj".
  if (extension.empty()) return std::unexpected(no_format());
  return std::unexpected(std::string(i18n::ui("format d'export inconnu : ", "unknown export format : ")) + extension);
}

// Only distance and angle use `value`, passed on without conversion or range check; when it is
// missing they get 0. The other kinds ignore it.
Read<doc::MateKind> parse_mate_kind(std::string_view word, std::optional<double> value) {
  namespace mk = doc::mate_kind;
  double v = value.value_or(0.0);
  if (word == "coincident") return mk::Coincident{};
  if (word == "align") return mk::Align{};
  if (word == "coaxial") return mk::Coaxial{};
  if (word == "distance") return mk::Distance{v};
  if (word == "angle") return mk::Angle{v};
  if (word == "parallel") return mk::Parallel{};
  if (word == "perpendicular") return mk::Perpendicular{};
  if (word == "tangent") return mk::Tangent{};
  return std::unexpected(std::string(i18n::ui("contrainte inconnue : ", "unknown constraint : ")) + std::string(word));
}

// Takes the same seven words as `parse_standard_view` but yields the document's enum, so a word
// meant for both has to be added to both tables.
Read<doc::ViewOrientation> view_orientation_from_name(std::string_view name) {
  using O = doc::ViewOrientation;
  static constexpr std::pair<std::string_view, O> table[] = {
      {"front", O::Front}, {"back", O::Back},   {"top", O::Top}, {"bottom", O::Bottom},
      {"left", O::Left},   {"right", O::Right}, {"iso", O::Iso}};
  if (auto v = lookup(name, table)) return *v;
  return std::unexpected("orientation inconnue : " + std::string(name));
}

Read<doc::DimKind> dim_kind_from_name(std::string_view name) {
  using K = doc::DimKind;
  static constexpr std::pair<std::string_view, K> table[] = {{"horizontal", K::Horizontal}, {"vertical", K::Vertical},
                                                             {"aligned", K::Aligned},       {"radius", K::Radius},
                                                             {"diameter", K::Diameter},     {"angle", K::Angle}};
  if (auto v = lookup(name, table)) return *v;
  return std::unexpected(std::string(i18n::ui("cote inconnue : ", "unknown dimension : ")) + std::string(name));
}

// The outer result carries the error, the inner optional the absence of a point. `name` only
// serves to begin the error text.
Read<std::optional<std::array<double, 2>>> point_arg(const Json* value, std::string_view name) {
  using Point = std::optional<std::array<double, 2>>;
  if (!value || value->is_null()) return Point();
  // The size is tested before the elements are indexed. [10, 20.5] is accepted; [10], [10, 20, 30]
  // and [10, "20"] are errors.
  if (value->is_array() && value->size() == 2 && is_number((*value)[0]) && is_number((*value)[1]))
    return Point(std::array<double, 2>{(*value)[0].get<double>(), (*value)[1].get<double>()});
  return std::unexpected(std::string(name) + std::string(i18n::ui(" : [x, y] attendu", " : [x, y] expected")));
}

}  // namespace vx::tools
