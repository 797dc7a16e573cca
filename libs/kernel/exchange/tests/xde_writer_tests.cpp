/*
 * Builds small solids, adds them to a VextrelXdeWriter and checks the result in three ways: in the
 * writer's live document, in the text of the STEP or IGES file, or by reading the file back
 * through VextrelXdeReader. Shapes are scaled as they are added, so a case that uses another unit
 * calls set_unit before add_shape and then names the same unit in the write call. Files go to a
 * ScratchDir, and texts are compared only after their time stamps are taken out.
 */
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "exchange_test_support.hpp"
#include "kernel/exchange/xde_reader.hpp"
#include "kernel/exchange/xde_reader_kernel.hpp"
#include "kernel/exchange/xde_writer.hpp"
#include "kernel/exchange/xde_writer_kernel.hpp"

namespace vx::kernel::exchange {
namespace {

using testing::box;
using testing::handle_of;
using testing::volume;

// Three rows of four, row by row: the rotation fills the first three columns, and indices 3, 7 and
// 11 hold the x, y and z translation.
constexpr std::array<double, 12> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// Binary mode keeps line ends as written. A file that can't be opened gives an empty string, not
// an error.
std::string text_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text with every run of the shape ('#' a digit, anything else itself) replaced by "DATE".
std::string without(std::string text, std::string_view shape) {
  // Indexes the text without a bounds check, so the caller must ensure that i + shape.size() does
  // not pass its end.
  const auto at = [&](std::size_t i) {
    for (std::size_t k = 0; k < shape.size(); ++k) {
      const char c = text[i + k];
      if (shape[k] == '#' ? c < '0' || c > '9' : c != shape[k]) return false;
    }
    return true;
  };
  // The size is read afresh on each pass because a replacement shortens the text: a 19-character
  // STEP stamp shrinks to 4. Adding to i, rather than subtracting from the size, keeps a text
  // shorter than the shape from wrapping the unsigned bound.
  for (std::size_t i = 0; i + shape.size() <= text.size(); ++i)
    if (at(i)) text.replace(i, shape.size(), "DATE");
  return text;
}

// The file without its time stamps, which are all that differ between two writes of the same model.
std::string undated_step(const std::string& text) { return without(text, "####-##-##T##:##:##"); }

// IGES wraps its global section at column 72, dates included: the section is joined before the dates go.
std::string undated_iges(const std::string& text) {
  std::string global, rest;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Index 72 is column 73, the section letter. The sequence number after it is dropped from
    // global lines, so a stamp split over two lines becomes one run again.
    if (line.size() > 72 && line[72] == 'G')
      global.append(line, 0, 72);
    else
      rest.append(line).push_back('\n');
  }
  // The eight-digit date must go first: on 20240102.030405 the six-digit shape would match from
  // the third digit and leave "20DATE".
  return without(without(global, "########.######"), "######.######") + rest;
}

TEST(XdeWriter, UnitScaleIsExactAndCaseSensitive) {
  const struct {
    const char* unit;
    // Lower-case names, the empty string and the unlisted "CM" all fall back to a scale of 1, the
    // millimetre.
    double scale;
  } cases[] = {{"MM", 1.0}, {"M", 0.001}, {"INCH", 1.0 / 25.4}, {"m", 1.0}, {"inch", 1.0}, {"", 1.0}, {"CM", 1.0}};
  for (const auto& c : cases) {
    // A fresh writer for each case, so a fallback to 1 can't be confused with a scale left by the
    // case before.
    VextrelXdeWriter writer;
    EXPECT_EQ(writer.set_unit(c.unit), c.scale) << c.unit;
    EXPECT_EQ(writer.scale(), c.scale) << c.unit;
  }
}

TEST(XdeWriter, RefusesBadInstances) {
  VextrelXdeWriter writer;
  // Shapes and assemblies share one run of indices, so the part gets 0 and the assembly 1.
  const std::int32_t part = writer.add_shape(handle_of(box(1, 1, 1)), "part", 0, 0, 0, false);
  const std::int32_t assembly = writer.add_assembly("asm");
  ASSERT_EQ(part, 0);
  ASSERT_EQ(assembly, 1);
  // One value short of and one value past the twelve a placement needs.
  const std::array<double, 11> short_list{};
  const std::array<double, 13> long_list{};
  EXPECT_FALSE(writer.add_instance(assembly, part, short_list, "a"));
  EXPECT_FALSE(writer.add_instance(assembly, part, long_list, "a"));
  // Two entries exist, so 2 is the first index out of range.
  EXPECT_FALSE(writer.add_instance(assembly, 2, identity, "a"));
  EXPECT_FALSE(writer.add_instance(-1, part, identity, "a"));
  // The same call with every argument valid succeeds, which ties each refusal above to its one bad
  // argument.
  EXPECT_TRUE(writer.add_instance(assembly, part, identity, "a"));
  EXPECT_EQ(writer.add_shape(model::Shape(), "none", 0, 0, 0, false), -1);
}

TEST(XdeWriter, ColourIsStoredAsGenericAndSurfaceColour) {
  VextrelXdeWriter writer;
  ASSERT_EQ(writer.add_shape(handle_of(box(1, 1, 1)), "plain", 0, 0, 0, false), 0);
  ASSERT_EQ(writer.add_shape(handle_of(box(2, 2, 2)), "green", 0.2, 0.8, 0.4, true), 1);
  const VextrelXdeWriter::Data& data = writer.data();
  Quantity_Color colour;
  // The final false means "no colour": the zeros passed with it must not be stored as black.
  EXPECT_FALSE(data.colour_tool->GetColor(data.labels[0], XCAFDoc_ColorGen, colour));
  EXPECT_FALSE(data.colour_tool->GetColor(data.labels[0], XCAFDoc_ColorSurf, colour));
  for (const XCAFDoc_ColorType kind : {XCAFDoc_ColorGen, XCAFDoc_ColorSurf}) {
    ASSERT_TRUE(data.colour_tool->GetColor(data.labels[1], kind, colour));
    double r = 0, g = 0, b = 0;
    // Components go in and come out as sRGB. The kernel keeps linear single-precision values,
    // hence a tolerance instead of equality.
    colour.Values(r, g, b, Quantity_TOC_sRGB);
    EXPECT_NEAR(r, 0.2, 1e-6);
    EXPECT_NEAR(g, 0.8, 1e-6);
    EXPECT_NEAR(b, 0.4, 1e-6);
  }
}

TEST(XdeWriter, MetreScalesShapesAndPrecision) {
  testing::ScratchDir dir;
  VextrelXdeWriter writer;
  writer.set_unit("M");
  ASSERT_EQ(writer.add_shape(handle_of(box(10, 10, 10)), "cube", 0, 0, 0, false), 0);
  // Taken from the document before any write, which shows that scaling happens in add_shape: 10 mm
  // * 0.001 = 0.01 a side, so the volume is 1e-6.
  const TopoDS_Shape added = XCAFDoc_ShapeTool::GetShape(writer.data().labels[0]);
  EXPECT_NEAR(volume(added), 1e-6, 1e-15);  // a 0.01 cube
  // The precision argument is in millimetres: 0.01 * 0.001 gives the 1.E-05 looked for below.
  ASSERT_TRUE(writer.write_step(dir.file("cube.step"), "AP214IS", "M", 0.01));
  // The file's length uncertainty is the precision in the file unit.
  EXPECT_NE(text_of(dir.file("cube.step")).find("UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-05)"),
            std::string::npos);
}

// A STEP write's kernel parameters (precision, schema, unit) are its own: a later write that sets none
// of them, our IGES or the kernel's own STEP writer, gives the file it gives without the earlier write.
TEST(XdeWriter, AStepWriteLeavesTheKernelParametersAsItFoundThem) {
  testing::ScratchDir dir;
  VextrelXdeWriter writer;
  ASSERT_EQ(writer.add_shape(handle_of(box(10, 20, 30)), "part", 0, 0, 0, false), 0);
  const std::string iges = dir.file("plain.igs"), step = dir.file("plain.step");
  // Both calls write to the same two paths, so the texts are read into the returned pair before
  // the next call overwrites the files.
  const auto plain_files = [&] {
    EXPECT_TRUE(writer.write_iges(iges, "MM"));
    EXPECT_TRUE(testing::kernel_write_step(writer.data().document, step));
    return std::pair(undated_iges(text_of(iges)), undated_step(text_of(step)));
  };
  const auto alone = plain_files();
  // Schema, unit and precision are all set here, so one that stayed behind could show up in the
  // second pair of files.
  ASSERT_TRUE(writer.write_step(dir.file("precise.step"), "AP242DIS", "INCH", 0.25));
  const auto after = plain_files();
  EXPECT_EQ(after.first, alone.first) << "the IGES resolution";
  EXPECT_EQ(after.second, alone.second) << "the STEP uncertainty and schema";
}

// What a file written in each unit reads back as, in millimetres.
struct UnitCase {
  const char* unit;
  // Picks the file extension, the write call and the reader's mode together.
  bool iges;
};

class UnitRoundTrip : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitRoundTrip, ReadsBackAtTheSameSize) {
  const UnitCase c = GetParam();
  testing::ScratchDir dir;
  const std::string path = dir.file(c.iges ? "model.igs" : "model.step");
  {
    VextrelXdeWriter writer;
    writer.set_unit(c.unit);
    const std::int32_t part = writer.add_shape(handle_of(box(10, 20, 30)), "part", 0, 0, 0, false);
    const std::int32_t assembly = writer.add_assembly("asm");
    std::array<double, 12> moved = identity;
    // Moves the part 50 mm along x. The placement is given in millimetres whatever the file unit,
    // so the writer has to scale it along with the shape.
    moved[3] = 50.0;
    ASSERT_TRUE(writer.add_instance(assembly, part, moved, "moved"));
    ASSERT_TRUE(c.iges ? writer.write_iges(path, c.unit) : writer.write_step(path, "AP214IS", c.unit, 0.001));
  }
  VextrelXdeReader reader;
  // With parallel_repair false the reader skips its own repair step and leaves the kernel's shape
  // processing on.
  ASSERT_TRUE(reader.read(path, c.iges, false, 1e-6, nullptr, nullptr));
  ASSERT_GE(reader.body_count(), 1);
  const TopoDS_Shape model = model::shape_of(reader.model_shape());
  Bnd_Box bounds;
  BRepBndLib::Add(model, bounds);
  double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
  bounds.Get(x0, y0, z0, x1, y1, z1);
  // Bnd_Box::Get widens each side by the gap, so one bound may be off by that much and a
  // difference of two bounds by twice as much.
  const double slack = 1e-3 + bounds.GetGap();
  // The box spans 0 to 10 in x before the move, so 50 to 60 after it. An unscaled translation
  // would fail here even if the size were right.
  EXPECT_NEAR(x0, 50.0, slack);
  EXPECT_NEAR(x1, 60.0, slack);
  EXPECT_NEAR(y1 - y0, 20.0, 2 * slack);
  EXPECT_NEAR(z1 - z0, 30.0, 2 * slack);
  EXPECT_NEAR(volume(model), 6000.0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Units, UnitRoundTrip,
                         ::testing::Values(UnitCase{"MM", false}, UnitCase{"M", false}, UnitCase{"INCH", false},
                                           UnitCase{"MM", true}, UnitCase{"M", true}, UnitCase{"INCH", true}),
                         [](const auto& info) {
                           // Gives names such as INCH_iges. GoogleTest needs them unique and made
                           // of letters, digits and underscores.
                           return std::string(info.param.unit) + (info.param.iges ? "_iges" : "_step");
                         });

// IGES holds solids as B-rep solids (entity 186, MSBO): read back, a solid comes back whole, with the
// faces it was written with.
TEST(XdeWriter, IgesSolidsReadBackAsSolids) {
  testing::ScratchDir dir;
  const std::string path = dir.file("cut.igs");
  // The cylinder runs from z = -1 to z = 11, longer than the box is high, so its end caps don't
  // lie in the box's faces and the hole goes right through.
  BRepAlgoAPI_Cut cut(box(30, 20, 10), BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(15, 10, -1), gp_Dir(0, 0, 1)), 4, 12).Shape());
  ASSERT_TRUE(cut.IsDone());
  const TopoDS_Shape written = cut.Shape();
  const int faces = testing::count_of(written, TopAbs_FACE);
  {
    VextrelXdeWriter writer;
    ASSERT_EQ(writer.add_shape(handle_of(written), "bracket", 0, 0, 0, false), 0);
    ASSERT_TRUE(writer.write_iges(path, "MM"));
  }
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Directory fields are eight columns wide and right-aligned, so 186 has five blanks before it.
  EXPECT_NE(text.find("     186"), std::string::npos);  // the entity type opens a directory entry
  VextrelXdeReader reader;
  ASSERT_TRUE(reader.read(path, true, false, 1e-6, nullptr, nullptr));
  ASSERT_EQ(reader.body_count(), 1);
  const TopoDS_Shape body = model::shape_of(reader.body_shape(0));
  // Volume and face count alone don't show that the faces came back joined in one solid, so solids
  // are counted too.
  EXPECT_EQ(testing::count_of(body, TopAbs_SOLID), 1);
  EXPECT_EQ(testing::count_of(body, TopAbs_FACE), faces);
  EXPECT_NEAR(volume(body), volume(written), 1e-3 * volume(written));
}

TEST(XdeWriter, SchemaAndFailures) {
  testing::ScratchDir dir;
  VextrelXdeWriter writer;
  ASSERT_EQ(writer.add_shape(handle_of(box(1, 2, 3)), "p", 0, 0, 0, false), 0);
  const std::string path = dir.file("ap242.step");
  ASSERT_TRUE(writer.write_step(path, "AP242DIS", "MM", 0.001));
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("AP242"), std::string::npos);
  // The parent folder doesn't exist. Both formats must report this by returning false.
  EXPECT_FALSE(writer.write_step(dir.file("no/such/folder/x.step"), "AP214IS", "MM", 0.001));
  EXPECT_FALSE(writer.write_iges(dir.file("no/such/folder/x.igs"), "MM"));
}

}  // namespace
}  // namespace vx::kernel::exchange
