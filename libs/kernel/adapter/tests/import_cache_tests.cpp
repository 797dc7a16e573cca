#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <StlAPI_Writer.hxx>
#include <gp_Circ.hxx>

#include <filesystem>
#include <functional>
#include <thread>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/adapter/exchange_calls.hpp"
#include "kernel/adapter/file_guard.hpp"
#include "kernel/adapter/import_cache.hpp"
#include "kernel/adapter/progress_hook.hpp"
#include "kernel/exchange/tests/exchange_test_support.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/crafted_model_files.hpp"

namespace vx::kernel::adapter {
namespace {

namespace testing_ = kernel::exchange::testing;
using kernel::traits::BuildError;
using kernel::traits::BuildErrorKind;

ShapeHandle handle(const TopoDS_Shape& shape) { return ShapeHandle(kernel::model::make_shape(shape)); }

// Counts the reports of each read: a cached import reads nothing and reports nothing.
struct Reads {
  int reports = 0;
  std::vector<std::uint32_t> stages;
  std::vector<bool> known;
  ImportProgressFn fn() {
    return [this](std::uint32_t stage, bool has_fraction, double) {
      ++reports;
      stages.push_back(stage);
      known.push_back(has_fraction);
      return true;
    };
  }
};

void write_three_boxes(const std::string& path, bool iges = false) {
  XdeWriterHandle writer = new_xde_writer();
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(export_model(writer, handle(testing_::box(i, i, i)), "b", std::nullopt), i - 1);
  ASSERT_TRUE(iges ? writer.write()->write_iges(path, "MM") : writer.write()->write_step(path, "AP214IS", "MM", 0.001));
}

TEST(ImportCache, AnUnchangedFileIsReadOnceAndATouchedOneAgain) {
  testing_::ScratchDir dir;
  const std::string path = dir.file("three.step");
  write_three_boxes(path);
  const ImportOptions options{false, 0.01};
  Reads first, second, third, other_tolerance;
  auto a = load_import_cached(path, ImportFormat::Step, options, first.fn());
  ASSERT_TRUE(a);
  EXPECT_GT(first.reports, 0);
  EXPECT_EQ(first.stages.front(), 0u);
  auto b = load_import_cached(path, ImportFormat::Step, options, second.fn());
  ASSERT_TRUE(b);
  EXPECT_EQ(second.reports, 0);
  EXPECT_EQ(a->get(), b->get());
  // Another tolerance is another entry.
  ASSERT_TRUE(load_import_cached(path, ImportFormat::Step, ImportOptions{false, 0.02}, other_tolerance.fn()));
  EXPECT_GT(other_tolerance.reports, 0);
  // A new modification time is a new key.
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
  auto c = load_import_cached(path, ImportFormat::Step, options, third.fn());
  ASSERT_TRUE(c);
  EXPECT_GT(third.reports, 0);
  EXPECT_NE(a->get(), c->get());
  // The first model stays valid while held.
  EXPECT_EQ((*a)->bodies.size(), 3u);
}

TEST(ImportCache, StagedProgressTellsKnownFractions) {
  testing_::ScratchDir dir;
  const std::string path = dir.file("pair.igs");
  ASSERT_TRUE(testing_::kernel_write_iges(testing_::brick_pair_document(), path));
  Reads reads;
  ASSERT_TRUE(load_import_cached(path, ImportFormat::Iges, ImportOptions{true, 1e-6}, reads.fn()));
  ASSERT_GE(reads.stages.size(), 3u);
  EXPECT_EQ(reads.stages.front(), 0u);
  EXPECT_FALSE(reads.known.front());  // IGES file reading has no fraction
  EXPECT_EQ(reads.stages.back(), 2u);
  EXPECT_TRUE(reads.known.back());
}

TEST(ImportCache, ErrorsCarryThePathAndAreNotCached) {
  testing_::ScratchDir dir;
  const i18n::LanguageScope english(true);
  const std::string missing = dir.file("missing.step");
  auto none = load_import_cached(missing, ImportFormat::Step, {}, {});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), BuildError::failed(missing + ": file not found"));
  {
    const i18n::LanguageScope french(false);
    EXPECT_EQ(load_import_cached(missing, ImportFormat::Step, {}, {}).error(),
              BuildError::failed(missing + " : fichier introuvable"));
  }
  // A folder is there, and no file: said so, not "cannot read".
  const std::string folder = dir.file("folder.step");
  std::filesystem::create_directory(folder);
  EXPECT_EQ(load_import_cached(folder, ImportFormat::Step, {}, {}).error(),
            BuildError::failed("cannot read: " + folder + ": it is a folder, not a file"));

