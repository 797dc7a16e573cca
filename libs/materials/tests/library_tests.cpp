#include "materials/library.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "fixtures.hpp"
#include "materials/library_tools.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::materials {
namespace {

using testing::TempFolder;
using testing::write_text;

std::string doc(const std::string& name, const std::string& inputs = "") {
  return "<materialx><standard_surface name=\"" + name + "\">" + inputs + "</standard_surface></materialx>";
}

TEST(LibraryScan, CategoriesPathsNamesAndOrder) {
  TempFolder lib;
  const auto& root = lib.path();
  write_text(root / "top.mtlx", doc("Zinc"));
  write_text(root / "First" / "one.mtlx", doc("alpha"));
  write_text(root / "Wood" / "Oak" / "oak.mtlx", doc("Oak"));
  write_text(root / "wood" / "x" / "b.mtlx", doc("oak"));
  write_text(root / "Wood" / "Ash" / "oak_veneer.MTLX", "<materialx><standard_surface/></materialx>");
  write_text(root / ".cache" / "deep" / "hidden.mtlx", doc("Hidden"));
  write_text(root / "Wood" / "Oak" / ".hidden.mtlx", doc("Dot file"));
  write_text(root / "Wood" / "broken.mtlx", "<not xml");
  write_text(root / "Wood" / "pkg.zip", "PK");
  MaterialLibrary l = scan_material_library(root);
  std::vector<std::string> got;
  for (const LibraryEntry& e : l) got.push_back(e.category + "|" + e.name + "|" + e.path);
  EXPECT_EQ(got, (std::vector<std::string>{
                     "MaterialX|alpha|First/one.mtlx",
                     "MaterialX|Zinc|top.mtlx",
                     "Wood|Dot file|Wood/Oak/.hidden.mtlx",
                     "Wood|Oak|Wood/Oak/oak.mtlx",
                     "wood|oak|wood/x/b.mtlx",
                     "Wood|oak veneer|Wood/Ash/oak_veneer.MTLX",
                 }));
  EXPECT_TRUE(scan_material_library(root / "missing").empty());
}

TEST(LibraryScan, DepthLimit) {
  TempFolder lib;
  std::filesystem::path six = lib.path(), seven;
  for (int i = 0; i < 6; ++i) six /= "d" + std::to_string(i);
  seven = six / "d6";
  write_text(six / "six.mtlx", doc("six"));
  write_text(seven / "seven.mtlx", doc("seven"));
  MaterialLibrary l = scan_material_library(lib.path());
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].name, "six");
}

TEST(LibraryScan, LinksToFoldersAreNotEntered) {
  TempFolder lib, outside;
  write_text(outside.path() / "far.mtlx", doc("Far"));
  std::filesystem::create_directory_symlink(outside.path(), lib.path() / "link");
  EXPECT_TRUE(scan_material_library(lib.path()).empty());
}

// A FIFO with a document's name must not hold the scan waiting for a writer: it is refused by its kind
// and the documents beside it are still listed.
TEST(LibraryScan, OnlyRegularFilesAreRead) {
  TempFolder lib;
  i18n::LanguageScope english(true);
  write_text(lib.path() / "b.mtlx", doc("Brass"));
  const auto fifo = lib.path() / "a.mtlx";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  MaterialLibrary l = scan_material_library(lib.path());
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].name, "Brass");
  EXPECT_EQ(read_material_document(fifo).error(), fifo.string() + " : not a regular file");
}

// What has a document's name and is not one is named, not passed over in silence; a link to a document
// of the library is that document, listed once under its own place.
TEST(LibraryScan, WhatIsNotADocumentIsNamedAndALinkIsItsTarget) {
  TempFolder lib;
  i18n::LanguageScope english(true);
  const auto& root = lib.path();
  write_text(root / "b.mtlx", doc("Brass"));
  write_text(root / "folder.mtlx" / "inside.mtlx", doc("Inside"));
  ASSERT_EQ(::mkfifo((root / "pipe.mtlx").c_str(), 0600), 0);
  std::filesystem::create_symlink(root / "loop.mtlx", root / "loop.mtlx");
  std::filesystem::create_symlink(root / "b.mtlx", root / "a.mtlx");
  std::filesystem::create_directory_symlink(root / "folder.mtlx", root / "c.mtlx");
  write_text(root / "broken.mtlx", "<not xml");
  std::vector<std::string> passed_over;
  MaterialLibrary l = scan_material_library(root, &passed_over);
  std::vector<std::string> got;
  for (const LibraryEntry& e : l) got.push_back(e.name + "|" + e.path);
  EXPECT_EQ(got, (std::vector<std::string>{"Brass|b.mtlx", "Inside|folder.mtlx/inside.mtlx"}));
  const auto named = [&](const std::filesystem::path& p, const std::string& why) {
    return std::find(passed_over.begin(), passed_over.end(), p.string() + " : " + why) != passed_over.end();
  };
  EXPECT_TRUE(named(root / "a.mtlx", "same document as " + (root / "b.mtlx").string()));
  EXPECT_TRUE(named(root / "c.mtlx", "link to a folder, not a document"));
  EXPECT_TRUE(named(root / "folder.mtlx", "a folder, not a document"));
  EXPECT_TRUE(named(root / "loop.mtlx", "Too many levels of symbolic links"));
  EXPECT_TRUE(named(root / "pipe.mtlx", "not a regular file"));
  EXPECT_EQ(passed_over.size(), 6u);  // and the document that does not read
  for (const auto& line : passed_over) SCOPED_TRACE(line);
}

