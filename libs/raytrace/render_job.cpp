/*
 * Runs renders from a prepared scene to pixels, either once for a file or repeatedly for the
 * canvas. Both roads try the graphics card first and restart on the processor when it fails,
 * without mixing passes from the two. A final render goes through target check, scene preparation,
 * tracing, PNG encoding and file write in that order, and builds its gallery entry last.
 * Cancellation travels through one atomic flag handed down to the tracers, and it ends a render
 * without an image rather than with an error.
 */
#include "raytrace/render_job.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "pennox/i18n/text.hpp"
#include "pennox/posix/fd.hpp"
#include "pennox/posix/atomic_write.hpp"
#include "pennox/posix/write_target.hpp"
#include "raytrace/cpu_tracer.hpp"
#include "raytrace/png_writer.hpp"

namespace vx::raytrace {

namespace {

constexpr std::string_view SEP = " \xC2\xB7 ";    // space, middle dot, space
constexpr std::string_view TIMES = " \xC3\x97 ";  // space, multiplication sign, space

using Clock = std::chrono::steady_clock;

// The steady clock is used so that a change of the system time cannot distort durations or
// estimates.
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string cpu_device(unsigned threads) {
  return fmt::format("CPU{}{} {}", SEP, threads, i18n::ui("fils", "threads"));
}

std::string gpu_device(const GpuContext& c) { return fmt::format("GPU{}{}", SEP, gpu_adapter_name(c)); }

// Written as every file of ours is, beside the path and renamed over it, following a symbolic link: an
// interrupted render never leaves a cut image in place of an earlier one.
std::optional<std::string> write_whole_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // An empty result means success; a string carries the error text for the user.
  if (auto written = posix::write_file_atomically(text, path); !written)
    return posix::write_error_text(path, written.error());
  return std::nullopt;
}

}  // namespace

void JobProgressSink::report(std::string_view text, bool has_fraction, float fraction) {
  // Without has_fraction the number is dropped, so a text-only report cannot pass for 0 percent.
  jobs::report_job_progress(*progress_, std::string(text), has_fraction ? std::optional<float>(fraction) : std::nullopt);
}

// run_final_render and run_render_job do not apply these limits themselves, so sizes have to be
// clamped before they arrive there. For example 5000 x 10 with 0 passes becomes 4000 x 16 with 1
// pass.
RenderSize clamp_render_size(std::uint64_t width, std::uint64_t height, std::uint32_t passes) {
  return {std::clamp(width, MIN_SIDE, MAX_SIDE), std::clamp(height, MIN_SIDE, MAX_SIDE),
          std::clamp<std::uint32_t>(passes, 1, MAX_PASSES)};
}

unsigned processor_count() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 4 : n;
}

std::string progress_line(std::uint64_t k, std::uint64_t total, std::uint64_t width, std::uint64_t height,
                          double seconds) {
  double f = static_cast<double>(k) / static_cast<double>(total == 0 ? 1 : total);
  // The remaining time assumes that coming passes cost as much as those done: 64 of 256 passes in
  // 30 s gives f = 0.25 and 30 x 0.75 / 0.25 = 90 s. The floor on f avoids a division by zero
  // before the first pass.
  double r = seconds * (1 - f) / std::max(f, 0.000001);
  return fmt::format("{} {}/{}{}{}{}{}{}{} {} s", i18n::ui("Passe", "Pass"), k, total, SEP, width, TIMES, height, SEP,
                     i18n::ui("reste environ", "about"), static_cast<long long>(std::llround(r)));
}

