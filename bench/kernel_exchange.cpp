// STEP writing and reading through the exchange unit against plain XDE calls doing the same work in the
// same run. The model is six pin plates of 986 faces each, about 18 MB of STEP. The
// overhead ratios (ours / plain, target <= 1.1, median of alternated pairs) are reported by
// BM_ReadOverheadRatio and BM_WriteOverheadRatio; BM_ReadParallelRepairRatio shows the read with the
// kernel's repair replaced by the parallel one, split into its read-and-transfer and its repair
// (read_s, repair_s). On this clean model the kernel's own repair is about a tenth of the plain read
// (read_s is 0.8-0.9 of it), while the parallel repair heals at the precision asked, about a second of
// work per plate: the read with it stays above the plain one, its floor being read_s.
//
// Both sides' results are checked: the write pair reads both files back (entities, solids, faces,
// volume) and the read pairs compare the bodies' faces and volume with the plain read's, the repaired
// ones being checked valid as well.
#include <STEPCAFControl_Reader.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <Quantity_Color.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Interface_InterfaceModel.hxx>
#include <STEPControl_Reader.hxx>
#include <TDF_LabelSequence.hxx>
#include <TopExp_Explorer.hxx>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/adapter/exchange_calls.hpp"
#include "kernel/exchange/xde_reader.hpp"
#include "kernel/exchange/xde_writer.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "paired.hpp"
#include "pin_plates.hpp"
#include "scratch_folder.hpp"
#include "testing/crafted_model_files.hpp"

namespace {

using namespace vx::kernel;

constexpr int plate_count = 6;

struct Model {
  std::vector<TopoDS_Shape> plates;
  std::string dir = vx::bench::scratch_folder("vx-bench-exchange");
  std::string ours = dir + "/ours.step";
  std::string plain = dir + "/plain.step";
  Model() {
    for (int k = 0; k < plate_count; ++k) plates.push_back(vx::bench::pin_plate(120.0 * k));
  }
};

const Model& model() {
  static const Model m;
  return m;
}

bool write_ours(const std::string& path) {
  exchange::VextrelXdeWriter writer;
  writer.set_unit("MM");
  for (const TopoDS_Shape& plate : model().plates) {
    if (writer.add_shape(model::make_shape(plate), "plate", 0.5, 0.5, 0.5, true) < 0) return false;
  }
  return writer.write_step(path, "AP214IS", "MM", 0.001);
}

bool write_plain(const std::string& path) {
  Handle(TDocStd_Document) doc = new TDocStd_Document("BinXCAF");
  XCAFDoc_DocumentTool::Set(doc->Main(), false);
  Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
  Handle(XCAFDoc_ColorTool) colours = XCAFDoc_DocumentTool::ColorTool(doc->Main());
  for (const TopoDS_Shape& plate : model().plates) {
    const TDF_Label label = shapes->AddShape(plate, false);
    TDataStd_Name::Set(label, "plate");
    colours->SetColor(label, Quantity_Color(0.5, 0.5, 0.5, Quantity_TOC_sRGB), XCAFDoc_ColorGen);
    colours->SetColor(label, Quantity_Color(0.5, 0.5, 0.5, Quantity_TOC_sRGB), XCAFDoc_ColorSurf);
  }
  STEPCAFControl_Writer writer;
  writer.SetColorMode(true);
  writer.SetNameMode(true);
  return writer.Transfer(doc, STEPControl_AsIs) && writer.Write(path.c_str()) == IFSelect_RetDone;
}

// What the checks compare: the counts of solids and faces and the total volume of some shapes.
struct Content {
  int entities = 0;
  int solids = 0;
  int faces = 0;
  double volume = 0;
  bool valid = true;

  void add(const TopoDS_Shape& shape, bool check_validity) {
    for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) ++solids;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) ++faces;
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    volume += props.Mass();
    if (check_validity) valid = BRepCheck_Analyzer(shape).IsValid() && valid;
  }
  bool same_shapes(const Content& other) const {
    return solids == other.solids && faces == other.faces &&
           std::abs(volume - other.volume) <= 1e-6 * std::max(1.0, std::abs(other.volume));
  }
};

// The seconds from the start of a read to its first repair report, and to its end.
struct ReadClock {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  double repair_from = -1;
  static bool report(std::uint32_t stage, double, void* context) {
    auto* clock = static_cast<ReadClock*>(context);
    if (stage == exchange::stage_repair && clock->repair_from < 0) clock->repair_from = clock->seconds();
    return false;
  }
  double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
};

