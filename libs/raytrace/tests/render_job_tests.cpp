/*
 * Checks a render from its settings to its file: size limits and texts, the job on the processor
 * and on the graphics card, the final PNG and the canvas preview. A collected scene is prepared
 * through a TraceSceneCache for a device, then rendered pass by pass. A sink takes the progress of
 * a job, and an atomic flag can stop it. The graphics card tests need a context and give way
 * through VX_NO_GPU when there is none.
 */
#include "raytrace/render_job.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "pennox/i18n/text.hpp"
#include "scenes.hpp"

namespace vx::raytrace {
namespace {

// Escaped UTF-8 bytes, so the comparisons do not hang on the encoding the compiler assumes for
// this file.
const std::string SEP = " \xC2\xB7 ";
const std::string TIMES = " \xC3\x97 ";

CollectedScene small_scene() {
  auto m = std::make_shared<SceneMesh>();
  testing::add_box(*m, {-1, -1, 0}, {1, 1, 1});
  doc::Appearance a;
  a.finish = doc::Finish::Plastic;
  a.color = {0.8f, 0.2f, 0.2f};
  return *collect_scene(m, {0}, {}, {a}, {});
}

TraceSettings studio() {
  doc::RenderSettings r;
  return trace_settings_from_render_settings(r);
}

RenderCamera camera() { return RenderCamera{{0, -6, 3}, {0, 0, 0.5f}, {0, 0, 1}, 0.7f, 0, false}; }

class CountingSink final : public ProgressSink {
 public:
  void report(std::string_view text, bool has_fraction, float fraction) override {
    // Copied, because the view need not outlive the call.
    texts.emplace_back(text);
    // -1 stands for a report without a fraction, so a test can look for the sign.
    fractions.push_back(has_fraction ? fraction : -1);
  }
  std::vector<std::string> texts;
  std::vector<float> fractions;
};

TEST(RenderSizes, ClampsOfTheRenderStart) {
  EXPECT_EQ(clamp_render_size(5000, 10, 0), (RenderSize{4000, 16, 1}));
  EXPECT_EQ(clamp_render_size(800, 600, 25000), (RenderSize{800, 600, 20000}));
}

TEST(RenderTexts, ProgressLineAndTitle) {
  i18n::LanguageScope english(true);
  // One pass of four took 1 s, so the three that remain take about 3 s.
  EXPECT_EQ(progress_line(1, 4, 16, 9, 1.0), "Pass 1/4" + SEP + "16" + TIMES + "9" + SEP + "about 3 s");
  EXPECT_EQ(render_title("/tmp/out/bracket.png"), "Rendering bracket.png");
  i18n::LanguageScope french(false);
  // With no pass done there is no pace to measure: the estimate becomes a huge but finite number
  // instead of an infinity or NaN.
  EXPECT_EQ(progress_line(0, 0, 16, 9, 2.0), "Passe 0/0" + SEP + "16" + TIMES + "9" + SEP + "reste environ 2000000 s");
  EXPECT_EQ(render_title("/tmp/out/"), "Rendu de ");
}

// The seconds to the nearest whole, a half to the even one beside it.
TEST(RenderTexts, TheSummaryRoundsItsSecondsHalvesToEven) {
  // 0.5, 1.5 and 2.5 are exact in a float, so these are true halves; 2.5 tells the rule apart from
  // rounding halves up, which would show 3.
  const std::pair<float, const char*> cases[] = {{0.5f, "0"}, {1.5f, "2"}, {2.5f, "2"}, {3.49f, "3"}, {3.51f, "4"}};
  for (const auto& [seconds, shown] : cases)
    EXPECT_EQ(render_summary(300, 20, 2, seconds, "CPU"),
              "300" + TIMES + "20" + SEP + "2 passes" + SEP + shown + " s" + SEP + "CPU")
        << seconds;
}

TEST(RenderTexts, TheJobSinkHandsEachReportToTheSlotUnchanged) {
  auto progress = jobs::new_job_progress();
  JobProgressSink sink(progress);
  sink.report("Rendu 3/8", true, 0.375f);
  EXPECT_EQ(progress->read(), (jobs::ProgressState{"Rendu 3/8", 0.375f}));
  // The 0.9 must not show through: without has_fraction the slot holds nullopt.
  sink.report("Denoise", false, 0.9f);
  EXPECT_EQ(progress->read(), (jobs::ProgressState{"Denoise", std::nullopt}));
}

TEST(RenderShots, ThumbnailsAreAtMost240Wide) {
  std::vector<std::uint8_t> px(480 * 100 * 4);
  // Red is half the column, 0 to 239, so it fits a byte and tells which column a thumbnail pixel
  // was sampled from.
  for (std::size_t i = 0; i < px.size(); i += 4) px[i] = static_cast<std::uint8_t>((i / 4) % 480 / 2);
  RenderShot s = make_render_shot("a.png", "info", px, 480, 100);
  EXPECT_EQ(s.thumbnail_width, 240u);
  EXPECT_EQ(s.thumbnail_height, 50u);
  EXPECT_EQ(s.thumbnail[(10 * 240 + 100) * 4], 100);  // column 100 samples image column 200
  RenderShot small = make_render_shot("b.png", "info", std::vector<std::uint8_t>(10 * 5 * 4, 9), 10, 5);
  EXPECT_EQ(small.thumbnail_width, 10u);
  EXPECT_EQ(small.thumbnail_height, 5u);
  EXPECT_EQ(small.path, "b.png");
}

TEST(RunRenderJob, ProcessorPathReportsEveryPassAndCancels) {
  TraceSceneCache cache;
  PreparedScene p = prepare_trace_scene(cache, small_scene(), ComputeDevice::Processor);
  CountingSink sink;
  std::atomic<bool> cancel{false};
  i18n::LanguageScope english(true);
  auto image = run_render_job(p, studio(), camera(), {20, 10, 3}, sink, cancel);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixels.size(), 20u * 10 * 4);
  EXPECT_EQ(image->device, "CPU" + SEP + std::to_string(processor_count()) + " threads");
  ASSERT_EQ(sink.texts.size(), 3u);
  // rfind from position 0 is a prefix test; the rest of the line holds a time estimate that can
  // differ from run to run.
  EXPECT_EQ(sink.texts[2].rfind("CPU" + SEP + "Pass 3/3" + SEP + "20" + TIMES + "10", 0), 0u);
  EXPECT_FLOAT_EQ(sink.fractions[0], 1.0f / 3);
  cancel = true;
  EXPECT_FALSE(run_render_job(p, studio(), camera(), {20, 10, 3}, sink, cancel));
}

TEST(RunRenderJob, GraphicsCardPathOnMesa) {
  auto gpu = gpu_context(GpuOptions{.allow_software = true});
  if (!gpu) VX_NO_GPU("no EGL device: " << gpu.error());
  TraceSceneCache cache;
  PreparedScene p = prepare_trace_scene(cache, small_scene(), ComputeDevice::Auto, [&] { return *gpu; });
  ASSERT_TRUE(p.gpu_scene);
  CountingSink sink;
  std::atomic<bool> cancel{false};
  auto image = run_render_job(p, studio(), camera(), {24, 16, 2}, sink, cancel);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixels.size(), 24u * 16 * 4);
  EXPECT_EQ(image->device, "GPU" + SEP + gpu_adapter_name(**gpu));
  ASSERT_EQ(sink.texts.size(), 2u);
  // Only the prefix is compared, because this test sets no language and the words after it depend
  // on one.
  EXPECT_EQ(sink.texts[0].rfind("GPU" + SEP, 0), 0u);
  // The same picture as the processor's, within the noise of two passes.
  PreparedScene cpu_only = prepare_trace_scene(cache, small_scene(), ComputeDevice::Processor);
  auto cpu = run_render_job(cpu_only, studio(), camera(), {24, 16, 2}, sink, cancel);
  double diff = 0;
  // Signed differences are summed, so noise can cancel: over 24 x 16 x 4 = 1536 bytes the total
  // must stay below 3072 either way.
  for (std::size_t i = 0; i < cpu->pixels.size(); ++i) diff += double(image->pixels[i]) - double(cpu->pixels[i]);
  EXPECT_LT(std::fabs(diff) / static_cast<double>(cpu->pixels.size()), 2.0);
}

