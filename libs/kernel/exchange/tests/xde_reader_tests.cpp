/*
 * Exercises VextrelXdeReader by writing small documents to a scratch directory with the kernel's
 * STEP and IGES writers, reading them back and checking the resulting bodies, instances and model
 * shape. The free-edge test fills the reader's data directly instead of reading a file. Progress
 * reports travel through a callback and a context pointer, which the tests use to record stages,
 * to cancel a read or to raise a fault in the middle of one. The failure tests also check what is
 * left after an unsuccessful read: an empty reader, a reason text and unchanged kernel parameters.
 */
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <Interface_Static.hxx>
#include <OSD.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "exchange_test_support.hpp"
#include "kernel/exchange/xde_reader.hpp"
#include "kernel/exchange/xde_reader_kernel.hpp"
#include "testing/leak_check.hpp"

namespace vx::kernel::exchange {
namespace {

using testing::box;
using testing::name_label;
using testing::ScratchDir;

// Records progress reports in arrival order and can ask for a stop at one stage. A read meant to
// finish keeps the default of 99, so no reported stage may have that number.
struct Stages {
  std::vector<std::pair<std::uint32_t, double>> reports;
  std::uint32_t cancel_stage = 99;

  // Static so that it can be passed as a plain function pointer, with the object itself travelling
  // as the context. The context must therefore point to a Stages that outlives the read. Returning
  // true asks the reader to stop.
  static bool call(std::uint32_t stage, double fraction, void* context) {
    auto* self = static_cast<Stages*>(context);
    // Stored before the stop is decided, so the report that cancels is itself the last entry; the
    // cancellation test relies on this.
    self->reports.emplace_back(stage, fraction);
    return stage == self->cancel_stage;
  }
};

// Gives three rows of four numbers, with the translation at indices 3, 7 and 11. The array starts
// zeroed, so an answer the reader does not fill in shows up as zeros rather than stray values.
std::array<double, 12> placement_of(const VextrelXdeReader& reader, std::int32_t index) {
  std::array<double, 12> m{};
  reader.instance_transform(index, m);
  return m;
}

TEST(XdeReader, AssemblyUsingOnePartTwiceGivesOneBodyAndTwoInstances) {
  ScratchDir dir;
  for (const bool iges : {false, true}) {
    SCOPED_TRACE(iges ? "IGES" : "STEP");
    const std::string path = dir.file(iges ? "pair.igs" : "pair.step");
    const auto doc = testing::brick_pair_document();
    ASSERT_TRUE(iges ? testing::kernel_write_iges(doc, path) : testing::kernel_write_step(doc, path));
    VextrelXdeReader reader;
    Stages stages;
    // The second argument selects IGES and the third switches the repair on. With the repair off,
    // the transfer has to be the last stage reported.
    ASSERT_TRUE(reader.read(path, iges, false, 1e-6, &Stages::call, &stages));
    ASSERT_FALSE(stages.reports.empty());
    EXPECT_EQ(stages.reports.front().first, stage_read_file);
    EXPECT_EQ(stages.reports.back().first, stage_transfer);
    if (iges) continue;  // IGES flattens the assembly; the tree is checked on STEP
    // The part is used twice but stored once, so its volume of 6000 counts once here and twice in
    // the whole model, giving 12000.
    ASSERT_EQ(reader.body_count(), 1);
    EXPECT_EQ(reader.body_name(0), "Brick");
    EXPECT_TRUE(reader.body_has_faces(0));
    EXPECT_NEAR(testing::volume(model::shape_of(reader.body_shape(0))), 6000.0, 1e-6);
    std::array<double, 3> rgb{};
    ASSERT_TRUE(reader.body_color(0, rgb));
    EXPECT_NEAR(rgb[0], 1.0, 1e-6);
    EXPECT_NEAR(rgb[1], 0.0, 1e-6);
    // The assembly is an instance too: index 0 has no parent and no body, both shown as -1, and
    // the two uses at 1 and 2 point to it as parent and share body 0.
    ASSERT_EQ(reader.instance_count(), 3);
    EXPECT_EQ(reader.instance_parent(0), -1);
    EXPECT_EQ(reader.instance_body(0), -1);
    EXPECT_EQ(reader.instance_name(0), "Pair");
    for (const std::int32_t k : {1, 2}) {
      EXPECT_EQ(reader.instance_parent(k), 0);
      EXPECT_EQ(reader.instance_body(k), 0);
    }
    EXPECT_EQ(reader.instance_name(2), "right");
    EXPECT_EQ(placement_of(reader, 1), (std::array<double, 12>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
    // An identity rotation with a shift of 100 along x, which sits at index 3, the end of the
    // first row.
    EXPECT_EQ(placement_of(reader, 2), (std::array<double, 12>{1, 0, 0, 100, 0, 1, 0, 0, 0, 0, 1, 0}));
    EXPECT_NEAR(testing::volume(model::shape_of(reader.model_shape())), 12000.0, 1e-6);
  }
}

TEST(XdeReader, ParallelRepairKeepsTheModel) {
  ScratchDir dir;
  const std::string path = dir.file("pair.step");
  ASSERT_TRUE(testing::kernel_write_step(testing::brick_pair_document(), path));
  VextrelXdeReader reader;
  Stages stages;
  ASSERT_TRUE(reader.read(path, false, true, 1e-6, &Stages::call, &stages));
  // With the repair on, the final report is its completion at exactly 1.0, not the end of the
  // transfer.
  EXPECT_EQ(stages.reports.back(), (std::pair<std::uint32_t, double>{stage_repair, 1.0}));
  ASSERT_EQ(reader.body_count(), 1);
  EXPECT_EQ(reader.instance_count(), 3);
  EXPECT_NEAR(testing::volume(model::shape_of(reader.body_shape(0))), 6000.0, 1e-6);
  EXPECT_NEAR(testing::volume(model::shape_of(reader.model_shape())), 12000.0, 1e-6);
}

TEST(XdeReader, Utf8PathsAndKernelParametersRestored) {
  ScratchDir dir;
  // The UTF-8 bytes spell "pièce – copie.step". The literal is split after \xA8 because c and e
  // are hex digits, and the escape would otherwise swallow them.
  const std::string path = dir.file("pi\xC3\xA8" "ce \xE2\x80\x93 copie.step");
  ASSERT_TRUE(testing::kernel_write_step(testing::brick_pair_document(), path));
  // Copied into strings because CVal returns a pointer into the kernel's own storage, which could
  // follow a later change and make the comparison below meaningless.
  const std::string resource_before = Interface_Static::CVal("read.step.resource.name");
  const std::string sequence_before = Interface_Static::CVal("read.step.sequence");
  VextrelXdeReader reader;
  Stages stages;
  ASSERT_TRUE(reader.read(path, false, true, 1e-6, &Stages::call, &stages));
  EXPECT_EQ(reader.body_count(), 1);
  // File reading went through the counting stream, so it reported fractions.
  EXPECT_NE(std::find(stages.reports.begin(), stages.reports.end(),
                      std::pair<std::uint32_t, double>{stage_read_file, 1.0}),
            stages.reports.end());
  EXPECT_EQ(Interface_Static::CVal("read.step.resource.name"), resource_before);
  EXPECT_EQ(Interface_Static::CVal("read.step.sequence"), sequence_before);
}

TEST(XdeReader, SinglePartTwoRootsAndFaceColours) {
  ScratchDir dir;
  // One part, its only colour on one face.
  {
    auto doc = testing::kernel_document();
    auto shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    auto colours = XCAFDoc_DocumentTool::ColorTool(doc->Main());
    const TopoDS_Shape part = box(1, 2, 3);
    const TDF_Label label = shapes->AddShape(part, false);
    name_label(label, "Solo");
    const TopoDS_Shape face = TopExp_Explorer(part, TopAbs_FACE).Current();
    // The face needs a label of its own below the part, so that the colour belongs to the face and
    // not to the part.
    const TDF_Label face_label = shapes->AddSubShape(label, face);
    colours->SetColor(face_label, Quantity_Color(0.0, 0.0, 1.0, Quantity_TOC_sRGB), XCAFDoc_ColorSurf);
    const std::string path = dir.file("solo.step");
    ASSERT_TRUE(testing::kernel_write_step(doc, path));
    VextrelXdeReader reader;
    ASSERT_TRUE(reader.read(path, false, false, 1e-6, nullptr, nullptr));
    ASSERT_EQ(reader.body_count(), 1);
    ASSERT_EQ(reader.instance_count(), 1);
    EXPECT_EQ(reader.instance_body(0), 0);
    EXPECT_EQ(reader.instance_name(0), "Solo");
    // A single root is handed out as it is. IsSame compares the underlying shape and its location,
    // so a compound wrapped around the body would fail here.
    EXPECT_TRUE(model::shape_of(reader.model_shape()).IsSame(model::shape_of(reader.body_shape(0))));
    std::array<double, 3> rgb{};
    // The part has no colour of its own, so the body's answer has to come from its one coloured
    // face.
    ASSERT_TRUE(reader.body_color(0, rgb));
    EXPECT_NEAR(rgb[2], 1.0, 1e-6);
    // Two slots cannot hold three components: the call must refuse and leave the -1 values
    // untouched.
    std::array<double, 2> two{-1, -1};
    EXPECT_FALSE(reader.body_color(0, two));
    EXPECT_EQ(two[0], -1);
    // One slot short of the twelve a transform needs, so nothing may be written and the fill value
    // of 7 stays.
    std::array<double, 11> eleven{};
    eleven.fill(7.0);
    reader.instance_transform(0, eleven);
    EXPECT_EQ(eleven[0], 7.0);
  }
  // Two top-level parts.
  {
    auto doc = testing::kernel_document();
    auto shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    name_label(shapes->AddShape(box(1, 1, 1), false), "A");
    name_label(shapes->AddShape(box(2, 2, 2), false), "B");
    const std::string path = dir.file("two.step");
    ASSERT_TRUE(testing::kernel_write_step(doc, path));
    VextrelXdeReader reader;
    ASSERT_TRUE(reader.read(path, false, false, 1e-6, nullptr, nullptr));
    ASSERT_EQ(reader.body_count(), 2);
    ASSERT_EQ(reader.instance_count(), 2);
    EXPECT_EQ(reader.instance_parent(0), -1);
    EXPECT_EQ(reader.instance_parent(1), -1);
    const TopoDS_Shape model = model::shape_of(reader.model_shape());
    EXPECT_EQ(model.ShapeType(), TopAbs_COMPOUND);
    // The cubes have volumes 1 and 8, so 9 shows that the compound holds both roots.
    EXPECT_NEAR(testing::volume(model), 9.0, 1e-6);
    std::array<double, 3> rgb{};
    EXPECT_FALSE(reader.body_color(0, rgb));
  }
}

TEST(XdeReader, WireBodyListsItsFreeEdges) {
  VextrelXdeReader reader;
  // A body made directly: the free edges are computed from the shape whatever the file.
  TopoDS_Compound wires;
  BRep_Builder builder;
  builder.MakeCompound(wires);
  builder.Add(wires, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(3, 0, 0)).Edge());
  builder.Add(wires, BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1)), 2.0)).Edge());
  reader.data().bodies.push_back(XdeBody{wires, "wires", false, 0, 0, 0});
  reader.data().bodies.push_back(XdeBody{box(1, 1, 1), "box", false, 0, 0, 0});
  EXPECT_FALSE(reader.body_has_faces(0));
  EXPECT_TRUE(reader.body_has_faces(1));
  // Starts with a stray value to show that the call replaces the contents instead of appending to
  // them.
  std::vector<double> edges{42.0};
  reader.body_free_edges(0, edges);
  // The layout is one edge count, then for each edge a kind, a closed flag, a point count and the
  // points as xyz. The line takes 3 + 2 × 3 = 9 numbers and the circle 3 + 25 × 3 = 78, which
  // makes 88 with the count.
  ASSERT_EQ(edges.size(), 1u + (3 + 6) + (3 + 75));
  EXPECT_EQ(edges[0], 2.0);
  EXPECT_EQ(edges[1], 0.0);  // line
  EXPECT_EQ(edges[2], 0.0);  // open
  EXPECT_EQ(edges[3], 2.0);
  // The line's header fills indices 1 to 3 and its start point 4 to 6, so its end point begins at
  // 7.
  EXPECT_EQ(edges[7], 3.0);  // the line's end x
  const std::size_t circle = 1 + 9;
  EXPECT_EQ(edges[circle], 1.0);
  EXPECT_EQ(edges[circle + 1], 1.0);  // closed
  EXPECT_EQ(edges[circle + 2], 25.0);
  for (int axis = 0; axis < 3; ++axis) {
    // A closed edge repeats its first point at the end: the 25th point lies 24 × 3 = 72 numbers
    // after the first. The two are computed separately, hence the tolerance.
    EXPECT_NEAR(edges[circle + 3 + static_cast<std::size_t>(axis)], edges[circle + 3 + 72 + static_cast<std::size_t>(axis)], 1e-9);
  }
  // A box has no edges outside its faces, so the answer is a lone count of zero. That differs from
  // the next call, where an index past the last body empties the vector.
  reader.body_free_edges(1, edges);
  EXPECT_EQ(edges, std::vector<double>{0.0});
  reader.body_free_edges(2, edges);
  EXPECT_TRUE(edges.empty());
}

