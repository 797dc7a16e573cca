// The fuzz target's seeds start it from documents that open: a seed that no longer opens only teaches
// the fuzzer the first refusal. Each stays what it is named for.
#include <gtest/gtest.h>

#include "persist/atomic_write.hpp"
#include "persist/document_io.hpp"
#include "persist/journal_records.hpp"
#include "testing/temp_folder.hpp"

namespace vx::persist {
namespace {

namespace fs = std::filesystem;

std::expected<LoadedDocument, PersistError> open_seed(const char* name) {
  auto bytes = read_file(fs::path(VX_FUZZ_SEEDS_DIR) / name);
  EXPECT_TRUE(bytes) << name;
  return read_document(bytes ? *bytes : std::string(), std::nullopt, true);
}

TEST(FuzzSeeds, EveryDocumentSeedOpens) {
  i18n::LanguageScope en(true);
  vx::testing::TempFolder tmp;
  vx::testing::EnvScope runtime("XDG_RUNTIME_DIR", tmp.path().string());
  for (const char* name : {"minimal.vxtl", "blobs_files.vxtl", "version1.vxtl", "rich.vxtl"}) {
    auto opened = open_seed(name);
    EXPECT_TRUE(opened) << name << ": " << (opened ? "" : persist_error_text(opened.error()));
  }
  // The embedded copies of the missing imports are restored; the old version's obsolete kinds migrate away.
  auto blobs = open_seed("blobs_files.vxtl");
  ASSERT_TRUE(blobs);
  EXPECT_FALSE(blobs->warnings.empty());
  auto old = open_seed("version1.vxtl");
  ASSERT_TRUE(old);
  EXPECT_EQ(old->schema_version, 1u);
  // A counter below the ids in use opens as it stands, and is raised when opened for editing.
  auto damaged = open_seed("damaged-next-id.vxtl");
  ASSERT_TRUE(damaged);
  EXPECT_EQ(damaged->document.parts[0].next_id, 1u);
  auto raised = open_for_editing(std::move(damaged));
  ASSERT_TRUE(raised);
  EXPECT_GT(raised->document.parts[0].next_id, 1u);
  ASSERT_EQ(raised->warnings.size(), 1u);
  // The refusals, each for its own reason.
  EXPECT_TRUE(std::holds_alternative<persist_error::NotDocument>(open_seed("not_document.vxtl").error()));
  EXPECT_TRUE(std::holds_alternative<persist_error::TooNew>(open_seed("too_new.vxtl").error()));
}

}  // namespace
}  // namespace vx::persist