bool read_ours(const std::string& path, bool repair, ReadClock* clock = nullptr, Content* content = nullptr) {
  exchange::VextrelXdeReader reader;
  const bool ok = reader.read(path, false, repair, 1e-6, clock != nullptr ? &ReadClock::report : nullptr, clock) &&
                  reader.body_count() == plate_count;
  if (ok && content != nullptr) {
    for (std::int32_t b = 0; b < reader.body_count(); ++b) content->add(model::shape_of(reader.body_shape(b)), repair);
  }
  return ok;
}

bool read_plain(const std::string& path, Content* content = nullptr) {
  Handle(TDocStd_Document) doc = new TDocStd_Document("BinXCAF");
  XCAFDoc_DocumentTool::Set(doc->Main(), false);
  STEPCAFControl_Reader reader;
  reader.SetColorMode(true);
  reader.SetNameMode(true);
  const bool ok = reader.ReadFile(path.c_str()) == IFSelect_RetDone && reader.Transfer(doc);
  if (ok && content != nullptr) {
    TDF_LabelSequence roots;
    XCAFDoc_DocumentTool::ShapeTool(doc->Main())->GetFreeShapes(roots);
    for (const TDF_Label& root : roots) content->add(XCAFDoc_ShapeTool::GetShape(root), false);
  }
  return ok;
}

// A written file read back by the kernel's bare STEP reader: its entity count and its shapes.
Content file_content(const std::string& path) {
  Content content;
  STEPControl_Reader reader;
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return content;
  content.entities = reader.Model()->NbEntities();
  reader.TransferRoots();
  for (int k = 1; k <= reader.NbShapes(); ++k) content.add(reader.Shape(k), false);
  return content;
}

const std::string& step_file() {
  static const std::string path = [] {
    write_ours(model().ours);
    return model().ours;
  }();
  return path;
}

void BM_WriteOurs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(write_ours(model().ours));
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(model().ours)) / 1e6;
}

void BM_WritePlain(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(write_plain(model().plain));
}

void BM_ReadOurs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(read_ours(step_file(), false));
}

void BM_ReadOursParallelRepair(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(read_ours(step_file(), true));
}

void BM_ReadPlain(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(read_plain(step_file()));
}

// Alternated pairs of the two pipelines (median of the pairs); both must succeed every time. The read
// with the parallel repair is timed beside the plain read in pairs of its own.
// One more read of each side, untimed: same_shapes is 1 when our bodies have the plain read's solids,
// faces and volume, valid when the repaired ones pass the kernel's checker.
void compare_reads(benchmark::State& state, bool repair) {
  Content ours, plain;
  const bool ok = read_ours(step_file(), repair, nullptr, &ours) && read_plain(step_file(), &plain);
  state.counters["same_shapes"] = ok && ours.same_shapes(plain);
  if (repair) state.counters["valid"] = ok && ours.valid;
}

void BM_ReadOverheadRatio(benchmark::State& state) {
  bool ok = true;
  vx::bench::alternate(state, [&] { ok = read_ours(step_file(), false) && ok; },
                       [&] { ok = read_plain(step_file()) && ok; });
  if (!ok) state.SkipWithError("a read failed");
  compare_reads(state, false);
}

void BM_ReadParallelRepairRatio(benchmark::State& state) {
  bool ok = true;
  std::vector<double> read_s, repair_s;
  vx::bench::alternate(
      state,
      [&] {
        ReadClock clock;
        ok = read_ours(step_file(), true, &clock) && ok;
        const double total = clock.seconds();
        read_s.push_back(clock.repair_from >= 0 ? clock.repair_from : total);
        repair_s.push_back(clock.repair_from >= 0 ? total - clock.repair_from : 0.0);
      },
      [&] { ok = read_plain(step_file()) && ok; });
  if (!ok) state.SkipWithError("a read failed");
  state.counters["read_s"] = vx::bench::median(read_s);
  state.counters["repair_s"] = vx::bench::median(repair_s);
  compare_reads(state, true);
}

