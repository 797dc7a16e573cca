// screenshot and the save's preview over a stand-in renderer that records what it was asked to draw:
// the arguments, the camera it got, the viewport put back, and the failures of a capture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/documents/saving.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/records/brep_form.hpp"
#include "record/parser.hpp"
#include "render/offscreen.hpp"
#include "testing/temp_folder.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"

namespace vx::tools {
namespace {

// What one call to the renderer received. The values are copied during the call, because the
// viewport is put back before a test can look at it. StandIn fills the fields by position, so
// their order matters.
struct Drawn {
  std::size_t cameras = 0;
  render::OrbitCamera camera;
  render::DisplayMode mode = render::DisplayMode::Shaded;
  std::size_t selected = 0;
  std::size_t marked = 0;
  std::uint32_t width = 0, height = 0;
};

// Returns flat images without a GPU and keeps one Drawn for each call. Tests set answer before a
// capture to choose how it ends.
class StandIn final : public render::OffscreenRenderer {
 public:
  enum class Answer { Image, WrongSize, Error };
  Answer answer = Answer::Image;
  std::vector<Drawn> drawn;

  std::expected<std::vector<render::RenderedView>, i18n::TextPair> render_views_to_images(
      render::Viewport& viewport, const std::vector<render::OrbitCamera>& cameras, std::uint32_t width,
      std::uint32_t height, const render::ViewColours&) override {
    // Recorded before the answer is chosen, so failed captures are listed too. Only the last
    // camera is kept, and the list must hold at least one.
    drawn.push_back({cameras.size(), cameras.back(), viewport.display_mode, viewport.selection.picks.size(),
                     viewport.marked_faces.size(), width, height});
    if (answer == Answer::Error) return std::unexpected(i18n::TextPair{"la capture a echoue", "the capture failed"});
    // Four bytes per pixel, so 1024 x 768 takes 3145728 bytes. WrongSize is one pixel short,
    // 3145724, yet still returned as a success, so the caller has to notice the size itself. The
    // cast keeps the product out of 32-bit arithmetic.
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4 - (answer == Answer::WrongSize ? 4 : 0);
    std::vector<render::RenderedView> views(cameras.size());
    for (auto& v : views) v = {std::vector<std::uint8_t>(bytes, 200), width, height, {}};
    return views;
  }
};

// A 5 x 4 x 2 block, evaluated, with a face selected and one marked, drawn by the stand-in.
struct Shot {
  app::AppState app = fresh_state();
  // Shared with app.offscreen, so a test can still read the records or reuse the renderer after
  // the app lets go of it.
  std::shared_ptr<StandIn> renderer = std::make_shared<StandIn>();
  // Declared after app, because members are initialised in declaration order and this one is built
  // from it.
  AppGraphics graphics{app};
  Shot() {
    ok(app, "primitive", R"({"shape": "box", "width": 5, "depth": 4, "height": 2})");
    app::wait_for_rebuild(app);
    app.offscreen = renderer;
    app.viewport.selection.picks = {render::face_pick(1)};
    app.viewport.marked_faces = {2};
    app.viewport.display_mode = render::DisplayMode::Wireframe;
    app.viewport.camera.yaw = 1.0f;
    // Far from any distance that fits so small a block, so a fitted camera left behind would show.
    app.viewport.camera.distance = 777.0f;
  }
  control::ToolResult take(std::string_view args) { return control_dispatch(app, "screenshot", json(args), &graphics); }
  // These values repeat those set in the constructor and must change with them. Exact comparison
  // is right, since the old floats have to come back unchanged.
  void expect_view_as_before() const {
    EXPECT_EQ(app.viewport.camera.yaw, 1.0f);
    EXPECT_EQ(app.viewport.camera.distance, 777.0f);
    EXPECT_EQ(app.viewport.display_mode, render::DisplayMode::Wireframe);
    EXPECT_EQ(app.viewport.selection.picks.size(), 1u);
    EXPECT_EQ(app.viewport.marked_faces, std::vector<std::uint32_t>{2});
  }
};

// Compares the eight-byte PNG signature only, not the picture. Shorter or empty input gives false.
bool is_png(std::string_view bytes) { return bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8); }

// The bytes of a base64 text, empty when it is none.
std::string unbase64(const Json& value) {
  // Null or any other type gives an empty text, so a missing picture fails the is_png check
  // instead of throwing.
  if (!value.is_string()) return {};
  const auto bytes = doc::decode_base64(value.get<std::string>());
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(Screenshot, DrawsTheFittedIsoViewWithoutHighlightsAndPutsTheViewBack) {
  Shot s;
  auto r = s.take("{}");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["width"], 1024u);
  EXPECT_EQ((*r)["height"], 768u);
  EXPECT_FALSE(r->contains("path"));
  EXPECT_TRUE(is_png(unbase64((*r)["png_base64"])));
  ASSERT_EQ(s.renderer->drawn.size(), 1u);
  const Drawn& d = s.renderer->drawn[0];
  EXPECT_EQ(d.cameras, 1u);
  EXPECT_EQ(d.width, 1024u);
  // Minus 45 degrees in radians; the pitch of 0.615 is about 35.2 degrees. The viewport's own yaw
  // was 1.0, so the direction comes from the iso view.
  EXPECT_NEAR(d.camera.yaw, -0.785398f, 1e-5);
  EXPECT_NEAR(d.camera.pitch, 0.615f, 1e-6);
  EXPECT_LT(d.camera.distance, 100.0f);  // fitted to the 5 x 4 x 2 block
  // No display was asked for, so the viewport's own mode is used.
  EXPECT_EQ(d.mode, render::DisplayMode::Wireframe);
  // Shot selects one face and marks another; both must be hidden while drawing.
  EXPECT_EQ(d.selected, 0u);
  EXPECT_EQ(d.marked, 0u);
  s.expect_view_as_before();
}

TEST(Screenshot, ACameraAloneKeepsTheDirectionAndRealisticTakesSixteenFrames) {
  Shot s;
  ASSERT_TRUE(s.take(R"({"camera": {"distance": 50}, "display": "realistic", "width": 16, "height": 4096})"));
  const Drawn& d = s.renderer->drawn.back();
  // With a camera but no yaw, the viewport's direction is kept instead of the iso one.
  EXPECT_EQ(d.camera.yaw, 1.0f);
  EXPECT_EQ(d.camera.distance, 50.0f);
  EXPECT_EQ(d.mode, render::DisplayMode::Realistic);
  // The sixteen cameras arrive in one call, and the one checked above is the last of them.
  EXPECT_EQ(d.cameras, 16u);
  EXPECT_EQ(d.width, 16u);
  EXPECT_EQ(d.height, 4096u);
  s.expect_view_as_before();
}

TEST(Screenshot, APathWritesTheFileAndAnswersInlineOnlyWhenAsked) {
  Shot s;
  testing::TempFolder folder;
  const std::string path = (folder.path() / "view.png").string();
  auto r = s.take(R"({"width": 64, "height": 48, "path": ")" + path + R"("})");
  ASSERT_TRUE(r) << r.error();
  // Width, height and path: the picture itself is left out once a path is given.
  EXPECT_EQ(r->size(), 3u);
  EXPECT_EQ((*r)["path"], path);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(is_png(bytes));
  r = s.take(R"({"path": ")" + path + R"(", "inline": true})");
  ASSERT_TRUE(r);
  // The inline picture is the fourth entry. The file from the first call is simply overwritten.
  EXPECT_EQ(r->size(), 4u);
  // A name without extension gets ".png", as save_document's gets ".vxtl", a folder's name included.
  std::filesystem::create_directory(folder.path() / "shots");
  // "shots" is an existing folder, and the picture must land beside it as shots.png, not inside
  // it.
  for (const char* name : {"plain", "shots"}) {
    const std::string given = (folder.path() / name).string();
    r = s.take(R"({"path": ")" + given + R"("})");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["path"], given + ".png");
    std::ifstream written(given + ".png", std::ios::binary);
    EXPECT_TRUE(is_png(std::string{std::istreambuf_iterator<char>(written), {}})) << name;
  }
}

