#pragma once
// A document file of n history steps, each adding an extrusion of the part's first sketch, all written
// (a save writes 500): the shape of a hostile file, opened by the persistence and the window benchmarks.
#include <cstdint>
#include <string>

#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/steps.hpp"
#include "persist/document_io.hpp"

namespace vx::bench {

struct LongHistory {
  std::string text;
  explicit LongHistory(std::uint32_t n) {
    const auto feature = [](std::uint32_t id, std::string name, doc::FeatureKind kind) {
      doc::Feature f;
      f.id = doc::feature_id(id);
      f.name = std::move(name);
      f.kind = std::move(kind);
      return f;
    };
    doc::Document document = doc::new_document();
    doc::UndoJournal history;
    doc::ExtrudeFeature e;
    e.sketch = doc::feature_id(1);
    const doc::PartsInOrderScope in_order;  // each addition is in order: made in linear time
    (void)doc::apply_and_record(history, document,
                                doc::step::AddFeature{{}, feature(1, "Esquisse1", doc::feature_kind::Sketch{}), {}});
    for (std::uint32_t id = 2; id <= n; ++id)
      (void)doc::apply_and_record(
          history, document,
          doc::step::AddFeature{{}, feature(id, "Extrusion" + std::to_string(id), doc::feature_kind::Extrude{e}), {}});
    document.parts.front().next_id = n + 1;
    persist::SaveOptions all = persist::kInteractiveSave;
    all.history_limit = n;
    auto saved = persist::save_document_file(document, history, all, std::nullopt);
    if (saved) text = std::move(saved->text);
  }
};

}  // namespace vx::bench
