// The Render workspace's window parts: the swatch's shapes per finish and ring, the slider's scales, the
// panel in the widget harness over a real part (a colour typed in is one merged undo step, the scope's
// choice, a Brightness drag over many frames is one step "Brightness"), the library's search, picks and
// folder being read, the render dialog's commit, and the overlay's box.
#include "gui/render/render_panel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "app/render/appearance_edit.hpp"
#include "app/render/render_panel_state.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "gui/render/render_view.hpp"
#include "gui/render/render_widgets.hpp"
#include "gui/render/swatch.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "jobs/channel.hpp"
#include "jobs/thread.hpp"
#include "app/settings/material_library.hpp"
#include "materials/library.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"
#include "app/state/render_state.hpp"
#include "raytrace/render_job.hpp"

namespace vx::gui::render_ui {
namespace {

using pennox::Color;
using pennox::Rect;
using pennox::ShapeKind;
using pennox::Ui;
using pennox::Vec2;

const SwatchColours kColours{{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, {10, 11, 12, 255}};

doc::Appearance of(doc::Finish finish) {
  doc::Appearance a;
  a.finish = finish;
  a.color = {1.0f, 0.5f, 2.0f};  // blue beyond 1 is clamped
  return a;
}

TEST(Swatch, EachFinishPaintsItsDiscsPremultipliedAndTheRingLast) {
  const Rect square{0, 0, 100, 100};  // K = 42 about (50, 50)
  struct Case {
    doc::Finish finish;
    std::size_t shapes;
    Color first;
  };
  const Color full{255, 128, 255, 255};
  const Case cases[] = {{doc::Finish::Matte, 2, full},
                        {doc::Finish::Plastic, 3, full},
                        {doc::Finish::Metal, 4, {179, 90, 179, 179}},
                        {doc::Finish::Glass, 3, {70, 35, 70, 70}},
                        {doc::Finish::Emissive, 3, {60, 30, 60, 60}},
                        {doc::Finish::Wood, 6, full}};
  for (const Case& c : cases) {
    const auto list = swatch_shapes(square, of(c.finish), SwatchRing::Plain, kColours).shapes;
    ASSERT_EQ(list.size(), c.shapes) << static_cast<int>(c.finish);
    EXPECT_EQ(list.front().color, c.first) << static_cast<int>(c.finish);
    EXPECT_EQ(list.front().kind, ShapeKind::Fill);
    EXPECT_FLOAT_EQ(list.front().rect.width(), 84.0f);
    EXPECT_FLOAT_EQ(list.front().radius, 42.0f);
    EXPECT_EQ(list.back().kind, ShapeKind::Stroke);
    EXPECT_EQ(list.back().color, kColours.border);
    EXPECT_FLOAT_EQ(list.back().rect.width(), 86.0f);
  }
  // The metal's highlight: radius 0.22 K about C - 0.35 K, white at 170.
  const auto metal = swatch_shapes(square, of(doc::Finish::Metal), SwatchRing::Plain, kColours).shapes;
  EXPECT_NEAR(metal[2].rect.center().x, 50.0f - 0.35f * 42.0f, 1e-4f);
  EXPECT_NEAR(metal[2].rect.width(), 2.0f * 0.22f * 42.0f, 1e-4f);
  EXPECT_EQ(metal[2].color, (Color{170, 170, 170, 170}));
  // The wood's grain rings below left of the centre, all three inside the disc, halved colour, and the
  // outline in the background colour.
  const auto wood = swatch_shapes(square, of(doc::Finish::Wood), SwatchRing::Plain, kColours).shapes;
  EXPECT_NEAR(wood[3].rect.center().x, 50.0f - 0.25f * 42.0f, 1e-4f);
  EXPECT_NEAR(wood[3].rect.center().y, 50.0f + 0.25f * 42.0f, 1e-4f);
  for (std::size_t i = 1; i <= 3; ++i) {
    const pennox::Vec2 at = wood[i].rect.center();
    EXPECT_LE(std::hypot(at.x - 50.0f, at.y - 50.0f) + 0.5f * wood[i].rect.width() + 0.5f * wood[i].width, 42.0f)
        << "ring " << i << " passes the disc";
  }
  EXPECT_EQ(wood[1].color, (Color{127, 64, 127, 255}));
  EXPECT_EQ(wood[4].color, kColours.background);
  EXPECT_FLOAT_EQ(wood[4].width, 4.0f);

  const auto selected = swatch_shapes(square, of(doc::Finish::Matte), SwatchRing::Selected, kColours).shapes;
  EXPECT_EQ(selected.back().color, kColours.accent);
  EXPECT_FLOAT_EQ(selected.back().width, 2.0f);
  const auto hovered = swatch_shapes(square, of(doc::Finish::Matte), SwatchRing::Hovered, kColours).shapes;
  EXPECT_EQ(hovered.back().color, kColours.secondary);
  EXPECT_FLOAT_EQ(hovered.back().width, 1.5f);
}

TEST(Slider, LinearAndLogarithmicScalesRoundTrip) {
  EXPECT_FLOAT_EQ(slider_fraction(0.5f, 0.0f, 1.0f, false), 0.5f);
  EXPECT_NEAR(slider_fraction(1.0f, 0.1f, 10.0f, true), 0.5f, 1e-6f);
  EXPECT_NEAR(slider_value(0.5f, 0.1f, 10.0f, true), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(slider_fraction(-5.0f, 0.0f, 1.0f, false), 0.0f);
  EXPECT_FLOAT_EQ(slider_value(2.0f, 1.0f, 5000.0f, true), 5000.0f);  // never past the range
  EXPECT_FLOAT_EQ(slider_fraction(std::nanf(""), 0.0f, 1.0f, false), 0.0f);
}

// The slider row's label is written in the secondary text colour, and dimmed while the row is disabled.
TEST(Slider, TheLabelIsInTheSecondaryTextColour) {
  pennox::Harness h;
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  float exposure = 0.5f, rotation = 10.0f;
  h.frames(2, [&](Ui& root) {
    Ui pane = root.child(Rect{0, 0, 300, 400}, pennox::Layout::column());
    (void)labelled_slider(pane, "Exposure", exposure, 0.0f, 1.0f, "", false);
    (void)labelled_slider(pane, "Rotation", rotation, 0.0f, 360.0f, "\u00b0", false, false);
  });
  const theme::Palette& p = theme::active_palette();
  const auto colour_of = [&](std::string_view text) -> std::optional<Color> {
    for (const pennox::Shape& s : h.shapes(ShapeKind::Text))
      if (s.text == text) return s.color;
    return std::nullopt;
  };
  EXPECT_EQ(colour_of("Exposure"), p.text_secondary());
  EXPECT_EQ(colour_of("Rotation"), p.text_disabled());
}

TEST(Overlay, TheBoxSitsAboveTheViewsBottomLeftAndClearOfTheBand) {
  const Rect view{100, 50, 900, 650};
  EXPECT_EQ(overlay_box(view, {200, 14}), (Rect{112, 650 - 40 - 22, 112 + 216, 610}));
  // A band reaching under the label lifts it 8 points above the band's top.
  EXPECT_EQ(overlay_box(view, {200, 14}, {300, 598, 800, 632}), (Rect{112, 590 - 22, 328, 590}));
  // A band beside the label, or lower than its bottom, leaves it in place.
  EXPECT_EQ(overlay_box(view, {200, 14}, {340, 598, 800, 632}), (Rect{112, 588, 328, 610}));
  EXPECT_EQ(overlay_box(view, {200, 14}, {300, 620, 800, 640}), (Rect{112, 588, 328, 610}));
}

class Panel : public ::testing::Test {
 protected:
  void SetUp() override {
    i18n::UI_ENGLISH.store(1);
    i18n::MODEL_ENGLISH.store(1);
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    doc::Document d = doc::new_document();
    d.parts[0] = features::testing::plate();
    app = app::init_app_state(doc::Settings{}, std::move(d));
    app.render_workspace = true;
    frames(2);
  }
  void TearDown() override {
    // The part's rebuild and any job the panel started end before the next case or the process does: a
    // worker still running while the program's statics go crashed it at exit.
    app::wait_for_rebuild(app);
    EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));
    i18n::UI_ENGLISH.store(0);
    i18n::MODEL_ENGLISH.store(0);
  }
  void frames(int n) {
    h.frames(n, [&](Ui& root) {
      Ui pane = root.child(Rect{0, 0, 300, 1600}, pennox::Layout::column());
      show_appearance_panel(app, pane);
      render_windows(app, pane.ctx());
    });
  }
  Vec2 centre(std::string_view role, std::string_view label) {
    const auto* w = h.widget(role, label);
    EXPECT_TRUE(w) << role << " " << label;
    return w ? w->rect.center() : Vec2{};
  }
  void click(std::string_view role, std::string_view label) {
    h.move(centre(role, label));
    frames(1);
    h.press();
    frames(1);
    h.release();
    frames(2);
  }
  pennox::Harness h{{1000.0f, 1600.0f}};
  app::AppState app;
};

// The render view's band sets the application's projection: the other model view, the render panel's
// Camera choice and the saved preference follow it, not only the camera drawn here.
TEST_F(Panel, TheRenderBandsProjectionIsTheApplications) {
  const auto view = [&](int n) {
    h.frames(n, [&](Ui& root) {
      Ui v = root.child(Rect{0, 0, 1000, 800}, pennox::Layout::column());
      show_render_view(app, v);
    });
  };
  view(3);
  ASSERT_FALSE(app.orthographic);
  const auto* segment = h.widget("segment", "Orthographic");
  ASSERT_TRUE(segment);
  h.click(segment->rect.center());
  view(3);
  EXPECT_TRUE(app.orthographic);
  EXPECT_TRUE(app.viewport.camera.orthographic);
  EXPECT_TRUE(app.assembly_viewport.camera.orthographic);
}

TEST_F(Panel, ATypedColourIsTheEditedPartsAppearanceInOneStep) {
  EXPECT_TRUE(h.widget("swatch", "Cast iron"));
  click("colour-button", "appearance-color");
  for (const char* text : {"200", "10"}) {
    click("drag-field", "appearance-color-r");  // opened for typing, the whole text selected as the focus comes
    h.type(text);
    frames(1);
    h.key(257);  // Enter
    frames(2);
  }
  ASSERT_TRUE(app.document->parts[0].appearance);
  EXPECT_NEAR(app.document->parts[0].appearance->color[0], 10.0f / 255.0f, 1e-6f);
  EXPECT_EQ(app.journal->done.size(), 1u);  // both entries merged into one step
  // "Default" is a step of its own and brings back the cast iron.
  click("button", "Default");
  EXPECT_FALSE(app.document->parts[0].appearance);
  EXPECT_EQ(app.journal->done.size(), 2u);
}

TEST_F(Panel, FacesWithoutAPickAskForOne) {
  click("segment", "Faces");
  EXPECT_EQ(app::appearance_scope(app), app::AppearanceScope::Faces);
  app.viewport.selection.picks = {{tessellate::kFacePick, 0}};
  frames(2);
  EXPECT_TRUE(h.widget("button", "Library..."));
  EXPECT_FALSE(h.widget("button", "Inherited"));
  // Under the picked face's name in the text colour, the finish and then the appearance it inherits, at
  // 11 points in the muted colour.
  EXPECT_TRUE(h.widget("label", "Metal \u00b7 Cast iron"));
  bool muted = false;
  for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text, theme::active_palette().text_muted()))
    muted = muted || (s.text == "Metal \u00b7 Cast iron" && s.font.size == 11.0f);
  EXPECT_TRUE(muted);
}

