/*
 * Checks the saved session as text and as a file: session_text writes the records, parse_session
 * reads them back, and read_session adds the folder and the file's time. The sample is built anew
 * on each call, so a test may change its copy freely. Reading is lenient about absent fields,
 * which take their defaults, and about unknown keys, but one wrong type or out-of-range number
 * refuses the whole text. The last tests work on real files in a temporary folder.
 */
#include "app/session/session_file.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>

#include "app/view/display_mode.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

using vx::testing::TempFolder;
using vx::testing::write_all;

// One document has a path and the other has none, and only one of the two cameras is set, so the
// text shows both filled and empty optional values.
SessionFile sample() {
  SessionFile s;
  s.application = "Vextrel 0.3.213";
  SessionDocument bracket;
  bracket.key = 3;
  bracket.path = "/home/u/bracket.vxtl";
  bracket.modified = true;
  bracket.tabs = {doc::document_item::Part{0}, doc::document_item::Drawing{1}};
  bracket.active = doc::document_item::Drawing{1};
  SessionDocument untitled;
  untitled.key = 7;
  untitled.tabs = {doc::document_item::Assembly{0}};
  untitled.active = doc::document_item::Assembly{0};
  s.documents = {bracket, untitled};
  s.current = 1;
  s.view.workshop = workshop::Sketch{doc::FeatureId{12}};
  s.view.marker = 4;
  s.view.selected = doc::FeatureId{9};
  s.view.assembly_camera = CameraState{{0.1f, -2.5f, 1e-7f}, 0.3f, -1.25f, 0, 250};
  s.view.display = "ShadedEdges";
  s.view.visibility.objects = {doc::ObjectKind::Axes};
  s.view.visibility.planes = {doc::BasePlane::XZ};
  return s;
}

TEST(SessionFile, TextInDeclarationOrderWithShortFloatsAndNulls) {
  const auto text = session_text(sample());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->rfind("{\n  \"application\": \"Vextrel 0.3.213\",\n  \"clean\": false,\n  \"documents\": [\n    {\n"
                        "      \"key\": 3,\n      \"path\": \"/home/u/bracket.vxtl\",\n      \"modified\": true,\n",
                        0),
            0u)
      << *text;
  // The untitled document's absent path is written out as null; the key is not dropped.
  EXPECT_NE(text->find("\"path\": null"), std::string::npos);
  // A tab is an object with a single key, the kind, whose value is the index, so Part{0} becomes
  // {"Part": 0}.
  EXPECT_NE(text->find("\"tabs\": [\n        {\n          \"Part\": 0\n        },"), std::string::npos) << *text;
  EXPECT_NE(text->find("\"workshop\": {\n      \"Sketch\": 12\n    },\n    \"marker\": 4,\n    \"selected\": 9,\n"
                       "    \"part_camera\": null,"),
            std::string::npos)
      << *text;
  // Floats are written in their shortest form: 0.1f widened to double would print as 0.10000000149
  // and so on. Whole values keep a decimal, as with 250.0 below.
  EXPECT_NE(text->find("\"target\": [\n        0.1,\n        -2.5,\n        1e-7\n      ],\n      \"yaw\": 0.3,"),
            std::string::npos)
      << *text;
  EXPECT_NE(text->find("\"distance\": 250.0"), std::string::npos) << *text;
  // An empty list is still written, and the text stops at the last brace.
  EXPECT_TRUE(text->ends_with("\"flipped\": []\n    }\n  }\n}")) << *text;
  EXPECT_NE(text->back(), '\n');
  // An unchanged state gives the same bytes; the text reads back to the same records.
  EXPECT_EQ(session_text(sample()), text);
  auto back = parse_session(*text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, sample());
}

TEST(SessionFile, PathsThatAreNotUnicodeSkipTheWrite) {
  SessionFile s = sample();
  // The escape stops at the dot and gives the single byte 0xFF, which occurs in no UTF-8 text. A
  // JSON string cannot carry it, so no text is produced at all.
  s.documents[0].path = std::string("/home/u/\xff.vxtl");
  EXPECT_FALSE(session_text(s));
}