TEST(XdeReader, FailuresLeaveTheReaderEmpty) {
  ScratchDir dir;
  testing::write_text(dir.file("garbage.step"), "this is not a STEP file\n");
  testing::write_text(dir.file("empty.step"), "");
  const std::string no_shape = dir.file("noshape.step");
  // The writer's own result does not matter here: whether or not it leaves a file for a document
  // without shapes, reading that path must fail.
  ASSERT_TRUE(testing::kernel_write_step(testing::kernel_document(), no_shape) || true);
  for (const std::string& path : {dir.file("missing.step"), dir.file("garbage.step"), dir.file("empty.step"), no_shape}) {
    VextrelXdeReader reader;
    EXPECT_FALSE(reader.read(path, false, false, 1e-6, nullptr, nullptr)) << path;
    EXPECT_EQ(reader.body_count(), 0);
    EXPECT_EQ(reader.instance_count(), 0);
    EXPECT_FALSE(reader.model_shape());
  }
  VextrelXdeReader reader;
  EXPECT_FALSE(reader.read(dir.file("missing.igs"), true, false, 1e-6, nullptr, nullptr));
  // Out of range answers.
  EXPECT_FALSE(reader.body_shape(-1));
  EXPECT_EQ(reader.body_name(0), "");
  EXPECT_EQ(reader.instance_parent(0), -1);
  EXPECT_EQ(reader.instance_body(5), -1);
  EXPECT_FALSE(reader.body_has_faces(0));
}