// A face made red before the model moved keeps its reference's old hint: picked again, the panel reads
// its red appearance (and so its colour fields), as the view shows it, rather than the part's cast iron.
TEST_F(Panel, APickedFaceShowsItsOwnAppearanceStoredBeforeTheModelMoved) {
  click("segment", "Faces");
  auto older = features::face_ref_of(app.evaluation->snapshot->topology, 0);
  ASSERT_TRUE(older);
  older->hint[0] += 1e-9;
  doc::Appearance red;
  red.name = "Red";
  red.finish = doc::Finish::Plastic;
  red.color = {1.0f, 0.0f, 0.0f};
  app.document->parts[0].appearances = {{doc::appearance_target::Face{*older}, red}};
  app.viewport.selection.picks = {{tessellate::kFacePick, 0}};
  frames(2);
  EXPECT_TRUE(h.widget("label", "Plastic / varnish \u00b7 Red")) << "the part's cast iron shown";
  EXPECT_TRUE(h.widget("button", "Inherited")) << "the face's own appearance";
}

TEST_F(Panel, ABrightnessDragIsOneUndoStep) {
  const auto* slider = h.widget("slider", "Brightness");
  ASSERT_TRUE(slider);
  const Rect r = slider->rect;
  h.move({r.x0 + 20.0f, r.center().y});
  frames(1);
  h.press();
  for (int i = 0; i < 20; ++i) {
    h.move({r.x0 + 20.0f + 8.0f * static_cast<float>(i), r.center().y});
    frames(1);
  }
  h.release();
  frames(2);
  ASSERT_EQ(app.journal->done.size(), 1u);
  EXPECT_EQ(doc::history_step_label(app.journal->done[0]), "Brightness");
  EXPECT_GT(app.document->render.brightness, 0.1f);
}

