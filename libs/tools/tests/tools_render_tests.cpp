// render_image, material_library and set_appearance's library names through the dispatcher, and the
// final render job's message shown by the document poll.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "app/documents/document_job.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/render/render_collect.hpp"
#include "app/render/render_commands.hpp"
#include "app/render/render_panel_state.hpp"
#include "app/settings/material_library.hpp"
#include "app/state/app_state.hpp"
#include "app/state/render_state.hpp"
#include "control/tool_call.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/brep_form.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "materials/library_jobs.hpp"
#include "materials/picture.hpp"
#include "pennox/i18n/text.hpp"
#include "raytrace/png_writer.hpp"
#include "testing/temp_folder.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"

namespace vx::tools {
namespace {

namespace fs = std::filesystem;

// The processor renders here: the tests do not depend on a graphics device.
app::AppState processor_state() {
  auto app = fresh_state();
  app.render->device = raytrace::ComputeDevice::Processor;
  return app;
}

// A 5 x 4 x 2 block centred on the origin, evaluated and shown.
app::AppState block_state() {
  auto app = processor_state();
  ok(app, "primitive", R"({"shape": "box", "width": 5, "depth": 4, "height": 2})");
  app::wait_for_rebuild(app);
  return app;
}

// The block with the document's final render size and passes.
app::AppState block_state(std::uint32_t width, std::uint32_t height, std::uint32_t passes) {
  auto app = block_state();
  app.document->render.width = width;
  app.document->render.height = height;
  app.document->render.passes = passes;
  return app;
}

// Alpha of a picture's pixel, the picture as decoded for textures (stretched to 1024 x 1024).
std::uint32_t alpha_at(const materials::Picture& p, std::uint32_t x, std::uint32_t y) {
  return p.pixels[std::size_t{y} * materials::PICTURE_SIZE + x] >> 24;
}

TEST(RenderImageTool, SizesPassesAndAnswers) {
  auto app = block_state();
  ASSERT_TRUE(app.viewport.mesh);
  struct Case {
    const char* args;
    std::uint64_t width, height;
  };
  const Case cases[] = {
      {R"({"width": 40, "passes": 1})", 40, 30},
      {R"({"height": 30, "passes": 1})", 40, 30},
      {R"({"width": 16, "height": 4000, "passes": 1})", 16, 4000},
      {R"({"width": 40.0, "height": 24, "passes": 1})", 40, 24},  // a whole number written as a float
  };
  for (const Case& c : cases) {
    Json r = ok(app, "render_image", c.args);
    EXPECT_EQ(r["width"], c.width) << c.args;
    EXPECT_EQ(r["height"], c.height) << c.args;
    EXPECT_TRUE(r["engine"].get<std::string>().starts_with("CPU")) << r["engine"];
    const doc::Bytes png = doc::decode_base64(r["png_base64"].get<std::string>()).value_or(doc::Bytes{});
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG") << c.args;
    EXPECT_FALSE(r.contains("path"));
  }
}

// The render reads the call's cancel flag: a call its client cancelled stops at the first row and writes
// no file.
TEST(RenderImageTool, ACancelledCallStopsTheRender) {
  English en(true);
  auto app = block_state();
  vx::testing::TempFolder folder;
  const std::string path = (folder.path() / "never.png").string();
  const jobs::CancelFlag cancel = jobs::new_cancel_flag();
  cancel->store(true);
  control::CallCancelScope scope(cancel);
  EXPECT_EQ(call(app, "render_image", R"({"width": 64, "height": 48, "passes": 4, "path": ")" + path + "\"}"),
            "error: operation cancelled");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(RenderImageTool, AStandardViewLeavesTheUsersCameraAndTheFileIsWritten) {
  auto app = block_state();
  ok(app, "update_render", R"({"changes": {"transparent": true}})");
  const render::Camera before = app.viewport.camera;
  vx::testing::TempFolder folder;
  const std::string path = (folder.path() / "top.png").string();
  Json r =
      ok(app, "render_image", R"({"width": 64, "height": 64, "passes": 2, "view": "top", "path": ")" + path + "\"}");
  EXPECT_EQ(app.viewport.camera, before);
  EXPECT_EQ(r["path"], path);
  EXPECT_FALSE(r.contains("png_base64"));
  // From above the fitted block fills the middle; the transparent background shows at the corner.
  auto picture = materials::load_picture(path, true);
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_EQ(alpha_at(*picture, 512, 512), 255u);
  EXPECT_EQ(alpha_at(*picture, 0, 0), 0u);