TEST(Screenshot, FailuresLeaveTheViewAsItWas) {
  Shot s;
  // The first two cases fail on their arguments while the renderer would answer well; the last two
  // fail in the capture. In the first, a valid yaw comes with a bad distance, so the yaw must not
  // stick either.
  const struct {
    StandIn::Answer answer;
    const char* args;
    const char* error;
  } cases[] = {
      {StandIn::Answer::Image, R"({"camera": {"yaw": 10, "distance": -1}})", "camera.distance : positive"},
      {StandIn::Answer::Image, R"({"view": "nope"})", "vue inconnue : nope"},
      {StandIn::Answer::WrongSize, "{}", "la capture a echoue"},
      {StandIn::Answer::Error, "{}", "la capture a echoue"},
  };
  for (const auto& c : cases) {
    s.renderer->answer = c.answer;
    auto r = s.take(c.args);
    ASSERT_FALSE(r) << c.args;
    EXPECT_EQ(r.error(), c.error) << c.args;
    s.expect_view_as_before();
  }
  // No renderer, or nothing to show.
  s.app.offscreen.reset();
  EXPECT_EQ(s.take("{}").error(), "aucun GPU disponible pour la capture");
  auto empty = fresh_state();
  // This app does have a renderer, so the error can only come from the empty document.
  empty.offscreen = s.renderer;
  AppGraphics graphics{empty};
  English english(true);
  EXPECT_EQ(control_dispatch(empty, "screenshot", json("{}"), &graphics).error(), "nothing to show");
}

TEST(SavePreview, TheFileCarriesTheIsoPictureOnlyWhenTheCaptureWorked) {
  Shot s;
  testing::TempFolder folder;
  // Gives an empty text when the file cannot be parsed, has no thumbnail, or holds one that does
  // not decode.
  const auto thumbnail = [&](const char* name) {
    std::ifstream in(folder.path() / name, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const auto file = record::parse(text);
    if (!file || !file->contains("thumbnail")) return std::string();
    return unbase64(file->at("thumbnail"));
  };
  ASSERT_TRUE(app::save_document_to(s.app, folder.path() / "with.vxtl"));
  EXPECT_TRUE(is_png(thumbnail("with.vxtl")));
  const Drawn& d = s.renderer->drawn.back();
  EXPECT_EQ(d.width, 256u);
  EXPECT_EQ(d.height, 256u);
  EXPECT_EQ(d.cameras, 1u);
  EXPECT_NEAR(d.camera.yaw, -0.785398f, 1e-5);
  // Both counts are unsigned, so a sum of zero means that each is zero.
  EXPECT_EQ(d.selected + d.marked, 0u);
  EXPECT_EQ(s.app.viewport.camera.distance, 777.0f);
  EXPECT_EQ(s.app.viewport.selection.picks.size(), 1u);
  EXPECT_EQ(s.app.viewport.marked_faces.size(), 1u);

  // A failed capture must not fail the save. The next call adds to drawn and may move its
  // elements, so d must not be read from here on.
  s.renderer->answer = StandIn::Answer::Error;
  ASSERT_TRUE(app::save_document_to(s.app, folder.path() / "without.vxtl"));
  EXPECT_EQ(thumbnail("without.vxtl"), "");
}

}  // namespace
}  // namespace vx::tools