void BM_WriteOverheadRatio(benchmark::State& state) {
  bool ok = true;
  vx::bench::alternate(state, [&] { ok = write_ours(model().ours) && ok; },
                       [&] { ok = write_plain(model().plain) && ok; });
  if (!ok) state.SkipWithError("a write failed");
  const Content ours = file_content(model().ours), plain = file_content(model().plain);
  state.counters["ours_entities"] = ours.entities;
  state.counters["plain_entities"] = plain.entities;
  state.counters["same_content"] = ours.entities > 0 && ours.entities == plain.entities && ours.same_shapes(plain);
  state.counters["ours_MB"] = static_cast<double>(std::filesystem::file_size(model().ours)) / 1e6;
  state.counters["plain_MB"] = static_cast<double>(std::filesystem::file_size(model().plain)) / 1e6;
}

// The crafted files that cost the importers most per byte, read through the adapter as the application's
// import reads them (the pre-read checks, the reader, the STL sewing and face merging), one read each:
// a binary STL box of 101,120 facets whose six sides are grids of coplanar facets, a flat sheet of 100,000
// coplanar facets, a 100,000-facet sphere, a box STEP whose first corner's point lists 10^6 numbers,
// and a box STEP of 10,000 solids over its one shell. `faces` is the result's face count; `peak_MB` the
// process's high-water resident memory during the read above what it held before.
struct CraftedFiles {
  std::string dir = vx::bench::scratch_folder("vx-bench-crafted");
  std::string box_stl = dir + "/coplanar-box.stl", sheet_stl = dir + "/sheet.stl", sphere_stl = dir + "/sphere.stl";
  std::string long_list = dir + "/long-list.step", shared_shell = dir + "/shared-shell.step";
  CraftedFiles() {
    const auto write = [](const std::string& path, const std::string& bytes) {
      std::ofstream(path, std::ios::binary) << bytes;
    };
    write(box_stl, vx::testing::binary_stl_of(vx::testing::coplanar_box(158)));
    write(sheet_stl, vx::testing::binary_stl_of(vx::testing::coplanar_sheet(250, 200)));
    write(sphere_stl, vx::testing::binary_stl_of(vx::testing::sphere_facets(250, 201, 50.0)));
    write(long_list, vx::testing::crafted_step_box({.coordinates = 1'000'000}));
    write(shared_shell, vx::testing::crafted_step_box({.solids = 10'000}));
  }
};

const CraftedFiles& crafted() {
  static const CraftedFiles files;
  return files;
}

// The process's resident high-water mark, in MB, after the kernel's count of it was reset to the
// present (writing 5 to clear_refs), so that it measures one read.
double resident_peak_mb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0.0;
}
double resident_now_mb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0.0;
}
void reset_resident_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void count_faces(benchmark::State& state, const TopoDS_Shape& shape) {
  int faces = 0;
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) ++faces;
  state.counters["faces"] = faces;
}

void crafted_stl(benchmark::State& state, const std::string& path) {
  const double before = resident_now_mb();
  reset_resident_peak();
  for (auto _ : state) {
    std::string why;
    auto shape = vx::kernel::adapter::read_stl(path, 1e-6, &why);
    if (!shape) {
      state.SkipWithError(("read failed: " + why).c_str());
      return;
    }
    count_faces(state, model::shape_of(shape->read()));
  }
  state.counters["peak_MB"] = resident_peak_mb() - before;
}

void crafted_step(benchmark::State& state, const std::string& path) {
  const double before = resident_now_mb();
  reset_resident_peak();
  for (auto _ : state) {
    std::string why;
    auto read = vx::kernel::adapter::import_model(path, false, false, 1e-6, {}, &why);
    state.counters["read"] = read.has_value();
    if (read && read->shape) count_faces(state, model::shape_of(read->shape->read()));
  }
  state.counters["peak_MB"] = resident_peak_mb() - before;
}

void BM_CraftedCoplanarBoxStl(benchmark::State& state) { crafted_stl(state, crafted().box_stl); }
void BM_CraftedCoplanarSheetStl(benchmark::State& state) { crafted_stl(state, crafted().sheet_stl); }
void BM_CraftedSphereStl(benchmark::State& state) { crafted_stl(state, crafted().sphere_stl); }
void BM_CraftedLongCoordinateListStep(benchmark::State& state) { crafted_step(state, crafted().long_list); }
void BM_CraftedSharedShellStep(benchmark::State& state) { crafted_step(state, crafted().shared_shell); }

BENCHMARK(BM_CraftedCoplanarBoxStl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CraftedCoplanarSheetStl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CraftedSphereStl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CraftedLongCoordinateListStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CraftedSharedShellStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK(BM_WriteOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_WritePlain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ReadOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ReadOursParallelRepair)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ReadPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ReadOverheadRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ReadParallelRepairRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_WriteOverheadRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