  const std::string garbage = dir.file("garbage.step");
  testing_::write_text(garbage, "not a model\n");
  // The reason follows the path: where the file went wrong and what was expected.
  const std::string garbage_text = load_import_cached(garbage, ImportFormat::Step, {}, {}).error().text;
  EXPECT_EQ(garbage_text, "cannot read: " + garbage + ": line 1: not a STEP file (ISO-10303-21 header expected)");
  const std::string bad_stl = dir.file("bad.stl");
  testing_::write_text(bad_stl, "");
  EXPECT_EQ(load_import_cached(bad_stl, ImportFormat::Stl, {}, {}).error(),
            BuildError::failed("cannot read STL: " + bad_stl + ": the file is empty"));
  // A binary STL announcing more triangles than its size holds (2,483,012,982 in 20 kB) is refused
  // with the reason, before anything is allocated for them.
  const std::string hostile = dir.file("hostile.stl");
  testing_::write_text(hostile, std::string(80, ' ') + "\x76\xc5\xff\x93" + std::string(20000 - 84, '\x7f'));
  EXPECT_EQ(load_import_cached(hostile, ImportFormat::Stl, {}, {}).error(),
            BuildError::failed("cannot read STL: " + hostile +
                               ": inconsistent size: 2483012982 triangles announced, 398 held in 20000 bytes"));
  // For a file without IGES records (which the kernel calls "not found"), the first foreign line.
  const std::string foreign = dir.file("foreign.igs");
  testing_::write_text(foreign, std::string(72, ' ') + "S      1\nnot an IGES record\n");
  EXPECT_EQ(load_import_cached(foreign, ImportFormat::Iges, {}, {}).error().text,
            "cannot read: " + foreign + ": line 2: IGES record expected (section letter S, G, D, P or T in column 73)");
  {
    const i18n::LanguageScope french(false);
    EXPECT_EQ(load_import_cached(foreign, ImportFormat::Iges, {}, {}).error(),
              BuildError::failed("lecture impossible : " + foreign +
                                 " : ligne 2 : enregistrement IGES attendu (lettre de section S, G, D, P ou T en colonne 73)"));
    EXPECT_EQ(load_import_cached(garbage, ImportFormat::Step, {}, {}).error().text,
              "lecture impossible : " + garbage + " : ligne 1 : ce n'est pas un fichier STEP (en-tete ISO-10303-21 attendu)");
    // A file that starts as STEP does but breaks later.
    const std::string broken = dir.file("broken.step");
    testing_::write_text(broken, "ISO-10303-21;\nHEADER;\nFILE_NAME(;\nENDSEC;\n");
    EXPECT_EQ(load_import_cached(broken, ImportFormat::Step, {}, {}).error().text,
              "lecture impossible : " + broken + " : ligne 3 : ';' avant que les parentheses ouvertes ligne 3 soient fermees");
    EXPECT_EQ(load_import_cached(hostile, ImportFormat::Stl, {}, {}).error(),
              BuildError::failed("lecture STL impossible : " + hostile +
                                 " : taille incoherente : 2483012982 triangles annonces, 398 contenus dans 20000 octets"));
    EXPECT_EQ(load_import_cached(bad_stl, ImportFormat::Stl, {}, {}).error(),
              BuildError::failed("lecture STL impossible : " + bad_stl + " : le fichier est vide"));
  }
  // Cancelling is its own error.
  const std::string good = dir.file("three.step");
  write_three_boxes(good);
  auto stopped = load_import_cached(good, ImportFormat::Step, ImportOptions{false, 0.5},
                                    [](std::uint32_t, bool, double) { return false; });
  EXPECT_EQ(stopped.error(), BuildError::cancelled());
  // A failed read is not cached: the same key reads again and now succeeds.
  Reads reads;
  EXPECT_TRUE(load_import_cached(good, ImportFormat::Step, ImportOptions{false, 0.5}, reads.fn()));
  EXPECT_GT(reads.reports, 0);
}