// A solid background's colour is the toolkit's colour button: its green typed as 0 is written back, the
// other channels kept, in one step "Background color".
TEST_F(Panel, TheBackgroundColourIsTypedInTheColourButtonsFields) {
  app.document->render.background = doc::render_background::Color{{1.0f, 0.5f, 0.25f}};
  frames(2);
  click("colour-button", "background-color");
  click("drag-field", "background-color-g");
  h.type("0");
  frames(1);
  h.key(257);  // Enter
  frames(2);
  const auto* colour = std::get_if<doc::render_background::Color>(&app.document->render.background);
  ASSERT_TRUE(colour);
  EXPECT_EQ(colour->value, (doc::Rgb{1.0f, 0.0f, 0.25f}));
  ASSERT_EQ(app.journal->done.size(), 1u);
  EXPECT_EQ(doc::history_step_label(app.journal->done[0]), "Background color");
}

TEST(RealisticCallout, AutoNamesTheLevelTheViewTakesForTheCard) {
  i18n::LanguageScope english(true);
  EXPECT_EQ(auto_quality_text(3), "High : 4096 shadows, 1.5 supersampling, screen reflections");
  EXPECT_EQ(auto_quality_text(2), "Medium : 2048 shadows (4096 in sunlight), ambient occlusion");
  for (const std::uint8_t software_or_unknown : {std::uint8_t{0}, std::uint8_t{1}})
    EXPECT_EQ(auto_quality_text(software_or_unknown), "Low : 2048 shadows, no occlusion nor screen reflections");
  i18n::LanguageScope french(false);
  EXPECT_EQ(auto_quality_text(2), "Moyenne : Ombres 2048 (4096 au soleil), occlusion ambiante");
}

