#pragma once
// Files the document, link and job tests open (a saved document and a small STL solid), and the wait
// for a file job.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "app/documents/document_job.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "persist/document_io.hpp"

namespace vx::app {

// `document` saved at `path` as the file menu saves it, with an empty journal.
inline void write_document(const std::filesystem::path& path, const doc::Document& document) {
  auto saved = persist::save_document_file(document, doc::UndoJournal{}, persist::kInteractiveSave, std::nullopt);
  ASSERT_TRUE(saved);
  std::ofstream(path) << saved->text;
}

// A closed unit tetrahedron as ASCII STL.
inline void write_tetrahedron(const std::filesystem::path& path) {
  const char* facets[][3] = {{"0 0 0", "0 1 0", "1 0 0"},
                             {"0 0 0", "1 0 0", "0 0 1"},
                             {"0 0 0", "0 0 1", "0 1 0"},
                             {"1 0 0", "0 1 0", "0 0 1"}};
  std::ofstream out(path);
  out << "solid t\n";
  for (auto& f : facets) {
    out << "facet normal 0 0 0\nouter loop\n";
    for (const char* v : f) out << "vertex " << v << "\n";
    out << "endloop\nendfacet\n";
  }
  out << "endsolid t\n";
}

// Polls like the frame does until the file job's slot is empty (the final status shown).
inline void run_job(AppState& app) {
  for (int i = 0; i < 60000 && app.file_task->has_value(); ++i) {
    poll_document_job(app);
    wait_for_rebuild(app);
    if (app.file_task->has_value()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(app.file_task->has_value());
}

}  // namespace vx::app
