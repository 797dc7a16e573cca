/*
 * Reads a STEP, IGES or STL file into new parts and assemblies of a document copy. import_cad_file
 * picks the format, refuses a file with too many solids before the costly read, and hands what was
 * read to import_model_items. There bodies become parts first, then nodes without a body become
 * assemblies, then components link the two, and last the top assembly is chosen. The order
 * matters, because each stage looks up indices in the tables the earlier ones filled.
 */
#include "app/documents/model_import.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include <fmt/format.h>

#include "app/document/record_builders.hpp"
#include "app/edit/undo_steps.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "kernel/adapter/file_guard.hpp"
#include "kernel/traits/build_error.hpp"
#include "persist/config.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/embedded_files.hpp"
#include "record/record.hpp"

namespace vx::app {
namespace {

bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// The file name without its extension; "Import" for a path without a file name.
std::string stem_of(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  if (name.empty()) return "Import";
  const std::string text = persist::path_text(name);
  // Handled apart because its last dot is at position 1 and the cut below would leave a single
  // dot.
  if (text == "..") return text;
  const std::size_t dot = text.rfind('.');
  return dot == std::string::npos || dot == 0 ? text : text.substr(0, dot);
}

// Without a trailing ":digits" (an empty run counts; a ":" at the first position stays).
std::string component_name(std::string name) {
  const std::size_t colon = name.rfind(':');
  if (colon == std::string::npos || colon == 0) return name;
  if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(colon) + 1, name.end(),
                   [](char c) { return c >= '0' && c <= '9'; }))
    return name;
  name.erase(colon);
  return name;
}

template <class List>
std::vector<std::string> names_of(const List& items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const auto& item : items) out.push_back(item.name);
  return out;
}

doc::Assembly new_assembly(std::string name) {
  doc::Assembly a;
  a.name = std::move(name);
  return a;
}

void add_feature(doc::Part& part, doc::FeatureKind kind) {
  doc::Feature feature;
  feature.id = doc::FeatureId{part.next_id++};
  // The name is derived from kind, so it has to be made before kind is moved into the feature.
  feature.name = doc::unique_feature_name(part, doc::default_feature_name(kind));
  feature.kind = std::move(kind);
  part.features.push_back(std::move(feature));
}

kernel::traits::FileFormat kernel_format(doc::FileFormat format) {
  switch (format) {
    case doc::FileFormat::Iges: return kernel::traits::FileFormat::Iges;
    case doc::FileFormat::Stl: return kernel::traits::FileFormat::Stl;
    case doc::FileFormat::Step: break;
  }
  return kernel::traits::FileFormat::Step;
}

std::optional<doc::FileFormat> format_of(const std::filesystem::path& path) {
  const auto format = kernel::traits::exchange_format_from_name(persist::path_text(path));
  if (!format) return std::nullopt;
  switch (*format) {
    case kernel::traits::FileFormat::Iges: return doc::FileFormat::Iges;
    case kernel::traits::FileFormat::Stl: return doc::FileFormat::Stl;
    case kernel::traits::FileFormat::Step: break;
  }
  return doc::FileFormat::Step;
}

}  // namespace

doc::FeatureKind import_feature_kind(const std::string& path, doc::FileFormat format, std::optional<doc::Index> item,
                                     double tolerance, bool heal, doc::BooleanOp op) {
  return doc::feature_kind::Import{doc::ImportFeature{path, format, item, {heal, tolerance}, op}};
}

bool is_untouched_document(const doc::Document& d) {
  if (d.parts.size() != 1 || !d.parameters.empty() || !d.assemblies.empty() || !d.drawings.empty()) return false;
  // The fresh part is given the same name, so a renamed but otherwise unchanged starter part still
  // counts as untouched.
  return record::text_form(d.parts[0]) == record::text_form(doc::new_part(d.parts[0].name));
}