TEST_F(Panel, TheRenderDialogCommitsItsChoicesAsRenderFormat) {
  click("button", "Render...");
  ASSERT_TRUE(app.render_panel->dialog_open);
  frames(2);
  click("segment", "Draft");
  EXPECT_EQ(app.document->render.passes, 32u);
  ASSERT_EQ(app.journal->done.size(), 1u);
  EXPECT_EQ(doc::history_step_label(app.journal->done[0]), "Render format");
}

// A gallery entry: the picture, the file's name in text, how it was made at 11 in muted text, then the
// row of Open, Folder and Remove, which alone takes the entry out.
TEST_F(Panel, AGalleryEntryNamesItsFileThenItsDetailsOverItsThreeButtons) {
  const std::vector<std::uint8_t> rgba(8 * 6 * 4, 200);
  app.render->gallery.push_back(std::make_shared<const raytrace::RenderShot>(
      raytrace::make_render_shot("/tmp/renders/first.png", "800 x 600, 32 passes", rgba, 8, 6)));
  app.render->gallery.push_back(std::make_shared<const raytrace::RenderShot>(
      raytrace::make_render_shot("/tmp/renders/second.png", "400 x 300, 8 passes", rgba, 8, 6)));
  app.render->gallery_open = true;
  frames(3);
  const auto text = [&](std::string_view t) -> std::optional<pennox::Shape> {
    for (const pennox::Shape& shape : h.shapes(pennox::ShapeKind::Text))
      if (shape.text == t) return shape;
    return std::nullopt;
  };
  const auto name = text("second.png");
  const auto detail = text("400 x 300, 8 passes");
  ASSERT_TRUE(name && detail);
  EXPECT_FALSE(text("/tmp/renders/second.png")) << "the name, not the whole path";
  EXPECT_EQ(name->color, theme::active_palette().text());
  EXPECT_EQ(detail->color, theme::active_palette().text_muted());
  EXPECT_EQ(detail->font, theme::font(h.ctx(), theme::PROPORTIONAL, 11.0f));
  const auto* open = h.widget("gallery-file", "open-1");
  ASSERT_TRUE(open);
  EXPECT_LT(name->rect.y1, detail->rect.y1);
  EXPECT_LE(detail->rect.y1, open->rect.y0 + 0.5f);
  EXPECT_FALSE(h.widget("button", "delete-render-shot-1")) << "no fourth button";
  click("gallery-file", "remove-1");
  ASSERT_EQ(app.render->gallery.size(), 1u);
  EXPECT_EQ(app.render->gallery[0]->path, "/tmp/renders/first.png");
}

