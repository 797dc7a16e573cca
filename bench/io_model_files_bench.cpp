// A binary glTF file of one million triangles (a 500 x 1000 grid of quads, normals and all): our
// writer against OCCT's RWGltf_CafWriter given the same triangles as one face's triangulation in an XCAF
// document. Both write the file to the system's temporary folder; the ratio ours / OCCT is reported by
// BM_GlbRatio.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <Message_ProgressRange.hxx>
#include <Poly_Triangulation.hxx>
#include <RWGltf_CafWriter.hxx>
#include <TColStd_IndexedDataMapOfStringString.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Face.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Pln.hxx>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "io/model_export/model_writers.hpp"

namespace {

// These count quads, not nodes: the grid has 501 x 1001 = 501,501 nodes and 2 x 500 x 1000 =
// 1,000,000 triangles. occt_document bounds its plane face by the same two numbers, so the face
// covers just what its triangles cover.
constexpr int kColumns = 500, kRows = 1000;

vx::io::ExportMesh grid_mesh() {
  vx::io::ExportMesh mesh{"grid", {0.72, 0.75, 0.8}, {}, {}, {}};
  for (int j = 0; j <= kRows; ++j)
    for (int i = 0; i <= kColumns; ++i) {
      mesh.positions.push_back({float(i), float(j), 0.0f});
      mesh.normals.push_back({0, 0, 1});
    }
  // Follows the push order above, i running fastest in rows of kColumns + 1 nodes: at(2, 1) is 1 *
  // 501 + 2 = 503. Changing either loop's nesting means changing this too.
  auto at = [](int i, int j) { return static_cast<std::uint32_t>(j * (kColumns + 1) + i); };
  // Both triangles of a quad share the diagonal from (i, j) to (i + 1, j + 1) and turn
  // counterclockwise seen from +Z, in agreement with the normals.
  for (int j = 0; j < kRows; ++j)
    for (int i = 0; i < kColumns; ++i)
      mesh.triangles.insert(mesh.triangles.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
  return mesh;
}

Handle(TDocStd_Document) occt_document(const vx::io::ExportMesh& mesh) {
  // The two flags ask for no UV nodes but for normals, whose storage must exist before SetNormal
  // fills it.
  Handle(Poly_Triangulation) tri = new Poly_Triangulation(static_cast<int>(mesh.positions.size()),
                                                          static_cast<int>(mesh.triangles.size() / 3), false, true);
  for (std::size_t k = 0; k < mesh.positions.size(); ++k) {
    const auto& p = mesh.positions[k];
    // OCCT numbers nodes and triangles from 1, the mesh from 0; hence the + 1 here and on each
    // triangle's corners below.
    tri->SetNode(static_cast<int>(k + 1), gp_Pnt(p[0], p[1], p[2]));
    tri->SetNormal(static_cast<int>(k + 1), gp_Dir(0, 0, 1));
  }
  for (std::size_t t = 0; t < mesh.triangles.size() / 3; ++t)
    tri->SetTriangle(static_cast<int>(t + 1), Poly_Triangle(static_cast<int>(mesh.triangles[3 * t] + 1),
                                                            static_cast<int>(mesh.triangles[3 * t + 1] + 1),
                                                            static_cast<int>(mesh.triangles[3 * t + 2] + 1)));
  TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Pln(), 0, kColumns, 0, kRows).Face();
  // Attaches the ready triangles to the face, so no mesher has to run and both writers start from
  // the same mesh.
  BRep_Builder().UpdateFace(face, tri);
  Handle(TDocStd_Document) doc;
  XCAFApp_Application::GetApplication()->NewDocument("BinXCAF", doc);
  XCAFDoc_DocumentTool::ShapeTool(doc->Main())->AddShape(face);
  return doc;
}

// Each iteration overwrites its side's value, so BM_GlbRatio compares the last run of each, not a
// mean.
double ours_seconds = 0, occt_seconds = 0;

void BM_GlbOurs(benchmark::State& state) {
  const auto mesh = grid_mesh();
  // The twelve numbers are an identity transform in rows of four, the last of each row being the
  // zero translation.
  const vx::io::ExportNode node{vx::io::export_node::PartNode{"grid", 0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}}};
  const auto path = std::filesystem::temp_directory_path() / "vx-bench-ours.glb";
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto r = vx::io::write_glb_file(path, std::span(&mesh, 1), node);
    ours_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!r) state.SkipWithError("write failed");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

void BM_GlbOcct(benchmark::State& state) {
  const auto mesh = grid_mesh();
  Handle(TDocStd_Document) doc = occt_document(mesh);
  const auto path = std::filesystem::temp_directory_path() / "vx-bench-occt.glb";
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    // The writer's construction is timed with its work, while building the document stays outside
    // the loop.
    RWGltf_CafWriter writer(path.c_str(), true);
    TColStd_IndexedDataMapOfStringString info;
    if (!writer.Perform(doc, info, Message_ProgressRange())) state.SkipWithError("RWGltf_CafWriter failed");
    occt_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

void BM_GlbRatio(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ours_seconds);
  // With the OCCT side filtered out its time stays 0, and the counter reads 0 instead of dividing
  // by it.
  state.counters["ours_over_occt"] = occt_seconds > 0 ? ours_seconds / occt_seconds : 0;
}

}  // namespace

BENCHMARK(BM_GlbOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GlbOcct)->Unit(benchmark::kMillisecond)->Iterations(3);
// Registered last because it only reads the times the two benchmarks above leave behind.
BENCHMARK(BM_GlbRatio)->Iterations(1);