TEST(LibraryDocuments, ReadingAndFinding) {
  TempFolder lib;
  i18n::LanguageScope english(true);
  write_text(lib.path() / "two.mtlx",
             "<materialx><standard_surface name='A'/><standard_surface name='B'/></materialx>");
  auto b = find_document_material(lib.path() / "two.mtlx", "B");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->name, "B");
  EXPECT_EQ(find_document_material(lib.path() / "two.mtlx", "nope")->name, "A");
  write_text(lib.path() / "big.mtlx", std::string(MATERIALX_MAX_BYTES + 1, ' '));
  EXPECT_EQ(read_material_document(lib.path() / "big.mtlx").error(),
            (lib.path() / "big.mtlx").string() + " : document too large");
  write_text(lib.path() / "bad.mtlx", "<other/>");
  EXPECT_EQ(read_material_document(lib.path() / "bad.mtlx").error(),
            (lib.path() / "bad.mtlx").string() + " : this file is not a MaterialX document");
}

TEST(TexturePaths, CaseBackslashesAndConfinement) {
  TempFolder lib;
  const auto pkg = lib.path() / "Wood" / "Oak";
  write_text(pkg / "textures" / "wood_color.png", "x");
  write_text(lib.path() / "Wood" / "shared" / "wood.png", "x");
  write_text(lib.path() / "secret.png", "x");
  EXPECT_EQ(resolve_texture_path(pkg, "Textures/Wood_Color.PNG"), pkg / "textures" / "wood_color.png");
  EXPECT_EQ(resolve_texture_path(pkg, "textures\\wood_color.png"), pkg / "textures/wood_color.png");
  EXPECT_EQ(resolve_texture_path(pkg, "textures/../textures/./wood_color.png"),
            pkg / "textures/../textures/./wood_color.png");
  EXPECT_FALSE(resolve_texture_path(pkg, "textures"));  // a folder
  EXPECT_FALSE(resolve_texture_path(pkg, "missing.png"));
  // Nothing outside the package folder: parents, absolute names, links.
  EXPECT_FALSE(resolve_texture_path(pkg, "..\\shared\\wood.png"));
  EXPECT_FALSE(resolve_texture_path(pkg, "../../secret.png"));
  // Within the library, a document reaches the textures it shares with its neighbours, and no further.
  EXPECT_EQ(resolve_texture_path(pkg, "..\\shared\\wood.png", lib.path()), pkg / "../shared/wood.png");
  EXPECT_EQ(resolve_texture_path(pkg, "../../secret.png", lib.path()), pkg / "../../secret.png");
  EXPECT_FALSE(resolve_texture_path(pkg, "../../../secret.png", lib.path()));
  EXPECT_FALSE(resolve_texture_path(pkg, "textures/wood_color.png", lib.path() / "Stone"));
  EXPECT_FALSE(resolve_texture_path(pkg, (lib.path() / "secret.png").string()));
  std::filesystem::create_symlink(lib.path() / "secret.png", pkg / "link.png");
  EXPECT_FALSE(resolve_texture_path(pkg, "link.png"));
}

TEST(LibraryLoad, BakesTheMaterialsMaps) {
  TempFolder lib;
  i18n::LanguageScope english(true);
  const auto pkg = lib.path() / "Metal";
  std::vector<std::uint8_t> grey(16 * 16, 255);
  testing::write_png_file(pkg / "tex" / "rough.png", 16, 16, PNG_COLOR_TYPE_GRAY, 8, grey);
  write_text(pkg / "m.mtlx", R"(<materialx>
  <image name="r" type="float"><input name="file" value="tex/rough.png"/></image>
  <standard_surface name="Brushed">
    <input name="base_color" value="1, 0, 0"/>
    <input name="base" value="1"/>
    <input name="specular_roughness" nodename="r"/>
  </standard_surface>
  <standard_surface name="Lost"><input name="base_color" nodename="missing_img"/></standard_surface>
  <image name="missing_img" type="color3"><input name="file" value="nowhere.png"/></image>
</materialx>)");
  auto maps = load_library_material(pkg / "m.mtlx", "Brushed");
  ASSERT_TRUE(maps) << maps.error();
  EXPECT_EQ(maps->color[12345], testing::rgba(255, 0, 0, 255));
  EXPECT_EQ((maps->data[12345] >> 16) & 0xff, 255u);  // roughness 1
  auto lost = load_library_material(pkg / "m.mtlx", "Lost");
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error(), "image not found: " + (pkg / "nowhere.png").string());
}