TEST(ImportBodies, SummarisesBodiesAndInstances) {
  testing_::ScratchDir dir;
  const std::string path = dir.file("pair.step");
  ASSERT_TRUE(testing_::kernel_write_step(testing_::brick_pair_document(), path));
  auto summary = import_bodies(path, ImportFormat::Step, {}, {});
  ASSERT_TRUE(summary);
  ASSERT_EQ(summary->bodies.size(), 1u);
  EXPECT_EQ(summary->bodies[0].name, "Brick");
  EXPECT_TRUE(summary->bodies[0].has_faces);
  EXPECT_TRUE(summary->bodies[0].color);
  EXPECT_EQ(summary->instances.size(), 3u);
}

// The names of a file's bodies and instances are the file's own: where it gives none (the items its
// mapped items place, a product without a name) the name is empty for the importer to give, never a
// name the kernel makes up ("SOLID", "=>[0:1:1:3]"). A product holding one mapped item is read once, as
// the assembly of what the item places, under the product's name.
TEST(ImportBodies, NamesAreTheFilesOwnAndAWrappedItemIsReadOnce) {
  testing_::ScratchDir dir;
  using Instance = std::tuple<int, int, std::string>;  // parent, body, name
  const struct {
    const char* what;
    vx::testing::CraftedStepBox box;
    std::vector<std::string> bodies;
    std::vector<Instance> instances;
  } rows[] = {
      {"mapped", {.doublings = 1, .spacing = 20.0}, {""}, {{-1, -1, "Box"}, {0, 0, ""}, {0, 0, ""}}},
      {"wrapped", {.doublings = 1, .spacing = 20.0, .wrapped = true}, {""}, {{-1, -1, "Box"}, {0, 0, ""}, {0, 0, ""}}},
      {"unnamed assembly", {.spacing = 20.0, .assembly_levels = 1, .unnamed = true}, {""},
       {{-1, -1, ""}, {0, 0, "1.1"}, {0, 0, "1.2"}}},
      {"named assembly", {.spacing = 20.0, .assembly_levels = 1}, {"Box"},
       {{-1, -1, "asm1"}, {0, 0, "1.1"}, {0, 0, "1.2"}}},
  };
  for (const auto& row : rows) {
    const std::string path = dir.file(std::string(row.what) + ".step");
    testing_::write_text(path, vx::testing::crafted_step_box(row.box));
    auto summary = import_bodies(path, ImportFormat::Step, {}, {});
    ASSERT_TRUE(summary) << row.what << ": " << summary.error().text;
    std::vector<std::string> bodies;
    for (const SummaryBody& b : summary->bodies) bodies.push_back(b.name);
    EXPECT_EQ(bodies, row.bodies) << row.what;
    std::vector<Instance> instances;
    for (const ImportedInstance& i : summary->instances)
      instances.emplace_back(i.parent ? static_cast<int>(*i.parent) : -1, i.body ? static_cast<int>(*i.body) : -1,
                             i.name);
    EXPECT_EQ(instances, row.instances) << row.what;
  }
}

TEST(ImportBody, CopiesOneBodyOrTheWholeModel) {
  testing_::ScratchDir dir;
  const std::string path = dir.file("three.step");
  write_three_boxes(path);
  auto second = import_body(path, ImportFormat::Step, 1, {});
  ASSERT_TRUE(second);
  EXPECT_NEAR(testing_::volume(kernel::model::shape_of(second->read())), 8.0, 1e-9);
  auto whole = import_body(path, ImportFormat::Step, std::nullopt, {});
  ASSERT_TRUE(whole);
  EXPECT_NEAR(testing_::volume(kernel::model::shape_of(whole->read())), 36.0, 1e-9);
  // Never the cached shape itself.
  auto cached = load_import_cached(path, ImportFormat::Step, {}, {});
  ASSERT_TRUE(cached);
  EXPECT_FALSE(kernel::model::shape_of(second->read()).IsSame(kernel::model::shape_of((*cached)->bodies[1].shape.read())));
  const i18n::LanguageScope english(true);
  EXPECT_EQ(import_body(path, ImportFormat::Step, 3, {}).error(), BuildError::failed("item 3 missing from the file"));
  EXPECT_EQ(import_body(path, ImportFormat::Step, -1, {}).error(), BuildError::failed("item -1 missing from the file"));
  const i18n::LanguageScope french(false);
  EXPECT_EQ(import_body(path, ImportFormat::Step, 3, {}).error(), BuildError::failed("element 3 absent du fichier"));
}

