#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/adapter/brep_bytes.hpp"
#include "kernel/adapter/exchange_calls.hpp"
#include "kernel/adapter/file_guard.hpp"
#include "kernel/adapter/step_lists.hpp"
#include "kernel/bridge/binding_error.hpp"
#include "kernel/bridge/shape.hpp"
#include "kernel/exchange/tests/exchange_test_support.hpp"
#include "kernel/exchange/xde_reader.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/crafted_model_files.hpp"

namespace vx::kernel::adapter {
namespace {

namespace testing_ = kernel::exchange::testing;
using kernel::bridge::BindingError;

ShapeHandle handle(const TopoDS_Shape& shape) { return ShapeHandle(kernel::model::make_shape(shape)); }

// The scan's first number that is not finite; none when there is none or it stopped at another refusal.
std::optional<NonFiniteNumber> first_non_finite_number(std::string_view path, ModelFileKind kind) {
  return scan_model_file(path, kind).non_finite;
}

TEST(DecodeFreeEdges, ReadsWhatTheListHoldsAndNoMore) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    std::vector<double> list;
    std::vector<ImportedEdge> edges;
  } cases[] = {
      {"empty", {}, {}},
      {"one closed edge", {1, 3, 1, 2, 0, 0, 0, 1, 0, 0}, {{{{0, 0, 0}, {1, 0, 0}}, 3, true}}},
      {"second edge cut short", {2, 0, 0, 2, 0, 0, 0, 1, 0, 0, 1, 0}, {{{{0, 0, 0}, {1, 0, 0}}, 0, false}}},
      {"header cut short", {1, 6, 1}, {}},
      {"announces more than it holds", {5, 1, 0, 0}, {{{}, 1, false}}},
      {"negative and NaN counts", {nan, 1, 0, 0}, {}},
      {"NaN type, negative point count", {1, nan, 0.4, -3}, {{{}, 0, false}}},
      // A huge point count is checked against the list before anything is reserved.
      {"huge point count", {1, 1, 1, 1e300, 0, 0, 0}, {}},
      {"huge edge count", {1e300, 8, 0, 0}, {{{}, 8, false}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_free_edges(c.list), c.edges) << c.what;
  }
}

TEST(ImportModel, ReadsBodiesInstancesAndTheWholeModel) {
  testing_::ScratchDir dir;
  const std::string path = dir.file("pair.step");
  ASSERT_TRUE(testing_::kernel_write_step(testing_::brick_pair_document(), path));
  std::vector<std::uint32_t> stages;
  const kernel::bridge::StagedProgressFn progress = [&](std::uint32_t stage, double) {
    stages.push_back(stage);
    return true;
  };
  auto model = import_model(path, false, true, 1e-6, progress);
  ASSERT_TRUE(model);
  ASSERT_EQ(model->bodies.size(), 1u);
  const ImportedBody& body = model->bodies[0];
  EXPECT_EQ(body.name, "Brick");
  EXPECT_TRUE(body.has_faces);
  ASSERT_TRUE(body.color);
  EXPECT_NEAR((*body.color)[0], 1.0, 1e-6);
  EXPECT_TRUE(body.free_edges.empty());
  ASSERT_EQ(model->instances.size(), 3u);
  EXPECT_EQ(model->instances[0].parent, std::nullopt);
  EXPECT_EQ(model->instances[0].body, std::nullopt);
  EXPECT_EQ(model->instances[2].parent, 0);
  EXPECT_EQ(model->instances[2].body, 0);
  EXPECT_EQ(model->instances[2].name, "right");
  EXPECT_EQ(model->instances[2].placement[3], 100.0);
  ASSERT_TRUE(model->shape);
  EXPECT_NEAR(testing_::volume(kernel::model::shape_of(model->shape->read())), 12000.0, 1e-6);
  ASSERT_FALSE(stages.empty());
  EXPECT_EQ(stages.front(), 0u);
  EXPECT_EQ(stages.back(), 2u);
}

TEST(ImportModel, FailuresAndCancellationGiveTheReadError) {
  testing_::ScratchDir dir;
  const std::string path = dir.file("pair.step");
  ASSERT_TRUE(testing_::kernel_write_step(testing_::brick_pair_document(), path));
  const kernel::bridge::StagedProgressFn go_on;
  EXPECT_EQ(import_model(dir.file("none.step"), false, false, 1e-6, go_on).error(), BindingError::StepReadFailed);
  EXPECT_EQ(import_model(dir.file("none.igs"), true, false, 1e-6, go_on).error(), BindingError::IgesReadFailed);
  EXPECT_EQ(kernel::bridge::binding_error_text(BindingError::StepReadFailed), "failed to read STEP file");
  const kernel::bridge::StagedProgressFn stop = [](std::uint32_t, double) { return false; };
  EXPECT_EQ(import_model(path, false, false, 1e-6, stop).error(), BindingError::StepReadFailed);
}

TEST(ReadStl, ReadsASolidOrFails) {
  testing_::ScratchDir dir;
  const std::string path = dir.file("tet.stl");
  testing_::write_text(path,
                       "solid t\n"
                       "facet normal 0 0 0\nouter loop\nvertex 0 0 0\nvertex 0 1 0\nvertex 1 0 0\nendloop\nendfacet\n"
                       "facet normal 0 0 0\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 0 1\nendloop\nendfacet\n"
                       "facet normal 0 0 0\nouter loop\nvertex 0 0 0\nvertex 0 0 1\nvertex 0 1 0\nendloop\nendfacet\n"
                       "facet normal 0 0 0\nouter loop\nvertex 1 0 0\nvertex 0 1 0\nvertex 0 0 1\nendloop\nendfacet\n"
                       "endsolid t\n");
  auto shape = read_stl(path, 1e-6);
  ASSERT_TRUE(shape);
  EXPECT_NEAR(testing_::volume(kernel::model::shape_of(shape->read())), 1.0 / 6.0, 1e-9);
  EXPECT_EQ(read_stl(dir.file("none.stl"), 1e-6).error(), BindingError::OperationFailed);
}

// An STL refused says what is wrong with it: its size, or which facet or line and why.
TEST(ReadStl, RefusalsNameTheFacetOrLineAndWhy) {
  const i18n::LanguageScope english(true);
  testing_::ScratchDir dir;
  const auto facet = [](const char* a, const char* b, const char* c) {
    return std::string("facet normal 0 0 0\nouter loop\nvertex ") + a + "\nvertex " + b + "\nvertex " + c +
           "\nendloop\nendfacet\n";
  };
  const std::string good = facet("0 0 0", "0 1 0", "1 0 0");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::string four = vx::testing::binary_stl_of(
      {{0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 1, 0, 1, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}});
  const auto announcing = [](std::string bytes, unsigned char count) {
    bytes[80] = static_cast<char>(count), bytes[81] = bytes[82] = bytes[83] = 0;
    return bytes;
  };
  const struct {
    std::string text;
    std::string why;
  } cases[] = {
      {"solid t\n" + good + facet("0 0 0", "nan 1 0", "1 0 0") + "endsolid t\n",
       "facet 2: a corner is not a finite number"},
      // Beyond the doubles is no finite number either.
      {"solid t\n" + good + facet("0 0 0", "1e999 1 0", "1 0 0") + "endsolid t\n",
       "facet 2: a corner is not a finite number"},
      // A first line too long to read is line 1.
      {"solid t" + std::string(1 << 17, ' ') + "x\n" + good + "endsolid t\n",
       "line 1: a facet, loop or vertex line was expected"},
      {vx::testing::binary_stl_of({}), "the file announces 0 facets"},
      {"solid a\n" + good + "endsolid a\nsolid b\n" + good + good + facet("0 0 0", "0 2e7 0", "1 0 0") + "endsolid b\n",
       "facet 4: a corner is too far out (2e+07, limit 1e6)"},
      {"solid t\n" + good + "facet normal 0 0 0\nouter loop\nvertex 0 0\n", "line 11: a facet, loop or vertex line was expected"},
      {"solid t\n" + good + good, "line 15: the text ends before \"endsolid\""},
      {"solid t\n" + facet("0 0 0", "0 0 0", "1 0 0") + facet("0 0 0", "1 1 1", "2 2 2") + "endsolid t\n",
       "no facet has an area (all degenerate)"},
      {vx::testing::binary_stl_of({{0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 0, 0, 1, 0, 0, 0, nan, 1}}),
       "facet 2: a corner is not a finite number"},
      {vx::testing::binary_stl_of({{0, 0, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 1, 1, 1, 3, 3, 3}}),
       "no facet has an area (all degenerate)"},
      {"", "the file is empty"},
      {"solid t\nendsolid t\n", "text STL of 19 bytes, too short to hold a facet"},
      {"sol", "3 bytes, shorter than a binary STL header (84 bytes)"},
      // One rule both ways: the triangles held against those announced.
      {announcing(four, 2), "inconsistent size: 2 triangles announced, 4 held in 284 bytes"},
      {announcing(four, 6), "inconsistent size: 6 triangles announced, 4 held in 284 bytes"},
      // Nearly every facet of this sphere is a face of its own: 160 faces more than the bound.
      {vx::testing::binary_stl_of(vx::testing::sphere_facets(320, 158, 10.0)),
       "100160 flat faces, more than the limit of 100000"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file("bad.stl");
    testing_::write_text(path, c.text);
    std::string why;
    EXPECT_EQ(read_stl(path, 1e-6, &why).error(), BindingError::OperationFailed) << c.why;
    EXPECT_EQ(why, c.why);
  }
}

// STEP files that cost the kernel far more than their size: a list of more items than kStepListLimit
// (the parser's work grows with the square of a list: 10^6 numbers in one point took hours) and solids
// sharing one outer shell (repaired and copied once per solid: 10,000 of them took a minute and a
// gigabyte). Each is refused with its line or entities; the same box without them reads.
TEST(ImportModel, StepFilesWhoseCostOutgrowsTheirSizeAreRefusedWithWhy) {
  const i18n::LanguageScope english(true);
  testing_::ScratchDir dir;
  const kernel::bridge::StagedProgressFn go_on;
  const struct {
    const char* what;
    vx::testing::CraftedStepBox box;
    std::string why;  // empty: read
  } cases[] = {
      {"the plain box", {}, ""},
      {"one more", {.coordinates = kStepListLimit + 1}, "line 22: a list of more than 50000 items"},
      {"a million", {.coordinates = 1'000'000}, "line 22: a list of more than 50000 items"},
      {"three solids over one shell", {.solids = 3}, "entity #165: shell #163 already bounds solid #164"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file("box.step");
    testing_::write_text(path, vx::testing::crafted_step_box(c.box));
    std::string why;
    auto model = import_model(path, false, false, 1e-6, go_on, &why);
    EXPECT_EQ(why, c.why) << c.what;
    if (!c.why.empty()) {
      EXPECT_EQ(model.error(), BindingError::StepReadFailed) << c.what;
      continue;
    }
    ASSERT_TRUE(model) << c.what;
    ASSERT_EQ(model->bodies.size(), 1u) << c.what;
    EXPECT_NEAR(testing_::volume(kernel::model::shape_of(model->bodies[0].shape.read())), 1000.0, 1e-6) << c.what;
  }
}

// The lists are counted as the parser sees them: a comma inside a string or a comment is no item, and
// each nested list counts its own.
TEST(ImportModel, LongStepListsAreCountedOutsideStringsAndComments) {
  testing_::ScratchDir dir;
  const auto items = [](std::size_t n, const char* item) {
    std::string text = item;
    for (std::size_t k = 1; k < n; ++k) (text += ',') += item;
    return text;
  };
  const struct {
    const char* what;
    std::string text;
    std::optional<std::uint64_t> line;
  } cases[] = {
      {"short lists", "#1=A((" + items(10, "1.") + "),(" + items(10, "2.") + "));\n", std::nullopt},
      {"commas in a string", "#1=A('" + std::string(200, ',') + "');\n", std::nullopt},
      {"a quote doubled in a string", "#1=A('it''s(" + std::string(200, ',') + "');\n", std::nullopt},
      {"commas in a comment", "/* (" + std::string(200, ',') + " */#1=A(1.);\n", std::nullopt},
      {"as many as a list may hold", "#1=A(" + items(50, "1.") + ");\n", std::nullopt},
      {"nested lists of 60 in all, 30 each", "#1=A((" + items(30, "1.") + "),(" + items(30, "2.") + "));\n",
       std::nullopt},
      {"a long inner list", "\n#1=A(1.,\n(" + items(51, "3.") + "));\n", 3},
      {"a long outer list", "#1=A(" + items(51, "(1.)") + ");\n", 1},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file("lists.step");
    testing_::write_text(path, c.text);
    const auto found = first_long_step_list(path, 50);
    ASSERT_EQ(found.has_value(), c.line.has_value()) << c.what;
    if (found) {
      EXPECT_EQ(found->line, *c.line) << c.what;
    }
  }
}

// Files the kernel's readers must never see: each is refused with the read error, promptly.
TEST(ModelFileGuard, HostileFilesAreRefusedBeforeTheKernelReadsThem) {
  testing_::ScratchDir dir;
  const kernel::bridge::StagedProgressFn go_on;
  const std::string tiny = dir.file("tiny.stl");
  testing_::write_text(tiny, "solid xy\nfac");  // 12 bytes: the kernel's ASCII reader reads past them
  EXPECT_EQ(read_stl(tiny, 1e-6).error(), BindingError::OperationFailed);
  const std::string nested = dir.file("nested.step");
  testing_::write_text(nested, "ISO-10303-21;\nDATA;\n#1=A" + std::string(100000, '(') + std::string(100000, ')') +
                                   ";\nENDSEC;\nEND-ISO-10303-21;\n");
  EXPECT_EQ(import_model(nested, false, false, 1e-6, go_on).error(), BindingError::StepReadFailed);
  EXPECT_FALSE(model_file_acceptable(nested, ModelFileKind::Step));
  // Parentheses inside strings and comments do not count; nesting up to the limit passes the guard.
  const std::string quoted = dir.file("quoted.step");
  testing_::write_text(quoted, "ISO-10303-21;\n#1=A('" + std::string(5000, '(') + "''(');/* " + std::string(5000, '(') + " */" +
                                   std::string(kStepNestingLimit, '(') + std::string(kStepNestingLimit, ')'));
  EXPECT_TRUE(model_file_acceptable(quoted, ModelFileKind::Step));
  // Not regular files: a FIFO (which would block the reader for ever), a folder, a device.
  const std::string fifo = dir.file("pipe.stl");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(read_stl(fifo, 1e-6).error(), BindingError::OperationFailed);
  EXPECT_FALSE(model_file_acceptable(dir.file(""), ModelFileKind::Iges));
  EXPECT_FALSE(model_file_acceptable("/dev/zero", ModelFileKind::Stl));
  // The size limit, which a preference may raise.
  const std::string big = dir.file("big.igs");
  testing_::write_text(big, std::string(4096, ' '));
  const std::uint64_t old = model_file_size_limit();
  set_model_file_size_limit(1000);
  EXPECT_FALSE(model_file_acceptable(big, ModelFileKind::Iges));
  set_model_file_size_limit(old);
  EXPECT_TRUE(model_file_acceptable(big, ModelFileKind::Iges));
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A number that is not finite sends some of the kernel's algorithms into an endless loop: the file is
// refused before the kernel reads it, the line and the number named.
TEST(ModelFileGuard, NonFiniteNumbersAreRefusedWithTheirLine) {
  for (const auto& [word, bad] : std::vector<std::pair<std::string, bool>>{
           {"NaN", true}, {"-inf", true}, {"Infinity", true}, {"1.#INF", true}, {"-1.#QNAN", true},
           {"1.E+400", true}, {"1E999", true}, {std::string(400, '9') + ".", true}, {"1.5E-400", false},
           {"-12.5E3", false}, {"0.", false}, {".T.", false}, {"#12", false}, {"CARTESIAN_POINT", false},
           {"INFINITE_LINE", false}}) {
    EXPECT_EQ(non_finite_number_word(word), bad) << word;
  }
  testing_::ScratchDir dir;
  const kernel::bridge::StagedProgressFn go_on;
  const std::string good = dir.file("pair.step");
  ASSERT_TRUE(testing_::kernel_write_step(testing_::brick_pair_document(), good));
  EXPECT_FALSE(first_non_finite_number(good, ModelFileKind::Step));
  // One coordinate of one point written as NaN.
  std::string text = file_text(good);
  const std::size_t point = text.find("CARTESIAN_POINT('',(");
  ASSERT_NE(point, std::string::npos);
  const std::size_t first = point + std::string("CARTESIAN_POINT('',(").size();
  text.replace(first, text.find(',', first) - first, "NaN");
  const std::string nan = dir.file("nan.step");
  testing_::write_text(nan, text);
  const auto line = static_cast<std::uint64_t>(std::count(text.begin(), text.begin() + static_cast<long>(first), '\n') + 1);
  const auto found = first_non_finite_number(nan, ModelFileKind::Step);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->line, line);
  EXPECT_EQ(found->text, "NaN");
  const i18n::LanguageScope english(true);
  std::string why;
  EXPECT_EQ(import_model(nan, false, false, 1e-6, go_on, &why).error(), BindingError::StepReadFailed);
  EXPECT_EQ(why, "line " + std::to_string(line) + ": number not finite (NaN)");
  // Strings and comments may hold any text.
  const std::string quoted = dir.file("quoted.step");
  testing_::write_text(quoted, "ISO-10303-21;\nHEADER;\nFILE_NAME('NaN 1E999','');\n/* Inf */\nENDSEC;\n");
  EXPECT_FALSE(first_non_finite_number(quoted, ModelFileKind::Step));

  // IGES: reals with a D exponent in the parameter section; Hollerith strings are text.
  const std::string iges = dir.file("pair.igs");
  ASSERT_TRUE(testing_::kernel_write_iges(testing_::brick_pair_document(), iges));
  EXPECT_FALSE(first_non_finite_number(iges, ModelFileKind::Iges));
  const auto record = [](std::string data, char section, int number) {
    data.resize(72, ' ');
    std::string n = std::to_string(number);
    return data + section + std::string(7 - n.size(), ' ') + n + "\n";
  };
  const std::string hostile = dir.file("big.igs");
  testing_::write_text(hostile, record("", 'S', 1) + record("1H,,1H;,4HNaN,;", 'G', 1) +
                                    record("     116       1       0       0       0       0       0       000000001", 'D', 1) +
                                    record("     116       0       0       1       0                               0", 'D', 2) +
                                    record("116,3HInf,0.,1.0D400;", 'P', 1) + record("S      1G      1D      2P      1", 'T', 1));
  const auto iges_found = first_non_finite_number(hostile, ModelFileKind::Iges);
  ASSERT_TRUE(iges_found);
  EXPECT_EQ(iges_found->line, 5u);
  EXPECT_EQ(iges_found->text, "1.0D400");
  EXPECT_EQ(import_model(hostile, true, false, 1e-6, go_on, &why).error(), BindingError::IgesReadFailed);
  EXPECT_EQ(why, "line 5: number not finite (1.0D400)");
}

// An instance that refers back to itself sends the kernel's readers into an endless recursion that
// overflows their stack and ends the program: the file is refused before the kernel reads it, naming
// the instance and its line. References inside strings and comments, forward and dangling ones do not
// count.
TEST(ModelFileGuard, ReferenceCyclesAreRefusedWithTheirLine) {
  testing_::ScratchDir dir;
  const kernel::bridge::StagedProgressFn go_on;
  const std::string good = dir.file("pair.step");
  ASSERT_TRUE(testing_::kernel_write_step(testing_::brick_pair_document(), good));
  const std::string text = file_text(good);
  EXPECT_TRUE(scan_model_file(good, ModelFileKind::Step).acceptable());
  // The numbers of the first two oriented edges, the line of the first and where each names its edge.
  struct Edge {
    std::string number;
    std::size_t element_at = 0, element_size = 0;
    std::uint64_t line = 0;
  };
  std::vector<Edge> edges;
  for (std::size_t at = text.find("ORIENTED_EDGE('',*,*,#"); at != std::string::npos && edges.size() < 2;
       at = text.find("ORIENTED_EDGE('',*,*,#", at + 1)) {
    const std::size_t name = text.rfind('#', at);
    Edge edge;
    edge.number = text.substr(name + 1, text.find_first_not_of("0123456789", name + 1) - name - 1);
    edge.element_at = at + std::string("ORIENTED_EDGE('',*,*,").size();
    edge.element_size = text.find(',', edge.element_at) - edge.element_at;
    edge.line = static_cast<std::uint64_t>(std::count(text.begin(), text.begin() + static_cast<long>(name), '\n') + 1);
    edges.push_back(edge);
  }
  ASSERT_EQ(edges.size(), 2u);
  const auto with_elements = [&](const std::string& first, const std::string& second) {
    std::string out = text;
    out.replace(edges[1].element_at, edges[1].element_size, second);
    out.replace(edges[0].element_at, edges[0].element_size, first);
    return out;
  };
  const std::string self = dir.file("self.step"), pair = dir.file("pair-cycle.step");
  testing_::write_text(self, with_elements("#" + edges[0].number, text.substr(edges[1].element_at, edges[1].element_size)));
  testing_::write_text(pair, with_elements("#" + edges[1].number, "#" + edges[0].number));
  // A number written twice whose second instance names itself: readers that keep the last one recurse.
  const std::string twice = dir.file("twice.step");
  std::string redefined = text;
  redefined.insert(redefined.rfind("ENDSEC;"),
                   "#" + edges[0].number + " = ORIENTED_EDGE('',*,*,#" + edges[0].number + ",.F.);\n");
  testing_::write_text(twice, redefined);
  // A parenthesis left open in the header, after which the kernel's parser still starts an instance at
  // each '#N =': refused where the header entity ends unclosed.
  const std::string unbalanced = dir.file("unbalanced.step");
  std::string opened = file_text(pair);
  ASSERT_NE(opened.find("FILE_SCHEMA(("), std::string::npos);
  opened.replace(opened.find("FILE_SCHEMA(("), 13, "FILE_SCHEMA(((");
  testing_::write_text(unbalanced, opened);
  {
    const ModelFileScan scan = scan_model_file(unbalanced, ModelFileKind::Step);
    ASSERT_TRUE(scan.syntax);
    EXPECT_EQ(scan.syntax->kind, StepSyntaxFault::Kind::UnclosedParenthesis);
  }
  for (const std::string& path : {self, pair, twice}) {
    const ModelFileScan scan = scan_model_file(path, ModelFileKind::Step);
    ASSERT_TRUE(scan.cycle) << path;
    EXPECT_EQ(scan.cycle->instance, std::stoull(edges[0].number)) << path;
    EXPECT_EQ(scan.cycle->line, edges[0].line) << path;
    EXPECT_FALSE(model_file_acceptable(path, ModelFileKind::Step)) << path;
  }
  const i18n::LanguageScope english(true);
  std::string why;
  EXPECT_EQ(import_model(pair, false, false, 1e-6, go_on, &why).error(), BindingError::StepReadFailed);
  EXPECT_EQ(why, "line " + std::to_string(edges[0].line) + ": #" + edges[0].number +
                     " refers back to itself (directly or through other entities)");

  const struct {
    const char* data;
    std::optional<std::uint64_t> cycle;
  } cases[] = {
      {"#3=ADVANCED_FACE('',(#3),#4,.T.);\n#4=PLANE('',#5);", 3},
      {"#1=A(#2);\n#2=B((#3,#4));\n#3=C(#9);\n#4=D(#1);", 1},  // through a list, past a dangling #9
      {"#1=A('#1',#2);/* #2=B(#1); */\n#2=B(#3);\n#3=C(#3 );", 3},
      {"#1=A('#1',#2);/* #2=B(#1); */\n#2=B(#3);\n#3=C();", std::nullopt},
      {"#1=A(#2,#2,#3);\n#2=B(#3);\n#3=C(#4);\n#4=D(#99);", std::nullopt},  // shared, forward, dangling
      {"#1=A(#2);\n#1=B(#3);\n#2=C(#1);", 1},  // a number written twice names its first instance
      {"#4294967296=A(#4294967296);", std::nullopt},  // beyond the numbers the kernel keeps: not followed
  };
  for (const auto& c : cases) {
    const std::string path = dir.file("case.step");
    testing_::write_text(path, std::string("ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n") + c.data + "\nENDSEC;\n");
    const ModelFileScan scan = scan_model_file(path, ModelFileKind::Step);
    EXPECT_EQ(scan.cycle ? std::optional(scan.cycle->instance) : std::nullopt, c.cycle) << c.data;
  }
}

// Words written as numbers that are none (a second point or exponent, no digit, a blank inside), a point
// with four coordinates and a keyword of a megabyte were read as if valid, or failed with the kernel's
// own text: each is refused with its line. A number of thousands of digits is judged whole: 1.0 with
// ten thousand leading zeros reads.
TEST(ModelFileGuard, MalformedStepNumbersAndPointsAreRefusedWithTheirLine) {
  const i18n::LanguageScope english(true);
  testing_::ScratchDir dir;
  const kernel::bridge::StagedProgressFn go_on;
  const std::string zeros(10'000, '0');
  const struct {
    std::string x;    // the first coordinate of the box's first corner
    std::string why;  // empty: read
  } cases[] = {
      {"1.2.3", "line 22: malformed number (1.2.3)"},
      {"1..", "line 22: malformed number (1..)"},
      {"--5.", "line 22: malformed number (--5.)"},
      {"1.E5E5", "line 22: malformed number (1.E5E5)"},
      {"+.", "line 22: malformed number (+.)"},
      {"1 .5", "line 22: malformed number (1 .5)"},
      {"1 'x'", "line 22: malformed number (1 ')"},
      {"0x1F", "line 22: malformed number (0x1F)"},
      {"1.E", "line 22: malformed number (1.E)"},
      {"0.", ""},
      {".0", ""},
      {"0. ", ""},
      {"-0.E-3", ""},
      {"+0.", ""},
      {zeros + "0.", ""},
      {"0." + zeros + "0", ""},
      {"1" + zeros + ".", "line 22: number not finite (1" + zeros.substr(0, 39) + ")"},
  };
  const std::string box = vx::testing::crafted_step_box();
  const std::string corner = "CARTESIAN_POINT('',(0.,";
  ASSERT_NE(box.find(corner), std::string::npos);
  for (const auto& c : cases) {
    std::string text = box;
    text.replace(text.find(corner), corner.size(), "CARTESIAN_POINT('',(" + c.x + ",");
    const std::string path = dir.file("box.step");
    testing_::write_text(path, text);
    std::string why;
    auto model = import_model(path, false, false, 1e-6, go_on, &why);
    EXPECT_EQ(why, c.why) << c.x.substr(0, 20);
    if (c.why.empty()) {
      EXPECT_TRUE(model) << c.x.substr(0, 20);
    }
    else EXPECT_EQ(model.error(), BindingError::StepReadFailed) << c.x.substr(0, 20);
  }
  const std::string path = dir.file("box.step");
  std::string why;
  testing_::write_text(path, vx::testing::crafted_step_box({.coordinates = 4}));
  EXPECT_EQ(import_model(path, false, false, 1e-6, go_on, &why).error(), BindingError::StepReadFailed);
  EXPECT_EQ(why, "line 22: 4 coordinates for a point or direction (3 at most)");
  // A keyword of a megabyte, and the same entity with a short unknown keyword, which the kernel refuses.
  std::string text = box;
  text.replace(text.find("VERTEX_POINT"), 12, std::string(1 << 20, 'V'));
  testing_::write_text(path, text);
  EXPECT_EQ(import_model(path, false, false, 1e-6, go_on, &why).error(), BindingError::StepReadFailed);
  EXPECT_EQ(why, "line 23: a word of more than 4096 characters (" + std::string(40, 'V') + "...)");
  // Binary values ("...") hold hexadecimal digits, no number.
  text = box;
  text.replace(text.find("PRODUCT_CONTEXT(''"), 18, "PRODUCT_CONTEXT(\"0123ABC\"");
  testing_::write_text(path, text);
  EXPECT_TRUE(scan_model_file(path, ModelFileKind::Step).acceptable());
  // Two-coordinate points and directions are valid.
  testing_::write_text(path, "ISO-10303-21;\nDATA;\n#1=CARTESIAN_POINT('',(1.,0.));\n#2=DIRECTION ( '' , ( 1. , 0. ) );\n"
                             "#3=( CARTESIAN_POINT('x',(1.,2.,3.,4.)) REPRESENTATION_ITEM('') );\nENDSEC;\n");
  const ModelFileScan scan = scan_model_file(path, ModelFileKind::Step);
  ASSERT_TRUE(scan.too_many_coordinates);
  EXPECT_EQ(scan.too_many_coordinates->line, 5u);
  EXPECT_EQ(scan.too_many_coordinates->count, 4u);
}

// Faults of syntax and structure that the kernel's parser passed over, reading the file as something
// else (a reference to nothing as no vertex, .MAYBE. as true, E5 joined to the next value): each is
// refused with its line, before the transfer.
TEST(ModelFileGuard, StepSyntaxAndStructureFaultsAreRefusedWithTheirLine) {
  const i18n::LanguageScope english(true);
  testing_::ScratchDir dir;
  const kernel::bridge::StagedProgressFn go_on;
  const std::string box = vx::testing::crafted_step_box();
  // Line 22 holds #15, the first corner's point; line 23 #16, its vertex; line 42 #35, an edge curve.
  const struct {
    std::string from, to;
    std::string why;
  } cases[] = {
      {"#16=VERTEX_POINT('',#15)", "#16=VERTEX_POINT('',#99999)", "line 23: #16 refers to #99999, which is not defined"},
      {"#17=CARTESIAN_POINT", "#15=CARTESIAN_POINT", "line 24: #15 is defined a second time (first on line 22)"},
      {"#35=EDGE_CURVE('',#16,#22,#34,.T.)", "#35=EDGE_CURVE('',#16,#22,#34,.F)",
       "line 42: enumeration without its closing point (.F)"},
      {"#35=EDGE_CURVE('',#16,#22,#34,.T.)", "#35=EDGE_CURVE('',#16,#22,#34,.MAYBE.)",
       "line 42: #35: parameter 5 (same_sense) does not hold a value of the kind expected"},
      {"#15=CARTESIAN_POINT('',(0.,", "#15=CARTESIAN_POINT('',(E5,", "line 22: unexpected text here (E5)"},
      {"#15=CARTESIAN_POINT('',(0.,0.,0.))", "#15=CARTESIAN_POINT('',())", "line 22: a point or direction without coordinates"},
      {"#16=", "#0=", "line 23: instance number out of range (1 to 2147483647) (#0)"},
      {"#16=", "#99999999999999999999=", "line 23: instance number out of range (1 to 2147483647) (#99999999999999999999)"},
      {"#16=", "#-5=", "line 23: malformed instance name, # and digits expected (#-5)"},
      // Comments do not nest: the first */ closes this one and " c */" is left over.
      {"#16=", "/* a /* b */ c */ #16=", "line 23: unexpected text here (c)"},
      {"#16=VERTEX_POINT('',#15)", "#16 = ()", "line 23: #16 holds no entity"},
      {"#16=VERTEX_POINT('',#15);", "#16=VERTEX_POINT('',#15;", "line 23: ';' before the parentheses opened on line 23 are closed"},
      {"DATA;", "DATA;\nxyz", "line 8: unexpected text here (xyz)"},
      {"ISO-10303-21;", "ISO-10303-2;", "line 1: not a STEP file (ISO-10303-21 header expected)"},
      // A NUL byte the kernel's scanner passes over, and another control character.
      {"#15=CARTESIAN_POINT('',(0.,", std::string("#15=CARTESIAN_POINT('',(0.,") + '\0' + " ",
       "line 22: control character U+0000 in the file's text"},
      {"#15=CARTESIAN_POINT('',(0.,", "#15=CARTESIAN_POINT('',(0.\x01,", "line 22: control character U+0001 in the file's text"},
      {"#16=VERTEX_POINT('',#15);", "#16=VERTEX_POINT('',#15)('',#15);", "line 23: #16 has a second list of parameters"},
      {"#16=VERTEX_POINT('',#15);", "#16=VERTEX_POINT('',#15) ('',#15);", "line 23: #16 has a second list of parameters"},
  };
  for (const auto& c : cases) {
    std::string text = box;
    ASSERT_NE(text.find(c.from), std::string::npos) << c.from;
    text.replace(text.find(c.from), c.from.size(), c.to);
    const std::string path = dir.file("box.step");
    testing_::write_text(path, text);
    std::string why;
    const auto model = import_model(path, false, false, 1e-6, go_on, &why);
    EXPECT_FALSE(model) << c.to;
    EXPECT_EQ(why, c.why) << c.to;
  }
  // Texts with no box around them.
  const struct {
    std::string text;
    std::string why;
  } files[] = {
      {"", "the file is empty"},
      {"ISO-10303-21;\nDATA;\n#1=A('x);\nENDSEC;\n", "line 3: a string opened here is never closed"},
      // A quote left out: the string runs on to the next one, and what follows it is misread there.
      {"ISO-10303-21;\nDATA;\n#1=A('x);\n#2=B(2.);\n#3=C('y',1.);\nENDSEC;\n",
       "line 3: a string opened here is closed only on line 5 (is a quote missing?), and then line 5: unexpected text "
       "here (y)"},
      {"ISO-10303-21;\nDATA;\n/* #1=A();\nENDSEC;\n", "line 3: a comment opened here is never closed"},
      // A file cut short or without a section, which the kernel's parser names by a line past its end.
      {"ISO-10303-21;\n", "no HEADER section (the file ends on line 1)"},
      {"ISO-10303-21;\nHEADER;\nFILE_NAME('x');\n",
       "the HEADER section opened on line 2 is not closed: ENDSEC; is missing, the file ends on line 3"},
      {"ISO-10303-21;\nHEADER;\nENDSEC;\nEND-ISO-10303-21;\n", "no DATA section (the file ends on line 4)"},
      {"ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=CARTESIAN_POINT('',(0.,0.,0.));\n",
       "the DATA section opened on line 4 is not closed: ENDSEC; is missing, the file ends on line 5"},
      {"ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=CARTESIAN_POINT('',(0.,0.,0.));\nENDSEC;\n",
       "the file ends on line 6 without END-ISO-10303-21;"},
      {"ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\nENDSEC;\nEND-ISO-10303-21;\n", "the DATA section holds no entity"},
      {"ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=CARTESIAN_POINT('',(0.,0.,0.));\nENDSEC;\nDATA;\n"
       "#2=CARTESIAN_POINT('',(1.,0.,0.));\nENDSEC;\nEND-ISO-10303-21;\n",
       "line 7: a second DATA section (the first opened on line 4)"},
      // A NUL inside a string too.
      {std::string("ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=CARTESIAN_POINT('a") + '\0' + "b',(0.,0.,0.));\nENDSEC;\nEND-ISO-10303-21;\n",
       "line 5: control character U+0000 in the file's text"},
      // The kernel's scanner fails on a few megabytes with its internal text.
      {"ISO-10303-21;\nDATA;\n#1=A('" + std::string(kStepLongestString + 1, 'x') + "');\nENDSEC;\n",
       "line 3: a string of more than 16380 characters"},
      {"ISO-10303-21;\nDATA;\n#1=A('" + std::string(kStepLongestString / 2, 'x') + "''" +
           std::string(kStepLongestString / 2 + 1, 'x') + "');\nENDSEC;\n",
       "line 3: a string of more than 16380 characters"},
  };
  for (const auto& f : files) {
    const std::string path = dir.file("text.step");
    testing_::write_text(path, f.text);
    std::string why;
    EXPECT_FALSE(import_model(path, false, false, 1e-6, go_on, &why)) << f.text.substr(0, 40);
    EXPECT_EQ(why, f.why) << f.text.substr(0, 40);
  }
  // In the session's language.
  const i18n::LanguageScope french(false);
  std::string text = box;
  text.replace(text.find("#16=VERTEX_POINT('',#15)"), 24, "#16=VERTEX_POINT('',#99999)");
  const std::string path = dir.file("box.step");
  testing_::write_text(path, text);
  std::string why;
  EXPECT_FALSE(import_model(path, false, false, 1e-6, go_on, &why));
  EXPECT_EQ(why, "ligne 23 : #16 fait reference a #99999, qui n'est pas defini");
  text = box;
  text.replace(text.find("#16="), 4, "#-5=");
  testing_::write_text(path, text);
  EXPECT_FALSE(import_model(path, false, false, 1e-6, go_on, &why));
  EXPECT_EQ(why, "ligne 23 : nom d'instance mal forme, # suivi de chiffres attendu (#-5)");
  testing_::write_text(path, "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=CARTESIAN_POINT('',(0.,0.,0.));\n");
  EXPECT_FALSE(import_model(path, false, false, 1e-6, go_on, &why));
  EXPECT_EQ(why, "la section DATA ouverte ligne 4 n'est pas fermee : ENDSEC; manque, le fichier se termine ligne 5");
}

// The kernel's scanner takes a string of 16,380 characters and fails on a longer one with its own words
// ("input buffer overflow, can't enlarge buffer because scanner uses REJECT"): the scan reads up to
// there, counting a doubled quote as the two characters it is written with, and refuses past it.
TEST(ModelFileGuard, StepStringsAreReadUpToWhatTheKernelsScannerTakes) {
  const i18n::LanguageScope english(true);
  testing_::ScratchDir dir;
  const std::string box = vx::testing::crafted_step_box();
  const std::string head = "#15=CARTESIAN_POINT('";
  const struct {
    std::string name;
    bool read;
  } cases[] = {
      {std::string(kStepLongestString, 'x'), true},
      {std::string(kStepLongestString + 1, 'x'), false},
      {std::string(kStepLongestString / 2 - 1, 'x') + "''" + std::string(kStepLongestString / 2 - 1, 'x'), true},
      {std::string(kStepLongestString / 2, 'x') + "''" + std::string(kStepLongestString / 2 - 1, 'x'), false},
      {std::string(kStepLongestString - 100, 'x') + "\n" + std::string(99, 'y'), true},
      {std::string(kStepLongestString - 100, 'x') + "\n" + std::string(100, 'y'), false},
  };
  const std::string path = dir.file("named.step");
  for (const auto& c : cases) {
    std::string text = box;
    text.replace(text.find(head), head.size(), head + c.name);
    testing_::write_text(path, text);
    std::string why;
    const auto model = import_model(path, false, false, 1e-6, {}, &why);
    EXPECT_EQ(model.has_value(), c.read) << c.name.size() << ": " << why;
    if (!c.read) {
      EXPECT_EQ(why, "line 22: a string of more than 16380 characters") << c.name.size();
    }
  }
  const i18n::LanguageScope french(false);
  std::string text = box;
  text.replace(text.find(head), head.size(), head + std::string(20'000, 'x'));
  testing_::write_text(path, text);
  std::string why;
  EXPECT_FALSE(import_model(path, false, false, 1e-6, {}, &why));
  EXPECT_EQ(why, "ligne 22 : chaine de plus de 16380 caracteres");
}

// Mapped items whose representations hold mapped items again, nested level after level or doubling at
// each: the kernel's transfer copies every occurrence (50,000 levels took it past 17 GB). Refused before
// the kernel reads the file, the instance and its line named; a few levels pass.
TEST(ModelFileGuard, NestedStepMappedItemsAreBounded) {
  const auto nested = [](int levels, int fan_out) {
    std::string out = "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n"
                      "#1=CARTESIAN_POINT('',(0.,0.,0.));\n#2=DIRECTION('',(0.,0.,1.));\n"
                      "#3=DIRECTION('',(1.,0.,0.));\n#4=AXIS2_PLACEMENT_3D('',#1,#2,#3);\n"
                      "#5=REPRESENTATION_CONTEXT('','');\n#6=SHAPE_REPRESENTATION('',(#4),#5);\n";
    int next = 7, below = 6;
    for (int level = 0; level < levels; ++level) {
      const int map = next++;
      out += "#" + std::to_string(map) + "=REPRESENTATION_MAP(#4,#" + std::to_string(below) + ");\n";
      std::string items;
      for (int k = 0; k < fan_out; ++k) {
        const int item = next++;
        out += "#" + std::to_string(item) + "=MAPPED_ITEM(''," + "#" + std::to_string(map) + ",#4);\n";
        items += "#" + std::to_string(item) + ",";
      }
      below = next++;
      out += "#" + std::to_string(below) + "=SHAPE_REPRESENTATION('',(" + items + "#4),#5);\n";
    }
    return out + "ENDSEC;\nEND-ISO-10303-21;\n";
  };
  testing_::ScratchDir dir;
  const std::string path = dir.file("mapped.step");
  const struct {
    const char* what;
    int levels, fan_out;
    std::optional<StepMappingFault::Kind> kind;
  } cases[] = {
      {"five levels", 5, 1, std::nullopt},
      {"five doublings", 5, 2, std::nullopt},
      {"50 levels", 50, 1, StepMappingFault::Kind::TooDeep},
      {"50,000 levels", 50'000, 1, StepMappingFault::Kind::TooDeep},
      {"25 doublings", 25, 2, StepMappingFault::Kind::TooMany},
  };
  for (const auto& c : cases) {
    testing_::write_text(path, nested(c.levels, c.fan_out));
    const ModelFileScan scan = scan_model_file(path, ModelFileKind::Step);
    EXPECT_EQ(scan.acceptable(), !c.kind) << c.what;
    EXPECT_EQ(scan.mapping ? std::optional(scan.mapping->kind) : std::nullopt, c.kind) << c.what;
  }
  // Three entities a level: the 34th level's map is the first past 100.
  const i18n::LanguageScope english(true);
  testing_::write_text(path, nested(50, 1));
  std::string why;
  EXPECT_EQ(import_model(path, false, false, 1e-6, {}, &why).error(), BindingError::StepReadFailed);
  EXPECT_EQ(why, "line 110: #106 (REPRESENTATION_MAP) nests more than 100 levels of entities through its mapped "
                 "items (MAPPED_ITEM)");
  testing_::write_text(path, nested(25, 2));
  EXPECT_EQ(import_model(path, false, false, 1e-6, {}, &why).error(), BindingError::StepReadFailed);
  EXPECT_EQ(why.substr(why.find(')')), ") unfolds into more than 1000000 occurrences through its mapped items (MAPPED_ITEM)");
  // The instance named is named by its own entity, which is not always a representation's: a shape's
  // definition above the top representation is named as written.
  for (const char* above : {"SHAPE_DEFINITION_REPRESENTATION", "shape_representation_relationship"}) {
    std::string text = nested(25, 2);
    const std::size_t last = text.rfind("\n#", text.find("ENDSEC;\nEND-ISO")) + 1;
    const std::string top = text.substr(last, text.find('=', last) - last);
    text.insert(text.find("ENDSEC;\nEND-ISO"), "#99999=" + std::string(above) + "(#5," + top + ");\n");
    testing_::write_text(path, text);
    EXPECT_FALSE(import_model(path, false, false, 1e-6, {}, &why)) << above;
    const std::size_t hash = why.find('#'), open = why.find(" (", hash), close = why.find(')', open);
    ASSERT_NE(close, std::string::npos) << why;
    const std::string named = why.substr(hash, open - hash), keyword = why.substr(open + 2, close - open - 2);
    EXPECT_NE(text.find("\n" + named + "=" + keyword + "("), std::string::npos) << why;
  }
}

// A product that an assembly's usage places inside itself, directly or through the assemblies it uses,
// is refused before the kernel reads it, the usage on that loop and its line named.
TEST(ModelFileGuard, AProductPlacedInsideItselfIsRefusedWithTheUsage) {
  testing_::ScratchDir dir;
  const std::string path = dir.file("loop.step");
  const i18n::LanguageScope english(true);
  const std::string text = vx::testing::crafted_step_box({.assembly_levels = 2, .self_use = true});
  // The top assembly's usage of the one below, made to use the top: a loop of two.
  std::string through = vx::testing::crafted_step_box({.assembly_levels = 2});
  const std::size_t inner = through.find("NEXT_ASSEMBLY_USAGE_OCCURRENCE('1.1'");
  const std::size_t outer = through.find("NEXT_ASSEMBLY_USAGE_OCCURRENCE('2.1'");
  const auto references = [&](std::size_t at) {
    const std::size_t open = through.find(",'','',", at) + 7, comma = through.find(',', open + 1);
    return std::pair{through.substr(open, comma - open), through.substr(comma + 1, through.find(',', comma + 1) - comma - 1)};
  };
  const std::string top = references(outer).first;
  const std::size_t child = through.find(",'','',", inner) + 7 + references(inner).first.size() + 1;
  through.replace(child, references(inner).second.size(), top);
  ASSERT_EQ(references(inner).second, top);
  for (const std::string& file : {text, through}) {
    testing_::write_text(path, file);
    const ModelFileScan scan = scan_model_file(path, ModelFileKind::Step);
    ASSERT_TRUE(scan.mapping);
    EXPECT_EQ(scan.mapping->kind, StepMappingFault::Kind::UsesItself);
    std::string why;
    EXPECT_EQ(import_model(path, false, false, 1e-6, {}, &why).error(), BindingError::StepReadFailed);
    const std::string named = "#" + std::to_string(scan.mapping->instance);
    EXPECT_EQ(why, "line " + std::to_string(scan.mapping->line) + ": " + named +
                       " (NEXT_ASSEMBLY_USAGE_OCCURRENCE) places a product inside itself (directly or through other "
                       "assemblies)");
    // The line named is the usage's own.
    std::size_t at = 0;
    for (std::uint64_t line = 1; line < scan.mapping->line; ++line) at = file.find('\n', at) + 1;
    EXPECT_EQ(file.substr(at, named.size() + 31), named + "=NEXT_ASSEMBLY_USAGE_OCCURRENCE");
  }
}

// Subfigures that instance each other, or nest thousands deep, or unfold into millions of copies kept
// the kernel's IGES reader busy for ever: refused before the kernel reads them, the entity and the line
// of its directory entry named. The same nesting a few levels deep reads.
TEST(ModelFileGuard, IgesReferenceLoopsAndNestingAreRefusedWithTheEntity) {
  const i18n::LanguageScope english(true);
  testing_::ScratchDir dir;
  const kernel::bridge::StagedProgressFn go_on;
  // After the start record and two global ones, entity k's directory entry is on line 4 + (k - 1): the
  // line segment is entity 1, the innermost definition entity 3.
  const struct {
    const char* what;
    vx::testing::CraftedIgesSubfigures file;
    std::string why;  // empty: read
  } cases[] = {
      {"five levels", {.levels = 5}, ""},
      {"two definitions instancing each other",
       {.levels = 2, .loop = true},
       "line 6: entity 3 (type 308) refers back to itself (directly or through other entities)"},
      // The 101st entity from the segment up, an instance, is where the nesting passes the limit.
      {"2,000 levels", {.levels = 2000}, "line 204: entity 201 (type 408) nests more than 100 levels of entities"},
      {"20,000 levels", {.levels = 20'000}, "line 204: entity 201 (type 408) nests more than 100 levels of entities"},
      // Each level's definition holds two instances of the one below: the 19th unfolds past the limit.
      {"twenty doublings", {.levels = 21, .fan_out = 2},
       "line 114: entity 111 (type 308) unfolds into more than 1000000 occurrences"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file("subfigures.igs");
    testing_::write_text(path, vx::testing::crafted_iges_subfigures(c.file));
    std::string why;
    auto model = import_model(path, true, false, 1e-6, go_on, &why);
    EXPECT_EQ(why, c.why) << c.what;
    if (!c.why.empty()) {
      EXPECT_EQ(model.error(), BindingError::IgesReadFailed) << c.what;
      continue;
    }
    ASSERT_TRUE(model) << c.what << ": " << why;
    EXPECT_FALSE(model->bodies.empty()) << c.what;
  }
  // A damaged directory, as a fuzzer made it: a stray record after the first entry's first line shifts
  // every entry after it in the records' order. Its sequence number is no number.
  {
    std::string text = vx::testing::crafted_iges_subfigures({.levels = 2, .loop = true});
    std::size_t at = 0;
    for (int k = 0; k < 4; ++k) at = text.find('\n', at) + 1;
    std::string stray = text.substr(at - 81, 73) + std::string(7, '\x13');
    text.insert(at, stray + "\n");
    const std::string path = dir.file("damaged.igs");
    testing_::write_text(path, text);
    std::string why;
    EXPECT_FALSE(import_model(path, true, false, 1e-6, go_on, &why));
    EXPECT_EQ(why, "line 5: sequence number unreadable in section D, 2 expected");
  }
  // Parameter records a column longer or shorter than 80, as a fuzzer made them: the kernel finds the
  // section letter beside column 73 and reads the loop. The file's check refuses the first of them; what
  // the kernel parsed is checked too before its transfer, which would follow the loop for ever.
  for (const int shift : {1, -1}) {
    std::string text = vx::testing::crafted_iges_subfigures({.levels = 2, .loop = true});
    std::string damaged;
    std::size_t line = 0, first_parameters = 0;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      std::string record = text.substr(at, end - at);
      ++line;
      if (first_parameters == 0 && record.size() >= 73 && record[72] == 'P') first_parameters = line;
      if (record.size() >= 73 && record[72] == 'P') record = shift > 0 ? record.insert(60, " ") : record.erase(60, 1);
      damaged += record + "\n";
      at = end + 1;
    }
    const std::string path = dir.file("shifted.igs");
    testing_::write_text(path, damaged);
    std::string why;
    const auto model = import_model(path, true, false, 1e-6, go_on, &why);
    ASSERT_FALSE(model) << shift;
    EXPECT_EQ(model.error(), BindingError::IgesReadFailed);
    EXPECT_EQ(why, "line " + std::to_string(first_parameters) + " has " + std::to_string(80 + shift) +
                       " columns where an IGES record has 80")
        << shift;
    exchange::VextrelXdeReader kernel_read;
    EXPECT_FALSE(kernel_read.read(path, true, false, 1e-6, nullptr, nullptr)) << shift;
    ASSERT_TRUE(kernel_read.iges_refusal()) << shift;
    EXPECT_EQ(kernel_read.iges_refusal()->kind, exchange::IgesReferenceFault::Kind::Loop) << shift;
    EXPECT_EQ(kernel_read.iges_refusal()->entity, 3u) << shift;
    EXPECT_EQ(kernel_read.iges_refusal()->type, 308u) << shift;
  }
  // Directory records among a definition's parameter records, as a fuzzer made them: refused where the
  // first of them comes after the parameters.
  {
    using vx::testing::iges_record;
    const auto entry = [](int type, int pointer, int form) {
      char first[80], second[80];
      std::snprintf(first, sizeof first, "%8d%8d%8d%8d%8d%8d%8d%8d%s", type, pointer, 0, 0, 0, 0, 0, 0, "00000000");
      std::snprintf(second, sizeof second, "%8d%8d%8d%8d%8d", type, 0, 0, 1, form);
      return std::pair<std::string, std::string>{first, second};
    };
    const auto params = [](std::string data, int owner) {
      data.resize(64, ' ');
      char tail[16];
      std::snprintf(tail, sizeof tail, " %7d", owner);
      return data + tail;
    };
    std::string text = iges_record("", 'S', 1) + iges_record("1H,,1H;;", 'G', 1);
    const auto [first, second] = entry(308, 1, 0);
    text += iges_record(first, 'D', 1) + iges_record(second, 'D', 2);
    text += iges_record(params("308,0,1HA,1,", 1), 'P', 1);
    for (int k = 1; k < 40; ++k) {
      const auto [a, b] = entry(110, 3, 0);
      text += iges_record(a, 'D', 2 * k + 1) + iges_record(b, 'D', 2 * k + 2);
    }
    text += iges_record(params("1;", 1), 'P', 2);
    const std::string path = dir.file("interleaved.igs");
    testing_::write_text(path, text);
    const ModelFileScan scan = scan_model_file(path, ModelFileKind::Iges);
    ASSERT_TRUE(scan.iges_fault);
    EXPECT_EQ(scan.iges_fault->kind, IgesFault::Kind::SectionOrder);
    EXPECT_EQ(scan.iges_fault->line, 6u);
  }
  // What the kernel writes passes.
  const std::string pair = dir.file("pair.igs");
  ASSERT_TRUE(testing_::kernel_write_iges(testing_::brick_pair_document(), pair));
  EXPECT_TRUE(scan_model_file(pair, ModelFileKind::Iges).acceptable());
}

// An IGES file of the entities, one parameter record each: after the start and global records, entity
// k's directory entry (number 2k + 1) is on line 3 + 2k, its parameters on line 3 + 2n + k.
struct IgesEntitySpec {
  int type = 0;
  int form = 0;
  int transform = 0;
  std::string params;
};
std::string iges_file_of(const std::vector<IgesEntitySpec>& entities) {
  std::string out = vx::testing::iges_record("", 'S', 1) + vx::testing::iges_record("1H,,1H;;", 'G', 1);
  std::string directory, parameters;
  std::size_t p = 0;
  for (std::size_t k = 0; k < entities.size(); ++k) {
    char line[128];
    std::snprintf(line, sizeof line, "%8d%8zu%8d%8d%8d%8d%8d%8d%s", entities[k].type, p + 1, 0, 0, 0, 0,
                  entities[k].transform, 0, "00000000");
    directory += vx::testing::iges_record(line, 'D', 2 * k + 1);
    std::snprintf(line, sizeof line, "%8d%8d%8d%8d%8d", entities[k].type, 0, 0, 1, entities[k].form);
    directory += vx::testing::iges_record(line, 'D', 2 * k + 2);
    std::string data = entities[k].params;
    data.resize(64, ' ');
    std::snprintf(line, sizeof line, " %7zu", 2 * k + 1);
    parameters += vx::testing::iges_record(data + line, 'P', ++p);
  }
  return out + directory + parameters;
}

// The references the scan follows, entity kind by entity kind; strings, reals, dangling and even pointers,
// and the kinds whose parameters are no pointers never make a loop.
TEST(ModelFileGuard, IgesReferencesAreFollowedWhereTheyPoint) {
  using Entity = IgesEntitySpec;
  const auto file = iges_file_of;
  const struct {
    const char* what;
    std::vector<Entity> entities;
    std::optional<std::uint64_t> loop;  // the entity named
  } cases[] = {
      {"matrices over each other", {{124, 0, 3, "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,0.;"}, {124, 0, 1, "124;"}}, 1},
      {"a composite curve in itself", {{110, 0, 0, "110,0.,0.,0.,1.,0.,0.;"}, {102, 0, 0, "102,2,1,3;"}}, 3},
      {"a group in itself", {{402, 7, 0, "402,1,1;"}}, 1},
      {"an associativity that is no group", {{402, 5, 0, "402,1,1;"}}, std::nullopt},
      {"a boolean tree over itself", {{180, 0, 0, "180,3,-1,-1,1;"}}, 1},
      {"a trimmed surface over itself", {{144, 0, 0, "144,1,1,0,0;"}}, 1},
      {"a face whose loop is itself", {{510, 0, 0, "510,0,1,1,1;"}}, 1},
      {"a shell whose face is itself", {{514, 0, 0, "514,1,1,1;"}}, 1},
      {"a pointer inside a string", {{308, 0, 0, "308,0,3H1,1,0;"}}, std::nullopt},
      {"a real where a pointer would be", {{408, 0, 0, "408,1.,0.,0.,0.,1.;"}}, std::nullopt},
      {"dangling and even pointers", {{308, 0, 0, "308,0,1HA,3,99,2,-1;"}}, std::nullopt},
      {"one definition instanced twice", {{110, 0, 0, "110,0.,0.,0.,1.,0.,0.;"}, {308, 0, 0, "308,0,1HA,1,1;"},
                                          {408, 0, 0, "408,3,0.,0.,0.,1.;"}, {408, 0, 0, "408,3,1.,0.,0.,1.;"}},
       std::nullopt},
      {"a value of a kind not followed", {{110, 0, 0, "110,1,1,1,1,1,1;"}}, std::nullopt},
  };
  testing_::ScratchDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.file("case.igs");
    testing_::write_text(path, file(c.entities));
    const ModelFileScan scan = scan_model_file(path, ModelFileKind::Iges);
    EXPECT_EQ(scan.iges_loop ? std::optional(scan.iges_loop->number) : std::nullopt, c.loop) << c.what;
    if (scan.iges_loop) {
      EXPECT_EQ(scan.iges_loop->line, 3 + scan.iges_loop->number - 1) << c.what;
    }
    EXPECT_FALSE(scan.iges_too_deep || scan.iges_too_many) << c.what;
  }
}

// Records and entities the kernel's reader loses or invents data from: directory records among the
// parameters (one entity of two read), two values in one field, numbers of no number's form, instances
// of no entity, a count the parameters do not hold, a line with one parameter. Each refused with its line.
TEST(ModelFileGuard, IgesRecordsThatLoseOrInventDataAreRefused) {
  const i18n::LanguageScope english(true);
  testing_::ScratchDir dir;
  const std::string line_110 = "110,0.,0.,0.,1.,0.,0.;";
  const struct {
    std::vector<IgesEntitySpec> entities;
    std::string why;
  } cases[] = {
      {{{110, 0, 0, "110,1;"}}, "line 3: entity 1 (type 110) has 1 parameter(s), 6 expected"},
      {{{116, 0, 0, "116,1.,2.;"}}, "line 3: entity 1 (type 116) has 2 parameter(s), 3 expected"},
      {{{408, 0, 0, "408,999999,0.,0.,0.,1.;"}}, "line 3: entity 1 (type 408) points to directory entry 999999, which is no entity"},
      {{{408, 0, 0, "408,-3,0.,0.,0.,1.;"}}, "line 3: entity 1 (type 408) points to directory entry -3, which is no entity"},
      {{{110, 0, 0, line_110}, {408, 0, 0, "408,2,0.,0.,0.,1.;"}},
       "line 5: entity 3 (type 408) points to directory entry 2, which is no entity"},
      {{{110, 0, 0, line_110}, {308, 0, 0, "308,0,1HA,2000000000,1;"}},
       "line 5: entity 3 (type 308) declares 2000000000 items, its parameters hold 1"},
      {{{110, 0, 0, "110,1.0 2.0,0.,0.,1.,0.,0.;"}}, "line 5: malformed number (1.0 2)"},
      {{{110, 0, 0, "110,1.2.3,0.,0.,1.,0.,0.;"}}, "line 5: malformed number (1.2.3)"},
      {{{110, 0, 0, "110,0x1F,0.,0.,1.,0.,0.;"}}, "line 5: malformed number (0x1F)"},
      {{{110, 0, 0, "110,-3Habc,0.,0.,1.,0.,0.;"}}, "line 5: malformed number (-3Habc)"},
  };
  const kernel::bridge::StagedProgressFn go_on;
  const std::string path = dir.file("case.igs");
  for (const auto& c : cases) {
    testing_::write_text(path, iges_file_of(c.entities));
    std::string why;
    const auto model = import_model(path, true, false, 1e-6, go_on, &why);
    EXPECT_FALSE(model) << c.why;
    EXPECT_EQ(why, c.why);
  }
  // The same entities sound read.
  testing_::write_text(path, iges_file_of({{110, 0, 0, line_110}, {110, 0, 0, "110,0.,0.,0.,0.,1.,0.;"}}));
  EXPECT_TRUE(scan_model_file(path, ModelFileKind::Iges).acceptable());
  auto model = import_model(path, true, false, 1e-6, go_on);
  ASSERT_TRUE(model);
  std::string text, why;
  const struct {
    std::string text;
    std::string why;
  } files[] = {
      {"", "the file is empty"},
      {iges_file_of({}), "the file holds no entity (its directory section D has no record)"},
      // The string's 99 characters run past the end of the entity's parameters.
      {iges_file_of({{110, 0, 0, "110,99Habc;"}}), "line 5: the Hollerith string of 99 characters runs past its field"},
      {iges_file_of({{110, 0, 0, "110,99Habc;"}, {110, 0, 0, line_110}}),
       "line 7: the Hollerith string of 99 characters runs past its field"},
  };
  for (const auto& f : files) {
    testing_::write_text(path, f.text);
    EXPECT_FALSE(import_model(path, true, false, 1e-6, go_on, &why)) << f.why;
    EXPECT_EQ(why, f.why);
  }
  // A record numbered out of its section's order.
  text = iges_file_of({{110, 0, 0, line_110}});
  text.replace(text.find("D      2"), 8, "D      4");
  testing_::write_text(path, text);
  EXPECT_FALSE(import_model(path, true, false, 1e-6, go_on, &why));
  EXPECT_EQ(why, "line 4: sequence number 4 in section D, 2 expected");
  // The second entity's directory records after the first's parameters.
  text = iges_file_of({{110, 0, 0, line_110}, {110, 0, 0, "110,0.,0.,0.,0.,1.,0.;"}});
  std::vector<std::string> records;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    records.push_back(text.substr(at, end + 1 - at));
    at = end + 1;
  }
  ASSERT_EQ(records.size(), 8u);  // S, G, four D, two P
  std::swap(records[4], records[6]);
  std::swap(records[5], records[6]);
  text.clear();
  for (const auto& r : records) text += r;
  testing_::write_text(path, text);
  EXPECT_FALSE(import_model(path, true, false, 1e-6, go_on, &why));
  EXPECT_EQ(why, "line 6: a record of section D after section P (order expected S, G, D, P, T)");
  // A parameter record pointing back to another entity than the one the directory gives it to: the
  // kernel read one part of two.
  text = iges_file_of({{110, 0, 0, line_110}, {110, 0, 0, "110,0.,0.,0.,0.,1.,0.;"}});
  text.replace(text.find("      3P      2"), 15, "      1P      2");
  testing_::write_text(path, text);
  EXPECT_FALSE(import_model(path, true, false, 1e-6, go_on, &why));
  EXPECT_EQ(why, "line 8: the parameter record points back to directory entry 1, the directory gives it to entry 3");
  // A negative entity type, which the kernel left out without a word.
  text = iges_file_of({{110, 0, 0, line_110}, {-110, 0, 0, "110,0.,0.,0.,0.,1.,0.;"}});
  testing_::write_text(path, text);
  EXPECT_FALSE(import_model(path, true, false, 1e-6, go_on, &why));
  EXPECT_EQ(why, "line 5: entity type -110: an IGES entity type is never negative");
  // A Hollerith string whose count takes in the record's ';' with the blanks after it, alone or
  // before another entity.
  for (const bool last : {true, false}) {
    text = last ? iges_file_of({{110, 0, 0, line_110}, {110, 0, 0, "110,0.,0.,0.,0.,1.,9Hab;"}})
                : iges_file_of({{110, 0, 0, "110,0.,0.,0.,0.,1.,9Hab;"}, {110, 0, 0, line_110}});
    testing_::write_text(path, text);
    EXPECT_FALSE(import_model(path, true, false, 1e-6, go_on, &why)) << last;
    EXPECT_EQ(why, last ? "line 8: the Hollerith string of 9 characters takes in the ';' that ends the parameters of entity 3"
                        : "line 7: the Hollerith string of 9 characters takes in the ';' that ends the parameters of entity 1");
  }
  // A string that holds a ';' and is followed by the record's own reads.
  testing_::write_text(path, iges_file_of({{110, 0, 0, line_110}, {406, 15, 0, "406,1,3Ha;b;"}}));
  EXPECT_TRUE(scan_model_file(path, ModelFileKind::Iges).acceptable());
  {
    const i18n::LanguageScope french(false);
    testing_::write_text(path, iges_file_of({{110, 0, 0, line_110}, {-110, 0, 0, "110,0.,0.,0.,0.,1.,0.;"}}));
    EXPECT_FALSE(import_model(path, true, false, 1e-6, go_on, &why));
    EXPECT_EQ(why, "ligne 5 : type d'entite -110 : un type d'entite IGES n'est jamais negatif");
  }
}

// The terminate record counts each section's records, by which the kernel reads them: a count unlike the
// file's is refused with the record's line.
TEST(ModelFileGuard, IgesTerminateCountsAreTheFilesOwn) {
  const i18n::LanguageScope english(true);
  testing_::ScratchDir dir;
  const std::string sound = dir.file("pair.igs");
  ASSERT_TRUE(testing_::kernel_write_iges(testing_::brick_pair_document(), sound));
  std::string text;
  {
    std::ifstream in(sound);
    for (std::string l; std::getline(in, l);) text += l + "\n";
  }
  EXPECT_TRUE(scan_model_file(sound, ModelFileKind::Iges).acceptable());
  const std::size_t t = text.rfind('\n', text.size() - 2) + 1;
  ASSERT_EQ(text[t + 72], 'T');
  const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  const std::string d_count = text.substr(t + 17, 7);
  text.replace(t + 17, 7, "      9");
  const std::string path = dir.file("counted.igs");
  testing_::write_text(path, text);
  std::string why;
  EXPECT_FALSE(import_model(path, true, false, 1e-6, {}, &why));
  EXPECT_EQ(why, "line " + std::to_string(lines) + ": the terminate record counts 9 records of section D, the file has " +
                     std::to_string(std::stoll(d_count)));
}

// A file may name its own delimiters in its global section's first two fields: what the kernel writes,
// with '/' and '!' in their place throughout, reads as the same model.
TEST(ModelFileGuard, IgesDelimitersAreTheFilesOwn) {
  testing_::ScratchDir dir;
  const std::string sound = dir.file("pair.igs");
  ASSERT_TRUE(testing_::kernel_write_iges(testing_::brick_pair_document(), sound));
  std::string text;
  {
    std::ifstream in(sound);
    for (std::string l; std::getline(in, l);) {
      if (l.size() == 80 && (l[72] == 'G' || l[72] == 'P')) {
        const std::size_t data = l[72] == 'G' ? 72 : 64;
        for (std::size_t c = 0; c < data; ++c) {
          if (l[c] == ',') l[c] = '/';
          else if (l[c] == ';') l[c] = '!';
        }
      }
      // The kernel leaves both delimiter fields empty (the defaults): here they are named.
      if (l.size() == 80 && l.substr(72) == "G0000001" && l.starts_with("//") && l.substr(66, 6) == "      ")
        l = "1H//1H!/" + l.substr(2, 64) + l.substr(72);
      text += l + "\n";
    }
  }
  ASSERT_NE(text.find("1H//1H!/"), std::string::npos) << text.substr(0, 400);
  const std::string path = dir.file("slashes.igs");
  testing_::write_text(path, text);
  const ModelFileScan scan = scan_model_file(path, ModelFileKind::Iges);
  EXPECT_TRUE(scan.acceptable()) << (scan.malformed ? scan.malformed->text : "");
  std::string why;
  auto model = import_model(path, true, false, 1e-6, {}, &why);
  ASSERT_TRUE(model) << why;
  auto reference = import_model(sound, true, false, 1e-6, {});
  ASSERT_TRUE(reference);
  EXPECT_EQ(model->bodies.size(), reference->bodies.size());
}

// A directory entry's parameter pointer and count are what the kernel reads its parameters by: a pointer
// past the parameter section or a count unlike the records pointing back to the entity is refused with the
// entry's line.
TEST(ModelFileGuard, IgesParameterRunsMatchTheDirectory) {
  const i18n::LanguageScope english(true);
  testing_::ScratchDir dir;
  const auto p_record = [](std::string data, int owner, int number) {
    data.resize(64, ' ');
    char tail[16];
    std::snprintf(tail, sizeof tail, " %7d", owner);
    return vx::testing::iges_record(data + tail, 'P', static_cast<std::size_t>(number));
  };
  // One line, 110, whose parameters take three records.
  const auto three_records = [&](const std::string& count) {
    std::string text = iges_file_of({{110, 0, 0, "110,0.,0.,0.,1.,0.,0.;"}});
    text.erase(text.find("110,0.,0.,0.,1."));
    text += p_record("110,0.,0.,", 1, 1) + p_record("0.,1.,0.,", 1, 2) + p_record("0.;", 1, 3);
    const std::size_t second = text.find("D      2") - 72;
    text.replace(second + 24, 8, count);
    return text;
  };
  const std::string two = iges_file_of({{110, 0, 0, "110,0.,0.,0.,1.,0.,0.;"}, {110, 0, 0, "110,0.,0.,0.,0.,1.,0.;"}});
  const auto with = [](std::string text, const char* at, std::size_t column, const char* field) {
    text.replace(text.find(at) - 72 + column, 8, field);
    return text;
  };
  const struct {
    std::string text;
    std::string why;  // empty: read
  } cases[] = {
      {with(two, "D      3", 8, "      77"), "line 5: entity 3 (type 110) points to parameter line 77, section P has 2"},
      {with(two, "D      1", 8, "       0"), "line 3: entity 1 (type 110) points to parameter line 0, section P has 2"},
      {three_records("       1"), "line 3: entity 1 (type 110) counts 1 parameter line(s), 3 point back to it"},
      {with(iges_file_of({{110, 0, 0, "110,0.,0.,0.,1.,0.,0.;"}}), "D      2", 24, "  999999"),
       "line 3: entity 1 (type 110) counts 999999 parameter line(s), 1 point back to it"},
      {three_records("       3"), ""},
      {two, ""},
  };
  const std::string path = dir.file("case.igs");
  for (const auto& c : cases) {
    testing_::write_text(path, c.text);
    std::string why;
    const auto model = import_model(path, true, false, 1e-6, {}, &why);
    EXPECT_EQ(bool(model), c.why.empty()) << c.why << " / " << why;
    EXPECT_EQ(why, c.why);
  }
}

// Records of 79 or 81 columns, or with their section letter beside column 73, as a file cut or edited by
// hand makes them: the kernel finds the letter beside and reads the fields from columns they are not in
// (another model, no model, or a crash in its reader). Each refused with its line, where the kernel's
// reading of the file is not the one of its 80 columns; read as they are otherwise.
TEST(ModelFileGuard, IgesRecordsOfAnotherWidthAreRefusedWithTheirLine) {
  testing_::ScratchDir dir;
  const std::string sound = dir.file("pair.igs");
  ASSERT_TRUE(testing_::kernel_write_iges(testing_::brick_pair_document(), sound));
  std::vector<std::string> lines;
  {
    std::ifstream in(sound);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  ASSERT_GT(lines.size(), 10u);
  ASSERT_TRUE(std::ranges::all_of(lines, [](const std::string& l) { return l.size() == 80; }));
  const auto first_of = [&](char section) {
    const auto at = std::ranges::find_if(lines, [&](const std::string& l) { return l[72] == section; });
    return std::to_string(at - lines.begin() + 1);
  };
  using Edit = std::string (*)(char section, std::string line);
  const struct {
    const char* what;
    Edit edit;
    std::string why;  // empty: read as the sound file is
    const char* ending = "\n";
  } cases[] = {
      {"every line without its last column", [](char, std::string l) { return l.substr(0, 79); },
       "line 1 has 79 columns where an IGES record has 80"},
      {"every line without its first column", [](char, std::string l) { return l.substr(1); },
       "line " + first_of('G') + " has 79 columns where an IGES record has 80"},
      {"a blank taken out of the middle of every line", [](char, std::string l) { return l.erase(40, 1); },
       "line " + first_of('G') + " has 79 columns where an IGES record has 80"},
      {"the letter in column 72 of 80", [](char, std::string l) { return l.erase(40, 1) + " "; },
       "line " + first_of('G') + ": section letter G in column 72 where an IGES record has it in column 73"},
      {"the parameter records without their last column",
       [](char s, std::string l) { return s == 'P' ? l.substr(0, 79) : l; },
       "line " + first_of('P') + " has 79 columns where an IGES record has 80"},
      {"the directory records a blank longer", [](char s, std::string l) { return s == 'D' ? l.insert(60, " ") : l; },
       "line " + first_of('D') + " has 81 columns where an IGES record has 80"},
      {"the terminate record short", [](char s, std::string l) { return s == 'T' ? l.substr(0, 79) : l; },
       "line " + std::to_string(lines.size()) + " has 79 columns where an IGES record has 80"},
      {"CR LF after 79 columns", [](char, std::string l) { return l.substr(0, 79); },
       "line 1 has 79 columns where an IGES record has 80", "\r\n"},
      {"CR LF", [](char, std::string l) { return l; }, ""},
      {"CR alone", [](char, std::string l) { return l; }, "", "\r"},
      {"blanks after column 80", [](char, std::string l) { return l + "   "; }, ""},
      {"sequence numbers of six digits", [](char, std::string l) { return l.erase(73, 1); }, ""},
      {"start and terminate records shifted",
       [](char s, std::string l) { return s == 'S' || s == 'T' ? l.substr(1) : l; }, ""},
  };
  const kernel::bridge::StagedProgressFn go_on;
  const std::string path = dir.file("case.igs");
  for (const auto& c : cases) {
    std::string text;
    for (const std::string& l : lines) text += c.edit(l[72], l) + c.ending;
    testing_::write_text(path, text);
    const i18n::LanguageScope english(true);
    std::string why;
    const auto model = import_model(path, true, false, 1e-6, go_on, &why);
    EXPECT_EQ(why, c.why) << c.what;
    if (!c.why.empty()) {
      EXPECT_FALSE(model) << c.what;
      continue;
    }
    ASSERT_TRUE(model && model->shape) << c.what;
    EXPECT_NEAR(testing_::volume(kernel::model::shape_of(model->shape->read())), 12000.0, 1e-6) << c.what;
  }
  // In French too.
  std::string text;
  for (const std::string& l : lines) text += l.substr(0, 79) + "\n";
  testing_::write_text(path, text);
  const i18n::LanguageScope french(false);
  std::string why;
  EXPECT_FALSE(import_model(path, true, false, 1e-6, go_on, &why));
  EXPECT_EQ(why, "la ligne 1 a 79 colonnes alors qu'un enregistrement IGES en a 80");
  for (auto& l : lines) l.erase(40, 1), l += ' ';
  text.clear();
  for (const std::string& l : lines) text += l + "\n";
  testing_::write_text(path, text);
  EXPECT_FALSE(import_model(path, true, false, 1e-6, go_on, &why));
  EXPECT_EQ(why, "ligne 2 : lettre de section G en colonne 72 alors qu'un enregistrement IGES l'a en colonne 73");
}

// A file the kernel's transfer makes no shape of names the first entity it failed and, in English, its
// words for why, rather than that the conversion failed.
TEST(ImportModel, IgesEntitiesTheKernelCannotConvertAreNamed) {
  const kernel::bridge::StagedProgressFn go_on;
  testing_::ScratchDir dir;
  const std::string path = dir.file("case.igs");
  const struct {
    std::vector<IgesEntitySpec> entities;
    std::string english, french;
  } cases[] = {
      {{{110, 0, 0, "110,0.,0.,0.,0.,0.,0.;"}},
       "entity 1 (type 110) could not be converted into a shape by the kernel (Start and terminate points are the "
       "same.)",
       "l'entite 1 (type 110) n'a pas pu etre convertie en forme par le noyau"},
      {{{508, 1, 0, "508,0;"}}, "entity 1 (type 508, form 1) could not be converted into a shape by the kernel",
       "l'entite 1 (type 508, forme 1) n'a pas pu etre convertie en forme par le noyau"},
      {{{999, 0, 0, "999,1;"}}, "entity 1 (type 999) could not be converted into a shape by the kernel",
       "l'entite 1 (type 999) n'a pas pu etre convertie en forme par le noyau"},
  };
  for (const auto& c : cases) {
    testing_::write_text(path, iges_file_of(c.entities));
    for (const bool english : {true, false}) {
      const i18n::LanguageScope language(english);
      std::string why;
      EXPECT_FALSE(import_model(path, true, false, 1e-6, go_on, &why));
      EXPECT_EQ(why, english ? c.english : c.french);
    }
  }
  // One entity converted is a file read, the other passed over as before.
  testing_::write_text(path, iges_file_of({{110, 0, 0, "110,0.,0.,0.,1.,0.,0.;"}, {110, 0, 0, "110,0.,0.,0.,0.,0.,0.;"}}));
  EXPECT_TRUE(import_model(path, true, false, 1e-6, go_on));
}

// A loop of references the scan above cannot see, since the kernel's parser keeps a quote not followed by
// ',' or ')' inside its string where the scan ends the string (so the scan reads #2 inside a string): the
// kernel's check of the edge loop recurses from edge to edge until the reader's stack is full. That fault
// fails the import with the reason, and the program reads on. In a child process with the kernel's signal
// handling, as the programs install it.
TEST(ReaderStackDeathTest, AStackOverflowInTheKernelsReaderFailsTheImport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_::ScratchDir dir;
  const std::string looped = dir.file("looped.step");
  testing_::write_text(looped,
                       "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('','',(''),(''),'','','');\n"
                       "FILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\n"
                       "#1 = EDGE_LOOP('',(#2,#3));\n"
                       "#2 = ORIENTED_EDGE('',*,*,#3,.T.);\n"
                       "#3 = ORIENTED_EDGE('a'$',*,*,#2,.T.);\n"
                       "#4 = CARTESIAN_POINT('$'c',(0.,0.,0.));\n"
                       "ENDSEC;\nEND-ISO-10303-21;\n");
  ASSERT_TRUE(scan_model_file(looped, ModelFileKind::Step).acceptable()) << "the file must reach the kernel";
  const std::string good = dir.file("pair.step");
  ASSERT_TRUE(testing_::kernel_write_step(testing_::brick_pair_document(), good));
  EXPECT_EXIT(
      {
        kernel::bridge::init_kernel_signals();
        const i18n::LanguageScope english(true);
        const kernel::bridge::StagedProgressFn go_on;
        bool right = true;
        for (int round = 0; round < 2; ++round) {
          std::string why;
          const auto model = import_model(looped, false, false, 1e-6, go_on, &why);
          right = right && !model && model.error() == BindingError::StepReadFailed;
          std::fprintf(stderr, "[%s]\n", why.c_str());
        }
        // Nothing the aborted reads held stays held: a good file reads after them.
        const auto pair = import_model(good, false, false, 1e-6, go_on);
        right = right && pair && pair->bodies.size() == 1;
        std::fflush(stderr);
        std::_Exit(right ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "\\[the reader ran out of stack following the file's references \\(a loop of references or a chain too "
      "long\\)\\]");
}

// What passes the guard may still nest deeply: the kernel reads it on a stack of its own, so a job thread
// with a small stack asking for the read does not overflow.
TEST(ModelFileGuard, DeepButAcceptedFilesAreReadOnTheReadersStack) {
  testing_::ScratchDir dir;
  const std::string deep = dir.file("deep.step");
  testing_::write_text(deep, "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=A" + std::string(kStepNestingLimit, '(') +
                                 std::string(kStepNestingLimit, ')') + ";\nENDSEC;\nEND-ISO-10303-21;\n");
  ASSERT_TRUE(model_file_acceptable(deep, ModelFileKind::Step));
  bool finished = false;
  auto read = [&] {
    (void)import_model(deep, false, false, 1e-6, kernel::bridge::StagedProgressFn{});
    finished = true;
  };
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, std::size_t{512} << 10), 0);
  pthread_t thread;
  auto body = +[](void* f) -> void* {
    (*static_cast<decltype(read)*>(f))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, &read), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_TRUE(finished);

  // A failure inside the read reaches the caller.
  EXPECT_THROW(run_on_reader_stack([] { throw std::runtime_error("x"); }), std::runtime_error);
}

TEST(ExportModel, AddsShapesWithAndWithoutColour) {
  testing_::ScratchDir dir;
  XdeWriterHandle writer = new_xde_writer();
  EXPECT_EQ(export_model(writer, handle(testing_::box(1, 1, 1)), "plain", std::nullopt), 0);
  EXPECT_EQ(export_model(writer, handle(testing_::box(2, 2, 2)), "blue", std::array<double, 3>{0, 0, 1}), 1);
  const std::string path = dir.file("out.step");
  ASSERT_TRUE(writer.write()->write_step(path, "AP214IS", "MM", 0.001));
  auto model = import_model(path, false, false, 1e-6, {});
  ASSERT_TRUE(model);
  ASSERT_EQ(model->bodies.size(), 2u);
  EXPECT_EQ(model->bodies[0].name, "plain");
  EXPECT_FALSE(model->bodies[0].color);
  EXPECT_EQ(model->bodies[1].name, "blue");
  ASSERT_TRUE(model->bodies[1].color);
  EXPECT_NEAR((*model->bodies[1].color)[2], 1.0, 1e-6);
}

TEST(BrepBytesCalls, RoundTripZeroBytesAndCancellation) {
  const ShapeHandle shape = handle(testing_::box(3, 4, 5));
  for (const bool binary : {true, false}) {
    std::vector<double> seen;
    const kernel::bridge::ProgressFn go_on = [&](double f) {
      seen.push_back(f);
      return true;
    };
    auto bytes = brep_to_bytes(shape, binary, go_on);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(seen.front(), 0.0);
    if (binary) {
      EXPECT_NE(std::find(bytes->begin(), bytes->end(), std::uint8_t{0}), bytes->end());
    }
    auto back = brep_from_bytes(*bytes, binary, {});
    ASSERT_TRUE(back);
    EXPECT_NEAR(testing_::volume(kernel::model::shape_of(back->read())), 60.0, 1e-9);
    const kernel::bridge::ProgressFn stop = [](double) { return false; };
    EXPECT_EQ(brep_to_bytes(shape, binary, stop).error(), BindingError::OperationFailed);
    EXPECT_EQ(brep_from_bytes(*bytes, binary, stop).error(), BindingError::OperationFailed);
    EXPECT_EQ(brep_from_bytes({}, binary, {}).error(), BindingError::OperationFailed);
  }
}

}  // namespace
}  // namespace vx::kernel::adapter
