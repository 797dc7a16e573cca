/*
 * Writes shapes to BREP bytes in memory, reads them back and compares topology and volume. The
 * BrepBytes tests take the form as a bool, true for binary and false for text, and reading must
 * use the same flag as writing. Progress goes through Log, whose callback records the fractions
 * and can ask for a stop. The remaining tests feed the reader older format versions written by the
 * kernel itself, and exercise the stream buffers over a string, ViewSource for reading and
 * StringSink for appending.
 */
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BinTools.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Compound.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <istream>
#include <sstream>
#include <ostream>
#include <vector>

#include "kernel/model/base/brep_io.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::model {
namespace {

// A box with a hole through it: faces of several kinds, shared edges.
TopoDS_Shape holed_box() {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(20, 20, 10).Shape();
  // The cylinder runs from z = -1 to z = 11, overshooting the box by 1 at both ends, so the cut
  // goes right through and no end face of the tool coincides with a face of the box.
  const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, -1), gp_Dir(0, 0, 1)), 4, 12).Shape();
  return BRepAlgoAPI_Cut(box, hole).Shape();
}

// The map holds a shape once whatever its orientation, so an edge shared by two faces counts once;
// a plain explorer would meet it twice.
int count(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind) {
  TopTools_IndexedMapOfShape map;
  TopExp::MapShapes(shape, kind, map);
  return map.Extent();
}

struct Log {
  std::vector<double> positions;
  // Zero-based index of the report that asks to cancel; -1 matches no report.
  int cancel_at = -1;
  // Static, so it can be passed as a plain function pointer with the Log as its context. Returning
  // true asks for a stop. The fraction is stored before the comparison, so the cancelling report
  // is recorded too.
  static bool call(double fraction, void* context) {
    auto* self = static_cast<Log*>(context);
    self->positions.push_back(fraction);
    return static_cast<int>(self->positions.size()) - 1 == self->cancel_at;
  }
};

class BrepBytes : public ::testing::TestWithParam<bool> {};

TEST_P(BrepBytes, ShapesOfEveryKindRoundTrip) {
  const bool binary = GetParam();
  TopoDS_Compound mixed;
  BRep_Builder builder;
  builder.MakeCompound(mixed);
  const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(5.0).Shape();
  gp_Trsf shift;
  shift.SetTranslation(gp_Vec(20, 0, 0));
  builder.Add(mixed, sphere);
  // The moved copy shares its underlying geometry with the first sphere and differs in location
  // alone, so the bytes must preserve both the sharing and the placement.
  builder.Add(mixed, sphere.Moved(TopLoc_Location(shift)));
  // A loose edge in the compound covers a shape that belongs to no face or solid.
  builder.Add(mixed, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 9)).Edge());
  const TopoDS_Shape shapes[] = {sphere, mixed, BRepPrimAPI_MakeTorus(6.0, 1.0).Shape()};
  for (const TopoDS_Shape& shape : shapes) {
    bool ok = false;
    const auto bytes = vextrel_brep_write(make_shape(shape), binary, ok, nullptr, nullptr);
    ASSERT_TRUE(ok);
    const Shape back = vextrel_brep_read(*bytes, binary, ok, nullptr, nullptr);
    ASSERT_TRUE(ok);
    for (const TopAbs_ShapeEnum kind : {TopAbs_SOLID, TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
      EXPECT_EQ(count(shape_of(back), kind), count(shape, kind));
    }
    GProp_GProps before, after;
    BRepGProp::VolumeProperties(shape, before);
    BRepGProp::VolumeProperties(shape_of(back), after);
    // The tolerance is relative for volumes above 1 and falls back to an absolute 1e-9 below that.
    EXPECT_NEAR(after.Mass(), before.Mass(), 1e-9 * std::max(1.0, before.Mass()));
  }
}