// Beside the lists of usual sizes and qualities: any size and pass count typed in, held to their ranges.
TEST_F(Panel, TheRenderDialogTakesAnySizeAndPassCountWithinTheirRanges) {
  click("button", "Render...");
  frames(2);
  struct Case {
    const char* field;
    const char* typed;
    std::uint32_t doc::RenderSettings::*member;
    std::uint32_t stored;
  };
  for (const Case c : {Case{"render-passes", "777", &doc::RenderSettings::passes, 777u},
                       Case{"render-passes", "50000", &doc::RenderSettings::passes, 20000u},
                       Case{"render-passes", "0", &doc::RenderSettings::passes, 1u},
                       Case{"render-width", "1234", &doc::RenderSettings::width, 1234u},
                       Case{"render-width", "9000", &doc::RenderSettings::width, 4000u},
                       Case{"render-height", "8 px", &doc::RenderSettings::height, 16u}}) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    click("drag-field", c.field);
    frames(3);
    ASSERT_TRUE(h.widget("text-field", c.field)) << "open for typing";
    h.key(65, 2);  // Ctrl+A: the shown number goes
    h.type(c.typed);
    frames(2);
    h.key(257);  // Enter
    frames(3);
    EXPECT_EQ(app.document->render.*c.member, c.stored);
  }
  ASSERT_FALSE(app.journal->done.empty());
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Render format");
  EXPECT_EQ(app.journal->done.size(), 1u) << "one merged step for the dialog's edits";
}

}  // namespace
}  // namespace vx::gui::render_ui

