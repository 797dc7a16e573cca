/*
 * Checks the words a failed write is told in, in French and in English, and that a path holding a
 * NUL byte is refused. No file is created: the texts are built from paths and error codes alone.
 */
#include "pennox/posix/write_target.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "pennox/i18n/text.hpp"

namespace vx::posix {
namespace {

TEST(WriteTarget, ErrorTextsNameThePathAndTheFailureInTheUsersLanguage) {
  const std::filesystem::path path = "/tmp/out/part.stl";
  struct Case {
    std::error_code error;
    std::string fr;
    std::string en;
  };
  // One row per route through the wording: our own error, two system errors with words of their
  // own, and EPROTO, which has none and falls back to its number.
  const Case cases[] = {
      {make_error_code(FileError::NotRegularFile), "/tmp/out/part.stl n'est pas un fichier ordinaire",
       "/tmp/out/part.stl is not a regular file"},
      {std::make_error_code(std::errc::no_space_on_device), "ecriture de /tmp/out/part.stl impossible : disque plein",
       "cannot write /tmp/out/part.stl: no space left on the disk"},
      {std::make_error_code(std::errc::no_such_file_or_directory),
       "ecriture de /tmp/out/part.stl impossible : dossier introuvable",
       "cannot write /tmp/out/part.stl: folder not found"},
      {std::error_code(EPROTO, std::generic_category()),
       "ecriture de /tmp/out/part.stl impossible : erreur systeme " + std::to_string(EPROTO),
       "cannot write /tmp/out/part.stl: system error " + std::to_string(EPROTO)},
  };
  for (const Case& c : cases) {
    {
      // The inner braces end the French scope before the English one opens.
      const i18n::LanguageScope french(false);
      EXPECT_EQ(write_error_text(path, c.error), c.fr);
    }
    const i18n::LanguageScope english(true);
    EXPECT_EQ(write_error_text(path, c.error), c.en);
  }
}

TEST(WriteTarget, APathWithANulByteIsRefusedAndShownWithIt) {
  // The length 12 is needed: without it the string would stop at the NUL and hold only "/tmp/a".
  const std::filesystem::path path(std::string("/tmp/a\0b.stl", 12));
  EXPECT_EQ(check_write_target(path).error(), FileError::NulByteInPath);
  const i18n::TextPair text = write_error_pair(path, make_error_code(FileError::NulByteInPath));
  EXPECT_EQ(text.fr, "/tmp/a\\0b.stl : chemin refuse, il contient un octet nul");
  EXPECT_EQ(text.en, "/tmp/a\\0b.stl: path refused, it holds a NUL byte");
}

}  // namespace
}  // namespace vx::posix
