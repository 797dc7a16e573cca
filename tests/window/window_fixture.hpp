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
#include "testing/x_session.hpp"

namespace vx::window_tests {

using namespace std::chrono_literals;
using Json = control::Json;

namespace fs = std::filesystem;

// The MCP endpoint's port: 0 lets the system give each program a free one, so that cases side by side
// (and several checkouts) never meet on one; VX_WINDOW_TEST_PORT chooses one. The tests reach the window
// through the control file in their own HOME, never through this port.
inline std::string test_port() {
  if (const char* chosen = std::getenv("VX_WINDOW_TEST_PORT"); chosen && *chosen) return chosen;
  return "0";
}

// How long a wait goes on before the case fails. The waits look at the state they expect, so a loaded
// machine (cases side by side, builds beside them) only makes them slower; VX_WINDOW_TEST_PATIENCE
// (seconds) changes it.
inline std::chrono::milliseconds patience() {
  if (const char* chosen = std::getenv("VX_WINDOW_TEST_PATIENCE"); chosen && *chosen)
    if (const int s = std::atoi(chosen); s > 0) return std::chrono::seconds(s);
  return 60s;
}

// Calls `done` until it holds or `limit` has passed; whether it held. Rounds 20 ms apart: each look is
// a control call, which the program answers between frames.
template <class Done>
bool wait_until(Done&& done, std::chrono::milliseconds limit = patience()) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// A loop bounded by time instead of by a count of rounds: `for (Patience p; p.more();) { ...; poll; }`.
class Patience {
 public:
  explicit Patience(std::chrono::milliseconds limit = patience()) : until_(std::chrono::steady_clock::now() + limit) {}
  bool more() const { return std::chrono::steady_clock::now() < until_; }

 private:
  std::chrono::steady_clock::time_point until_;
};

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
  static void SetUpTestSuite() { start_server(); }
  // The suite's private X server with a screen of that size, once the tools it drives are there.
  static void start_server(const std::string& screen = "1280x800x24") {
    missing_.clear();
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!find_program(tool)) missing_ += std::string(missing_.empty() ? "" : ", ") + tool;
    if (!missing_.empty()) return;
    server_ = start_xvfb(60s, screen);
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
  // The preferences the program reads at its start: `json`, a JSON object's text.
  void write_preferences(const std::string& json) const {
    fs::create_directories(config());
    std::ofstream(config() / "preferences.json") << json;
  }
  // The language the program starts in ("en", "fr").
  void write_language(const std::string& code) const { write_preferences("{\"language\": \"" + code + "\"}"); }
  // English by clicks: the title row's language menu, then its English row.
  void click_english() {
    const auto languages = wait_widget("button", "languages");
    ASSERT_TRUE(languages);
    click(*languages);
    const auto english = wait_widget("menu_check", "English");
    ASSERT_TRUE(english);
    click(*english);
  }
  // The document bar's "+", then its menu's item of that label (a new part, assembly or drawing).
  void click_plus_item(const std::string& item) {
    const auto plus = widget("button", "+");
    ASSERT_TRUE(plus);
    click(*plus);
    const auto entry = wait_widget("menu_item", item);
    ASSERT_TRUE(entry) << item;
    click(*entry);
  }

  std::vector<std::string> env() const {
    std::vector<std::string> out{"DISPLAY=" + server_->display,
                                 "HOME=" + home_.path().string(),
                                 "LIBGL_ALWAYS_SOFTWARE=1",
                                 // Software GL on as many threads as the case counts for in a parallel run.
                                 "LP_NUM_THREADS=2",
                                 "VEXTREL_NO_UPDATE=1",
                                 "VEXTREL_MCP_PORT=" + test_port(),
                                 "VEXTREL_UI_DEBUG=1",
                                 "WAYLAND_DISPLAY"};
    out.insert(out.end(), extra_env_.begin(), extra_env_.end());
    return out;
  }