TEST(ImportBody, StlFilesBecomeOneNamedBody) {
  testing_::ScratchDir dir;
  const TopoDS_Shape cube = testing_::box(2, 2, 2);
  BRepMesh_IncrementalMesh mesh(cube, 0.1);
  StlAPI_Writer writer;
  const std::string path = dir.file("part.v2.stl");
  ASSERT_TRUE(writer.Write(cube, path.c_str()));
  auto summary = import_bodies(path, ImportFormat::Stl, ImportOptions{false, 0.0}, {});
  ASSERT_TRUE(summary);
  ASSERT_EQ(summary->bodies.size(), 1u);
  EXPECT_EQ(summary->bodies[0].name, "part.v2");
  EXPECT_FALSE(summary->bodies[0].color);
  ASSERT_EQ(summary->instances.size(), 1u);
  EXPECT_EQ(summary->instances[0], (ImportedInstance{std::nullopt, 0, "part.v2", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}}));
  auto body = import_body(path, ImportFormat::Stl, std::nullopt, {});
  ASSERT_TRUE(body);
  EXPECT_NEAR(testing_::volume(kernel::model::shape_of(body->read())), 8.0, 1e-9);
}

// A body whose file is not read yet is read hearing the caller, which may stop it (the rebuild's Stop):
// Cancelled, and nothing cached, so that the next call reads the file to its end.
TEST(ImportBody, AStoppedReadIsCancelledAndNotCached) {
  testing_::ScratchDir dir;
  const std::string path = dir.file("sphere.stl");
  testing_::write_text(path, vx::testing::binary_stl_of(vx::testing::sphere_facets(100, 60, 5.0)));
  int heard = 0;
  auto stopped = import_body(path, ImportFormat::Stl, std::nullopt, {},
                             [&](std::uint32_t, bool, double) { return ++heard < 2; });
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), BuildError::cancelled());
  EXPECT_EQ(heard, 2);
  auto read = import_body(path, ImportFormat::Stl, std::nullopt, {});
  ASSERT_TRUE(read) << read.error().text;
  EXPECT_EQ(testing_::count_of(kernel::model::shape_of(read->read()), TopAbs_FACE), 2 * 100 * 59);
}

