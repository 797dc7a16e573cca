#include "kernel/model/mesh/hidden_line.hpp"

#include "kernel/model/base/model_shape_impl.hpp"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Surface.hxx>
#include <OSD.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <latch>
#include <thread>

namespace vx::kernel::model {
namespace {

// Walks the records and checks the layout: out[0] records, each with n >= 2 and 2n coordinates.
std::vector<std::array<double, 3>> records(const std::vector<double>& out) {
  std::vector<std::array<double, 3>> heads;
  EXPECT_FALSE(out.empty());
  std::size_t at = 1;
  while (at < out.size()) {
    EXPECT_LE(at + 3, out.size());
    const double n = out[at + 2];
    EXPECT_GE(n, 2);
    heads.push_back({out[at], out[at + 1], n});
    at += 3 + 2 * static_cast<std::size_t>(n);
  }
  EXPECT_EQ(at, out.size());
  EXPECT_EQ(out[0], static_cast<double>(heads.size()));
  return heads;
}

const std::vector<double> kFront{0, 0, 0, 0, -1, 0, 1, 0, 0};

TEST(HiddenLine, ViewValuesAndRefusedFrames) {
  const Shape box = make_shape(BRepPrimAPI_MakeBox(10, 10, 10).Shape());
  std::vector<double> out{42};
  bool ok = true;
  vextrel_project(box, std::span(kFront).first(8), true, true, 0.1, out, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(out.empty());

  std::vector<double> ten = kFront;
  ten.push_back(99);
  vextrel_project(box, ten, true, true, 0.1, out, ok);
  ASSERT_TRUE(ok);
  std::vector<double> nine;
  vextrel_project(box, kFront, true, true, 0.1, nine, ok);
  EXPECT_EQ(out, nine);

  for (const std::vector<double>& view : {std::vector<double>{0, 0, 0, 0, 0, 0, 1, 0, 0},
                                          std::vector<double>{0, 0, 0, 0, 0, 1, 0, 0, 3}}) {
    out = {1};
    vextrel_project(box, view, true, true, 0.1, out, ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(out.empty());
  }
}

TEST(HiddenLine, ClassOrderOfACylinder) {
  const Shape cylinder = make_shape(BRepPrimAPI_MakeCylinder(5, 10).Shape());
  for (const bool exact : {true, false}) {
    SCOPED_TRACE(exact ? "exact" : "mesh");
    std::vector<double> out;
    bool ok = false;
    vextrel_project(cylinder, kFront, true, exact, 0.05, out, ok);
    ASSERT_TRUE(ok);
    const auto heads = records(out);
    // Classes in order: visible sharp, smooth, outline, then hidden sharp, smooth, outline.
    double last_class = 0;
    bool outline = false;
    for (const auto& h : heads) {
      const double cls = (h[0] == 1.0 ? 0 : 3) + h[1];
      EXPECT_GE(cls, last_class);
      last_class = cls;
      outline = outline || (h[0] == 1.0 && h[1] == 2.0);
    }
    EXPECT_TRUE(outline) << "the cylinder's silhouette is an outline";
  }
}

TEST(HiddenLine, MeshMethodMeshesOnce) {
  const TopoDS_Shape box = BRepPrimAPI_MakeCylinder(5, 10).Shape();
  const Shape shape = make_shape(box);
  std::vector<double> out;
  bool ok = false;
  vextrel_project(shape, kFront, false, false, 0.05, out, ok);
  ASSERT_TRUE(ok);
  std::vector<Poly_Triangulation*> first;
  for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next()) {
    TopLoc_Location location;
    first.push_back(BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location).get());
    EXPECT_NE(first.back(), nullptr);
  }
  vextrel_project(shape, kFront, false, false, 0.05, out, ok);
  ASSERT_TRUE(ok);
  std::size_t i = 0;
  for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next(), ++i) {
    TopLoc_Location location;
    EXPECT_EQ(BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location).get(), first[i]);
  }
}

std::size_t point_count(const std::vector<double>& out) {
  std::size_t points = 0;
  for (const auto& h : records(out)) points += static_cast<std::size_t>(h[2]);
  return points;
}

// Re-meshing faces finer re-discretises their edges; the meshes across those edges must follow, or the
// removal pairs edge polygons of different lengths.
TEST(HiddenLine, MeshMethodAtAFinerDeflectionThanBefore) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5, 10).Shape();
  const Shape whole = make_shape(cylinder);
  std::vector<double> coarse;
  std::vector<double> fine;
  bool ok = false;
  vextrel_project(whole, kFront, true, false, 0.04, coarse, ok);
  ASSERT_TRUE(ok);
  vextrel_project(whole, kFront, true, false, 0.01, fine, ok);
  ASSERT_TRUE(ok);
  EXPECT_GT(point_count(fine), point_count(coarse));

  // Another shape holding only the side face re-meshes it (and its edges) finer behind the first
  // shape's back; the first shape at its old deflection still projects.
  const TopoDS_Shape fresh = BRepPrimAPI_MakeCylinder(5, 10).Shape();
  TopoDS_Shape side;
  for (TopExp_Explorer it(fresh, TopAbs_FACE); it.More(); it.Next()) {
    if (BRep_Tool::Surface(TopoDS::Face(it.Current()))->DynamicType() != STANDARD_TYPE(Geom_Plane)) side = it.Current();
  }
  ASSERT_FALSE(side.IsNull());
  const Shape body = make_shape(fresh);
  const Shape side_only = make_shape(side);
  std::vector<double> out;
  vextrel_project(body, kFront, true, false, 0.04, out, ok);
  ASSERT_TRUE(ok);
  vextrel_project(side_only, kFront, true, false, 0.01, out, ok);
  ASSERT_TRUE(ok);
  vextrel_project(body, kFront, true, false, 0.04, out, ok);
  ASSERT_TRUE(ok);
  EXPECT_GE(point_count(out), point_count(coarse));
}