  // The program the cases start: the build's own, or VX_WINDOW_TEST_PROGRAM's (an older build, to see a
  // case fail where the fault stood).
  static std::string program() {
    if (const char* chosen = std::getenv("VX_WINDOW_TEST_PROGRAM"); chosen && *chosen) return chosen;
    return VX_VEXTREL_EXE;
  }
  // Starts the program and waits until it answers and has drawn its first frames.
  void start(const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv{program()};
    argv.insert(argv.end(), args.begin(), args.end());
    app_ = spawn(argv, env(), (home_.path() / "stderr.txt").string());
    ASSERT_GT(app_.pid, 0) << "the window program did not start: " << app_.failure;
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
    FAIL() << "the window program did not answer within 120 s\n" << unanswered_report();
  }

  // What a start that never answers leaves to read, before the case kills the program and removes its
  // HOME: its standard error, its log, and where each of its threads stands.
  std::string unanswered_report() const {
    std::string out;
    const fs::path err = home_.path() / "stderr.txt";
    out += fs::exists(err) ? "standard error:\n" + read_text(err) + "\n" : "no standard error file\n";
    std::error_code ec;
    if (fs::is_directory(config() / "logs", ec))
      for (const std::string& line : log_lines()) out += "log: " + line + "\n";
    else
      out += "no log folder\n";
    return out + process_report(app_);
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
  // A call's result for a test that goes on with it: a refused or unanswered call fails the test with its
  // reason and gives null (reading the result of a failed call would read whatever the error left there).
  Json answer(const std::string& tool, const Json& args) {
    auto result = call(tool, args);
    if (!result) {
      ADD_FAILURE() << tool << ": " << result.error();
      return Json();
    }
    return std::move(*result);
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
  // The widget once a frame shows it (the frame after an action may be a few frames away), or none
  // when it has not shown within the patience.
  std::optional<Widget> wait_widget(const std::string& role, const std::string& label) {
    std::optional<Widget> found;
    wait_until([&] { return (found = widget(role, label)).has_value(); });
    return found;
  }
  // The first widget of that role whose label ends so, once a frame shows one (tree rows are named by
  // their path), or none within the patience.
  std::optional<Widget> widget_ending(const std::string& role, const std::string& suffix) {
    for (Patience waiting; waiting.more();) {
      for (const Widget& w : widgets())
        if (w.role == role && w.label.ends_with(suffix)) return w;
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }
  // The tree row of the base plane numbered `k` under the part's origin (0 XY, 1 XZ, 2 YZ), the origin
  // opened first when its planes are not listed yet (looked at once, not waited for); none when no origin
  // or no such plane shows within the patience.
  std::optional<Widget> base_plane_row(int k) {
    const auto origin = widget_ending("tree-row", "/datums/origin");
    if (!origin) return std::nullopt;
    const std::string plane = "/datums/origin/" + std::to_string(k);
    bool listed = false;
    for (const Widget& w : widgets()) listed = listed || (w.role == "tree-row" && w.label.ends_with(plane));
    if (!listed) click(*origin);
    const auto row = widget_ending("tree-row", plane);
    return row ? settled_widget("tree-row", row->label) : std::nullopt;
  }
  // A number field clicked to be typed into: a dialog's number opens for typing on the click's release, so
  // the keys wait until it holds the keyboard. Whether it came to hold it.
  bool click_to_type(const Widget& field) {
    click(field);
    return wait_until([&] {
      const auto now = widget(field.role, field.label);
      return now && now->selected;
    });
  }
  // Until the text field has the keyboard (a new dialog gives its field the focus a frame or two after
  // it shows); whether it has.
  bool wait_focused(const std::string& label) { return wait_keyboard("text-field", label); }
  // Until the field of that role holds the keyboard (a drag field opened for typing shows its number field
  // and gives it the focus a frame later); whether it came to hold it.
  bool wait_keyboard(const std::string& role, const std::string& label) {
    return wait_until([&] {
      const auto field = widget(role, label);
      return field && field->selected;
    });
  }
  // Types over the file dialog's name field as a user does (a click in it, Ctrl+A, the text, Enter) once the
  // dialog shows it; whether it showed and took the keys.
  bool answer_file_dialog(const std::string& text) {
    const auto field = wait_widget("text-field", "pennox_file_dialog_name");
    if (!field) return false;
    click(*field);
    (void)wait_focused("pennox_file_dialog_name");
    key("ctrl+a");
    if (!xdotool(server_->display, {"type", text})) return false;
    key("Return");
    return true;
  }
  // Until no frame shows the widget any more; whether it went.
  bool wait_widget_gone(const std::string& role, const std::string& label) {
    return wait_until([&] { return !widget(role, label); });
  }

  // What the window's debugging tool says of its input, without its widgets.
  struct Seen {
    std::uint64_t frame = 0;
    float pointer_x = -1, pointer_y = -1;  // window pixels
    std::uint64_t buttons = 0;             // mouse presses and releases taken
  };
  std::optional<Seen> input_seen() {
    auto answer = call("ui_debug", {{"prefix", "~no widget~"}});
    if (!answer || !answer->contains("pointer")) return std::nullopt;
    const float ppp = answer->value("pixels_per_point", 1.0f);
    return Seen{(*answer)["frame"].get<std::uint64_t>(), (*answer)["pointer"][0].get<float>() * ppp,
                (*answer)["pointer"][1].get<float>() * ppp, (*answer)["buttons_taken"].get<std::uint64_t>()};
  }

  // Where a model point shows in the widget's rectangle, seen with the part view's camera as
  // get_ui_state gives it (angles in degrees).
  std::array<float, 2> project_in(const Widget& view, std::array<float, 3> p) {
    const Json c = call("get_ui_state", Json::object()).value_or(Json::object())["camera"];
    render::OrbitCamera camera;
    camera.yaw = float(c["yaw"].get<double>() * M_PI / 180.0);
    camera.pitch = float(c["pitch"].get<double>() * M_PI / 180.0);
    camera.roll = float(c["roll"].get<double>() * M_PI / 180.0);
    camera.fov_y = float(c["fov"].get<double>() * M_PI / 180.0);
    camera.distance = float(c["distance"].get<double>());
    for (int k = 0; k < 3; ++k) camera.target[k] = float(c["target"][k].get<double>());
    camera.orthographic = c["orthographic"].get<bool>();
    return render::project_point(camera, {view.x0, view.y0, view.x1 - view.x0, view.y1 - view.y0}, p);
  }

  // The widget once it stands still over a few frames: a new window is measured and placed over its first
  // frames.
  // The three base planes hidden by their eyes in the tree (the origin opened first when its planes are
  // not listed), so that their squares about the origin leave a model standing there as it is drawn;
  // shown again by their eyes with `shown`.
  void hide_base_planes(bool shown = false) {
    const auto origin = widget_ending("tree-row", "/datums/origin");
    ASSERT_TRUE(origin) << "no origin in the tree";
    bool listed = false;
    for (const Widget& w : widgets()) listed = listed || (w.role == "tree-row" && w.label.ends_with("/datums/origin/0"));
    if (!listed) click(*settled_widget("tree-row", origin->label));
    for (const char* plane : {"/0", "/1", "/2"}) {
      const auto eye = widget_ending("tree-eye", origin->label + plane);
      ASSERT_TRUE(eye) << "no eye on the base plane " << plane;
      if (eye->selected == shown) continue;  // as asked already
      click(*settled_widget("tree-eye", eye->label));
      bool done = false;
      for (Patience waiting; waiting.more() && !done;) {
        const auto now = widget("tree-eye", eye->label);
        done = now && now->selected == shown;
        if (!done) std::this_thread::sleep_for(50ms);
      }
      ASSERT_TRUE(done) << "the base plane " << plane << (shown ? " still hidden" : " still shows");
    }
  }

  // The first feature row of the part's tree, once the tree lists one and it stands still.
  std::optional<Widget> feature_row() {
    for (Patience waiting; waiting.more();) {
      for (const Widget& w : widgets("p0/f"))
        if (w.role == "tree-row") return settled_widget("tree-row", w.label);
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }
  std::optional<Widget> settled_widget(const std::string& role, const std::string& label) {
    auto last = wait_widget(role, label);
    if (!last) return last;
    std::uint64_t since = frame_now();
    int still = 0;
    wait_until([&] {
      auto now = widget(role, label);
      const std::uint64_t frame = frame_now();
      if (!now || now->x0 != last->x0 || now->y0 != last->y0 || now->x1 != last->x1 || now->y1 != last->y1) {
        last = now, since = frame, still = 0;
        return false;
      }
      if (frame > since) ++still, since = frame;
      return still >= 3;
    });
    return last;
  }
  // The program's frame counter now (0 when it does not answer).
  std::uint64_t frame_now() {
    const auto s = input_seen();
    return s ? s->frame : 0;
  }
  // Until the program has drawn `n` more frames than now: for what shows only on a later frame (a hover
  // tint, a tooltip) once the input that asks for it is seen.
  void wait_frames(std::uint64_t n) {
    const auto from = input_seen();
    if (!from) return;  // no control server: nothing to wait on
    wait_until([&] {
      const auto now = input_seen();
      return !now || now->frame >= from->frame + n;
    });
  }

  // Until nothing but input or a call will wake the window: no frame owed, no deadline ahead (a status
  // message's end, a timer). Every control call brings a frame of its own and a deadline brings more, so
  // a case that checks that input brings its own frames waits for this first, then gives the input and
  // watches the X server's pixels or files (never a call) until the state shows.
  void wait_quiet() {
    int quiet = 0;
    const bool settled = wait_until([&] {
      const auto answer = call("ui_debug", {{"prefix", "~no widget~"}});
      const bool now = answer && answer->value("frames_owed", 0) == 0 && (*answer)["next_deadline_ms"].is_null();
      quiet = now ? quiet + 1 : 0;
      return quiet >= 2;
    });
    ASSERT_TRUE(settled) << "the window never stopped asking for frames";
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
  // Waits until the pixel shows the colour (frames follow the actions a little later); the colour last seen.
  Rgb wait_pixel(int x, int y, Rgb expected) {
    Rgb last;
    wait_until([&] {
      auto p = picture();
      return p && (last = p->at(x, y)) == expected;
    });
    return last;
  }

  // Waits until the pixel passes the test (a tint rather than an exact colour); the colour last seen.
  template <class Test>
  Rgb wait_pixel_that(int x, int y, Test&& test) {
    Rgb last;
    wait_until([&] {
      auto p = picture();
      return p && test(last = p->at(x, y));
    });
    return last;
  }

  // The pointer moved to (x, y) of the window and a frame has taken it there, so that what follows (a
  // press, a hover check) happens where it was aimed. A move onto where the pointer already is gives no
  // event: the pointer steps one pixel aside and back until the program reports it.
  void point_at(float x, float y) {
    const std::string win = std::to_string(*window_);
    int tx = int(x), ty = int(y);
    const auto move = [&](int px, int py) {
      return xdotool(server_->display, {"mousemove", "--window", win, std::to_string(px), std::to_string(py)}).has_value();
    };
    // A program without a control server (HOME empty) reports nothing: the move is only synced with X,
    // and its press comes after it in the program's queue all the same.
    if (!input_seen()) {
      ASSERT_TRUE(xdotool(server_->display, {"mousemove", "--sync", "--window", win, std::to_string(tx), std::to_string(ty)}));
      return;
    }
    ASSERT_TRUE(move(tx, ty));
    auto nudge = std::chrono::steady_clock::now() + 2s;
    const bool there = wait_until([&] {
      const auto s = input_seen();
      if (s && std::abs(s->pointer_x - float(tx)) <= 1.0f && std::abs(s->pointer_y - float(ty)) <= 1.0f) return true;
      if (std::chrono::steady_clock::now() >= nudge) {
        // A target past the screen's edge: the pointer stops at the edge, which is what the program sees.
        if (const auto at = pointer_in_window()) tx = at->first, ty = at->second;
        (void)move(tx + 1, ty), (void)move(tx, ty);
        nudge = std::chrono::steady_clock::now() + 2s;
      }
      return false;
    });
    ASSERT_TRUE(there) << "the program never saw the pointer at " << tx << ", " << ty;
  }
  // Where the X server holds the pointer, in the window's coordinates.
  std::optional<std::pair<int, int>> pointer_in_window() const {
    const auto field = [](const std::string& text, const std::string& name) -> std::optional<int> {
      const auto at = text.find(name + "=");
      if (at == std::string::npos) return std::nullopt;
      return std::atoi(text.c_str() + at + name.size() + 1);
    };
    const auto mouse = xdotool(server_->display, {"getmouselocation", "--shell"});
    const auto place = xdotool(server_->display, {"getwindowgeometry", "--shell", std::to_string(*window_)});
    if (!mouse || !place) return std::nullopt;
    const auto mx = field(*mouse, "X"), my = field(*mouse, "Y");
    const auto wx = field(*place, "X"), wy = field(*place, "Y");
    if (!mx || !my || !wx || !wy) return std::nullopt;
    return std::pair{*mx - *wx, *my - *wy};
  }
  // Sends the xdotool mouse command and waits until the frames have taken its `transitions` presses and
  // releases (none when the program ended on it).
  void mouse_buttons(const std::vector<std::string>& command, std::uint64_t transitions) {
    const auto before = input_seen();
    ASSERT_TRUE(xdotool(server_->display, command));
    if (!before) return;
    wait_until([&] {
      const auto s = input_seen();
      return !s || s->buttons >= before->buttons + transitions;
    });
  }

  // A button pressed or released where the pointer is, once the frames have taken it.
  void mouse_down(const std::string& button = "1") { mouse_buttons({"mousedown", button}, 1); }
  void mouse_up(const std::string& button = "1") { mouse_buttons({"mouseup", button}, 1); }

  // The view's camera once two answers in a row agree (a fit lands a frame or two after what asked it).
  Json settled_camera() {
    Json last;
    wait_until([&] {
      const Json now = call("get_ui_state", Json::object()).value_or(Json::object())["camera"];
      const bool same = !now.is_null() && now == last;
      last = now;
      return same;
    });
    return last;
  }

  // Until the part's rebuild has ended and a few frames more are drawn: for what follows an action
  // (a rebuilt mesh installed, a preview drawn) before a picture or a state is read once.
  void wait_idle() {
    wait_until([&] {
      auto state = call("get_ui_state", Json::object());
      return !state || !state->value("busy", false);
    });
    wait_frames(3);
  }

  // As a hand does: the pointer comes to rest over the target, then the button goes down and up; the
  // click returns once the program has taken both. A second click on the same spot waits until it can
  // no longer make a double click with the first.
  void click(float x, float y) {
    point_at(x, y);
    apart_from_last_click(x, y);
    mouse_buttons({"click", "1"}, 2);
    last_click_x_ = x, last_click_y_ = y, last_click_ = std::chrono::steady_clock::now();
  }
  void click(const Widget& w) { click(w.cx(), w.cy()); }
  // A press on the spot of the last click only once it can no longer make a double click with it (the
  // program took that click before the time counted here began).
  void apart_from_last_click(float x, float y) {
    if (std::abs(x - last_click_x_) < 8 && std::abs(y - last_click_y_) < 8) {
      const auto apart = last_click_ + 600ms;
      if (std::chrono::steady_clock::now() < apart) std::this_thread::sleep_until(apart);
    }
  }
  // Two clicks in quick succession on one spot, as a hand opens or renames; returns once all four
  // transitions are taken.
  void double_click(float x, float y) {
    point_at(x, y);
    apart_from_last_click(x, y);
    mouse_buttons({"click", "--repeat", "2", "--delay", "60", "1"}, 4);
    last_click_x_ = x, last_click_y_ = y, last_click_ = std::chrono::steady_clock::now();
  }
  void double_click(const Widget& w) { double_click(w.cx(), w.cy()); }
  // Double clicks until `done` holds, each try apart from the last: a loaded machine may draw the frames
  // of the two presses further apart than a double click's time, and they count as two clicks.
  template <class Done>
  bool double_click_until(const Widget& w, Done&& done) {
    return wait_until([&] {
      if (done()) return true;
      double_click(w);
      return wait_until(done, 15s);
    });
  }
  // A click with Ctrl held, as one adds to a selection.
  void ctrl_click(float x, float y) {
    point_at(x, y);
    ASSERT_TRUE(xdotool(server_->display, {"keydown", "ctrl"}));
    mouse_buttons({"click", "1"}, 2);
    ASSERT_TRUE(xdotool(server_->display, {"keyup", "ctrl"}));
    last_click_x_ = x, last_click_y_ = y, last_click_ = std::chrono::steady_clock::now();
  }
  // A press at (x, y), a move in steps to (x + dx, y + dy), a release: as a hand drags. Each step is
  // taken by a frame before the next.
  void drag(float x, float y, float dx, float dy) {
    point_at(x, y);
    mouse_buttons({"mousedown", "1"}, 1);
    for (int k = 1; k <= 8; ++k) point_at(x + dx * k / 8, y + dy * k / 8);
    mouse_buttons({"mouseup", "1"}, 1);
    last_click_x_ = -1000, last_click_y_ = -1000;
  }
  void key(const std::string& chord) { ASSERT_TRUE(xdotool(server_->display, {"key", chord})); }

  std::string title() const {
    const auto out = xdotool(server_->display, {"getwindowname", std::to_string(*window_)});
    return out ? out->substr(0, out->find('\n')) : "";
  }
  std::string wait_title(const std::string& expected) const {
    std::string last;
    wait_until([&] { return (last = title()) == expected; });
    return last;
  }

  // Closes the window as a window manager would; the exit status.
  // The end (the session written, the job threads joined) is the slowest step of a sanitized program on a
  // loaded machine: twice the patience of any other wait.
  std::optional<int> close() {
    EXPECT_TRUE(request_close(server_->display, *window_));
    return wait_exit(app_, 2 * patience());
  }

  std::vector<std::string> log_lines() const {
    std::vector<std::string> lines;
    for (const auto& entry : fs::directory_iterator(config() / "logs")) {
      std::istringstream in(read_text(entry.path()));
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    return lines;
  }

  // The sketch view's mapping from the registry: origin pixel and pixels per unit.
  struct Mapping {
    float ox = 0, oy = 0, ppu = 0;
    std::pair<float, float> at(double u, double v) const {
      return {ox + static_cast<float>(u) * ppu, oy - static_cast<float>(v) * ppu};
    }
  };
  std::optional<Mapping> mapping() {
    for (Patience waiting; waiting.more();) {
      for (const Widget& w : widgets())
        if (w.role == "sketch-view") {
          Mapping m;
          std::istringstream in(w.label);
          in >> m.ox >> m.oy >> m.ppu;
          return m;
        }
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

  static inline std::string missing_;
  static inline std::optional<XServer> server_;
  testing::TempFolder home_;
  std::vector<std::string> extra_env_;  // more NAME=value entries for the program, set before start()
  Child app_;
  std::optional<unsigned long> window_;
  float last_click_x_ = -1000, last_click_y_ = -1000;
  std::chrono::steady_clock::time_point last_click_;
};

}  // namespace vx::window_tests