TEST(LibraryTools, AppearanceFromLibraryEntries) {
  LibraryEntry e;
  e.name = "Oak veneer";
  e.path = "Wood/Oak/oak.mtlx";
  e.material.name = "Oak_Veneer";
  e.material.color = {0.5f, 0.25f, 0, 0.3f};
  e.material.textured = true;
  e.material.metal = 0.9f;
  e.material.uv_tiling = 2;
  doc::Appearance a = appearance_from_library(e);
  EXPECT_EQ(a.finish, doc::Finish::Plastic);  // textured opaque: plastic whatever its metalness
  ASSERT_TRUE(a.texture);
  EXPECT_EQ(*a.texture, (doc::AppearanceTexture{"Wood/Oak/oak.mtlx", "Oak_Veneer", 125}));
  EXPECT_FLOAT_EQ(a.color[0], srgb_encode(0.5f));
  EXPECT_FLOAT_EQ(a.roughness, 0.3f);
  e.material.textured = false;
  e.material.metal = 0.5f;
  EXPECT_EQ(appearance_from_library(e).finish, doc::Finish::Metal);
  e.material.metal = 0.49f;
  EXPECT_EQ(appearance_from_library(e).finish, doc::Finish::Plastic);
  e.material.kind = LibraryMaterialKind::Emissive;
  e.material.emission = 0.05f;
  doc::Appearance lamp = appearance_from_library(e);
  EXPECT_EQ(lamp.finish, doc::Finish::Emissive);
  EXPECT_FLOAT_EQ(lamp.emission, 0.1f);
  EXPECT_FALSE(lamp.texture);
}

TEST(LibraryTools, EntriesFilteredByALowerCaseQuery) {
  MaterialLibrary lib;
  for (const char* name : {"Oak floor", "Brushed steel", "Dark Oak", "Glass"})
    lib.push_back(LibraryEntry{name, "C", "f.mtlx", {}});
  auto names = [](const record::Json& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e["name"].get<std::string>());
    return out;
  };
  EXPECT_EQ(names(material_library_entries(lib, "oak", 500)), (std::vector<std::string>{"Oak floor", "Dark Oak"}));
  EXPECT_EQ(names(material_library_entries(lib, "", 500)).size(), 4u);
  EXPECT_EQ(names(material_library_entries(lib, "", 3)).size(), 3u);
  // The limit counts the entries that passed, not the materials walked.
  EXPECT_EQ(names(material_library_entries(lib, "oak", 1)), (std::vector<std::string>{"Oak floor"}));
  EXPECT_TRUE(material_library_entries(lib, "OAK", 500).empty());  // the caller lower-cases
}

TEST(LibraryTools, ListingAndLookup) {
  MaterialLibrary lib;
  for (int i = 0; i < 600; ++i) {
    LibraryEntry e;
    e.name = "Oak " + std::to_string(i);
    e.category = "Wood";
    e.path = "Wood/oak" + std::to_string(i) + ".mtlx";
    e.material.uv_tiling = 3;
    lib.push_back(e);
  }
  lib[5].material.kind = LibraryMaterialKind::Transmissive;
  lib.push_back(LibraryEntry{"Brushed steel", "Metal", "Metal/s.mtlx", {}});
  record::Json j = material_library_listing(std::string("/lib"), lib, "OAK");
  EXPECT_EQ(j["count"], 601);
  EXPECT_EQ(j["folder"], "/lib");
  ASSERT_EQ(j["materials"].size(), 500u);
  EXPECT_EQ(j["materials"][5]["kind"], "Glass");
  EXPECT_EQ(j["materials"][0]["size"].get<double>(), 83.333336);
  EXPECT_EQ(material_library_listing(std::nullopt, lib, "steel")["materials"].size(), 1u);
  EXPECT_TRUE(material_library_listing(std::nullopt, lib, "")["folder"].is_null());

  EXPECT_EQ(find_library_appearance(lib, "BRUSHED")->name, "Brushed steel");
  EXPECT_EQ(find_library_appearance(lib, "oak 599")->name, "Oak 599");
  EXPECT_FALSE(find_library_appearance(lib, "oak"));  // many prefixes
  EXPECT_FALSE(find_library_appearance(lib, "granite"));
}

}  // namespace
}  // namespace vx::materials
