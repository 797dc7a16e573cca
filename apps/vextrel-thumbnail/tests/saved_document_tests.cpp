// The program on a document as the persistence layer writes it: the preview member where the writer puts
// it, in the envelope the writer makes.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "file_thumbnail.hpp"
#include "persist/document_io.hpp"

namespace vx::thumbnail {
namespace {

namespace fs = std::filesystem;

// libpng's simplified writer runs twice: with a null buffer it only reports the size needed, then
// it fills a buffer of that size, and the string is cut to what was written. Every fourth byte is
// 255, so the picture is opaque; the other bytes are their index over 7, wrapped at 256.
std::string rgba_png(std::uint32_t side) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = side;
  image.height = side;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(std::size_t{side} * side * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : i / 7);
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// Reads the header only. An absent or unreadable file gives {0, 0}, so the comparison with the
// wanted size fails without a crash; width and height stay readable after the free, which releases
// only libpng's own state.
std::pair<std::uint32_t, std::uint32_t> png_size(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {0, 0};
  png_image_free(&image);
  return {image.width, image.height};
}

TEST(ThumbnailOfSavedDocument, WriterPreviewBecomesThePicture) {
  const fs::path dir = fs::temp_directory_path() / ("vx-thumb-saved-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto saved =
      persist::save_document_file(doc::new_document(), doc::UndoJournal{}, persist::kInteractiveSave, rgba_png(256));
  ASSERT_TRUE(saved);
  // The reader looks for the key in a window of 4,096 bytes at the start of the file, so the
  // writer has to put the preview ahead of the document's bulk.
  ASSERT_LT(saved->text.find("\"thumbnail\""), 4096u);
  // The unnamed stream closes at the end of the statement, so the file is complete before the
  // program starts.
  std::ofstream(dir / "doc.vxtl", std::ios::binary) << saved->text;
  const std::string command =
      std::string(VX_THUMBNAIL_EXE) + " -s 128 " + (dir / "doc.vxtl").string() + " " + (dir / "out.png").string();
  // A zero wait status already means a normal exit with code 0; the failing run below needs its
  // status decoded.
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(png_size(dir / "out.png"), (std::pair<std::uint32_t, std::uint32_t>{128, 128}));
  EXPECT_EQ(std::system(("pngcheck -q " + (dir / "out.png").string() + " >/dev/null").c_str()), 0);

  // Saved without a preview (no graphics device): no picture, nothing written.
  auto bare =
      persist::save_document_file(doc::new_document(), doc::UndoJournal{}, persist::kInteractiveSave, std::nullopt);
  ASSERT_TRUE(bare);
  std::ofstream(dir / "bare.vxtl", std::ios::binary) << bare->text;
  const std::string none = std::string(VX_THUMBNAIL_EXE) + " -s 128 " + (dir / "bare.vxtl").string() + " " +
                           (dir / "bare.png").string() + " 2>/dev/null";
  const int status = std::system(none.c_str());
  // -1 stands for death by a signal, so a crash cannot pass for the orderly refusal with code 1.
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  EXPECT_FALSE(fs::exists(dir / "bare.png"));
  fs::remove_all(dir);
}

// Read from the file as the window's file dialog reads it for its Large icons: the writer's preview, fitted;
// none for a document saved without one, or for a path that is no file.
TEST(ThumbnailOfSavedDocument, TheFileReaderGivesTheWritersPreview) {
  // The process id keeps two runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("vx-thumb-file-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto saved =
      persist::save_document_file(doc::new_document(), doc::UndoJournal{}, persist::kInteractiveSave, rgba_png(200));
  ASSERT_TRUE(saved);
  std::ofstream(dir / "doc.vxtl", std::ios::binary) << saved->text;
  const auto picture = read_file_thumbnail((dir / "doc.vxtl").string(), 96);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 96u);
  EXPECT_EQ(picture->height, 96u);
  // Four bytes a pixel and no row padding: 96 * 96 * 4 = 36,864.
  EXPECT_EQ(picture->rgba.size(), std::size_t{96} * 96 * 4);
  auto bare =
      persist::save_document_file(doc::new_document(), doc::UndoJournal{}, persist::kInteractiveSave, std::nullopt);
  ASSERT_TRUE(bare);
  std::ofstream(dir / "bare.vxtl", std::ios::binary) << bare->text;
  EXPECT_FALSE(read_file_thumbnail((dir / "bare.vxtl").string(), 96));
  EXPECT_FALSE(read_file_thumbnail(dir.string(), 96));
  EXPECT_FALSE(read_file_thumbnail((dir / "missing.vxtl").string(), 96));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vx::thumbnail