// Width and height must be at least 1, since both lead to divisors in the band split, and
// prepared.scene must be set because the processor road dereferences it.
std::optional<RenderedImage> run_render_job(const PreparedScene& prepared, const TraceSettings& settings,
                                            const RenderCamera& camera, RenderSize size, ProgressSink& progress,
                                            const std::atomic<bool>& cancel) {
  const std::uint64_t width = size.width, height = size.height;
  if (prepared.gpu && prepared.gpu_scene) {
    const Clock::time_point start = Clock::now();
    // m is the largest number of pixels in a band. With a 1 GiB buffer limit the cap of 8388608
    // applies, so a 4000 x 4000 image gets 2097 rows per band and two bands, the second holding
    // the remaining 1903 rows.
    const std::uint64_t m = std::min<std::uint64_t>(gpu_largest_storage_buffer(*prepared.gpu) / 32, 0x800000);
    const std::uint64_t rows_per_band = width > m ? 1 : std::min(m / width, height);
    const std::uint64_t bands = (height + rows_per_band - 1) / rows_per_band;
    const std::uint64_t steps = std::uint64_t{size.passes} * bands;
    std::vector<std::uint8_t> out;
    out.reserve(width * height * 4);
    std::optional<std::string> failure;
    for (std::uint64_t b = 0; b < bands && !failure; ++b) {
      const std::uint64_t first = b * rows_per_band, rows = std::min(height - first, rows_per_band);
      auto band = open_band_render(prepared.gpu, prepared.gpu_scene, settings, camera, width, height, first, rows);
      if (!band) {
        failure = band.error();
        break;
      }
      // A band receives all its passes before the next one opens, so one band's accumulation is
      // needed at a time.
      for (std::uint32_t p = 0; p < size.passes; ++p) {
        auto r = trace_gpu_pass(*band, cancel);
        if (!r) {
          failure = r.error();
          break;
        }
        // A false value inside a successful result means cancelled. It returns at once, so a
        // cancelled render does not start over on the processor.
        if (!*r) return std::nullopt;
        // k counts passes over all bands: with 256 passes, the first pass of the second band is 1
        // x 256 + 0 + 1 = 257.
        const std::uint64_t k = b * size.passes + p + 1;
        progress.report(fmt::format("GPU{}{}", SEP, progress_line(k, steps, width, height, seconds_since(start))), true,
                        static_cast<float>(static_cast<double>(k) / static_cast<double>(steps)));
      }
      if (failure) break;
      auto px = resolve_gpu_band(*band);
      if (!px) {
        failure = px.error();
        break;
      }
      // Bands run from the first row down, so appending them in loop order yields the whole image
      // without reordering.
      out.insert(out.end(), px->begin(), px->end());
    }
    // One failed band discards the finished ones too: the processor renders the full image again,
    // and the result names a single device.
    if (!failure) return RenderedImage{std::move(out), gpu_device(*prepared.gpu)};
    progress.report(fmt::format("{} ({})",
                                i18n::ui("Echec du GPU : calcul sur le processeur", "GPU failed: rendering on the processor"),
                                *failure),
                    false, 0);
  }
  const unsigned threads = processor_count();
  // The clock restarts here so that time lost on the graphics card does not inflate the
  // processor's estimate.
  const Clock::time_point start = Clock::now();
  Accumulation acc = Accumulation::zeroed(width, height);
  for (std::uint32_t i = 1; i <= size.passes; ++i) {
    if (!trace_pass(*prepared.scene, settings, camera, acc, threads, cancel)) return std::nullopt;
    progress.report(fmt::format("CPU{}{}", SEP, progress_line(i, size.passes, width, height, seconds_since(start))),
                    true, static_cast<float>(i) / static_cast<float>(size.passes));
  }
  return RenderedImage{resolve_image(acc, settings, camera), cpu_device(threads)};
}

// Width and height must not be zero, and rgba must hold width x height x 4 bytes, since the copy
// below reads without further checks.
RenderShot make_render_shot(std::string path, std::string info, const std::vector<std::uint8_t>& rgba,
                            std::uint32_t width, std::uint32_t height) {
  RenderShot shot;
  shot.info = std::move(info);
  shot.path = std::move(path);
  // The factor is capped at 1, so narrow images are not enlarged: 1920 x 1080 scales by 0.125 to
  // 240 x 135. A 4000 x 16 image would get a height of 0.96, which floors to 0 and is raised to 1.
  const double scale = std::min(240.0 / width, 1.0);
  shot.thumbnail_width = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::floor(width * scale)));
  shot.thumbnail_height = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::floor(height * scale)));
  shot.thumbnail.resize(std::size_t{shot.thumbnail_width} * shot.thumbnail_height * 4);
  for (std::uint32_t j = 0; j < shot.thumbnail_height; ++j)
    for (std::uint32_t i = 0; i < shot.thumbnail_width; ++i) {
      // Each thumbnail pixel copies one source pixel without averaging; column 100 of 240 reads x
      // = 1920 x 100 / 240 = 800. The product is taken in 64 bits so it cannot overflow.
      std::uint32_t x = std::min<std::uint32_t>(width - 1, static_cast<std::uint32_t>(std::uint64_t{width} * i / shot.thumbnail_width));
      std::uint32_t y = std::min<std::uint32_t>(height - 1, static_cast<std::uint32_t>(std::uint64_t{height} * j / shot.thumbnail_height));
      std::memcpy(&shot.thumbnail[(std::size_t{j} * shot.thumbnail_width + i) * 4], &rgba[(std::size_t{y} * width + x) * 4], 4);
    }
  return shot;
}

std::string render_title(std::string_view output_path) {
  std::string name = std::filesystem::path(output_path).filename().string();
  return fmt::format("{} {}", i18n::ui("Rendu de", "Rendering"), name);
}

