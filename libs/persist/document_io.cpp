#include "persist/document_io.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "doc-model/dependencies.hpp"
#include "persist/history_check.hpp"

namespace vx::persist {
namespace {

PersistError inconsistent(std::string fr, std::string en) {
  return persist_error::Inconsistent{{std::move(fr), std::move(en)}};
}

}  // namespace

doc::Journal journal_for_saving(const doc::UndoJournal& history, const SaveOptions& options) {
  if (!options.keep_history) return {};
  return doc::history_snapshot(history, options.history_limit);
}

std::vector<std::string> imported_file_paths(const doc::Document& document) {
  std::vector<std::string> paths;
  for (const auto& part : document.parts)
    for (const auto& feature : part.features)
      if (const auto* import = std::get_if<doc::feature_kind::Import>(&feature.kind))
        if (std::find(paths.begin(), paths.end(), import->value.path) == paths.end())
          paths.push_back(import->value.path);
  return paths;
}

bool assembly_contains_itself(const doc::Document& document, doc::Index assembly) {
  const std::size_t count = document.assemblies.size();
  if (assembly >= count) return false;
  // Iterative, so that a deep chain of sub-assemblies cannot exhaust the stack: each frame is an assembly
  // on the path and the next of its components to look at. An assembly left without meeting the path has
  // no cycle below it and is not walked again, which keeps shared sub-assemblies from making the walk
  // exponential.
  std::vector<std::pair<doc::Index, std::size_t>> path;
  std::vector<bool> on_path(count, false), clean(count, false);
  path.emplace_back(assembly, 0);
  on_path[assembly] = true;
  while (!path.empty()) {
    auto& [a, next] = path.back();
    const auto& components = document.assemblies[a].components;
    if (next == components.size()) {
      on_path[a] = false;
      clean[a] = true;
      path.pop_back();
      continue;
    }
    const auto* sub = std::get_if<doc::component_source::Assembly>(&components[next++].source);
    if (sub == nullptr || sub->value >= count || clean[sub->value]) continue;
    if (on_path[sub->value]) return true;
    on_path[sub->value] = true;
    path.emplace_back(sub->value, 0);
  }
  return false;
}

std::expected<void, PersistError> validate_document(doc::Document& document, std::vector<std::string>& warnings) {
  if (document.parts.empty()) return std::unexpected(inconsistent("aucune piece", "no part"));
  if (document.active >= document.parts.size()) {
    warnings.emplace_back(i18n::model("piece active inconnue : premiere piece activee",
                                      "unknown active part: first part activated"));
    document.active = 0;
  }
  for (const auto& part : document.parts) {
    if (auto order = doc::check_feature_order(part); !order) {
      // The order error's text exists in the language of the moment only.
      std::string text = fmt::format("{}{}{}", part.name, i18n::model(" : ", ": "),
                                     doc::feature_order_error_text(order.error()));
      return std::unexpected(persist_error::Inconsistent{i18n::TextPair::same(std::move(text))});
    }
  }
  for (doc::Index a = 0; a < document.assemblies.size(); ++a) {
    const auto& assembly = document.assemblies[a];
    for (const auto& component : assembly.components) {
      bool missing = std::visit(
          [&](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, doc::component_source::Part>) return s.value >= document.parts.size();
            else return s.value >= document.assemblies.size();
          },
          component.source);
      if (missing)
        return std::unexpected(
            inconsistent(fmt::format("{} : le composant {} designe une source inexistante", assembly.name, component.name),
                         fmt::format("{}: component {} refers to a missing source", assembly.name, component.name)));
    }
    if (assembly_contains_itself(document, a))
      return std::unexpected(inconsistent(fmt::format("{} : l'assemblage se contient lui-meme", assembly.name),
                                          fmt::format("{}: the assembly contains itself", assembly.name)));
  }
  return {};
}

doc::UndoJournal check_history(const doc::Document& document, doc::Journal journal, std::vector<std::string>& warnings,
                               const DocumentValue& to_value) {
  if (journal.done.empty() && journal.undone.empty()) return {};
  const doc::Journal copy = journal;
  const std::size_t n = copy.done.size();
  std::optional<nlohmann::json> reference = to_value(document);
  bool consistent = guarded_replay([&] {
    doc::UndoJournal working = doc::journal_from_history(copy);
    doc::Document replayed = document;
    while (doc::undo_history_step(working, replayed)) {
    }
    for (std::size_t i = 0; i < n; ++i)
      if (!doc::redo_history_step(working, replayed)) return false;
    return replay_values_equal(reference, to_value(replayed));
  });
  if (consistent) return doc::journal_from_history(journal);
  warnings.push_back(history_inconsistent_text());
  return {};
}

}  // namespace vx::persist