// A STEP file with a syntax error: the read fails with the kernel's own account of it (the line and
// what it expected), which a later good read clears.
TEST(XdeReader, AFailedReadKeepsTheKernelsReason) {
  ScratchDir dir;
  const std::string bad = dir.file("bad.step");
  testing::write_text(bad,
                      "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nENDSEC;\nDATA;\n"
                      "#1=CARTESIAN_POINT('',(0.,0.,0.);\n#2=FOO(;\nENDSEC;\nEND-ISO-10303-21;\n");
  VextrelXdeReader reader;
  EXPECT_FALSE(reader.read(bad, false, false, 1e-6, nullptr, nullptr));
  EXPECT_NE(reader.failure_reason().find("Line 7"), std::string::npos) << reader.failure_reason();
  EXPECT_NE(reader.failure_reason().find("expecting"), std::string::npos) << reader.failure_reason();
  // The reason must come without runs of asterisks around the kernel's message.
  EXPECT_EQ(reader.failure_reason().find("****"), std::string::npos) << reader.failure_reason();
  const std::string good = dir.file("good.step");
  ASSERT_TRUE(testing::kernel_write_step(testing::brick_pair_document(), good));
  // Uses the same reader again on purpose, since a fresh one could not show that the old reason is
  // cleared.
  ASSERT_TRUE(reader.read(good, false, false, 1e-6, nullptr, nullptr));
  EXPECT_EQ(reader.failure_reason(), "");
}