  Json both = ok(app, "render_image", R"({"width": 16, "passes": 1, "inline": true, "path": ")" + path + "\"}");
  EXPECT_TRUE(both.contains("png_base64"));
  EXPECT_EQ(both["path"], path);
  EXPECT_EQ(app.viewport.camera, before);
}

TEST(RenderImageTool, Refusals) {
  auto app = block_state();
  const render::Camera before = app.viewport.camera;
  EXPECT_EQ(call(app, "render_image", R"({"view": "Top"})"), "error: vue inconnue : Top");
  const std::string missing = "/nonexistent-folder/x.png";
  EXPECT_EQ(call(app, "render_image", R"({"width": 16, "passes": 1, "view": "front", "path": ")" + missing + "\"}"),
            "error: ecriture de " + missing + " impossible : dossier introuvable");
  // A FIFO is refused before anything is rendered or written, and stays a FIFO.
  vx::testing::TempFolder folder;
  const std::string fifo = (folder.path() / "pipe.png").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(call(app, "render_image", R"({"width": 16, "passes": 1, "path": ")" + fifo + "\"}"),
            "error: " + fifo + " n'est pas un fichier ordinaire");
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(app.viewport.camera, before);
  auto empty = processor_state();
  for (bool en : {false, true}) {
    i18n::LanguageScope lang(en);
    EXPECT_EQ(call(empty, "render_image", "{}"), en ? "error: Nothing to render" : "error: Rien a rendre");
  }
}

TEST(RenderImageTool, AppearancesFollowBodyAndFaceOverrides) {
  auto app = block_state();
  ASSERT_TRUE(app.evaluation);
  const std::size_t faces = app.evaluation->snapshot->topology.faces.size();
  ASSERT_EQ(faces, 6u);
  doc::Appearance red, blue;
  red.name = "Red";
  blue.name = "Blue";
  doc::Part& part = app.document->parts[0];
  part.appearances.push_back({doc::appearance_target::Body{app.evaluation->bodies[0].id}, red});
  const features::BodyTopology& topology = app.evaluation->snapshot->topology;
  const auto& mid = topology.faces[2].mid_point;
  part.appearances.push_back({doc::appearance_target::Face{{topology.names[2], {mid.x, mid.y, mid.z}}}, blue});
  app::AppearanceTable table = app::collect_part_appearances(app, faces + 1);
  ASSERT_EQ(table.appearances.size(), 3u);  // the part's own, then its two overrides
  EXPECT_EQ(table.appearances[1].name, "Red");
  for (std::size_t f = 0; f < faces; ++f) EXPECT_EQ(table.slots[f], f == 2 ? 2 : 1) << f;
  EXPECT_EQ(table.slots[faces], 0);  // beyond the model's faces: the part's own appearance

  // A body colour shows on the faces no override covers, in one copy of the part's appearance.
  part.appearances.erase(part.appearances.begin());
  part.body_colors.push_back({doc::color_target::Body{app.evaluation->bodies[0].id}, doc::Color{1, 0, 0}});
  table = app::collect_part_appearances(app, faces);
  ASSERT_EQ(table.appearances.size(), 3u);
  EXPECT_EQ(table.appearances[2].color, (doc::Rgb{1, 0, 0}));
  EXPECT_EQ(table.appearances[2].finish, table.appearances[0].finish);
  for (std::size_t f = 0; f < faces; ++f) EXPECT_EQ(table.slots[f], f == 2 ? 1 : 2) << f;
}

// What the tree hides stays out of every render, and so does the part view while another workspace's
// meshes stand in for the part's bodies.
TEST(RenderScene, HiddenFacesAndAClearedModelFlagStayOut) {
  auto app = block_state();
  ASSERT_TRUE(app.viewport.mesh);
  auto all = app::collect_render_scene(app);
  ASSERT_TRUE(all);
  ASSERT_GE(all->slot_map.size(), 6u);
  app.viewport.hidden_faces = {1, 4};
  auto some = app::collect_render_scene(app);
  ASSERT_TRUE(some);
  for (std::size_t f = 0; f < some->slot_map.size(); ++f)
    EXPECT_EQ(some->slot_map[f] == -1, f == 1 || f == 4) << f;
  EXPECT_NE(some->key, all->key);
  app.viewport.hidden_faces = {0, 1, 2, 3, 4, 5};
  EXPECT_FALSE(app::collect_render_scene(app));
  EXPECT_NE(call(app, "render_image", R"({"width": 16, "passes": 1})").find("Rien a rendre"), std::string::npos);
  app.viewport.hidden_faces.clear();
  app.viewport.show_model = false;
  EXPECT_FALSE(app::collect_render_scene(app));
}