doc::Transform transform_from_matrix(const std::array<double, 12>& m) {
  const double r00 = m[0], r01 = m[1], r02 = m[2], r10 = m[4], r11 = m[5], r12 = m[6], r20 = m[8], r21 = m[9],
               r22 = m[10];
  double x, y, z, w;
  const double t = r00 + r11;
  // Each branch starts from a component whose square root argument is at least 1 under its
  // conditions, so nothing is divided by a value near zero. Example: a quarter turn about Z has
  // r01 = -1, r10 = 1, r22 = 1 and t = 0; it takes the third branch with s = 0.3536 and gives z =
  // w = 0.7071.
  if (r22 <= 0 && r00 >= r11) {
    const double s = 0.5 / std::sqrt(1 + r00 - r11 - r22);
    x = (1 + r00 - r11 - r22) * s, y = (r01 + r10) * s, z = (r02 + r20) * s, w = (r21 - r12) * s;
  } else if (r22 <= 0) {
    const double s = 0.5 / std::sqrt(1 - r00 + r11 - r22);
    x = (r01 + r10) * s, y = (1 - r00 + r11 - r22) * s, z = (r12 + r21) * s, w = (r02 - r20) * s;
  } else if (t <= 0) {
    const double s = 0.5 / std::sqrt(1 + r22 - t);
    x = (r20 + r02) * s, y = (r21 + r12) * s, z = (1 + r22 - t) * s, w = (r10 - r01) * s;
  } else {
    const double s = 0.5 / std::sqrt(1 + t + r22);
    x = (r21 - r12) * s, y = (r02 - r20) * s, z = (r10 - r01) * s, w = (1 + t + r22) * s;
  }
  const double length = std::sqrt(x * x + y * y + z * z + w * w);
  // Takes out the length error left by a matrix that is not exactly a rotation; a zero or
  // non-finite length is left as it is.
  if (length > 0 && std::isfinite(length)) x /= length, y /= length, z /= length, w /= length;
  return {{m[3], m[7], m[11]}, {x, y, z, w}};
}

doc::Sketch3dFeature sketch_of_curves(std::span<const kernel::adapter::SummaryEdge> curves) {
  // The bounds start inverted, so an axis without a single number keeps hi below lo and is skipped
  // when the extent is taken.
  double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (const auto& curve : curves)
    for (const auto& p : curve.points) {
      const double c[3] = {p.x, p.y, p.z};
      for (int a = 0; a < 3; ++a) {
        if (std::isnan(c[a])) continue;
        lo[a] = std::min(lo[a], c[a]);
        hi[a] = std::max(hi[a], c[a]);
      }
    }
  double m = 0;
  for (int a = 0; a < 3; ++a)
    if (hi[a] >= lo[a] && std::isfinite(hi[a] - lo[a])) m = std::max(m, hi[a] - lo[a]);
  // The merge step is a millionth of the largest extent, 0.0005 for an extent of 500, and 0.000001
  // for extents of 1 or less.
  const double d = std::max(m, 1.0) * 0.000001;

  doc::Sketch3dFeature sketch;
  std::map<std::tuple<long long, long long, long long>, doc::Index> keys;
  // Points that round to the same grid cell share one index, and the first one met keeps its
  // coordinates. With a step of 0.0005, 10 and 10.0001 both give key 20000, while 10.0003 gives
  // 20001 and so a new point.
  auto point_index = [&](const kernel::traits::Point3& p) {
    auto key_of = [&](double v) { return std::isfinite(v / d) ? std::llround(v / d) : 0LL; };
    const auto key = std::make_tuple(key_of(p.x), key_of(p.y), key_of(p.z));
    const auto [it, fresh] = keys.emplace(key, sketch.points.size());
    if (fresh) sketch.points.push_back({{p.x, p.y, p.z}, std::nullopt});
    return it->second;
  };
  for (const auto& curve : curves) {
    const std::size_t n = curve.points.size();
    if (n < 2) continue;
    const std::size_t last = n - 1;
    std::vector<kernel::traits::Point3> kept;
    doc::Curve3dKind kind = doc::Curve3dKind::Spline;
    const auto& at = curve.points;
    if (curve.curve_class == 0) {
      kind = doc::Curve3dKind::Line;
      kept = {at[0], at[last]};
    } else if (curve.curve_class == 1 && curve.closed) {
      kind = doc::Curve3dKind::Circle;
      // With 13 samples these are indices 0, 4 and 8, so the closing sample is not used; an open
      // arc takes 0, 6 and 12 instead.
      kept = {at[0], at[last / 3], at[2 * last / 3]};
    } else if (curve.curve_class == 1) {
      kind = doc::Curve3dKind::Arc;
      kept = {at[0], at[last / 2], at[last]};
    } else {
      // Caps a long spline: 100 samples give k = 8, while 5 samples give k = 4.
      const std::size_t k = std::min<std::size_t>(last, 8);
      kept = even_samples(std::span(curve.points), k, 0, k);
    }
    doc::Curve3d out;
    out.kind = kind;
    for (const kernel::traits::Point3& p : kept) out.points.push_back(point_index(p));
    // Compared by index, after merging: a two-point curve whose ends fell into one cell has no
    // length left and is dropped.
    if (out.points.size() >= 3 || (out.points.size() == 2 && out.points[0] != out.points[1]))
      sketch.curves.push_back(std::move(out));
  }
  return sketch;
}