TEST(XdeReader, CancellingStopsTheReadAtEachStage) {
  ScratchDir dir;
  const std::string step = dir.file("pair.step");
  const std::string iges = dir.file("pair.igs");
  ASSERT_TRUE(testing::kernel_write_step(testing::brick_pair_document(), step));
  ASSERT_TRUE(testing::kernel_write_iges(testing::brick_pair_document(), iges));
  const struct {
    bool iges;
    std::uint32_t stage;
  } cases[] = {{false, stage_read_file}, {false, stage_transfer}, {true, stage_read_file},
               {true, stage_transfer},   {false, stage_repair}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stage) + (c.iges ? " IGES" : " STEP"));
    VextrelXdeReader reader;
    Stages stages;
    stages.cancel_stage = c.stage;
    // The repair is switched on only for the case that cancels in it, as that stage is not
    // reported otherwise. The bodies must be gone even then, although the transfer has already
    // finished.
    EXPECT_FALSE(reader.read(c.iges ? iges : step, c.iges, c.stage == stage_repair, 1e-6, &Stages::call, &stages));
    EXPECT_EQ(reader.body_count(), 0);
    ASSERT_FALSE(stages.reports.empty());
    // Nothing is reported after the stage that asked to stop.
    EXPECT_EQ(stages.reports.back().first, c.stage);
    if (c.stage == stage_read_file) {
      // Reading the file is the first stage, so its first report cancels and must be the only one.
      EXPECT_EQ(stages.reports.size(), 1u);
    }
  }
}

