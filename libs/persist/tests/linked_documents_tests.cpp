#include "persist/linked_documents.hpp"

#include <gtest/gtest.h>

#include "pennox/i18n/text.hpp"
#include "testing/temp_folder.hpp"

namespace vx::persist {
namespace {

using vx::testing::TempFolder;
using vx::testing::write_all;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

TEST(LinkedDocuments, WhereALinkLeads) {
  i18n::LanguageScope en(true);
  TempFolder tmp;
  fs::create_directories(tmp.path() / "docs");
  fs::create_directories(tmp.path() / "docs" / "folder.vxtl");
  write_all(tmp.path() / "a.vxtl", "{}");
  write_all(tmp.path() / "docs" / "moved.vxtl", "{}");
  Strings warnings;
  fs::path a = tmp.path() / "a.vxtl";
  EXPECT_EQ(locate_linked_document(a.string(), tmp.path() / "docs", warnings), a);
  EXPECT_TRUE(warnings.empty());

  fs::path moved = tmp.path() / "docs" / "moved.vxtl";
  EXPECT_EQ(locate_linked_document("/elsewhere/moved.vxtl", tmp.path() / "docs", warnings), moved);
  EXPECT_EQ(locate_linked_document("/elsewhere/moved.vxtl", std::nullopt, warnings), std::nullopt);
  // A folder is not a document, neither where the link says nor beside.
  EXPECT_EQ(locate_linked_document((tmp.path() / "docs" / "folder.vxtl").string(), tmp.path() / "docs", warnings),
            std::nullopt);
  EXPECT_EQ(warnings, (Strings{"moved.vxtl: linked document found next to the document (" + moved.string() + ")",
                               "moved.vxtl: linked document not found (/elsewhere/moved.vxtl)",
                               "folder.vxtl: linked document not found (" +
                                   (tmp.path() / "docs" / "folder.vxtl").string() + ")"}));
}

TEST(LinkedDocuments, DocumentsBeingReadAreCircular) {
  i18n::LanguageScope fr(false);
  TempFolder tmp;
  fs::path a = tmp.path() / "a.vxtl";
  write_all(a, "{}");
  Strings warnings;
  {
    LinkLoadingScope reading(a);
    EXPECT_EQ(link_loading_depth(), 1u);
    // Compared component by component: a redundant separator names the same file.
    EXPECT_EQ(locate_linked_document(tmp.path().string() + "//a.vxtl", std::nullopt, warnings), std::nullopt);
    EXPECT_EQ(warnings, Strings{"a.vxtl : lien circulaire ignore"});
  }
  EXPECT_EQ(link_loading_depth(), 0u);
  EXPECT_EQ(locate_linked_document(a.string(), std::nullopt, warnings), a);
}

}  // namespace
}  // namespace vx::persist