RenderOutcome run_final_render(RenderJobInput input, ProgressSink& progress, const std::atomic<bool>& cancel) {
  // Refused before the render's minutes are spent; checked again when the image is written.
  if (auto checked = posix::check_write_target(input.output_path); !checked)
    return posix::write_error_text(input.output_path, checked.error());
  progress.report(i18n::ui("Preparation de la scene", "Preparing the scene"), false, 0);
  TraceSceneCache scratch;
  // Without a shared cache the scene goes into a local one that lives until this call returns.
  TraceSceneCache& cache = input.cache ? *input.cache : scratch;
  PreparedScene prepared = prepare_trace_scene(cache, input.scene, input.device, input.gpu);
  // Started after the preparation, so the time in the summary leaves out building the scene but
  // includes encoding and writing.
  const Clock::time_point start = Clock::now();
  RenderSize size{input.width, input.height, input.passes};
  auto image = run_render_job(prepared, input.settings, input.camera, size, progress, cancel);
  // Returning before the write leaves any earlier image at the path untouched.
  if (!image) return std::string(i18n::ui("Rendu annule", "Render cancelled"));
  const auto w = static_cast<std::uint32_t>(input.width), h = static_cast<std::uint32_t>(input.height);
  auto png = write_png(w, h, image->pixels);
  if (!png) return png.error();
  // The gallery entry is made only once the file is in place, so a failed write yields its error
  // text and no entry.
  if (auto failed = write_whole_file(input.output_path, *png)) return *failed;
  std::string info = render_summary(w, h, input.passes, static_cast<float>(seconds_since(start)), image->device);
  return make_render_shot(input.output_path, std::move(info), image->pixels, w, h);
}

std::string render_summary(std::uint64_t width, std::uint64_t height, std::uint32_t passes, float seconds,
                           std::string_view device) {
  // nearbyint rounds in the current mode, to the nearest with halves to even.
  return fmt::format("{}{}{}{}{} passes{}{} s{}{}", width, TIMES, height, SEP, passes, SEP,
                     static_cast<long long>(std::nearbyint(seconds)), SEP, device);
}

bool canvas_image_due(std::uint32_t passes, std::uint32_t pass_limit, double since_last, double last_cost) {
  // An image that cost 0.2 s makes the next wait 0.6 s, while one that cost 0.01 s waits the
  // minimum of 0.25 s.
  return passes <= 2 || passes == pass_limit || since_last >= std::max(3 * last_cost, 0.25);
}

void run_canvas_render(TraceSceneCache& cache, const CollectedScene& scene, const TraceSettings& settings,
                       const RenderCamera& camera, std::uint64_t width, std::uint64_t height, ComputeDevice device,
                       const std::atomic<bool>& cancel, const std::function<bool(CanvasImage)>& publish,
                       const GpuSource& gpu, std::uint32_t pass_limit) {
  PreparedScene prepared = prepare_trace_scene(cache, scene, device, gpu);
  // Preparation does not look at the flag, so a cancel raised meanwhile takes effect here. An
  // empty scene ends without publishing anything.
  if (prepared.scene->triangles.empty() || cancel.load()) return;
  width = std::max<std::uint64_t>(width, 1);
  height = std::max<std::uint64_t>(height, 1);
  // One processor is left free for the rest of the program; the floor keeps one thread on a
  // single-processor machine.
  const unsigned threads = std::max(processor_count() - 1, 1u);
  std::optional<GpuBandRender> band;
  std::string device_text;
  if (prepared.gpu && prepared.gpu_scene) {
    // The canvas uses one band for the full height. If it cannot be opened, band stays empty and
    // the processor takes over.
    auto b = open_band_render(prepared.gpu, prepared.gpu_scene, settings, camera, width, height, 0, height);
    if (b) {
      band = std::move(*b);
      band->time_target_ms = 12.0;
      device_text = gpu_device(*prepared.gpu);
    }
  }
  std::optional<Accumulation> acc;
  // Keeps exactly one of band and acc in use, which the loop relies on when it picks a tracer.
  // Passes made on the graphics card are lost, so a later image can carry a lower pass count than
  // one already published.
  auto to_processor = [&] {
    band.reset();
    acc = Accumulation::zeroed(width, height);
    device_text = cpu_device(threads);
  };
  if (!band) to_processor();
  Clock::time_point last_publish = Clock::now();
  double last_cost = 0;
  for (;;) {
    std::uint32_t done = band ? band->passes() : acc->passes;
    // Tested before tracing, so a limit of 0 returns without an image. After the last pass the
    // loop comes back here, once that pass has been published.
    if (done >= pass_limit) return;
    if (band) {
      auto r = trace_gpu_pass(*band, cancel);
      if (!r) {
        to_processor();
        continue;
      }
      if (!*r) return;
    } else if (!trace_pass(*prepared.scene, settings, camera, *acc, threads, cancel)) {
      return;
    }
    // Read again because the pass just traced has raised the count.
    done = band ? band->passes() : acc->passes;
    if (!canvas_image_due(done, pass_limit, seconds_since(last_publish), last_cost)) continue;
    const Clock::time_point t = Clock::now();
    std::vector<std::uint8_t> pixels;
    if (band) {
      auto px = resolve_gpu_band(*band);
      if (!px) {
        to_processor();
        continue;
      }
      pixels = std::move(*px);
    } else {
      pixels = resolve_image(*acc, settings, camera);
    }
    CanvasImage image{std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels)), width, height, done,
                      device_text};
    // The cost covers resolving and wrapping the pixels but not publish. A slow listener therefore
    // does not lengthen the wait, and its time counts towards the next interval.
    last_cost = seconds_since(t);
    last_publish = Clock::now();
    if (!publish(std::move(image))) return;
  }
}

}  // namespace vx::raytrace