// The solids a STEP or IGES file gives, counted by its scan, as the kernel's read gives them: placed
// through mapped items (a representation of them placed whole through one more too), written body by
// body by an exporter, or placed as an assembly's products. Past a bound, a file not read yet is refused
// by that count with no read begun (nothing heard, nothing cached); at the bound it is read.
TEST(ImportBody, TheSolidsOfAFileAreCountedByItsScanAndABoundRefusesThemUnread) {
  testing_::ScratchDir dir;
  const i18n::LanguageScope english(true);
  const struct {
    std::string name;
    std::function<void(const std::string&)> write;
    std::uint64_t scanned, read;
  } rows[] = {
      {"mapped.step", [](const std::string& p) {
         testing_::write_text(p, vx::testing::crafted_step_box({.doublings = 3, .spacing = 20.0}));
       }, 8, 8},
      {"coincident.step", [](const std::string& p) {
         testing_::write_text(p, vx::testing::crafted_step_box({.doublings = 4}));
       }, 16, 16},
      {"three.step", [](const std::string& p) { write_three_boxes(p); }, 3, 3},
      {"three.igs", [](const std::string& p) { write_three_boxes(p, true); }, 3, 3},
      {"wrapped.step", [](const std::string& p) {
         testing_::write_text(p, vx::testing::crafted_step_box({.doublings = 1, .spacing = 20.0, .wrapped = true}));
       }, 2, 2},
      {"wrapped8.step", [](const std::string& p) {
         testing_::write_text(p, vx::testing::crafted_step_box({.doublings = 3, .spacing = 20.0, .wrapped = true}));
       }, 8, 8},
      {"pair.step", [](const std::string& p) { ASSERT_TRUE(testing_::kernel_write_step(testing_::brick_pair_document(), p)); },
       2, 2},
      {"assembly.step", [](const std::string& p) {
         testing_::write_text(p, vx::testing::crafted_step_box({.spacing = 20.0, .assembly_levels = 3}));
       }, 8, 8},
      {"fanned.step", [](const std::string& p) {
         testing_::write_text(p, vx::testing::crafted_step_box({.spacing = 20.0, .assembly_levels = 2, .fan_out = 3}));
       }, 9, 9},
      {"mapped assembly.step", [](const std::string& p) {
         testing_::write_text(p, vx::testing::crafted_step_box({.doublings = 1, .spacing = 20.0, .assembly_levels = 2}));
       }, 8, 8},
  };
  for (const auto& row : rows) {
    const ImportFormat format = row.name.ends_with(".igs") ? ImportFormat::Iges : ImportFormat::Step;
    const ModelFileKind kind = format == ImportFormat::Iges ? ModelFileKind::Iges : ModelFileKind::Step;
    const std::string path = dir.file(row.name);
    row.write(path);
    const ModelFileScan scan = scan_model_file(path, kind);
    ASSERT_TRUE(scan.acceptable()) << row.name;
    EXPECT_EQ(scan.solids, row.scanned) << row.name;

    Reads refused, taken;
    auto past = import_body(path, format, std::nullopt, {}, refused.fn(), row.scanned - 1);
    ASSERT_FALSE(past) << row.name;
    EXPECT_EQ(past.error().text, import_solids_refusal(row.scanned, row.scanned - 1, true)) << row.name;
    EXPECT_EQ(refused.reports, 0) << row.name;
    EXPECT_FALSE(cached_body_names(path, format, {})) << row.name;
    auto within = import_body(path, format, std::nullopt, {}, taken.fn(), row.scanned);
    ASSERT_TRUE(within) << row.name << ": " << within.error().text;
    EXPECT_GT(taken.reports, 0) << row.name;
    EXPECT_EQ(testing_::count_of(kernel::model::shape_of(within->read()), TopAbs_SOLID), static_cast<int>(row.read))
        << row.name;
  }
  // An IGES solid placed through nested subfigures counts once per occurrence, as mapped items do.
  for (const auto& [levels, fan_out, solids] : {std::tuple<std::size_t, std::size_t, std::uint64_t>{1, 1, 1},
                                                {2, 3, 3}, {4, 5, 125}}) {
    const std::string path = dir.file("nested" + std::to_string(levels) + ".igs");
    testing_::write_text(path, vx::testing::crafted_iges_subfigures({.levels = levels, .fan_out = fan_out, .solid = true}));
    const ModelFileScan scan = scan_model_file(path, ModelFileKind::Iges);
    ASSERT_TRUE(scan.acceptable()) << levels;
    EXPECT_EQ(scan.solids, solids) << levels;
  }
  EXPECT_EQ(import_solids_refusal(4096, 1024, false),
            "le fichier donne 4096 solides, une importation en prend au plus 1024 (importez-le en document)");
}

// The scan before the kernel's read takes seconds over a large file: it hears the caller's stop every
// megabyte, and the read is then cancelled, where it went on to the end of the file (here a comment
// never closed, which it then refused).
TEST(ImportBody, TheScanBeforeTheReadHearsTheStop) {
  testing_::ScratchDir dir;
  const i18n::LanguageScope english(true);
  const std::string path = dir.file("long.step");
  std::string text = vx::testing::crafted_step_box();
  text.insert(text.rfind("END-ISO-10303-21;"), "/* " + std::string(std::size_t{3} << 20, 'x'));
  testing_::write_text(path, text);
  Reads stopped;
  auto cancelled = import_body(path, ImportFormat::Step, std::nullopt, {}, [&](std::uint32_t stage, bool known, double) {
    stopped.fn()(stage, known, 0.0);
    return false;
  });
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error(), BuildError::cancelled());
  EXPECT_EQ(stopped.stages, (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(stopped.known, (std::vector<bool>{false}));
  EXPECT_FALSE(cached_body_names(path, ImportFormat::Step, {}));
  auto read = import_body(path, ImportFormat::Step, std::nullopt, {});
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().text.find("comment"), std::string::npos) << read.error().text;
}