TEST(BrepBytesOlderForms, EveryFormatVersionAndMeshedShapesRead) {
  TopoDS_Shape meshed = holed_box();
  // Meshing stores the triangles on the faces of the shape itself, so the writes below can include
  // them when the flag is set.
  BRepMesh_IncrementalMesh mesh(meshed, 0.5);
  for (const bool triangles : {false, true}) {
    for (const int version : {1, 2, 3}) {
      std::ostringstream text;
      BRepTools::Write(meshed, text, triangles, false, static_cast<TopTools_FormatVersion>(version));
      bool ok = false;
      const Shape back = vextrel_brep_read(text.str(), false, ok, nullptr, nullptr);
      EXPECT_TRUE(ok) << "text version " << version << " triangles " << triangles;
      EXPECT_EQ(count(shape_of(back), TopAbs_FACE), count(meshed, TopAbs_FACE));
    }
    for (const int version : {1, 2, 3, 4}) {
      std::ostringstream binary;
      BinTools::Write(meshed, binary, triangles, false, static_cast<BinTools_FormatVersion>(version));
      bool ok = false;
      const Shape back = vextrel_brep_read(binary.str(), true, ok, nullptr, nullptr);
      EXPECT_TRUE(ok) << "binary version " << version << " triangles " << triangles;
      EXPECT_EQ(count(shape_of(back), TopAbs_FACE), count(meshed, TopAbs_FACE));
    }
  }
}