std::expected<ImportOutcome, std::string> import_model_items(const doc::Document& original,
                                                             const std::filesystem::path& path, doc::FileFormat format,
                                                             const doc::ImportOptions& options,
                                                             const kernel::adapter::ImportSummary& file,
                                                             const std::atomic<bool>* cancel) {
  // Every loop hears the cancel: a file's items run to hundreds of thousands.
  const auto stopped = [cancel] { return cancel != nullptr && cancel->load(std::memory_order_relaxed); };
  const auto cancelled = [] {
    return std::unexpected(kernel::traits::build_error_text(kernel::traits::BuildError::cancelled()));
  };
  const std::string stem = stem_of(path);
  const std::string path_text = persist::path_text(path);
  // Works on a copy, so an error or a cancel leaves the caller's document as it was. An untouched
  // starter part is then removed, so the imported parts replace it and its name is free again.
  doc::Document document = original;
  if (is_untouched_document(document)) document.parts.clear();

  // A body with neither faces nor free edges would only make a part whose import is empty: it is left
  // out, and a file of nothing else is a failed import.
  std::vector<std::optional<doc::Index>> body_parts;
  std::optional<doc::Index> first_part;
  doc::UniqueNames part_names(names_of(document.parts));
  for (std::size_t i = 0; i < file.bodies.size(); ++i) {
    if (stopped()) return cancelled();
    const kernel::adapter::SummaryBody& body = file.bodies[i];
    if (!body.has_faces && body.free_edges.empty()) {
      // The empty entry keeps body_parts aligned with file.bodies, since nodes refer to bodies by
      // their number in the file. With three bodies, the middle one empty, and no earlier parts,
      // the table reads 0, none, 1.
      body_parts.emplace_back();
      continue;
    }
    // An unnamed third body of gear.step asks for the name gear3.
    const std::string wanted = blank(body.name) ? fmt::format("{}{}", stem, i + 1) : body.name;
    doc::Part part = doc::new_part(part_names.take(wanted));
    if (body.color)
      part.color = doc::Color{static_cast<float>((*body.color)[0]), static_cast<float>((*body.color)[1]),
                              static_cast<float>((*body.color)[2])};
    // The import refers to i, the body's place in the file, not to the part's index. A body with
    // both faces and free edges gets the import first and then a sketch.
    if (body.has_faces || body.free_edges.empty())
      add_feature(part,
                  import_feature_kind(path_text, format, i, options.tolerance, options.heal, doc::BooleanOp::Union));
    if (!body.free_edges.empty()) add_feature(part, doc::feature_kind::Sketch3d{sketch_of_curves(body.free_edges)});
    document.parts.push_back(std::move(part));
    body_parts.emplace_back(document.parts.size() - 1);
    if (!first_part) first_part = document.parts.size() - 1;
  }
  // Two failures are told apart: a file with no bodies gives this text, one with only empty bodies
  // gives the kernel's empty solid error with the path.
  if (file.bodies.empty()) return std::unexpected(std::string(i18n::model("fichier sans piece", "file without parts")));
  if (!first_part)
    return std::unexpected(fmt::format("{}{}{}", path_text, i18n::model(" : ", ": "),
                                       kernel::traits::build_error_text(kernel::traits::BuildError::empty_solid())));

  // A file without structure (STL) stands each body at the top, unmoved.
  std::vector<kernel::adapter::ImportedInstance> nodes = file.instances;
  if (nodes.empty())
    for (std::size_t i = 0; i < file.bodies.size(); ++i)
      nodes.push_back(
          {std::nullopt, static_cast<std::int32_t>(i), file.bodies[i].name, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}});
  std::map<std::size_t, doc::Index> node_assembly;
  doc::UniqueNames assembly_names(names_of(document.assemblies));
  // Assemblies get a pass of their own, because a child may be listed before its parent and the
  // linking below needs all their indices. Nodes with a body stand for parts and are passed over.
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    if (stopped()) return cancelled();
    if (nodes[n].body) continue;
    const std::string wanted = blank(nodes[n].name) ? stem : nodes[n].name;
    document.assemblies.push_back(new_assembly(assembly_names.take(wanted)));
    node_assembly[n] = document.assemblies.size() - 1;
  }
  std::map<doc::Index, ComponentAdder> adders;
  // Nothing comes back for a body that was left out or a number outside the table, and the node
  // then gets no component.
  auto source_of = [&](std::size_t n) -> std::optional<doc::ComponentSource> {
    if (const auto& b = nodes[n].body) {
      if (*b >= 0 && static_cast<std::size_t>(*b) < body_parts.size() && body_parts[static_cast<std::size_t>(*b)])
        return doc::component_source::Part{*body_parts[static_cast<std::size_t>(*b)]};
      return std::nullopt;
    }
    const auto it = node_assembly.find(n);
    if (it == node_assembly.end()) return std::nullopt;
    return doc::component_source::Assembly{it->second};
  };
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    if (stopped()) return cancelled();
    if (!nodes[n].parent) continue;
    const auto source = source_of(n);
    const auto parent = node_assembly.find(static_cast<std::size_t>(*nodes[n].parent));
    // Roots were passed over above and are placed later. A parent that is unknown or carries a
    // body has no assembly, so its children are skipped.
    if (!source || *nodes[n].parent < 0 || parent == node_assembly.end()) continue;
    // Builds the adder at a parent's first child and finds it again for the others, which may be
    // scattered through the list.
    adders.try_emplace(parent->second, document.assemblies[parent->second])
        .first->second.add(component_name(nodes[n].name), *source, transform_from_matrix(nodes[n].placement));
  }
  // Dropped before the assembly vector can grow again below, since push_back may move the
  // assemblies the adders were made on.
  adders.clear();

  std::vector<std::size_t> roots;
  for (std::size_t n = 0; n < nodes.size(); ++n)
    if (!nodes[n].parent) roots.push_back(n);
  ImportOutcome outcome;
  // A single assembly root is itself the result, and a single body root needs no assembly.
  // Otherwise a top assembly named after the file gathers the roots: an STL file with two
  // non-empty bodies gets one with two components.
  if (roots.size() == 1 && node_assembly.contains(roots[0])) {
    outcome.assembly = node_assembly[roots[0]];
  } else if (roots.size() == 1 && nodes[roots[0]].body) {
    outcome.assembly = std::nullopt;
  } else {
    doc::Assembly top = new_assembly(assembly_names.take(stem));
    ComponentAdder adder(top);
    for (std::size_t n : roots) {
      if (stopped()) return cancelled();
      if (const auto source = source_of(n))
        adder.add(component_name(nodes[n].name), *source, transform_from_matrix(nodes[n].placement));
    }
    document.assemblies.push_back(std::move(top));
    outcome.assembly = document.assemblies.size() - 1;
  }
  // first_part holds a value here, since an import that made no part has already returned with an
  // error.
  document.active = *first_part;
  outcome.document = std::move(document);
  outcome.warning = kernel::adapter::unconverted_warning(file.unconverted);
  return outcome;
}

