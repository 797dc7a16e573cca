// The Render workspace as a person uses it: the appearance panel's colour reaches the document and the
// realistic picture, a Brightness drag is one undo step, a library material from a folder chosen in the
// file dialog dresses the clicked face, a downloaded package is installed, and the in-canvas render
// counts its passes on the processor or the graphics card, is captured, rendered to a file and leaves
// with the workspace; in French and in English.
#include "testing/canned_curl.hpp"
#include "testing/stored_zip.hpp"
#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

// A PNG of one colour, as a material package carries its maps.
void write_flat_png(const fs::path& path, int side, std::uint8_t grey) {
  fs::create_directories(path.parent_path());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(side);
  image.height = static_cast<png_uint_32>(side);
  image.format = PNG_FORMAT_GRAY;
  const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side, grey);
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
}

// A package of two materials in one document: "Oak", orange with a roughness map, and a plain "Zinc".
void write_two_material_package(const fs::path& folder) {
  write_flat_png(folder / "textures" / "oak_rough.png", 16, 140);
  fs::create_directories(folder);
  std::ofstream(folder / "pack.mtlx") << R"(<?xml version="1.0"?>
<materialx version="1.38">
  <image name="oak_roughness" type="float"><input name="file" type="filename" value="textures/oak_rough.png"/></image>
  <standard_surface name="Oak" type="surfaceshader">
    <input name="base" type="float" value="1"/>
    <input name="base_color" type="color3" value="0.8, 0.3, 0.05"/>
    <input name="specular_roughness" type="float" nodename="oak_roughness"/>
  </standard_surface>
  <standard_surface name="Zinc" type="surfaceshader">
    <input name="base_color" type="color3" value="0.6, 0.6, 0.65"/>
    <input name="metalness" type="float" value="1"/>
  </standard_surface>
</materialx>
)";
}

int distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Run in French, then in English (the preferences' language set before the start).
class RenderWindowTest : public WindowTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool english() const { return GetParam(); }
  std::string text(const char* fr, const char* en) const { return english() ? en : fr; }
  // Wheels over a point until the widget shows above `bottom` (a list draws only the rows in sight).
  std::optional<Widget> wheeled_to(const std::string& role, const std::string& label, float x, float y, float bottom) {
    auto w = wait_widget(role, label);
    for (Patience waiting; waiting.more() && (!w || w->y1 > bottom);) {
      point_at(int(x), int(y));
      (void)xdotool(server_->display, {"click", "5"});
      wait_frames(2);
      w = widget(role, label);
    }
    return settled_widget(role, label);
  }
  void rest_pointer() {
    point_at(5, 5);
  }
  // The in-canvas render's label once its image has at least `passes` passes; none after 60 s.
  std::optional<std::string> render_label(int passes) {
    const std::string prefix = text("Rendu \u00b7 ", "Render \u00b7 ");
    for (Patience waiting; waiting.more();) {
      for (const Widget& w : widgets(prefix))
        if (w.role == "label" && w.label.starts_with(prefix) && std::atoi(w.label.c_str() + prefix.size()) >= passes)
          return w.label;
      std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
  }
  // Capture, and the file typed in the save dialog.
  std::optional<Picture> capture_to(const fs::path& file) {
    const auto capture = scrolled_to("button", text("Capturer", "Capture"));
    if (!capture) return std::nullopt;
    click(*capture);
    if (!wait_widget("text-field", "pennox_file_dialog_name")) return std::nullopt;
    (void)wait_focused("pennox_file_dialog_name");
    key("ctrl+a");
    type(file.string());
    key("Return");
    // Read once whole: the file shows before its last bytes are written.
    std::optional<Picture> read;
    wait_until([&] { return (read = read_png(file)).has_value(); });
    return read;
  }
  std::optional<Widget> labelled(const std::string& prefix) {
    for (Patience waiting; waiting.more();) {
      for (const Widget& w : widgets(prefix))
        if (w.role == "label" && w.label.starts_with(prefix)) return w;
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }
  void start_in_language() {
    if (english()) write_language("en");
    start();
  }
  void type(const std::string& text) { ASSERT_TRUE(xdotool(server_->display, {"type", "--delay", "30", text})); }
  // Wheels the right pane down until the widget stands above the operation log and the status bar.
  std::optional<Widget> scrolled_to(const std::string& role, const std::string& label) {
    auto w = wait_widget(role, label);
    const auto pane = widget("panel", "pennox_inspector");
    // Above what stands under the pane: the timeline bar, which lies over the operation log when open.
    const auto log = widget("panel", "vextrel-operation-log");
    const auto timeline = widget("panel", "vextrel_timeline");
    const float bottom = timeline ? timeline->y0 - 4.0f : log ? log->y0 - 4.0f : 760.0f;
    for (int i = 0; w && pane && i < 40 && w->y1 > bottom; ++i) {
      point_at(pane->cx(), pane->cy());
      (void)xdotool(server_->display, {"click", "5"});
      wait_frames(2);
      w = wait_widget(role, label);
    }
    return settled_widget(role, label);
  }
  Json done_steps() { return answer("get_history", Json::object())["done"]; }
  // The panel's "Passes" count, or -1 while the panel shows none.
  int passes() {
    for (const Widget& w : widgets("Passes "))
      if (w.role == "value" && w.label.starts_with("Passes ")) return std::atoi(w.label.c_str() + 7);
    return -1;
  }
  // Render...: Draft at 800 × 600 into the typed file, and the gallery's button once the render has
  // joined it; none when a step is missing or the render is not written within five minutes.
  std::optional<Widget> draft_render(const fs::path& output, const std::string& gallery) {
    const std::string render_text = text("Rendre...", "Render...");
    const auto render = scrolled_to("button", render_text);
    if (!render) return std::nullopt;
    click(*render);
    const auto size = settled_widget("drop-down", "render-size");
    if (!size) return std::nullopt;
    click(*size);
    std::optional<Widget> entry;
    for (Patience waiting; waiting.more() && !entry;) {
      for (const Widget& w : widgets("800 \u00d7 600"))
        if (w.label == "800 \u00d7 600") entry = w;
      if (!entry) std::this_thread::sleep_for(50ms);
    }
    if (!entry) return std::nullopt;
    click(*entry);
    const auto draft = settled_widget("segment", text("Brouillon", "Draft"));
    if (!draft) return std::nullopt;
    click(*draft);
    // The dialog's own button: the one that is not the panel's.
    std::optional<Widget> start;
    for (const Widget& w : widgets(render_text))
      if (w.role == "button" && w.label == render_text && (w.x0 != render->x0 || w.y0 != render->y0)) start = w;
    if (!start) return std::nullopt;
    click(*start);
    if (!wait_widget("text-field", "pennox_file_dialog_name")) return std::nullopt;
    (void)wait_focused("pennox_file_dialog_name");
    key("ctrl+a");
    type(output.string());
    key("Return");
    // The render runs as the document job; once written it joins the gallery.
    std::optional<Widget> button;
    for (Patience waiting(300s); waiting.more() && !button;) {
      button = widget("button", gallery);
      if (!button) std::this_thread::sleep_for(500ms);
    }
    return button;
  }
  // Types the value into the field and waits until the part's colour channel has it.
  void enter_number(const std::string& field, int channel, int value) {
    const auto w = settled_widget("drag-field", field);
    ASSERT_TRUE(w) << field;
    click(*w);
    ASSERT_TRUE(wait_keyboard("number-field", field)) << "a click opens the field for typing";
    key("ctrl+a");
    type(std::to_string(value));
    key("Return");
    for (Patience waiting; waiting.more();) {
      const Json part = answer("get_part", Json::object());
      if (part.contains("appearance") && part["appearance"].is_object() &&
          std::abs(part["appearance"]["color"][channel].get<double>() - value / 255.0) < 1e-3)
        return;
      std::this_thread::sleep_for(100ms);
    }
    ADD_FAILURE() << field << " did not reach the part: " << call("get_part", Json::object())->dump();
  }
};

TEST_P(RenderWindowTest, ThePanelsColourReachesTheDocumentAndThePicture) {
  start_in_language();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  ASSERT_TRUE(call("set_view", {{"view", "iso"}, {"display", "realistic"}}));
  const auto tab = wait_widget("workspace-tab", text("Rendu", "Render"));
  ASSERT_TRUE(tab);
  click(*tab);
  ASSERT_TRUE(wait_widget("swatch", text("Fonte", "Cast iron"))) << "the appearance panel in the right pane";
  const auto view = settled_widget("panel", "vextrel-render-view");
  ASSERT_TRUE(view);
  const int cx = static_cast<int>(view->cx()), cy = static_cast<int>(view->cy());
  // The pointer rests outside the view, so that no hover tints the part.
  point_at(5, 5);
  const auto reddish = [](Rgb c) { return c.r - (c.g + c.b) / 2; };
  auto before = picture();
  ASSERT_TRUE(before);
  const int start_red = reddish(before->at(cx, cy));

  const auto colour = wait_widget("colour-button", "appearance-color");
  ASSERT_TRUE(colour);
  click(*colour);
  enter_number("appearance-color-r", 0, 230);
  enter_number("appearance-color-g", 1, 20);
  enter_number("appearance-color-b", 2, 20);
  point_at(5, 5);

  const Json part = answer("get_part", Json::object());
  ASSERT_TRUE(part.contains("appearance")) << part.dump();
  const Json& c = part["appearance"]["color"];
  EXPECT_NEAR(c[0].get<double>(), 230.0 / 255.0, 1e-3);
  EXPECT_NEAR(c[1].get<double>(), 20.0 / 255.0, 1e-3);
  // The three entries are one merged step of the part's appearance.
  const Json steps = done_steps();
  ASSERT_FALSE(steps.empty());
  const std::size_t after_colour = steps.size();

  int red = start_red;
  for (Patience waiting; waiting.more() && red < start_red + 40;) {
    std::this_thread::sleep_for(100ms);
    if (auto p = picture()) red = reddish(p->at(cx, cy));
  }
  EXPECT_GE(red, start_red + 40) << "the part's pixels turn red";

  // A drag of Brightness over many frames is one undo step named after it.
  const auto slider = wait_widget("slider", text("Luminosite", "Brightness"));
  ASSERT_TRUE(slider);
  const std::string win = std::to_string(*window_);
  const int sy = static_cast<int>(slider->cy());
  point_at(int(slider->x0) + 20, sy);
  mouse_down("1");
  for (int step = 1; step <= 20; ++step) {
    point_at(int(slider->x0) + 20 + 6 * step, sy);
  }
  mouse_up("1");
  const Json later = done_steps();
  ASSERT_EQ(later.size(), after_colour + 1) << later.dump();
  EXPECT_EQ(later.back(), text("Luminosite", "Brightness"));
  EXPECT_EQ(close(), 0);
}

// The colour's red and green typed and left by Tab, its blue by Enter, as one goes through a form: the part
// takes all three.
TEST_P(RenderWindowTest, ColourValuesLeftByTabAreKept) {
  start_in_language();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  const auto tab = wait_widget("workspace-tab", text("Rendu", "Render"));
  ASSERT_TRUE(tab);
  click(*tab);
  const auto colour = wait_widget("colour-button", "appearance-color");
  ASSERT_TRUE(colour);
  click(*colour);
  const auto red = settled_widget("drag-field", "appearance-color-r");
  ASSERT_TRUE(red);
  click(*red);
  ASSERT_TRUE(wait_keyboard("number-field", "appearance-color-r"));
  key("ctrl+a");
  type("220");
  key("Tab");
  ASSERT_TRUE(wait_keyboard("number-field", "appearance-color-g"));
  type("30");
  key("Tab");
  ASSERT_TRUE(wait_keyboard("number-field", "appearance-color-b"));
  type("40");
  key("Return");
  const std::array<double, 3> wanted{220, 30, 40};
  Json part;
  const bool kept = wait_until([&] {
    part = answer("get_part", Json::object());
    if (!part.contains("appearance") || !part["appearance"].is_object()) return false;
    for (int c = 0; c < 3; ++c)
      if (std::abs(part["appearance"]["color"][c].get<double>() - wanted[c] / 255.0) > 1e-3) return false;
    return true;
  });
  EXPECT_TRUE(kept) << part.dump();
  EXPECT_EQ(close(), 0);
}

// Apply to Bodies, the box clicked, its colour typed as (30, 60, 200): back in the Solid workspace the
// shaded view shows the box blue, as the render does.
TEST_P(RenderWindowTest, ABodysColourShowsInTheShadedViewAsInTheRender) {
  start_in_language();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  ASSERT_TRUE(call("set_view", {{"view", "iso"}, {"display", "shaded"}}));
  click(*wait_widget("workspace-tab", text("Rendu", "Render")));
  const auto view = settled_widget("panel", "vextrel-render-view");
  ASSERT_TRUE(view);
  const float fx = view->cx(), fy = view->cy() - 0.14f * (view->y1 - view->y0);
  click(*wait_widget("segment", text("Corps", "Bodies")));
  ASSERT_TRUE(wait_widget("callout", text("Cliquer un corps dans la vue (Ctrl : plusieurs)", "Click a body in the view (Ctrl: several)")));
  click(fx, fy);
  const auto colour = wait_widget("colour-button", "appearance-color");
  ASSERT_TRUE(colour) << "the body's appearance in the panel";
  click(*colour);
  for (const auto& [field, value] : {std::pair<const char*, const char*>{"appearance-color-r", "30"},
                                     {"appearance-color-g", "60"},
                                     {"appearance-color-b", "200"}}) {
    const auto w = settled_widget("drag-field", field);
    ASSERT_TRUE(w) << field;
    click(*w);
    ASSERT_TRUE(wait_keyboard("number-field", field)) << field;
    key("ctrl+a");
    type(value);
    key("Return");
    wait_idle();
  }
  ASSERT_TRUE(wait_until([&] { return answer("get_part", Json::object()).dump().find("appearances") != std::string::npos; }));
  click(*wait_widget("workspace-tab", text("Solide", "Solid")));
  const auto shaded = settled_widget("panel", "vextrel-view");
  ASSERT_TRUE(shaded);
  rest_pointer();
  key("Escape");  // the clicked face's selection tint off
  ASSERT_TRUE(wait_until([&] {
    const Json state = answer("get_ui_state", Json::object());
    return state.contains("selection") && state["selection"]["faces"].empty();
  }));
  wait_idle();
  const int px = int(shaded->cx()), py = int(shaded->cy() - 0.14f * (shaded->y1 - shaded->y0));
  const Rgb seen = wait_pixel_that(px, py, [](Rgb c) { return c.b > c.r + 60 && c.b > c.g + 40; });
  EXPECT_TRUE(seen.b > seen.r + 60 && seen.b > seen.g + 40) << "the body's top in the shaded view is " << seen;
  EXPECT_EQ(close(), 0);
}

TEST_P(RenderWindowTest, ALibraryMaterialFromAChosenFolderDressesTheClickedFace) {
  const fs::path library = home_.path() / "materials";
  write_two_material_package(library / "Wood" / "oak_pack");
  start_in_language();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  ASSERT_TRUE(call("set_view", {{"view", "iso"}, {"display", "realistic"}}));
  click(*wait_widget("workspace-tab", text("Rendu", "Render")));
  ASSERT_TRUE(wait_widget("label", text("PIECE \u00b7 RENDU", "PART \u00b7 RENDER"))) << "the render view's title";
  ASSERT_TRUE(wait_widget("view-band", "fit")) << "the View band over the render view";
  const auto view = settled_widget("panel", "vextrel-render-view");
  ASSERT_TRUE(view);
  // The top face of the box seen from the iso corner.
  const float fx = view->cx(), fy = view->cy() - 0.14f * (view->y1 - view->y0);

  // While the whole part is edited the view takes no pick: Faces afterwards still asks for one.
  click(fx, fy);
  wait_idle();
  click(*wait_widget("segment", "Faces"));
  EXPECT_TRUE(wait_widget("callout", text("Cliquer des faces dans la vue (Ctrl : plusieurs)", "Click faces in the view (Ctrl: several)")));
  click(fx, fy);
  const auto face = labelled("Face ");
  ASSERT_TRUE(face) << "the panel names the clicked face";
  rest_pointer();
  const auto before = picture();
  ASSERT_TRUE(before);
  const Rgb start = before->at(int(fx), int(fy));

  // Library..., then the folder chosen in the file dialog by its typed path.
  click(*wait_widget("button", text("Bibliotheque...", "Library...")));
  const auto area = settled_widget("scroll-area", "render-library-scroll");
  ASSERT_TRUE(area) << "the Appearances window";
  const auto reachable = wheeled_to("button", text("Choisir le dossier...", "Choose the folder..."), area->cx(), area->cy(), area->y1 - 4.0f);
  ASSERT_TRUE(reachable);
  click(*reachable);
  const auto address = wait_widget("button", "pennox_file_dialog_address_bg");
  ASSERT_TRUE(address) << "the folder dialog";
  click(*address);
  ASSERT_TRUE(wait_widget("text-field", "pennox_file_dialog_address"));
  (void)wait_focused("pennox_file_dialog_address");
  key("ctrl+a");
  type(library.string());
  key("Return");
  ASSERT_TRUE(wait_widget("button", "pennox_file_dialog_crumb:materials")) << "the dialog in the typed folder";
  click(*settled_widget("button", "pennox_file_dialog_confirm"));
  // The listing arrives on its thread; its category starts closed.
  std::optional<Widget> category;
  for (Patience waiting; waiting.more() && !category;) {
    category = widget("section", "Wood (2)");
    if (!category) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(category) << "the package's category";
  category = wheeled_to("section", "Wood (2)", area->cx(), area->cy(), area->y1 - 4.0f);
  ASSERT_TRUE(category);
  click(*category);
  const auto oak = wheeled_to("selectable", "Oak", area->cx(), area->cy(), area->y1 - 4.0f);
  ASSERT_TRUE(oak);
  EXPECT_TRUE(widget("selectable", text("Zinc \u00b7 uni", "Zinc \u00b7 plain")));
  click(*oak);

  Json part;
  for (Patience waiting; waiting.more();) {
    part = answer("get_part", Json::object());
    if (part.contains("appearances") && part["appearances"].size() == 1) break;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(part.contains("appearances") && part["appearances"].size() == 1) << part.dump();
  EXPECT_NE(part["appearances"][0].dump().find("Oak"), std::string::npos) << part.dump();
  EXPECT_FALSE(part.contains("appearance") && part["appearance"].is_object()) << "the part's own appearance stays";

  // The face's pixels move toward the material's orange.
  rest_pointer();
  const Rgb orange{231, 149, 63};
  int now = distance(start, orange);
  for (Patience waiting; waiting.more() && now > distance(start, orange) - 60;) {
    std::this_thread::sleep_for(100ms);
    if (auto p = picture()) now = distance(p->at(int(fx), int(fy)), orange);
  }
  EXPECT_LE(now, distance(start, orange) - 60) << "from " << start;

  // The face's own appearance is listed; its "x" says what it does and takes the override away.
  std::optional<Widget> remove;
  for (Patience waiting; waiting.more() && !remove;) {
    for (const Widget& w : widgets())
      if (w.role == "override-remove" && w.label.find("Oak") != std::string::npos) remove = w;
    if (!remove) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(remove) << "the own appearances' row";
  EXPECT_TRUE(remove->label.starts_with("Face ")) << remove->label;
  point_at(remove->cx(), remove->cy());
  EXPECT_TRUE(wait_widget("tooltip", text("Retirer", "Remove")));
  click(*remove);
  EXPECT_TRUE(wait_until([&] {
    const Json p = answer("get_part", Json::object());
    return !p.contains("appearances") || p["appearances"].empty();
  })) << call("get_part", Json::object())->dump();
  EXPECT_TRUE(wait_widget_gone("override-remove", remove->label));
  EXPECT_EQ(close(), 0);
}

TEST_P(RenderWindowTest, ADownloadedPackageIsInstalledAndACutOneLeavesNoFolder) {
  const testing::CannedCurl web(home_.path() / "web");
  const std::string base = "https://api.matlib.gpuopen.com/api";
  web.answer(base + "/categories/?limit=200", R"({"results": [{"id": "w", "title": "Wood"}, {"id": "m", "title": "Metal"}]})");
  web.answer(base + "/materials/?limit=100&offset=0",
             R"({"next": null, "results": [{"title": "Oak Floor", "category": "w", "packages": ["oak1k"]},
                                            {"title": "Cut Steel", "category": "m", "packages": ["steel1k"]}]})");
  web.answer(base + "/packages/oak1k/", R"({"label": "1K PNG", "file_url": "https://cdn.test/oak.zip"})");
  web.answer(base + "/packages/steel1k/", R"({"label": "1K PNG", "file_url": "https://cdn.test/steel.zip"})");
  web.answer("https://cdn.test/oak.zip",
             testing::stored_zip({{"Oak.mtlx", R"(<materialx><standard_surface name="Oak Floor"><input name="base_color" value="0.7, 0.4, 0.2"/></standard_surface></materialx>)"}}));
  const std::string whole = testing::stored_zip({{"Steel.mtlx", "<materialx><standard_surface name=\"Steel\"/></materialx>"}});
  web.answer("https://cdn.test/steel.zip", whole.substr(0, whole.size() / 2));
  vx::testing::EnvScope curl("VEXTREL_CURL", web.script().string());
  start_in_language();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  click(*wait_widget("workspace-tab", text("Rendu", "Render")));
  click(*wait_widget("button", text("Bibliotheque...", "Library...")));
  const auto area = settled_widget("scroll-area", "render-library-scroll");
  ASSERT_TRUE(area);
  const auto download = wheeled_to("button", text("Telecharger (AMD GPUOpen)...", "Download (AMD GPUOpen)..."), area->cx(), area->cy(), area->y1 - 4.0f);
  ASSERT_TRUE(download);
  click(*download);

  // The catalogue in its groups, each closed until opened.
  std::optional<Widget> wood, metal;
  for (Patience waiting; waiting.more() && !(wood && metal);) {
    wood = widget("section", "Wood (1)");
    metal = widget("section", "Metal (1)");
    if (!(wood && metal)) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(wood && metal) << "the catalogue's groups";
  click(*wood);
  ASSERT_TRUE(wait_widget("offer", "Oak Floor"));
  click(*settled_widget("button", text("Telecharger", "Download")));
  std::optional<Widget> done;
  for (Patience waiting; waiting.more() && !done;) {
    done = widget("message", text("Oak Floor : telecharge", "Oak Floor: downloaded"));
    if (!done) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(done) << "the download's outcome";
  const auto oak = wait_widget("offer", "Oak Floor");
  ASSERT_TRUE(oak);
  EXPECT_TRUE(oak->selected) << "the row reads installed";
  const fs::path library = config() / "materials";
  EXPECT_TRUE(fs::exists(library / "Wood" / "Oak Floor" / "Oak.mtlx"));
  // The library was read again with the new material.
  std::string listing;
  for (Patience waiting; waiting.more() && listing.find("Oak Floor") == std::string::npos;) {
    if (auto answer = call("material_library", Json::object())) listing = answer->dump();
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_NE(listing.find("Oak Floor"), std::string::npos) << listing;

  // A cut archive: its text, the row still offers the download, and no folder is left behind.
  click(*settled_widget("section", "Metal (1)"));
  ASSERT_TRUE(wait_widget("offer", "Cut Steel"));
  std::optional<Widget> steel_button;
  for (const Widget& w : widgets(text("Telecharger", "Download")))
    if (w.role == "button" && w.label == text("Telecharger", "Download")) steel_button = w;
  ASSERT_TRUE(steel_button);
  click(*steel_button);
  std::optional<Widget> failed;
  for (Patience waiting; waiting.more() && !failed;) {
    for (const Widget& w : widgets("Cut Steel : "))
      if (w.role == "message") failed = w;
    if (!failed) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(failed) << "the failure's text";
  EXPECT_FALSE(wait_widget("offer", "Cut Steel")->selected);
  EXPECT_FALSE(fs::exists(library / "Metal" / "Cut Steel"));
  if (fs::exists(library / "Metal"))
    for (const auto& e : fs::directory_iterator(library / "Metal")) ADD_FAILURE() << "left behind: " << e.path();
  for (const auto& e : fs::directory_iterator(library))
    EXPECT_TRUE(e.path().filename() == "Wood" || e.path().filename() == "Metal") << "left behind: " << e.path();
  EXPECT_EQ(close(), 0);
}

// An offer whose title is longer than the window: the title is cut within its row and the Download button
// stays in reach at the row's right end.
TEST_P(RenderWindowTest, ALongOfferTitleIsCutAndItsButtonStaysInTheWindow) {
  const testing::CannedCurl web(home_.path() / "web");
  const std::string base = "https://api.matlib.gpuopen.com/api";
  const std::string long_title = "Long" + std::string(4996, 'o');
  web.answer(base + "/categories/?limit=200", R"({"results": [{"id": "w", "title": "Wood"}]})");
  web.answer(base + "/materials/?limit=100&offset=0",
             R"({"next": null, "results": [{"title": ")" + long_title + R"(", "category": "w", "packages": ["l1k"]}]})");
  vx::testing::EnvScope curl("VEXTREL_CURL", web.script().string());
  start_in_language();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  click(*wait_widget("workspace-tab", text("Rendu", "Render")));
  click(*wait_widget("button", text("Bibliotheque...", "Library...")));
  const auto area = settled_widget("scroll-area", "render-library-scroll");
  ASSERT_TRUE(area);
  const auto download = wheeled_to("button", text("Telecharger (AMD GPUOpen)...", "Download (AMD GPUOpen)..."), area->cx(), area->cy(), area->y1 - 4.0f);
  ASSERT_TRUE(download);
  click(*download);
  click(*wait_widget("section", "Wood (1)"));
  const auto offer = settled_widget("offer", long_title);
  ASSERT_TRUE(offer);
  const auto button = settled_widget("button", text("Telecharger", "Download"));
  ASSERT_TRUE(button);
  EXPECT_LE(button->x1, 1280.0f) << "the button is in the window";
  EXPECT_GT(button->x0, 0.0f);
  EXPECT_LE(offer->x1, button->x0) << "the title stops before the button";
  EXPECT_LE(offer->x1 - offer->x0, 400.0f) << "the title is cut within the dialog";
  EXPECT_EQ(close(), 0);
}

TEST_P(RenderWindowTest, TheInCanvasRenderShowsItsImageAndGoesWithTheWorkspace) {
  start_in_language();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  const auto tab = wait_widget("workspace-tab", text("Rendu", "Render"));
  ASSERT_TRUE(tab);
  click(*tab);
  const auto processor = scrolled_to("segment", text("Processeur", "Processor"));
  ASSERT_TRUE(processor);
  click(*processor);
  const auto live = scrolled_to("button", text("Rendu dans la vue", "In-canvas render"));
  ASSERT_TRUE(live);
  click(*live);
  ASSERT_TRUE(wait_widget("button", text("Arreter le rendu dans la vue", "Stop the in-canvas render")));
  std::optional<Widget> image;
  for (Patience waiting; waiting.more() && !image;) {
    image = widget("render-image", "in-canvas");
    if (!image) std::this_thread::sleep_for(500ms);
  }
  ASSERT_TRUE(image) << "an image of the in-canvas render";
  ASSERT_TRUE(wait_widget("button", text("Capturer", "Capture")));
  // The passes go on rising between two reads of the panel.
  int first = -1;
  wait_until([&] { return !((first = passes()) < 1); });
  ASSERT_GE(first, 1) << "the panel's Passes row";
  int later = first;
  for (Patience waiting; waiting.more() && later <= first;) {
    std::this_thread::sleep_for(100ms);
    later = passes();
  }
  EXPECT_GT(later, first);

  // Leaving for the Sketch workspace drops the image.
  const auto sketch = wait_widget("workspace-tab", text("Esquisse", "Sketch"));
  ASSERT_TRUE(sketch);
  click(*sketch);
  bool gone = false;
  for (Patience waiting; waiting.more() && !gone;) {
    gone = !widget("render-image", "in-canvas") && !widget("panel", "vextrel-render-view");
    if (!gone) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(gone) << "the in-canvas image goes with the workspace";
  EXPECT_LT(passes(), 0) << "the panel went too";
  EXPECT_EQ(close(), 0);
}

// Each channel's mean over the picture, in 0..255.
std::array<double, 3> channel_means(const Picture& p) {
  std::array<double, 3> sum{};
  for (std::size_t i = 0; i + 2 < p.rgb.size(); i += 3)
    for (int c = 0; c < 3; ++c) sum[c] += p.rgb[i + c];
  const double n = std::max<double>(1.0, static_cast<double>(p.rgb.size() / 3));
  return {sum[0] / n, sum[1] / n, sum[2] / n};
}

TEST_P(RenderWindowTest, TheGraphicsCardChoiceRestartsTheRenderAndMatchesTheProcessors) {
  // Mesa's llvmpipe stands in for the graphics card, and both renders stop at 8 passes so that their
  // captures are compared at the same count.
  extra_env_ = {"VEXTREL_GPU_SOFTWARE=1", "VEXTREL_CANVAS_PASSES=8"};
  const std::string eight = text("Rendu \u00b7 8 passes", "Render \u00b7 8 passes");
  start_in_language();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  click(*wait_widget("workspace-tab", text("Rendu", "Render")));
  click(*scrolled_to("segment", text("Processeur", "Processor")));
  click(*scrolled_to("button", text("Rendu dans la vue", "In-canvas render")));
  const auto cpu_label = render_label(8);
  ASSERT_TRUE(cpu_label) << "the processor's render";
  EXPECT_TRUE(cpu_label->starts_with(eight)) << *cpu_label;
  EXPECT_NE(cpu_label->find("CPU"), std::string::npos) << *cpu_label;
  const auto cpu = capture_to(home_.path() / "cpu.png");
  ASSERT_TRUE(cpu);

  // The graphics card is llvmpipe here: the choice names it, and the render starts afresh on it.
  click(*scrolled_to("segment", "GPU"));
  std::optional<Widget> status;
  for (Patience waiting; waiting.more() && !status;) {
    for (const Widget& w : widgets())
      if (w.role == "callout" && w.label.starts_with("GPU : ")) status = w;
    if (!status) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(status) << "the graphics card's status";
  EXPECT_TRUE(status->label.starts_with("GPU : llvmpipe")) << status->label;
  ASSERT_TRUE(wait_widget("label", text("Rendu en preparation...", "Preparing the render..."))) << "the render restarts for the other device";
  const auto gpu_label = render_label(8);
  ASSERT_TRUE(gpu_label);
  EXPECT_TRUE(gpu_label->starts_with(eight)) << *gpu_label;
  EXPECT_NE(gpu_label->find("GPU"), std::string::npos) << *gpu_label;
  const auto gpu = capture_to(home_.path() / "gpu.png");
  ASSERT_TRUE(gpu);
  // The render stopped there: the count has not moved on while the capture was saved.
  const auto still = render_label(8);
  ASSERT_TRUE(still);
  EXPECT_TRUE(still->starts_with(eight)) << *still;
  ASSERT_EQ(gpu->width, cpu->width);
  ASSERT_EQ(gpu->height, cpu->height);
  const auto a = channel_means(*cpu), b = channel_means(*gpu);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], 3.0) << "channel " << c << " after " << *cpu_label << " and " << *gpu_label;

  // Two captures, then a Draft render to a file: three pictures in the gallery.
  ASSERT_TRUE(wait_widget("button", text("Galerie (2)", "Gallery (2)")));
  const fs::path output = home_.path() / "draft.png";
  EXPECT_TRUE(draft_render(output, text("Galerie (3)", "Gallery (3)"))) << "the render written joins the gallery";
  std::optional<Picture> written;
  wait_until([&] { return (written = read_png(output)).has_value(); });
  ASSERT_TRUE(written);
  EXPECT_EQ(written->width, 800);
  EXPECT_EQ(written->height, 600);
  EXPECT_EQ(close(), 0);
}

TEST_P(RenderWindowTest, ACaptureAndADraftRenderAreWrittenAndFillTheGallery) {
  start_in_language();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  click(*wait_widget("workspace-tab", text("Rendu", "Render")));
  const auto processor = scrolled_to("segment", text("Processeur", "Processor"));
  ASSERT_TRUE(processor);
  click(*processor);
  const auto live = scrolled_to("button", text("Rendu dans la vue", "In-canvas render"));
  ASSERT_TRUE(live);
  click(*live);
  std::optional<Widget> image;
  for (Patience waiting; waiting.more() && !image;) {
    image = widget("render-image", "in-canvas");
    if (!image) std::this_thread::sleep_for(500ms);
  }
  ASSERT_TRUE(image);

  // Capture: the save dialog, a typed path, a PNG that pngcheck accepts.
  const auto capture = scrolled_to("button", text("Capturer", "Capture"));
  ASSERT_TRUE(capture);
  click(*capture);
  ASSERT_TRUE(wait_widget("text-field", "pennox_file_dialog_name"));
  (void)wait_focused("pennox_file_dialog_name");
  key("ctrl+a");
  const fs::path shot = home_.path() / "capture.png";
  type(shot.string());
  key("Return");
  // Whole before it is checked: the file shows before its last bytes are written.
  wait_until([&] { return read_png(shot).has_value(); });
  ASSERT_TRUE(fs::exists(shot));
  if (const auto pngcheck = find_program("pngcheck")) {
    Child check = spawn({*pngcheck, "-q", shot.string()}, {}, (home_.path() / "pngcheck.txt").string());
    EXPECT_EQ(wait_exit(check, 30s), 0) << read_text(home_.path() / "pngcheck.txt");
  }
  const auto picture_file = read_png(shot);
  ASSERT_TRUE(picture_file);
  EXPECT_GT(picture_file->width, 16);
  ASSERT_TRUE(wait_widget("button", text("Galerie (1)", "Gallery (1)")));

  // Render...: Draft at 800 × 600 to a file, which joins the gallery.
  const fs::path output = home_.path() / "draft.png";
  const auto gallery = draft_render(output, text("Galerie (2)", "Gallery (2)"));
  EXPECT_TRUE(gallery) << "the render written joins the gallery";
  std::optional<Picture> written;
  wait_until([&] { return (written = read_png(output)).has_value(); });
  ASSERT_TRUE(fs::exists(output));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->width, 800);
  EXPECT_EQ(written->height, 600);
  EXPECT_EQ(done_steps().back(), text("Format du rendu", "Render format"));

  // The gallery shows both, newest first, each over its thumbnail; deleting the capture keeps the render.
  click(*gallery);
  const auto newest = settled_widget("gallery-entry", "render-shot-1");
  const auto oldest = settled_widget("gallery-entry", "render-shot-0");
  ASSERT_TRUE(newest && oldest);
  EXPECT_LT(newest->y0, oldest->y0);
  if (const auto p = picture()) {
    // The thumbnail is a picture, not a plain fill.
    std::vector<Rgb> seen;
    for (int k = 1; k < 8; ++k) {
      const Rgb c = p->at(int(newest->x0 + (newest->x1 - newest->x0) * k / 8.0f), int(newest->y0 + 40));
      if (std::ranges::find(seen, c) == seen.end()) seen.push_back(c);
    }
    EXPECT_GE(seen.size(), 2u) << "the render's thumbnail";
  }
  click(*settled_widget("gallery-file", "remove-0"));
  ASSERT_TRUE(wait_widget("button", text("Galerie (1)", "Gallery (1)")));
  EXPECT_TRUE(wait_widget("gallery-entry", "render-shot-0"));
  EXPECT_FALSE(widget("gallery-entry", "render-shot-1"));
  EXPECT_EQ(close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, RenderWindowTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "English" : "French"; });

}  // namespace
}  // namespace vx::window_tests
