#pragma once
// What the window tests share: the program started under the suite's private X server, its control
// client, the widget registry, pixels of the last frame, the pointer and keys as a person uses them.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control/client.hpp"
#include "render/projection.hpp"
#include "testing/temp_folder.hpp"
#include "x_session.hpp"

namespace vx::window_tests {

using namespace std::chrono_literals;
using Json = control::Json;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = control::Json;

// Each run its own port, so that window tests of several checkouts can run at once; VX_WINDOW_TEST_PORT
// chooses one.
inline std::string test_port() {
  if (const char* chosen = std::getenv("VX_WINDOW_TEST_PORT"); chosen && *chosen) return chosen;
  return std::to_string(40000 + static_cast<int>(::getpid()) % 20000);
}

inline std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "#" << std::hex << (c.r << 16 | c.g << 8 | c.b) << std::dec;
}
inline Rgb hex(unsigned v) {
  return {static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  Rgb at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

inline std::optional<Picture> read_png(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  Picture p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return std::nullopt;
  return p;
}

struct Widget {
  std::string role, label;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool selected = false;
  float cx() const { return 0.5f * (x0 + x1); }
  float cy() const { return 0.5f * (y0 + y1); }
};

// The close is logged, then only the exit's own lines (the session's closing) come before the last one.
inline void expect_log_ends(const std::vector<std::string>& lines, const std::string& closing,
                            const std::string& last) {
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines.back().find(last), std::string::npos) << lines.back();
  std::size_t at = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(closing) != std::string::npos) at = i;
  ASSERT_LT(at, lines.size()) << closing;
  for (std::size_t i = at + 1; i + 1 < lines.size(); ++i)
    EXPECT_NE(lines[i].find("[Session]"), std::string::npos) << lines[i];
}

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    missing_.clear();
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!find_program(tool)) missing_ += std::string(missing_.empty() ? "" : ", ") + tool;
    if (!missing_.empty()) return;
    server_ = start_xvfb(20s);
  }
  static void TearDownTestSuite() {
    if (server_) kill_child(server_->child);
    server_.reset();
  }

  void SetUp() override {
    ASSERT_TRUE(missing_.empty()) << "the window tests need " << missing_ << ": run scripts/install-deps.sh";
    ASSERT_TRUE(server_) << "Xvfb did not start";
    ::setenv("HOME", home_.path().c_str(), 1);  // where the control client finds the window
  }
  void TearDown() override { kill_child(app_); }

  fs::path config() const { return home_.path() / ".config" / "vextrel"; }

  std::vector<std::string> env() const {
    std::vector<std::string> out{"DISPLAY=" + server_->display,
                                 "HOME=" + home_.path().string(),
                                 "LIBGL_ALWAYS_SOFTWARE=1",
                                 "VEXTREL_NO_UPDATE=1",
                                 "VEXTREL_MCP_PORT=" + test_port(),
                                 "VEXTREL_UI_DEBUG=1",
                                 "WAYLAND_DISPLAY"};
    out.insert(out.end(), extra_env_.begin(), extra_env_.end());
    return out;
  }

  // Starts the program and waits until it answers and has drawn its first frames.
  void start(const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv{VX_VEXTREL_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    app_ = spawn(argv, env(), (home_.path() / "stderr.txt").string());
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < until) {
      if (auto answer = call("ui_debug", Json::object()); answer && (*answer)["frame"].get<std::uint64_t>() >= 2) {
        window_ = find_window();
        if (window_) {
          (void)xdotool(server_->display, {"windowfocus", "--sync", std::to_string(*window_)});
          return;
        }
      }
      ASSERT_FALSE(wait_exit(app_, 0ms)) << "the window program ended: " << read_text(home_.path() / "stderr.txt");
      std::this_thread::sleep_for(200ms);
    }
    FAIL() << "the window program did not answer within 120 s";
  }

  std::optional<unsigned long> find_window() const {
    const auto out = xdotool(server_->display, {"search", "--name", "Vextrel"});
    if (!out || out->empty()) return std::nullopt;
    return std::stoul(*out);
  }

  std::expected<Json, std::string> call(const std::string& tool, const Json& args) {
    auto connection = control::connect_to_window();
    if (!connection) return std::unexpected(connection.error());
    return control::send_request(*connection, tool, args);
  }

  std::vector<Widget> widgets(const std::string& prefix = "") {
    std::vector<Widget> out;
    auto answer = call("ui_debug", {{"prefix", prefix}});
    if (!answer) return out;
    for (const Json& w : (*answer)["widgets"]) {
      const Json& r = w["rect"];
      out.push_back({w["role"].get<std::string>(), w["label"].get<std::string>(), r[0].get<float>(), r[1].get<float>(),
                     r[2].get<float>(), r[3].get<float>(), w["selected"].get<bool>()});
    }
    return out;
  }
  std::optional<Widget> widget(const std::string& role, const std::string& label) {
    for (const Widget& w : widgets(label))
      if (w.role == role && w.label == label) return w;
    return std::nullopt;
  }
  // Bounded: the frame after an action may be a few frames away.
  std::optional<Widget> wait_widget(const std::string& role, const std::string& label) {
    for (int i = 0; i < 100; ++i) {
      if (auto w = widget(role, label)) return w;
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

  // Where a model point shows in the widget's rectangle, seen with the part view's camera as
  // get_ui_state gives it (angles in degrees).
  std::array<float, 2> project_in(const Widget& view, std::array<float, 3> p) {
    const Json c = call("get_ui_state", Json::object()).value_or(Json::object())["camera"];
    render::OrbitCamera camera;
    camera.yaw = float(c["yaw"].get<double>() * M_PI / 180.0);
    camera.pitch = float(c["pitch"].get<double>() * M_PI / 180.0);
    camera.distance = float(c["distance"].get<double>());
    for (int k = 0; k < 3; ++k) camera.target[k] = float(c["target"][k].get<double>());
    camera.orthographic = c["orthographic"].get<bool>();
    return render::project_point(camera, {view.x0, view.y0, view.x1 - view.x0, view.y1 - view.y0}, p);
  }

  // The widget once it stands still: a new window is measured and placed over its first frames.
  std::optional<Widget> settled_widget(const std::string& role, const std::string& label) {
    auto last = wait_widget(role, label);
    for (int i = 0; last && i < 50; ++i) {
      std::this_thread::sleep_for(100ms);
      auto now = widget(role, label);
      if (now && now->x0 == last->x0 && now->y0 == last->y0 && now->x1 == last->x1 && now->y1 == last->y1) return now;
      last = now;
    }
    return last;
  }

  // The window turned into a phone (the tablet toggle, then 400 x 800) and the named cell of its bottom
  // bar once it stands still.
  std::optional<Widget> phone_cell(const std::string& label) {
    const auto tablet = wait_widget("toggle", "t-tablet");
    if (!tablet) return std::nullopt;
    click(*tablet);
    if (!xdotool(server_->display, {"windowsize", "--sync", std::to_string(*window_), "400", "800"})) return std::nullopt;
    if (!wait_widget("phone-nav", label)) return std::nullopt;
    return settled_widget("phone-nav", label);
  }

  std::optional<Picture> picture() {
    const fs::path path = home_.path() / "frame.png";
    if (!call("ui_debug", {{"png", path.string()}})) return std::nullopt;
    return read_png(path);
  }
  // Waits until the pixel shows the colour (frames follow the actions a little later).
  Rgb wait_pixel(int x, int y, Rgb expected) {
    Rgb seen;
    for (int i = 0; i < 100; ++i) {
      if (auto p = picture()) {
        seen = p->at(x, y);
        if (seen == expected) return seen;
      }
      std::this_thread::sleep_for(50ms);
    }
    return seen;
  }

  // As a hand does: the pointer comes to rest over the target, then the button goes down and up.
  void click(float x, float y) {
    ASSERT_TRUE(xdotool(server_->display, {"mousemove", "--window", std::to_string(*window_), std::to_string(int(x)),
                                           std::to_string(int(y))}));
    std::this_thread::sleep_for(150ms);
    ASSERT_TRUE(xdotool(server_->display, {"click", "1"}));
  }
  void click(const Widget& w) { click(w.cx(), w.cy()); }
  // A click with Ctrl held, as one adds to a selection.
  void ctrl_click(float x, float y) {
    ASSERT_TRUE(xdotool(server_->display, {"mousemove", "--window", std::to_string(*window_), std::to_string(int(x)),
                                           std::to_string(int(y))}));
    std::this_thread::sleep_for(150ms);
    ASSERT_TRUE(xdotool(server_->display, {"keydown", "ctrl"}));
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(xdotool(server_->display, {"click", "1"}));
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(xdotool(server_->display, {"keyup", "ctrl"}));
  }
  // A press at (x, y), a move in steps to (x + dx, y + dy), a release: as a hand drags.
  void drag(float x, float y, float dx, float dy) {
    const std::string win = std::to_string(*window_);
    ASSERT_TRUE(xdotool(server_->display, {"mousemove", "--window", win, std::to_string(int(x)), std::to_string(int(y))}));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(xdotool(server_->display, {"mousedown", "1"}));
    for (int k = 1; k <= 8; ++k) {
      std::this_thread::sleep_for(60ms);
      ASSERT_TRUE(xdotool(server_->display, {"mousemove", "--window", win, std::to_string(int(x + dx * k / 8)),
                                             std::to_string(int(y + dy * k / 8))}));
    }
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(xdotool(server_->display, {"mouseup", "1"}));
  }
  void key(const std::string& chord) { ASSERT_TRUE(xdotool(server_->display, {"key", chord})); }

  std::string title() const {
    const auto out = xdotool(server_->display, {"getwindowname", std::to_string(*window_)});
    return out ? out->substr(0, out->find('\n')) : "";
  }
  std::string wait_title(const std::string& expected) const {
    std::string seen;
    for (int i = 0; i < 100 && (seen = title()) != expected; ++i) std::this_thread::sleep_for(50ms);
    return seen;
  }

  // Closes the window as a window manager would; the exit status.
  std::optional<int> close() {
    EXPECT_TRUE(request_close(server_->display, *window_));
    return wait_exit(app_, 60s);
  }

  std::vector<std::string> log_lines() const {
    std::vector<std::string> lines;
    for (const auto& entry : fs::directory_iterator(config() / "logs")) {
      std::istringstream in(read_text(entry.path()));
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    return lines;
  }

  static inline std::string missing_;
  static inline std::optional<XServer> server_;
  testing::TempFolder home_;
  std::vector<std::string> extra_env_;  // more NAME=value entries for the program, set before start()
  Child app_;
  std::optional<unsigned long> window_;
};

}  // namespace vx::window_tests
