// What a user meets opening six stored solids of 986 faces each: a document file holding them as B-rep
// blobs, opened and every solid read back into a shape, against the same six solids read from a STEP
// file by the exchange reader. Both sides must give six solids of the same faces; the pairs alternate.
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "doc-model/document/document.hpp"
#include "kernel/adapter/import_cache.hpp"
#include "kernel/exchange/xde_reader.hpp"
#include "kernel/exchange/xde_writer.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "paired.hpp"
#include "persist/document_io.hpp"
#include "persist/embedded_files.hpp"
#include "pin_plates.hpp"
#include "scratch_folder.hpp"

namespace {

using namespace vx;
namespace fs = std::filesystem;

constexpr int kSolids = 6;

int face_count(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  return faces.Extent();
}

struct Files {
  fs::path dir = bench::scratch_folder("vx-bench-persist-bodies");
  fs::path document = dir / "solids.vxtl";
  fs::path step = dir / "solids.step";
  int faces = 0;
  Files() {
    std::vector<TopoDS_Shape> plates;
    for (int k = 0; k < kSolids; ++k) plates.push_back(bench::pin_plate(120.0 * k));
    kernel::exchange::VextrelXdeWriter writer;
    writer.set_unit("MM");
    doc::Document d = doc::new_document();
    doc::Part& part = d.parts.front();
    for (int k = 0; k < kSolids; ++k) {
      faces += face_count(plates[k]);
      if (writer.add_shape(kernel::model::make_shape(plates[k]), "plate", 0.5, 0.5, 0.5, true) < 0)
        throw std::runtime_error("step shape");
      auto bytes = kernel::adapter::write_brep(kernel::bridge::ShapeHandle(kernel::model::make_shape(plates[k])), {});
      if (!bytes) throw std::runtime_error("brep");
      const std::uint64_t hash =
          persist::fnv1a_64(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
      doc::SolidFeature s;
      s.brep = doc::make_brep_form(std::move(*bytes), hash, true);
      doc::Feature f;
      f.id = doc::feature_id(static_cast<std::uint32_t>(k + 1));
      f.name = "Solide" + std::to_string(k + 1);
      f.kind = doc::feature_kind::Solid{s};
      part.features.push_back(std::move(f));
    }
    part.next_id = kSolids + 1;
    if (!writer.write_step(step.string(), "AP214IS", "MM", 0.001)) throw std::runtime_error("step write");
    auto saved = persist::save_document_file(d, {}, persist::kInteractiveSave, std::nullopt);
    if (!saved) throw std::runtime_error("save");
    std::ofstream(document, std::ios::binary) << saved->text;
  }
};

const Files& files() {
  static const Files f;
  return f;
}

// The faces of the solids read back from the document, or -1.
int open_document() {
  auto opened = persist::read_document_file(files().document);
  if (!opened) return -1;
  int faces = 0;
  for (const doc::Feature& f : opened->document.parts.front().features) {
    const auto* solid = std::get_if<doc::feature_kind::Solid>(&f.kind);
    if (!solid) return -1;
    const std::string_view bytes = doc::brep_bytes(solid->value.brep);
    auto shape = kernel::adapter::read_brep(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), solid->value.brep.binary);
    if (!shape) return -1;
    faces += face_count(kernel::model::shape_of(shape->read()));
  }
  return faces;
}

int read_step() {
  kernel::exchange::VextrelXdeReader reader;
  if (!reader.read(files().step.string(), false, false, 1e-6, nullptr, nullptr) || reader.body_count() != kSolids)
    return -1;
  int faces = 0;
  for (int k = 0; k < kSolids; ++k) faces += face_count(kernel::model::shape_of(reader.body_shape(k)));
  return faces;
}

void BM_OpenStoredSolidsBesideStep(benchmark::State& state) {
  int document_faces = 0, step_faces = 0;
  vx::bench::alternate(state, [&] { document_faces = open_document(); }, [&] { step_faces = read_step(); });
  if (document_faces != files().faces || step_faces != files().faces)
    state.SkipWithError("a side lost solids or faces");
  state.counters["faces"] = files().faces;
  state.counters["document_MB"] = static_cast<double>(fs::file_size(files().document)) / 1e6;
  state.counters["step_MB"] = static_cast<double>(fs::file_size(files().step)) / 1e6;
}
BENCHMARK(BM_OpenStoredSolidsBesideStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