TEST(RunRenderJob, AGraphicsCardFailureFallsBackToTheProcessorAndSaysSo) {
  auto gpu = gpu_context(GpuOptions{.allow_software = true});
  if (!gpu) VX_NO_GPU("no EGL device: " << gpu.error());
  TraceSceneCache cache;
  PreparedScene p = prepare_trace_scene(cache, small_scene(), ComputeDevice::Auto, [&] { return *gpu; });
  ASSERT_TRUE(p.gpu_scene);
  // Marked lost after the upload, so preparation has succeeded and the failure meets the render
  // itself.
  mark_gpu_lost(**gpu, "perte simulee");
  CountingSink sink;
  std::atomic<bool> cancel{false};
  i18n::LanguageScope english(true);
  auto image = run_render_job(p, studio(), camera(), {16, 16, 2}, sink, cancel);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->device.rfind("CPU" + SEP, 0), 0u);
  // One notice and two processor passes: the fallback renders the full number of passes.
  ASSERT_EQ(sink.texts.size(), 3u);
  EXPECT_EQ(sink.texts[0], "GPU failed: rendering on the processor (perte simulee)");
  EXPECT_LT(sink.fractions[0], 0);
  EXPECT_EQ(check_gpu_lost(**gpu), "perte simulee");
  // A lost context is no longer offered to later renders.
  TraceSceneCache fresh;
  EXPECT_FALSE(prepare_trace_scene(fresh, small_scene(), ComputeDevice::Auto, [&] { return *gpu; }).gpu);
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(FinalRender, WritesThePngAndMakesAGalleryEntry) {
  std::string dir_pattern = (std::filesystem::temp_directory_path() / "vx-render-XXXXXX").string();
  // mkdtemp overwrites the X letters in place, so it needs the string's own writable buffer.
  std::filesystem::path dir = mkdtemp(dir_pattern.data());
  i18n::LanguageScope english(true);
  RenderJobInput in{small_scene(), studio(), (dir / "out.png").string(), camera(), std::make_shared<TraceSceneCache>(),
                    32, 16, 2, ComputeDevice::Processor};
  CountingSink sink;
  std::atomic<bool> cancel{false};
  RenderOutcome outcome = run_final_render(in, sink, cancel);
  // The message after << is evaluated only when the assertion fails; otherwise std::get would
  // throw on an outcome that holds a shot.
  ASSERT_TRUE(std::holds_alternative<RenderShot>(outcome)) << std::get<std::string>(outcome);
  const RenderShot& shot = std::get<RenderShot>(outcome);
  EXPECT_EQ(shot.path, (dir / "out.png").string());
  EXPECT_EQ(shot.info.rfind("32" + TIMES + "16" + SEP + "2 passes" + SEP, 0), 0u) << shot.info;
  EXPECT_NE(shot.info.find(" s" + SEP + "CPU" + SEP), std::string::npos) << shot.info;
  EXPECT_EQ(sink.texts.front(), "Preparing the scene");
  std::vector<std::uint8_t> file = read_file(dir / "out.png");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
  EXPECT_EQ(image.width, 32u);
  EXPECT_EQ(image.height, 16u);
  // Only the header was read. png_image_finish_read, which would release libpng's state, is not
  // called here, so the state is freed by hand.
  png_image_free(&image);
  // Written beside and renamed: nothing else is left in the folder, and a second render replaces it.
  outcome = run_final_render(in, sink, cancel);
  ASSERT_TRUE(std::holds_alternative<RenderShot>(outcome));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"out.png"});
  // A path that is not a regular file (a folder, a FIFO) is refused and left as it was.
  std::filesystem::create_directory(dir / "taken.png");
  // Opening a FIFO for writing normally blocks until a reader comes, so a render that opened it
  // would hang the test rather than fail it.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  for (const char* name : {"taken.png", "pipe.png"}) {
    in.output_path = (dir / name).string();
    outcome = run_final_render(in, sink, cancel);
    ASSERT_TRUE(std::holds_alternative<std::string>(outcome)) << name;
    EXPECT_EQ(std::get<std::string>(outcome), in.output_path + " is not a regular file");
    EXPECT_FALSE(std::filesystem::exists(in.output_path + ".tmp")) << name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.png"));
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe.png"));
  // A link to an image replaces the image it names.
  std::filesystem::create_symlink(dir / "out.png", dir / "link.png");
  std::filesystem::remove(dir / "out.png");
  // The temporary stream closes the file at the end of the statement. Its 3 bytes let the size
  // check below tell a replaced file from an untouched one.
  std::ofstream(dir / "out.png") << "old";
  in.output_path = (dir / "link.png").string();
  ASSERT_TRUE(std::holds_alternative<RenderShot>(run_final_render(in, sink, cancel)));
  // A rename onto the link itself would turn it into a plain file, so both the link and its target
  // are checked.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.png"));
  EXPECT_GT(std::filesystem::file_size(dir / "out.png"), 3u);

  in.output_path = (dir / "missing" / "out.png").string();
  outcome = run_final_render(in, sink, cancel);
  ASSERT_TRUE(std::holds_alternative<std::string>(outcome));
  EXPECT_EQ(std::get<std::string>(outcome), "cannot write " + in.output_path + ": folder not found");
  cancel = true;
  outcome = run_final_render(in, sink, cancel);
  // The output path still names the missing folder, so this also fixes the order: cancellation is
  // reported ahead of the folder error.
  EXPECT_EQ(std::get<std::string>(outcome), "Render cancelled");
  std::filesystem::remove_all(dir);
}