// A fault inside the kernel (raised here from the first progress report of a stage: the IGES file read,
// the transfer moving on) fails the read, strands none of the reader's own memory and puts back the
// kernel parameters a read with our own repair switches off for its transfer; the next read works. The
// repair's reports come from our own code, never from inside the kernel. In a child process with the
// kernel's signal handlers installed, as the program does at start-up; under the leak checker it also
// counts what was left, with the kernel's own suppressed as at exit.
TEST(XdeReaderDeathTest, AFaultInTheKernelFailsTheReadStrandsNothingAndRestoresTheParameters) {
  // In this style the child starts the test program afresh and runs this test again up to the
  // EXPECT_EXIT in question, so the files and loop variables above are set up in the child as
  // well.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchDir dir;
  const std::string step = dir.file("pair.step"), iges = dir.file("pair.igs");
  ASSERT_TRUE(testing::kernel_write_step(testing::brick_pair_document(), step));
  ASSERT_TRUE(testing::kernel_write_iges(testing::brick_pair_document(), iges));
  // Static so that the callback can read it without a capture; a lambda that captures would not
  // convert to a plain function pointer.
  static std::uint32_t fault_at;
  for (const bool is_iges : {false, true}) {
    for (const std::uint32_t stage : {stage_read_file, stage_transfer}) {
      // The STEP parser catches faults itself and the read goes on.
      if (!is_iges && stage == stage_read_file) continue;
      // Two formats, two stages and two repair settings make eight combinations, and the skipped
      // STEP file read takes away two, leaving six children.
      for (const bool repair : {false, true}) {
        fault_at = stage;
        // The exit code collects the failures as bits: 1 if the faulted read succeeded, 2 for
        // leaks, 4 for changed parameters, 8 if the next read failed; 5, for example, means 1 and
        // 4 together. The faulted reader lives in an inner block so that its destructor has run
        // before the leaks are counted. _Exit ends the child without running exit handlers or
        // static destructors, so nothing after this point can alter the code.
        EXPECT_EXIT(
            {
              OSD::SetSignal(OSD_SignalMode_Set, false);
              const char* resource = is_iges ? "read.iges.resource.name" : "read.step.resource.name";
              const char* sequence = is_iges ? "read.iges.sequence" : "read.step.sequence";
              const std::string resource_before = Interface_Static::CVal(resource);
              const std::string sequence_before = Interface_Static::CVal(sequence);
              // Once: the kernel's own handlers may report again on their way out.
              const auto fault = [](std::uint32_t reported, double, void*) {
                // Each child is a new process, so the flag starts out false for every combination.
                static bool raised = false;
                if (reported == fault_at && !raised) {
                  // Set before raising, because control may not come back here once the signal
                  // handler has taken over.
                  raised = true;
                  std::raise(SIGSEGV);
                }
                // Never asks to cancel, so a failed read can only be put down to the fault.
                return false;
              };
              int code = 0;
              {
                VextrelXdeReader reader;
                if (reader.read(is_iges ? iges : step, is_iges, repair, 1e-6, fault, nullptr)) code |= 1;
              }
              if (vx::testing::leaks_found()) code |= 2;
              if (resource_before != Interface_Static::CVal(resource) ||
                  sequence_before != Interface_Static::CVal(sequence)) {
                code |= 4;
              }
              // And the program goes on: the next read works.
              VextrelXdeReader next;
              if (!next.read(is_iges ? iges : step, is_iges, repair, 1e-6, nullptr, nullptr)) code |= 8;
              std::_Exit(code);
            },
            ::testing::ExitedWithCode(0), "")
            << (is_iges ? "IGES" : "STEP") << " stage " << stage << (repair ? " with our repair" : "");
      }
    }
  }
}

}  // namespace
}  // namespace vx::kernel::exchange