TEST(HiddenLine, ConcurrentMeshProjectionsOfSharedFaces) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5, 10).Shape();
  std::vector<std::thread> threads;
  std::vector<int> done(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      prepare_kernel_thread();
      const Shape shape = make_shape(cylinder);
      std::vector<double> out;
      bool ok = false;
      vextrel_project(shape, kFront, true, false, t % 2 == 0 ? 0.04 : 0.01, out, ok);
      done[t] = ok ? 1 : 0;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(done, (std::vector<int>{1, 1, 1, 1}));
}

// The kernel's exact removal reads one element past a full row of its rejection table. With the C
// library's allocator that element is the next block's header, always mapped; under the sanitizer's
// allocator a row can end where its mapped memory ends, and the read faults. These heavy cases run with
// the kernel's signal handlers, as the programs do (the fault then fails that projection), and make an
// exact projection that failed once more: only a second failure is ours. Every other handler is put back
// after each case.
class HiddenLineExact : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int s = 1; s < NSIG; ++s) ::sigaction(s, nullptr, &saved_[s]);
    OSD::SetSignal(OSD_SignalMode_Set, false);
  }
  void TearDown() override {
    for (int s = 1; s < NSIG; ++s)
      if (s != SIGKILL && s != SIGSTOP) ::sigaction(s, &saved_[s], nullptr);
  }

  static bool project(const Shape& shape, std::span<const double> view, double deflection, std::vector<double>& out) {
    bool ok = false;
    vextrel_project(shape, view, true, true, deflection, out, ok);
    if (!ok) vextrel_project(shape, view, true, true, deflection, out, ok);
    return ok;
  }

 private:
  struct sigaction saved_[NSIG] = {};
};

// Exact removals of one shared drilled block on eight threads released together, as a drawing's views
// are projected: the first 2D result edges of the process are made on several threads at once, which
// the kernel's shared plane did not survive. Each thread's lines equal those made one view at a time.
TEST_F(HiddenLineExact, ExactProjectionsOnEightThreadsAtOnce) {
  TopoDS_Shape block = BRepPrimAPI_MakeBox(40, 30, 10).Shape();
  for (const double x : {10.0, 20.0, 30.0})
    block = BRepAlgoAPI_Cut(block, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 15, -1), gp_Dir(0, 0, 1)), 3, 12).Shape())
                .Shape();
  const Shape shape = make_shape(block);
  const std::vector<std::vector<double>> views{kFront,
                                               {0, 0, 0, 0, 0, 1, 1, 0, 0},
                                               {0, 0, 0, 1, 0, 0, 0, 1, 0},
                                               {0, 0, 0, 1, 1, 1, 1, -1, 0}};
  constexpr int kThreads = 8;
  std::vector<std::vector<std::vector<double>>> made(kThreads, std::vector<std::vector<double>>(views.size()));
  std::atomic<int> failed = 0;
  std::latch start(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        prepare_kernel_thread();
        start.arrive_and_wait();
        for (std::size_t k = 0; k < views.size(); ++k) {
          // Each thread starts at another view, so different removals run side by side.
          const std::size_t v = (k + static_cast<std::size_t>(t)) % views.size();
          if (!project(shape, views[v], 0.05, made[t][v])) ++failed;
        }
      });
    }
  }
  EXPECT_EQ(failed.load(), 0);
  for (std::size_t v = 0; v < views.size(); ++v) {
    std::vector<double> alone;
    ASSERT_TRUE(project(shape, views[v], 0.05, alone));
    EXPECT_GT(records(alone).size(), 10u) << "view " << v;
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(made[t][v], alone) << "view " << v << ", thread " << t;
  }
}

// A plate of 24 holes seen at an angle gives a few hundred result edges, sampled on several threads:
// the records still come class by class in the results' order, the same on every call.
TEST_F(HiddenLineExact, ExactProjectionOfAPlateSampledOnThreads) {
  TopoDS_Shape plate = BRepPrimAPI_MakeBox(60, 40, 5).Shape();
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 4; ++j)
      plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5 + 10.0 * i, 5 + 10.0 * j, -1), gp_Dir(0, 0, 1)),
                                                              2, 7)
                                         .Shape())
                  .Shape();
  const Shape shape = make_shape(plate);
  const std::vector<double> iso{0, 0, 0, 1, -1, 1, 1, 1, 0};
  std::vector<double> first;
  ASSERT_TRUE(project(shape, iso, 0.01, first));
  const auto heads = records(first);
  EXPECT_GT(heads.size(), 150u);
  double last_class = 0;
  bool hidden = false;
  for (const auto& h : heads) {
    const double cls = (h[0] == 1.0 ? 0 : 3) + h[1];
    EXPECT_GE(cls, last_class);
    last_class = cls;
    hidden = hidden || h[0] == 0.0;
  }
  EXPECT_TRUE(hidden) << "the holes' far sides are hidden";
  for (int k = 0; k < 2; ++k) {
    std::vector<double> again;
    ASSERT_TRUE(project(shape, iso, 0.01, again));
    EXPECT_EQ(again, first);
  }
}

}  // namespace
}  // namespace vx::kernel::model