// A final render stops the in-canvas render's thread before it starts; the canvas keeps its image and
// comes back once the slot is empty.
TEST(RenderJob, AFinalRenderStopsTheInCanvasRenderUntilItEnds) {
  auto app = block_state(32, 24, 1);
  app::CanvasRender& canvas = app.render_panel->canvas;
  const auto start_canvas = [&](double& now) {
    for (int i = 0; i < 20 && !canvas.job; ++i) {
      (void)app::canvas_render_frame(app, 64, 48, now);
      now += 0.2;
    }
  };
  double now = 1.0;
  start_canvas(now);
  ASSERT_TRUE(canvas.job);
  canvas.image = app::CanvasImage{};
  const jobs::CancelFlag stop = canvas.job->stop;
  vx::testing::TempFolder folder;
  app::start_render(app, folder.path() / "final.png");
  ASSERT_TRUE(app.file_task->has_value());
  EXPECT_FALSE(canvas.job);
  EXPECT_TRUE(stop->load());
  EXPECT_TRUE(canvas.image) << "the last image stays";
  for (int i = 0; i < 5; ++i) {
    (void)app::canvas_render_frame(app, 64, 48, now);
    now += 0.2;
  }
  EXPECT_FALSE(canvas.job) << "not again while the final render holds the slot";
  for (int i = 0; i < 2000 && app.file_task->has_value(); ++i) {
    app::poll_document_job(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(app.file_task->has_value());
  start_canvas(now);
  EXPECT_TRUE(canvas.job);

  // The control tool's render stops it in the same way.
  const jobs::CancelFlag again = canvas.job->stop;
  ok(app, "render_image", R"({"width": 16, "height": 16, "passes": 1})");
  EXPECT_FALSE(canvas.job);
  EXPECT_TRUE(again->load());
  app::stop_canvas_render(canvas);
}

struct Library {
  vx::testing::TempFolder folder;
  Library() {
    const std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
    const auto png = raytrace::write_png(4, 4, rgba);
    fs::create_directories(folder.path() / "Wood" / "tex");
    vx::testing::write_all(folder.path() / "Wood" / "tex" / "grain.png", std::string(png->begin(), png->end()));
    vx::testing::write_all(folder.path() / "Wood" / "woods.mtlx", R"(<materialx>
  <image name="c" type="color3"><input name="file" value="tex/grain.png"/></image>
  <standard_surface name="Quercus"><input name="base_color" nodename="c"/></standard_surface>
  <image name="m" type="color3"><input name="file" value="nowhere.png"/></image>
  <standard_surface name="Vetus"><input name="base_color" nodename="m"/></standard_surface>
  <standard_surface name="Stannum"/>
</materialx>)");
  }
};

TEST(MaterialLibraryTool, ChoosesTheFolderAndLists) {
  Library lib;
  auto app = processor_state();
  Json none = ok(app, "material_library", "{}");
  EXPECT_EQ(none, json(R"({"folder": null, "count": 0, "materials": []})"));
  const std::string folder = lib.folder.path().string();
  Json all = ok(app, "material_library", R"({"folder": ")" + folder + "\"}");
  EXPECT_EQ(all["folder"], folder);
  EXPECT_EQ(all["count"], 3u);
  ASSERT_EQ(all["materials"].size(), 3u);
  Json quercus = ok(app, "material_library", R"({"search": "QUER"})");
  ASSERT_EQ(quercus["materials"].size(), 1u);
  EXPECT_EQ(quercus["count"], 3u);
  EXPECT_EQ(quercus["materials"][0], json(R"({"name": "Quercus", "category": "MaterialX", "file": "Wood/woods.mtlx",
      "textured": true, "kind": "Opaque", "size": 250})"));
  EXPECT_EQ(ok(app, "material_library", R"({"search": "zz"})")["materials"], Json::array());
  EXPECT_EQ(app.material_library->folder, lib.folder.path());

  const std::string gone = folder + "/gone";
  EXPECT_EQ(call(app, "material_library", R"({"folder": ")" + gone + "\"}"), "error: dossier introuvable : " + gone);
  // A file or a pipe is there, and no folder.
  const std::string pipe = folder + "/pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(call(app, "material_library", R"({"folder": ")" + pipe + "\"}"), "error: pas un dossier : " + pipe);
  EXPECT_EQ(app.material_library->folder, lib.folder.path());
  EXPECT_EQ(ok(app, "material_library", "{}")["count"], 3u);
  // The pipe with a document's name is named in the answer's warnings, once the folder is read again.
  ASSERT_EQ(::mkfifo((lib.folder.path() / "pipe.mtlx").c_str(), 0600), 0);
  Json again = ok(app, "material_library", R"({"folder": ")" + folder + "\"}");
  EXPECT_EQ(again["count"], 3u);
  EXPECT_EQ(again["warnings"], json("[\"" + folder + "/pipe.mtlx : pas un fichier ordinaire\"]"));
  EXPECT_FALSE(ok(app, "material_library", R"({"folder": ")" + folder + "/Wood\"}").contains("warnings"));
}