TEST(SessionFile, ReadingDefaultsAndBothForms) {
  // Blanks around the value are accepted, and an object with no keys gives a record equal to a
  // default one.
  auto empty = parse_session(" {} \n");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, SessionFile{});

  auto lean = parse_session(R"({"documents":[{"key":5,"active":{"Part":0}}],"current":18446744073709551615,
                                 "later":{"x":[1,2]},"view":{"display":"Sketchy"}})");
  ASSERT_TRUE(lean) << lean.error().message;
  ASSERT_EQ(lean->documents.size(), 1u);
  EXPECT_EQ(lean->documents[0].path, std::nullopt);
  EXPECT_FALSE(lean->documents[0].modified);
  EXPECT_TRUE(lean->documents[0].tabs.empty());
  // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit value, and stands for no current
  // document. One more is out of range and refused in the next test.
  EXPECT_EQ(lean->current, kNoCurrentDocument);
  // The display name is kept as plain text, so an unknown one does not spoil the session. It turns
  // into nothing only when parse_display_mode is asked for it.
  EXPECT_EQ(lean->view.display, "Sketchy");
  EXPECT_EQ(parse_display_mode("Sketchy"), std::nullopt);

  // Records as arrays of their values in key order, trailing ones left out.
  auto arrays = parse_session(R"(["Vextrel 1.0.0", true, [[8, "/a.vxtl", true, [{"Assembly":2}], {"Assembly":2}]], 0,
                                   [{"Form":7}, null, null, null, [[1,2,3],0,0,0,9]]])");
  ASSERT_TRUE(arrays) << arrays.error().message;
  EXPECT_TRUE(arrays->clean);
  EXPECT_EQ(arrays->documents[0].active, doc::DocumentItem{doc::document_item::Assembly{2}});
  // The view's values are taken by place: workshop, marker, selected, part camera, assembly
  // camera. The three nulls leave the middle ones unset, and display and visibility, not given,
  // keep their defaults.
  EXPECT_EQ(arrays->view.workshop, Workshop{workshop::Form{doc::FeatureId{7}}});
  ASSERT_TRUE(arrays->view.assembly_camera);
  // In the camera array [1,2,3] is the target, then come yaw, pitch and roll as zeros, and 9 is
  // the distance.
  EXPECT_EQ(arrays->view.assembly_camera->distance, 9.0f);

  // An enum value without data may also come as an object holding its name and null; it reads as
  // the plain value.
  auto category = parse_session(R"({"view":{"visibility":{"objects":[{"Axes":null}],"planes":[{"YZ":null}]}}})");
  ASSERT_TRUE(category) << category.error().message;
  EXPECT_EQ(category->view.visibility.objects, std::vector{doc::ObjectKind::Axes});
  EXPECT_EQ(category->view.visibility.planes, std::vector{doc::BasePlane::YZ});
}

TEST(SessionFile, WhatMakesTheWholeFileUnreadable) {
  // One bad field refuses everything, so a caller gets a full session or none, never a part of
  // one. The camera rows fail on a null yaw, a target of two numbers and an absent distance.
  // 4294967296 is 2^32, one more than 32 bits hold.
  for (const char* text : {
           R"({"documents":[{"active":{"Part":0}}]})",                  // no key
           R"({"documents":[{"key":1}]})",                              // no active item
           R"({"documents":[{"key":1,"active":"Part"}]})",              // bare variant name
           R"({"documents":[{"key":1,"active":{"Sheet":0}}]})",         // unknown kind
           R"({"documents":[{"key":-1,"active":{"Part":0}}]})",         // negative
           R"({"documents":[{"key":1.5,"active":{"Part":0}}]})",        // fraction
           R"({"current":18446744073709551616})",                        // out of range
           R"({"clean":true,"clean":false})",                            // key given twice
           R"({"view":{"workshop":"Sketch"}})",                          // bare workshop
           R"({"view":{"workshop":{"Drawing":1}}})",                     // unknown workshop
           R"({"view":{"part_camera":{"target":[0,0,0],"yaw":null,"pitch":0,"roll":0,"distance":1}}})",
           R"({"view":{"part_camera":{"target":[0,0],"yaw":0,"pitch":0,"roll":0,"distance":1}}})",
           R"({"view":{"part_camera":{"target":[0,0,0],"yaw":0,"pitch":0,"roll":0}}})",
           R"({"view":{"selected":4294967296}})",
           R"({} x)",
           R"({"documents":[)",
       }) {
    EXPECT_FALSE(parse_session(text)) << text;
  }
  // A camera value that is not finite is written as null, which no reader takes back.
  SessionFile s;
  s.view.part_camera = CameraState{{0, 0, 0}, NAN, 0, 0, 1};
  const auto text = session_text(s);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\"yaw\": null"), std::string::npos);
  EXPECT_FALSE(parse_session(*text));
}

TEST(SessionFile, ReadFromTheFolderWithItsTime) {
  TempFolder dir;
  // With no file in the folder the result is empty, just as for a broken file at the end of this
  // test.
  EXPECT_FALSE(read_session(dir.path()));
  write_all(dir.path() / "session.json", R"({"clean":true})");
  // The first entry is the access time, the second the modification time. They differ by half a
  // second, so reading the wrong one or dropping the fraction would show: 1700000000 s and
  // 500000000 ns make 1700000000500 ms. The times are set after the write, which would otherwise
  // replace them.
  const timespec times[2] = {{1700000000, 0}, {1700000000, 500000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir.path() / "session.json").c_str(), times, 0), 0);
  auto read = read_session(dir.path());
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->session.clean);
  EXPECT_EQ(read->modified, std::chrono::system_clock::time_point(std::chrono::milliseconds(1700000000500)));
  // The literal is cut short, so the file exists but does not parse.
  write_all(dir.path() / "session.json", R"({"clean":tru})");
  EXPECT_FALSE(read_session(dir.path()));
}

TEST(SessionFile, FolderNamesAndPrivateFolder) {
  TempFolder dir;
  const auto folder = session_folder(dir.path() / "config");
  EXPECT_EQ(folder, dir.path() / "config" / "session");
  EXPECT_EQ(recovery_file_path(folder, 42), folder / "doc-42.vxtl");
  // The config folder above it has not been made either, so this covers creating the parent too.
  ASSERT_TRUE(make_private_folder(folder));
  // The mask keeps all the permission bits, so one bit for group or others would fail the
  // comparison.
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::mask,
            std::filesystem::perms::owner_all);
  // A plain file stands where the parent folder should be, so nothing can be created below it and
  // the call must report failure.
  write_all(dir.path() / "file", "x");
  EXPECT_FALSE(make_private_folder(dir.path() / "file" / "session"));
}

}  // namespace
}  // namespace vx::app