TEST(CanvasRender, ImagesAreDueForTheFirstTwoPassesTheLastAndThenSpacedOut) {
  struct Case {
    std::uint32_t passes;
    double since, cost;
    bool due;
  };
  // From the third pass on, the time since the last image must reach both 0.25 s and three times
  // the cost of an image: 0.24 s is too short even at a cost of 0.01 s, and pass 1999 at a cost of
  // 5 s would wait 15 s. The first two passes and the last ignore the clock.
  const Case cases[] = {
      {1, 0.0, 0.0, true},      {2, 0.0, 0.0, true},     {3, 0.0, 0.0, false},     // the third waits
      {3, 0.25, 0.0, true},     {4, 0.24, 0.01, false},  {4, 0.3, 0.2, false},     // 3 x 0.2 = 0.6 s
      {4, 0.61, 0.2, true},     {2000, 0.0, 5.0, true},  {1999, 0.1, 5.0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(canvas_image_due(c.passes, 2000, c.since, c.cost), c.due)
        << c.passes << " passes, " << c.since << " s since, " << c.cost << " s cost";
}

TEST(CanvasRender, PublishesTheFirstPassesAndTheLast) {
  TraceSceneCache cache;
  std::atomic<bool> cancel{false};
  std::vector<std::uint32_t> published;
  run_canvas_render(cache, small_scene(), studio(), camera(), 12, 8, ComputeDevice::Processor, cancel,
                    [&](CanvasImage img) {
                      EXPECT_EQ(img.pixels->size(), 12u * 8 * 4);
                      published.push_back(img.passes);
                      return true;
                    }, shared_gpu_context, 6);
  // Passes 1, 2 and 6 are certain; the ones between depend on timing, so only the ends are
  // checked.
  ASSERT_GE(published.size(), 3u);
  EXPECT_EQ((std::vector<std::uint32_t>(published.begin(), published.begin() + 2)), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(published.back(), 6u);
  // A listener that goes away ends the loop.
  int calls = 0;
  // On the first call 1 < 2 keeps the loop going; on the second 2 < 2 is false and stops it, short
  // of the 6 passes asked for.
  run_canvas_render(cache, small_scene(), studio(), camera(), 12, 8, ComputeDevice::Processor, cancel,
                    [&](CanvasImage) { return ++calls < 2; }, shared_gpu_context, 6);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace vx::raytrace