TEST(MaterialLibraryTool, SetAppearanceFindsLibraryMaterialsAndLoadsTheirMaps) {
  Library lib;
  auto app = block_state();
  ok(app, "material_library", R"({"folder": ")" + lib.folder.path().string() + "\"}");
  Json oak = ok(app, "set_appearance", R"({"appearance": "quercus"})");
  EXPECT_EQ(oak, json(R"({"part": 0, "appearance": "Quercus", "textured": true})"));
  ASSERT_TRUE(app.document->parts[0].appearance && app.document->parts[0].appearance->texture);
  EXPECT_EQ(app.document->parts[0].appearance->texture->file, "Wood/woods.mtlx");
  EXPECT_EQ(app.document->parts[0].appearance->texture->size, 250.0f);
  // The render wears the loaded maps.
  auto scene = app::collect_render_scene(app);
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->map_sets.size(), 1u);

  Json lost = ok(app, "set_appearance", R"({"appearance": "vet", "size": 40})");
  EXPECT_EQ(lost["appearance"], "Vetus");
  EXPECT_EQ(lost["textured"], false);
  EXPECT_FALSE(lost["texture_error"].get<std::string>().empty());
  EXPECT_EQ(app.document->parts[0].appearance->texture->size, 40.0f);
  EXPECT_EQ(call(app, "set_appearance", R"({"appearance": "vetus", "size": 0})"),
            "error: size : cote du motif positif attendu");
  EXPECT_EQ(ok(app, "set_appearance", R"({"appearance": "Stannum"})"), json(R"({"part": 0, "appearance": "Stannum"})"));
  const std::string unknown = call(app, "set_appearance", R"({"appearance": "quartzite"})");
  EXPECT_TRUE(unknown.starts_with("error: apparence inconnue ou ambigue : quartzite (")) << unknown;
}