TEST(StlBodyName, StemOfTheFileName) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {{"/a/b/part.stl", "part"}, {"a.b.stl", "a.b"}, {"noext", "noext"}, {"/x/.hidden", ".hidden"},
               {"/x/..", "STL"},          {"/x/", "STL"},      {"", "STL"},         {"dir.d/file", "file"}};
  for (const auto& c : cases) EXPECT_EQ(stl_body_name(c.path), c.name) << c.path;
}

TEST(SummaryEdges, CurveClassesOfFreeEdges) {
  testing_::ScratchDir dir;
  XdeWriterHandle writer = new_xde_writer();
  ASSERT_EQ(export_model(writer, handle(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge()), "line", std::nullopt), 0);
  ASSERT_EQ(export_model(writer, handle(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(), 3.0)).Edge()), "circle", std::nullopt), 1);
  const std::string path = dir.file("wires.step");
  ASSERT_TRUE(writer.write()->write_step(path, "AP214IS", "MM", 0.001));
  auto summary = import_bodies(path, ImportFormat::Step, {}, {});
  ASSERT_TRUE(summary);
  ASSERT_EQ(summary->bodies.size(), 2u);
  for (const SummaryBody& body : summary->bodies) {
    EXPECT_FALSE(body.has_faces);
    ASSERT_EQ(body.free_edges.size(), 1u) << body.name;
    const SummaryEdge& edge = body.free_edges[0];
    if (body.name == "circle") {
      EXPECT_EQ(edge.curve_class, 1);
      EXPECT_TRUE(edge.closed);
      EXPECT_EQ(edge.points.size(), 25u);
    } else {
      EXPECT_EQ(edge.curve_class, 0);
      EXPECT_EQ(edge.points.size(), 2u);
    }
  }
}

TEST(BrepStorage, WriteAndReadStoredBodies) {
  const ShapeHandle cube = handle(testing_::box(1, 2, 3));
  std::vector<double> written;
  auto bytes = write_brep(cube, [&](double f) {
    written.push_back(f);
    return true;
  });
  ASSERT_TRUE(bytes);
  EXPECT_EQ(written.front(), 0.0);
  std::vector<double> heard;
  {
    const ProgressHookScope scope(std::make_shared<const ProgressHook>([&](double f) { heard.push_back(f); }));
    auto back = read_brep(*bytes, true);
    ASSERT_TRUE(back);
    EXPECT_NEAR(testing_::volume(kernel::model::shape_of(back->read())), 6.0, 1e-9);
  }
  EXPECT_FALSE(heard.empty());
  EXPECT_FALSE(current_progress_hook());
  // Without a hook the read still works.
  EXPECT_TRUE(read_brep(*bytes, true));

  EXPECT_EQ(write_brep(cube, [](double) { return false; }).error(), BuildError::cancelled());
  const ShapeHandle edge = handle(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge());
  EXPECT_EQ(write_brep(edge, {}).error(), BuildError::empty_solid());
  const i18n::LanguageScope english(true);
  EXPECT_EQ(read_brep({}, true).error(), BuildError::kernel("cannot read BRep"));
  // Bytes of a shape without faces read back, but are no body.
  std::ostringstream text;
  BRepTools::Write(kernel::model::shape_of(edge.read()), text);
  const std::string s = text.str();
  EXPECT_EQ(read_brep(std::vector<std::uint8_t>(s.begin(), s.end()), false).error(), BuildError::empty_solid());
}

TEST(ProgressHook, ScopesNestPerThread) {
  auto outer = std::make_shared<const ProgressHook>([](double) {});
  auto inner = std::make_shared<const ProgressHook>([](double) {});
  {
    const ProgressHookScope a(outer);
    EXPECT_EQ(current_progress_hook(), outer);
    {
      const ProgressHookScope b(inner);
      EXPECT_EQ(current_progress_hook(), inner);
      std::thread([] { EXPECT_FALSE(current_progress_hook()); }).join();
    }
    EXPECT_EQ(current_progress_hook(), outer);
  }
  EXPECT_FALSE(current_progress_hook());
}

}  // namespace
}  // namespace vx::kernel::adapter