std::string document_import_refusal(std::uint64_t solids) {
  return fmt::format("{}{}{}{}", i18n::ui("le fichier donne ", "the file gives "), solids,
                     i18n::ui(" solides, une importation en document en prend au plus ",
                              " solids, a document import takes at most "),
                     kImportDocumentSolids);
}

std::expected<ImportOutcome, std::string> import_cad_file(const doc::Document& document,
                                                          const std::filesystem::path& path,
                                                          const doc::ImportOptions& options, const BodyReader& read,
                                                          const std::atomic<bool>* cancel) {
  const auto format = format_of(path);
  if (!format) return std::unexpected(std::string("format non reconnu (STEP, IGES ou STL)"));
  const std::string path_text = persist::path_text(path);
  if (*format != doc::FileFormat::Stl) {
    // Each placed solid becomes a component: a file of more is refused by its count before the kernel
    // builds them all.
    const auto scan = kernel::adapter::scan_model_file(
        path_text, *format == doc::FileFormat::Iges ? kernel::adapter::ModelFileKind::Iges
                                                    : kernel::adapter::ModelFileKind::Step,
        [cancel] { return cancel != nullptr && cancel->load(std::memory_order_relaxed); });
    if (scan.stopped) return std::unexpected(kernel::traits::build_error_text(kernel::traits::BuildError::cancelled()));
    // A scan that is not acceptable refuses nothing by itself; the read below then decides.
    if (scan.acceptable() && scan.solids > kImportDocumentSolids)
      return std::unexpected(document_import_refusal(scan.solids));
  }
  const kernel::adapter::ImportOptions reading{options.heal, options.tolerance};
  // A caller's reader replaces the kernel import when one is given. The cancel flag is not handed
  // to either and is next looked at in import_model_items.
  auto file = read ? read(path_text, kernel_format(*format), reading)
                   : kernel::adapter::import_bodies(path_text, kernel_format(*format), reading, {});
  if (!file) return std::unexpected(kernel::traits::build_error_text(file.error()));
  // Noted once the read has succeeded, so a file that could not be read is not noted, while one
  // whose items are refused afterwards is.
  persist::note_imported_file(path_text);
  return import_model_items(document, path, *format, options, *file, cancel);
}

}  // namespace vx::app