// The final render loads every textured appearance before it starts: a material whose load failed
// once, its picture since put right, is loaded again rather than left out of the written file.
TEST(RenderJob, AFinalRenderLoadsTheTexturesAFailedLoadLeftOut) {
  Library lib;
  auto app = block_state(16, 12, 1);
  ok(app, "material_library", R"({"folder": ")" + lib.folder.path().string() + "\"}");
  ok(app, "set_appearance", R"({"appearance": "quercus"})");
  const materials::TextureKey oak{"Wood/woods.mtlx", "Quercus"};
  const auto entry = [&] { return (*app.textures->lock())->entries.at(oak); };
  ASSERT_TRUE(std::holds_alternative<materials::texture_entry::Loaded>(entry()));
  (*app.textures->lock())->entries.insert_or_assign(oak, materials::texture_entry::Failed{"image introuvable"});
  vx::testing::TempFolder folder;
  app::start_render(app, folder.path() / "oak.png");
  EXPECT_TRUE(std::holds_alternative<materials::texture_entry::Loaded>(entry()));
  ASSERT_TRUE(app.file_task->has_value());
  for (int i = 0; i < 2000 && app.file_task->has_value(); ++i) {
    app::poll_document_job(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(fs::exists(folder.path() / "oak.png"));
}

TEST(RenderJob, TheWrittenRenderIsShownAndJoinsTheGallery) {
  auto app = block_state(32, 24, 1);
  vx::testing::TempFolder folder;
  i18n::LanguageScope english(true);
  const fs::path out = folder.path() / "shot.png";
  app::start_render(app, out);
  ASSERT_TRUE(app.file_task->has_value());
  for (int i = 0; i < 2000 && app.file_task->has_value(); ++i) {
    app::poll_document_job(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(app.file_task->has_value());
  ASSERT_TRUE(app.status.report);
  EXPECT_EQ(app.status.report->text, "Render written : " + out.string());
  EXPECT_EQ(app.status.report->kind, app::StatusKind::Ok);
  ASSERT_EQ(app.render->gallery.size(), 1u);
  EXPECT_EQ(app.render->gallery[0]->path, out.string());
  EXPECT_TRUE(app.render->gallery_open);
  EXPECT_TRUE(fs::exists(out));

  auto empty = processor_state();
  app::start_render(empty, out);
  EXPECT_FALSE(empty.file_task->has_value());
  ASSERT_TRUE(empty.status.report);
  EXPECT_EQ(empty.status.report->text, "Nothing to render");
  EXPECT_EQ(empty.status.report->kind, app::StatusKind::Warn);
}

}  // namespace
// In the window a render_image traces its picture as the render's job: the frame goes on, every other
// call is told at once that a task runs, the answer comes once the job is over, and a call given up
// meanwhile stops the job.
TEST(RenderJob, InTheWindowARenderImageRunsAsItsJobAndItsCancelStopsIt) {
  i18n::LanguageScope english(true);
  for (const bool cancelled : {false, true}) {
    SCOPED_TRACE(cancelled ? "cancelled" : "answered");
    auto app = block_state();
    const jobs::CancelFlag cancel = jobs::new_cancel_flag();
    const Json args = Json::parse(cancelled ? R"({"width": 4000, "height": 3000, "passes": 500})"
                                            : R"({"width": 32, "height": 24, "passes": 1})");
    control::ToolOutcome outcome;
    {
      control::CallCancelScope scope(cancel);
      outcome = window_dispatch(app, "render_image", args);
    }
    auto* later = std::get_if<control::LaterAnswer>(&outcome);
    ASSERT_NE(later, nullptr) << "the render held the frame";
    ASSERT_TRUE(app.file_task->has_value());
    const jobs::CancelFlag job = (*app.file_task)->cancel;
    const auto busy = control_dispatch(app, "ping", Json::object());
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error(), "a task is running (open, import, export)");
    control::CallCancelScope scope(cancel);
    std::optional<control::ToolResult> answer;
    if (cancelled) {
      cancel->store(true);
      answer = (*later)();
      ASSERT_TRUE(answer) << "the cancelled call did not answer at once";
      ASSERT_FALSE(*answer);
      EXPECT_EQ(answer->error(), "operation cancelled");
      EXPECT_TRUE(jobs::cancelled(job));
      EXPECT_FALSE(app.file_task->has_value());
      // The job's thread ends and lets go of its flag.
      for (int i = 0; i < 6000 && job.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_EQ(job.use_count(), 1);
    } else {
      for (int i = 0; i < 6000 && !answer; ++i) {
        app::poll_document_job(app);
        answer = (*later)();
        if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      ASSERT_TRUE(answer) << "the render was never answered";
      ASSERT_TRUE(*answer) << answer->error();
      EXPECT_EQ((**answer)["width"], 32);
      EXPECT_TRUE((**answer).contains("png_base64"));
      EXPECT_EQ(ok(app, "ping", "{}")["app"], "Vextrel");
    }
  }
}

// A final render is no file task: the tools answer while it runs, and render_image stops it before
// tracing its own picture; the stopped render writes nothing.
TEST(RenderJob, RenderImageCancelsTheFinalRenderUnderWay) {
  auto app = block_state(4000, 3000, 500);
  vx::testing::TempFolder folder;
  i18n::LanguageScope english(true);
  const fs::path out = folder.path() / "long.png";
  app::start_render(app, out);
  ASSERT_TRUE(app::final_render_running(app));
  const jobs::CancelFlag flag = app.file_task->value().cancel;
  EXPECT_EQ(ok(app, "ping", "{}")["app"], "Vextrel");
  ok(app, "render_image", R"({"width": 16, "height": 16, "passes": 1})");
  EXPECT_TRUE(flag->load());
  EXPECT_FALSE(app.file_task->has_value());
  EXPECT_FALSE(app::final_render_running(app));
  // The job's thread lets go of the flag when it ends.
  for (int i = 0; i < 3000 && flag.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(flag.use_count(), 1);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(app::cancel_final_render(app));
}

}  // namespace vx::tools