namespace vx::gui::render_ui {
namespace {

class Library : public Panel {
 protected:
  void SetUp() override {
    Panel::SetUp();
    app.material_library->folder = std::filesystem::path("/nonexistent/materials");
    for (const auto& [name, category] : {std::pair{"Dark oak", "Wood"}, {"Pine", "Wood"}, {"Steel", "Metal"}}) {
      materials::LibraryEntry e;
      e.name = name;
      e.category = category;
      e.path = std::string(category) + "/" + name + ".mtlx";
      e.material.color = {0.5f, 0.3f, 0.1f, 0.6f};
      app.material_library->materials.push_back(e);
    }
    app.render_panel->library_open = true;
    frames(3);
  }
};

TEST_F(Library, ASearchOpensTheMatchingCategoryAndEachPickIsAStep) {
  EXPECT_TRUE(h.widget("section", "Wood (2)"));
  EXPECT_FALSE(h.widget("selectable", "Dark oak \u00b7 plain"));  // categories start closed
  // The library sits below the presets in the window's scroll area: the wheel brings it up.
  const Vec2 field = centre("text-field", "library-search");
  h.move({field.x, 300.0f});
  frames(1);
  for (int i = 0; i < 10; ++i) {
    h.ctx().input().scroll({0.0f, -5.0f});
    frames(1);
  }
  frames(2);
  click("text-field", "library-search");
  h.type(" OAK ");
  frames(3);
  EXPECT_TRUE(h.widget("section", "Wood (1)"));
  EXPECT_FALSE(h.widget("section", "Metal (1)"));
  // A row tells the document it comes from under the pointer.
  h.move(centre("selectable", "Dark oak \u00b7 plain"));
  frames(2);
  EXPECT_TRUE(h.widget("tooltip", "Wood/Dark oak.mtlx"));
  click("selectable", "Dark oak \u00b7 plain");
  ASSERT_TRUE(app.document->parts[0].appearance);
  EXPECT_EQ(app.document->parts[0].appearance->name, "Dark oak");
  EXPECT_EQ(app.journal->done.size(), 1u);
  EXPECT_TRUE(app.render_panel->library_open);  // a pick leaves the window open
  // A preset is a step of its own, and it shows selected by its name.
  // The last preset swatch in sight, above the library's heading.
  const float library_top = centre("text-field", "library-search").y - 80.0f;
  const pennox::WidgetInfo* preset = nullptr;
  for (const pennox::WidgetInfo& w : h.ctx().widgets())
    if (w.role == "swatch" && w.rect.x0 >= 70.0f && w.rect.y0 > 130.0f && w.rect.y1 < library_top) preset = &w;
  ASSERT_TRUE(preset);
  const std::string name = preset->label;
  h.move(centre("swatch", name));
  frames(2);
  EXPECT_TRUE(h.widget("tooltip", name)) << "a preset's swatch is named under the pointer";
  click("swatch", name);
  EXPECT_EQ(app.document->parts[0].appearance->name, name);
  EXPECT_EQ(app.journal->done.size(), 2u);
}

// While the chosen folder is read its listing is not there yet: the spinner's text stands in place of
// the categories, in either language, and the categories come back with the listing.
TEST_F(Library, AFolderBeingReadShowsItsSpinnerInPlaceOfTheCategories) {
  jobs::Channel<materials::LibraryScan> channel = jobs::make_channel<materials::LibraryScan>();
  app.material_library->scan = std::move(channel.receiver);
  for (const bool english : {false, true}) {
    i18n::LanguageScope language(english);
    frames(2);
    EXPECT_TRUE(h.widget("label", english ? "Reading the folder..." : "Lecture du dossier...")) << english;
    EXPECT_FALSE(h.widget("section", "Wood (2)")) << english;
  }
  app.material_library->scan.reset();
  frames(2);
  EXPECT_FALSE(h.widget("label", "Lecture du dossier..."));
  EXPECT_TRUE(h.widget("section", "Wood (2)"));
}

}  // namespace
}  // namespace vx::gui::render_ui