TEST_P(BrepBytes, RoundTripKeepsTheTopologyAndReportsFromZeroToOne) {
  const bool binary = GetParam();
  const Shape shape = make_shape(holed_box());
  Log write_log;
  bool ok = false;
  const auto bytes = vextrel_brep_write(shape, binary, ok, &Log::call, &write_log);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(bytes);
  ASSERT_FALSE(bytes->empty());
  // Searching backwards from position 0 is a prefix test. The second half also accepts the header
  // a little later, within the first 64 bytes, as when a line break comes first; a missing header
  // gives npos, which is far above 64.
  EXPECT_EQ(bytes->rfind(binary ? "Open CASCADE Topology V4" : "CASCADE Topology V3", 0) == 0 ||
                bytes->find(binary ? "Open CASCADE Topology V4" : "CASCADE Topology V3") < 64,
            true);
  if (binary) {
    // Binary data holds zero bytes, so it has to travel with its length; treating it as a C string
    // would cut it short.
    EXPECT_NE(bytes->find('\0'), std::string::npos);
  }
  ASSERT_FALSE(write_log.positions.empty());
  EXPECT_EQ(write_log.positions.front(), 0.0);
  EXPECT_GE(write_log.positions.back(), 1.0);
  // The loop stops before the last report, because the closing one may follow its predecessor by
  // less than the 0.002 step that thins out the others.
  for (std::size_t i = 1; i + 1 < write_log.positions.size(); ++i) {
    EXPECT_GE(write_log.positions[i] - write_log.positions[i - 1], 0.002);
  }

  Log read_log;
  const Shape back = vextrel_brep_read(*bytes, binary, ok, &Log::call, &read_log);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(back);
  for (const TopAbs_ShapeEnum kind : {TopAbs_SOLID, TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
    EXPECT_EQ(count(shape_of(back), kind), count(holed_box(), kind));
  }
  ASSERT_FALSE(read_log.positions.empty());
  EXPECT_EQ(read_log.positions.front(), 0.0);
  EXPECT_GE(read_log.positions.back(), 1.0);
}

TEST_P(BrepBytes, CancelOnTheFirstReportFailsBothWays) {
  const bool binary = GetParam();
  const Shape shape = make_shape(holed_box());
  bool ok = true;
  Log cancel;
  cancel.cancel_at = 0;
  const auto none = vextrel_brep_write(shape, binary, ok, &Log::call, &cancel);
  EXPECT_FALSE(ok);
  // A cancelled write still hands back a string, an empty one, so callers can dereference it
  // without a null check.
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  // Complete bytes from an uncancelled write, so that the read below can fail for no reason but
  // the cancel.
  const auto bytes = vextrel_brep_write(shape, binary, ok, nullptr, nullptr);
  ASSERT_TRUE(ok);
  Log cancel_read;
  cancel_read.cancel_at = 0;
  EXPECT_FALSE(vextrel_brep_read(*bytes, binary, ok, &Log::call, &cancel_read));
  EXPECT_FALSE(ok);
}

TEST_P(BrepBytes, BadBytesGiveNoShape) {
  const bool binary = GetParam();
  bool ok = true;
  const auto other_form = vextrel_brep_write(make_shape(holed_box()), !binary, ok, nullptr, nullptr);
  ASSERT_TRUE(ok);
  const auto same_form = vextrel_brep_write(make_shape(holed_box()), binary, ok, nullptr, nullptr);
  ASSERT_TRUE(ok);
  // Covers empty input, a valid record in the wrong form, plain text that is no record, and bare
  // zero bytes. The loop then adds prefixes of 10 to 90 percent of a valid record.
  std::vector<std::string> inputs{std::string(), *other_form, std::string("garbage\n"), std::string(3, '\0')};
  // Cut anywhere: the kernel's readers must neither hang nor run away with memory.
  for (int tenth = 1; tenth < 10; ++tenth) inputs.push_back(same_form->substr(0, same_form->size() * tenth / 10));
  for (const std::string& input : inputs) {
    // Set again for every input, since the previous refusal left it false.
    ok = true;
    EXPECT_FALSE(vextrel_brep_read(input, binary, ok, nullptr, nullptr)) << input.size();
    EXPECT_FALSE(ok);
  }
  // A null shape writes nothing useful: still a string, failure or a valid empty record.
  const auto null_bytes = vextrel_brep_write(Shape(), binary, ok, nullptr, nullptr);
  // The flag is deliberately not checked; the requirement is a non-null string.
  ASSERT_TRUE(null_bytes);
}

// The name generator makes the test names end in text or binary instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Forms, BrepBytes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "binary" : "text"; });

TEST(ViewSource, SeeksStayInsideTheView) {
  const std::string bytes = "0123456789";
  ViewSource source(bytes);
  std::istream in(&source);
  EXPECT_EQ(in.seekg(0, std::ios::end).tellg(), 10);
  in.clear();
  EXPECT_EQ(in.seekg(3, std::ios::beg).tellg(), 3);
  EXPECT_EQ(in.get(), '3');
  // Reading '3' left the position at 4, so five back would be -1, before the start.
  EXPECT_EQ(source.pubseekoff(-5, std::ios::cur), -1);
  EXPECT_EQ(source.pubseekoff(1, std::ios::end), -1);
  EXPECT_EQ(in.get(), '4');  // unmoved by the refused seeks
  // Position 10, one past the last byte, is a valid place to stand, as the end of the data; 11 is
  // not.
  EXPECT_EQ(source.pubseekpos(10), 10);
  EXPECT_EQ(source.pubseekpos(11), -1);
  EXPECT_EQ(source.pubseekoff(-10, std::ios::end), 0);
  EXPECT_EQ(in.get(), '0');
}

TEST(StringSink, AppendsAndAnswersOnlyTheCurrentPosition) {
  std::string target = "ab";
  StringSink sink(target);
  std::ostream out(&sink);
  out << "cd" << 'e';
  // The explicit length carries the zero byte through; streaming the literal would stop at it.
  out.write("\0f", 2);
  out.flush();
  EXPECT_EQ(target, std::string("abcde\0f", 7));
  // The position counts the text already in the target: 2 + 3 + 2 = 7.
  EXPECT_EQ(out.tellp(), 7);
  // An append-only sink has nowhere else to go, so it answers the zero offset from the current
  // position that tellp asks for and refuses these moves.
  EXPECT_EQ(sink.pubseekoff(0, std::ios::beg), -1);
  EXPECT_EQ(sink.pubseekoff(1, std::ios::cur), -1);
  EXPECT_EQ(sink.pubseekpos(0), -1);
}

}  // namespace
}  // namespace vx::kernel::model
