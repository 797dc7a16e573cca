// Long work as a user meets it in the window: a large pattern called from outside rebuilds while the
// window goes on drawing and following the pointer, its answer coming once the rebuild has ended; a long
// rebuild's job card and its Stop; an import of a large mesh by the File menu as a job with its card and
// Stop; and the program's threads stay as many after rounds of studies,
// renders, document jobs and stray connections as after the first round.
#include <arpa/inet.h>
#include <signal.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <fstream>

#include "doc-model/document/document.hpp"
#include "persist/atomic_write.hpp"
#include "persist/document_io.hpp"
#include "sketch/model/model.hpp"
#include "testing/crafted_model_files.hpp"
#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

class RebuildWindowTest : public WindowTest {
 protected:
  bool busy() {
    const auto state = call("get_ui_state", Json::object());
    return state && state->value("busy", false);
  }
  std::size_t thread_count() {
    std::size_t n = 0;
    std::error_code error;
    for (auto it = fs::directory_iterator(fs::path("/proc") / std::to_string(app_.pid) / "task", error);
         !error && it != fs::directory_iterator(); it.increment(error))
      ++n;
    return n;
  }
  // A client that connects to the control port, sends one byte of a request and goes away.
  void stray_client() {
    const Json file = Json::parse(read_text(config() / "control.json"));
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(file["port"].get<int>()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    (void)::send(fd, "{", 1, MSG_NOSIGNAL);
    ::close(fd);
  }
  // The program's thread count once it is no higher than `bound` (the threads of work that has answered
  // end a moment after their answer), or the last count seen.
  std::size_t threads_within(std::size_t bound) {
    std::size_t seen = thread_count();
    wait_until([&] { return (seen = thread_count()) <= bound; });
    return seen;
  }
  // Runs `tool` from another thread, which must show the window's job card titled `title`: while it runs
  // the frames go on and a ping is told a task runs; a click on the card's Cancel ends the call, unanswered,
  // within a second, after which calls are answered again.
  void expect_card_cancel_ends(const std::string& tool, const Json& args, const std::string& title) {
    std::expected<Json, std::string> answer = std::unexpected(std::string("not answered"));
    std::chrono::steady_clock::time_point answered;
    std::thread caller([&] {
      answer = call(tool, args);
      answered = std::chrono::steady_clock::now();
    });
    // The card settles once its title is drawn: a click before would miss its Cancel.
    const auto stop = settled_widget("job-footer-cancel", "Cancel");
    if (!stop) {
      // Nothing else ends work that holds the frame.
      kill_child(app_);
      caller.join();
      FAIL() << tool << " showed no card";
    }
    EXPECT_TRUE(widget("job-cancel", title)) << "the card is not " << tool << "'s";
    const std::uint64_t before = frame_now();
    const auto ping = call("ping", Json::object());
    EXPECT_FALSE(ping) << "the ping was answered during " << tool;
    if (!ping) {
      EXPECT_NE(ping.error().find("a task is running (open, import, export)"), std::string::npos) << ping.error();
    }
    const auto clicked = std::chrono::steady_clock::now();
    click(*stop);
    const bool ended = wait_until([&] { return !widget("job-footer-cancel", "Cancel"); }, 2s);
    if (!ended) kill_child(app_);
    caller.join();
    ASSERT_TRUE(ended) << tool << " went on after its Cancel";
    EXPECT_GT(frame_now(), before);
    EXPECT_FALSE(answer) << tool << " was not stopped";
    EXPECT_LT(answered - clicked, 1s);
    EXPECT_TRUE(call("ping", Json::object()));
  }
};

// 30 × 30 copies of a box: the call's answer waits for the rebuild, the window does not. While the part is
// busy the frame counter goes on, get_ui_state answers, and a pointer moved over the window is seen by a
// frame; the answer then says the pattern is built, and the model holds every copy's faces.
TEST_F(RebuildWindowTest, ALargePatternRebuildsWhileTheWindowDrawsAndFollowsThePointer) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", Json::parse(R"({"shape": "box", "width": 5, "depth": 5, "height": 5})")));
  wait_idle();

  std::atomic<bool> done = false;
  std::expected<Json, std::string> pattern = std::unexpected(std::string("not answered"));
  std::thread caller([&] {
    pattern = call("pattern", Json::parse(R"({"type": "rectangular", "axis": "X", "count": 30, "spacing": 10,
                                              "second": {"axis": "Y", "count": 30, "spacing": 10}})"));
    done = true;
  });
  std::optional<std::uint64_t> first, last;
  const int target_x = 300, target_y = 420;
  bool moved = false, pointer_seen = false;
  while (!done.load()) {
    const bool rebuilding = busy();
    const auto seen = input_seen();
    if (rebuilding && seen && !done.load()) {
      if (!first) first = seen->frame;
      last = seen->frame;
      if (moved && std::abs(seen->pointer_x - target_x) <= 1 && std::abs(seen->pointer_y - target_y) <= 1)
        pointer_seen = true;
      if (!moved)
        moved = xdotool(server_->display, {"mousemove", "--window", std::to_string(*window_), std::to_string(target_x),
                                           std::to_string(target_y)})
                    .has_value();
    }
    std::this_thread::sleep_for(20ms);
  }
  caller.join();
  ASSERT_TRUE(pattern) << pattern.error();
  EXPECT_EQ((*pattern)["status"], "ok") << pattern->dump();
  ASSERT_TRUE(first) << "no call was answered while the pattern rebuilt";
  EXPECT_GE(*last, *first + 3) << "the frames stopped while the pattern rebuilt";
  EXPECT_TRUE(pointer_seen) << "no frame took the pointer while the pattern rebuilt";
  EXPECT_FALSE(busy());
  const auto geometry = call("geometry", Json::object());
  ASSERT_TRUE(geometry) << geometry.error();
  // The copies stand apart: each is a body of its own.
  EXPECT_EQ((*geometry)["bodies"].size(), 900u);
}

// A call that comes while a rebuild runs waits for it without holding the frames, and keeps its order:
// a box asked for while the pattern rebuilds comes after the pattern in the history.
TEST_F(RebuildWindowTest, ACallThatComesDuringARebuildRunsAfterIt) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", Json::parse(R"({"shape": "box", "width": 5, "depth": 5, "height": 5})")));
  wait_idle();
  std::expected<Json, std::string> pattern = std::unexpected(std::string("not answered"));
  std::thread caller([&] {
    pattern = call("pattern", Json::parse(R"({"type": "rectangular", "axis": "X", "count": 20, "spacing": 10,
                                              "second": {"axis": "Y", "count": 20, "spacing": 10}})"));
  });
  ASSERT_TRUE(wait_until([&] { return busy(); })) << "the pattern's rebuild was not seen";
  const std::uint64_t before = frame_now();
  const auto box = call("primitive", Json::parse(R"({"shape": "box", "width": 2, "depth": 2, "height": 2,
                                                     "position": [0, -50, 0]})"));
  caller.join();
  ASSERT_TRUE(pattern) << pattern.error();
  ASSERT_TRUE(box) << box.error();
  EXPECT_EQ((*pattern)["status"], "ok") << pattern->dump();
  EXPECT_EQ((*box)["status"], "ok") << box->dump();
  EXPECT_GT(frame_now(), before);
  const auto history = call("get_history", Json::object());
  ASSERT_TRUE(history) << history.error();
  const Json& done = (*history)["done"];
  ASSERT_EQ(done.size(), 3u) << history->dump();
  EXPECT_NE(done[1].get<std::string>().find((*pattern)["name"].get<std::string>()), std::string::npos) << history->dump();
  EXPECT_NE(done[2].get<std::string>().find((*box)["name"].get<std::string>()), std::string::npos) << history->dump();
}

// A pattern whose copies overlap (a union each) rebuilds long: after a second the job card shows its
// progress and a Stop; a click on it ends the rebuild between copies, the pattern is left as stopped
// (the copies it had were not its result) and the window is idle again, the box shown as before.
TEST_F(RebuildWindowTest, ALongRebuildShowsItsCardAndItsStopEndsIt) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", Json::parse(R"({"shape": "box", "width": 5, "depth": 5, "height": 5})")));
  wait_idle();
  std::expected<Json, std::string> pattern = std::unexpected(std::string("not answered"));
  std::thread caller([&] {
    pattern = call("pattern", Json::parse(R"({"type": "rectangular", "axis": "X", "count": 20, "spacing": 4,
                                              "second": {"axis": "Y", "count": 20, "spacing": 4}})"));
  });
  const auto stop = wait_widget("job-footer-cancel", "Cancel");
  EXPECT_TRUE(widget("job-cancel", "Rebuilding")) << "the card is not the rebuild's";
  EXPECT_TRUE(busy());
  if (stop) click(*stop);
  const bool idle = wait_until([&] { return !busy(); });
  caller.join();
  ASSERT_TRUE(stop) << "the rebuild showed no card";
  ASSERT_TRUE(idle) << "the rebuild went on after its Stop";
  ASSERT_TRUE(pattern) << pattern.error();
  EXPECT_EQ((*pattern)["status"], "error") << pattern->dump();
  EXPECT_TRUE(wait_widget_gone("job-footer-cancel", "Cancel"));
  const auto features = call("list_features", Json::object());
  ASSERT_TRUE(features) << features.error();
  const Json& list = (*features)["features"];
  ASSERT_EQ(list.size(), 2u) << features->dump();
  EXPECT_EQ(list[0]["status"], "ok") << features->dump();
  // In the model's language, which the document keeps.
  EXPECT_TRUE(list[1]["error"] == "Rebuild stopped" || list[1]["error"] == "Reconstruction arretee") << features->dump();
}

// A fillet of every edge of a plate of 400 holes is one kernel call of many seconds, which hears no stop.
// A SIGTERM meanwhile ends the window in order at once: the session closed clean with the unsaved fillet
// in its recovery copy, the rebuild left inside the kernel as the process ends (logged), exit status 0.
TEST_F(RebuildWindowTest, ASigtermDuringAKernelCallThatHearsNoStopEndsTheWindowInOrder) {
  write_language("en");
  start();
  Json holes = Json::array();
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j)
      holes.push_back({{"type", "circle"}, {"center", {2 + 4 * i, 2 + 4 * j}}, {"radius", 1}});
  const Json plate = answer("create_sketch", Json::parse(R"({"entities": [{"type": "rectangle", "corner": [0, 0],
                                                             "width": 80, "height": 80}]})"));
  ASSERT_TRUE(call("extrude", {{"sketch", plate["id"]}, {"distance", 5}}));
  const Json drilled = answer("create_sketch", {{"offset", 5}, {"entities", holes}});
  ASSERT_TRUE(call("extrude", {{"sketch", drilled["id"]}, {"operation", "cut"}, {"through_all", true},
                               {"direction", "reversed"}}));
  wait_idle();
  std::thread caller([&] { (void)call("fillet", Json::parse(R"({"edges": "all", "radius": 0.3})")); });
  // The card comes once the rebuild has run a second: the blend's kernel call is under way.
  const bool rebuilding = wait_widget("job-cancel", "Rebuilding").has_value();
  ASSERT_EQ(::kill(app_.pid, SIGTERM), 0);
  const std::optional<int> status = wait_exit(app_, 60s);
  caller.join();
  ASSERT_TRUE(rebuilding) << "the fillet's rebuild showed no card";
  EXPECT_EQ(status, 0);
  std::vector<std::string> lines = log_lines();
  // In the model's language, which the document keeps.
  const auto left = std::erase_if(lines, [](const std::string& l) {
    return l.ends_with("jobs still running at exit") || l.ends_with("des taches tournent encore a la sortie");
  });
  EXPECT_EQ(left, 1u) << "the exit waited for the kernel call";
  expect_log_ends(lines, "Closing the application (stop signal)", "[Application]  End");
  const Json session = Json::parse(read_text(config() / "session" / "session.json"));
  EXPECT_EQ(session["clean"], true);
  ASSERT_EQ(session["documents"].size(), 1u) << session.dump();
  EXPECT_EQ(session["documents"][0]["modified"], true);
  const fs::path copy =
      config() / "session" / ("doc-" + std::to_string(session["documents"][0]["key"].get<std::uint64_t>()) + ".vxtl");
  EXPECT_NE(read_text(copy).find("\"Fillet\""), std::string::npos) << "the recovery copy lacks the fillet";
}

// A render_image traces its picture as the window's job: the card shows it with its Cancel, the frames go
// on, every other call is told at once that a task runs, and a click on Cancel ends the render within a
// second, after which the calls are answered again.
TEST_F(RebuildWindowTest, ARenderImageRunsAsTheWindowsJobAndItsCancelEndsIt) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", Json::parse(R"({"shape": "box", "width": 5, "depth": 5, "height": 5})")));
  wait_idle();
  expect_card_cancel_ends("render_image", Json::parse(R"({"width": 1500, "height": 1500, "passes": 3000})"),
                          "Rendering the picture");
}

// A sketch_info of a sketch whose 5,000 segments are each made equal to the first solves as the window's job:
// the card shows it with its Cancel, the frames go on, every other call is told at once that a task runs,
// and a click on Cancel ends the solve within a second.
TEST_F(RebuildWindowTest, ALongSketchSolveRunsAsTheWindowsJobAndItsCancelEndsIt) {
  write_language("en");
  sketch::Sketch chain = sketch::empty_sketch();
  std::vector<sketch::PointId> points;
  for (int i = 0; i <= 5000; ++i) points.push_back(sketch::add_point(chain, 4.0 * i, i % 2 == 0 ? 0.0 : 3.0));
  chain.points[points.front().index].fixed = true;
  std::vector<sketch::LineId> lines;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) lines.push_back(sketch::add_line(chain, points[i], points[i + 1]));
  chain.constraints.push_back(sketch::kind::Length{lines.front(), 5.0});
  for (std::size_t i = 1; i < lines.size(); ++i) chain.constraints.push_back(sketch::kind::EqualLength{lines.front(), lines[i]});
  doc::Document document = doc::new_document();
  doc::Part& part = document.parts.front();
  part.features = {doc::Feature{doc::FeatureId{1}, "Sketch1", false,
                                doc::feature_kind::Sketch{doc::SketchFeature{
                                    doc::sketch_plane::Base{doc::BasePlane::XY, 0.0}, chain, {}}},
                                std::nullopt}};
  part.next_id = 2;
  const fs::path file = config() / "chain.vxtl";
  const auto saved = persist::save_document_file(document, {}, persist::kAutosave, std::nullopt);
  ASSERT_TRUE(saved && persist::write_file_atomically(saved->text, file));
  start();
  ASSERT_TRUE(call("open_document", {{"path", file.string()}}));
  wait_idle();
  expect_card_cancel_ends("sketch_info", {{"sketch", "1"}}, "Solving the sketch");
}

// One POST to the window's MCP endpoint on a connection of its own: the status line and the body.
struct McpPost {
  std::string status;
  std::string session;
  std::string body;
};
McpPost post_mcp(std::uint16_t port, const std::string& token, const std::string& session, const std::string& body) {
  McpPost out;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return out;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return out;
  }
  std::string request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
                        "\r\nContent-Type: application/json\r\nAccept: application/json, text/event-stream\r\n";
  if (!session.empty()) request += "Mcp-Session-Id: " + session + "\r\n";
  request += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  const auto head_end = got.find("\r\n\r\n");
  if (head_end == std::string::npos) return out;
  out.status = got.substr(0, got.find("\r\n"));
  out.body = got.substr(head_end + 4);
  if (const auto at = got.find("Mcp-Session-Id: "); at != std::string::npos && at < head_end)
    out.session = got.substr(at + 16, got.find("\r\n", at) - at - 16);
  return out;
}

// The same long pattern called by an MCP client, which cancels it from another connection of its session
// while it rebuilds: the rebuild stops between copies, the pattern is undone (the history holds the box
// alone), the window is idle again, and the call is owed no response (202, empty).
TEST_F(RebuildWindowTest, AnMcpCallCancelledFromAnotherConnectionStopsItsRebuildAndIsUndone) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", Json::parse(R"({"shape": "box", "width": 5, "depth": 5, "height": 5})")));
  wait_idle();
  const Json file = Json::parse(read_text(config() / "control.json"));
  ASSERT_TRUE(file["mcp_url"].is_string()) << file.dump();
  const std::string url = file["mcp_url"].get<std::string>();
  const auto port = static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
  const std::string token = file["token"].get<std::string>();
  const McpPost opened = post_mcp(port, token, "",
                                  R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})");
  ASSERT_EQ(opened.status, "HTTP/1.1 200 OK");
  ASSERT_FALSE(opened.session.empty());
  McpPost pattern;
  std::thread caller([&] {
    pattern = post_mcp(port, token, opened.session,
                       R"({"jsonrpc":"2.0","id":41,"method":"tools/call","params":{"name":"pattern","arguments":)"
                       R"({"type":"rectangular","axis":"X","count":20,"spacing":4,"second":{"axis":"Y","count":20,"spacing":4}}}})");
  });
  const bool rebuilding = wait_until([&] { return busy(); });
  const McpPost cancelled = post_mcp(port, token, opened.session,
                                     R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":41}})");
  const bool idle = wait_until([&] { return !busy(); });
  caller.join();
  ASSERT_TRUE(rebuilding) << "the pattern's rebuild was not seen";
  EXPECT_EQ(cancelled.status, "HTTP/1.1 202 Accepted");
  ASSERT_TRUE(idle) << "the rebuild went on after the cancellation";
  EXPECT_EQ(pattern.status, "HTTP/1.1 202 Accepted") << pattern.body;
  EXPECT_EQ(pattern.body, "");
  const auto features = call("list_features", Json::object());
  ASSERT_TRUE(features) << features.error();
  ASSERT_EQ((*features)["features"].size(), 1u) << features->dump();
  EXPECT_EQ((*features)["features"][0]["status"], "ok") << features->dump();
}

// An import of a mesh of 600,000 facets chosen in the File menu runs as a job: its card names the file
// and has a Cancel; a click on it ends the job, whose thread then stops within moments (its reading
// hears the stop every few thousand facets), and the document stays as it was: one empty part, nothing
// to undo.
TEST_F(RebuildWindowTest, AnImportByTheFileMenuShowsItsCardAndItsStopLeavesTheDocument) {
  write_language("en");
  const fs::path mesh = home_.path() / "sphere.stl";
  std::ofstream(mesh, std::ios::binary) << vx::testing::binary_stl_of(vx::testing::sphere_facets(1000, 301, 50.0));
  start();
  const auto jobs_running = [&] {
    std::size_t n = 0;
    std::error_code error;
    for (auto it = fs::directory_iterator(fs::path("/proc") / std::to_string(app_.pid) / "task", error);
         !error && it != fs::directory_iterator(); it.increment(error))
      if (read_text(it->path() / "comm").rfind("vextrel-job", 0) == 0) ++n;
    return n;
  };
  const auto file = wait_widget("button", "file-menu");
  ASSERT_TRUE(file);
  click(*file);
  const auto import = wait_widget("menu_item", "Import...");
  ASSERT_TRUE(import);
  click(*import);
  ASSERT_TRUE(answer_file_dialog(mesh.string()));
  ASSERT_TRUE(wait_widget("job-cancel", "Importing sphere.stl")) << "the import showed no card";
  // The card grows with its progress line: the Cancel is looked up again until a click on it takes.
  bool stopped = false;
  for (int attempt = 0; attempt < 5 && !stopped; ++attempt) {
    const auto stop = widget("job-footer-cancel", "Cancel");
    ASSERT_TRUE(stop && widget("job-cancel", "Importing sphere.stl")) << "the import ended before its Stop";
    click(*stop);
    stopped = wait_until([&] { return !widget("job-cancel", "Importing sphere.stl"); }, 2s);
  }
  EXPECT_TRUE(stopped) << "the import's card stayed after its Stop";
  EXPECT_TRUE(wait_widget_gone("job-footer-cancel", "Cancel"));
  EXPECT_TRUE(wait_until([&] { return !busy(); })) << "the window stayed busy after the Stop";
  EXPECT_TRUE(wait_until([&] { return jobs_running() == 0; })) << "the import's thread went on after its Stop";
  const auto info = call("info", Json::object());
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ((*info)["parts"].size(), 1u) << info->dump();
  EXPECT_TRUE((*info)["assemblies"].empty()) << info->dump();
  EXPECT_EQ((*info)["modified"], false) << info->dump();
  const auto features = call("list_features", Json::object());
  ASSERT_TRUE(features) << features.error();
  EXPECT_TRUE((*features)["features"].empty()) << features->dump();
  const auto history = call("get_history", Json::object());
  ASSERT_TRUE(history) << history.error();
  EXPECT_TRUE((*history)["done"].empty()) << history->dump();
}

// An IGES file of 1.8 KB whose two subfigures instance each other kept the kernel's reader busy for
// ever, and the window with it: no frame, no answer, SIGTERM unheard. Its import by the File menu is now
// refused at once naming the entity; the window draws and answers throughout, and a SIGTERM then ends it
// in order.
TEST_F(RebuildWindowTest, AnIgesFileOfSubfiguresInstancingEachOtherIsRefusedAndTheWindowAnswers) {
  write_language("en");
  const fs::path looped = home_.path() / "looped.igs";
  std::ofstream(looped) << vx::testing::crafted_iges_subfigures({.levels = 2, .loop = true});
  start();
  const auto file = wait_widget("button", "file-menu");
  ASSERT_TRUE(file);
  click(*file);
  const auto import = wait_widget("menu_item", "Import...");
  ASSERT_TRUE(import);
  click(*import);
  ASSERT_TRUE(answer_file_dialog(looped.string()));
  const auto refusal = [&] {
    for (const Widget& w : widgets())
      if (w.role == "status" && w.label.find("entity 3 (type 308) refers back to itself") != std::string::npos)
        return true;
    return false;
  };
  EXPECT_TRUE(wait_until(refusal)) << "the import's refusal was not shown";
  EXPECT_TRUE(wait_until([&] { return !busy(); })) << "the window stayed busy after the refusal";
  const std::uint64_t before = frame_now();
  EXPECT_TRUE(wait_until([&] { return frame_now() > before + 2; })) << "the window stopped drawing";
  const auto info = call("info", Json::object());
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ((*info)["parts"].size(), 1u) << info->dump();
  ASSERT_EQ(::kill(app_.pid, SIGTERM), 0);
  EXPECT_EQ(wait_exit(app_, 60s), 0);
}

// A file whose name tells no format (picked through "All files") is refused by the File menu's import
// before any job: the status line says so in the interface's language, and no job card comes.
TEST_F(RebuildWindowTest, AnImportOfANameWithoutAFormatIsRefusedBeforeAnyJob) {
  write_language("en");
  const fs::path notes = home_.path() / "notes";
  std::ofstream(notes) << "ISO-10303-21;\n";
  start();
  const auto file = wait_widget("button", "file-menu");
  ASSERT_TRUE(file);
  click(*file);
  const auto import = wait_widget("menu_item", "Import...");
  ASSERT_TRUE(import);
  click(*import);
  ASSERT_TRUE(answer_file_dialog(notes.string()));
  const auto refusal = [&] {
    for (const Widget& w : widgets())
      if (w.role == "status" && w.label.find("Unknown format (STEP, IGES or STL)") != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(wait_until(refusal)) << "the refusal was not shown";
  EXPECT_FALSE(widget("job-cancel", "Importing notes")) << "a job started";
  EXPECT_FALSE(busy());
  const auto info = call("info", Json::object());
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ((*info)["parts"].size(), 1u) << info->dump();
}

// Rounds of what an hour of use does: a study solved, a picture rendered, the realistic view shown, a STEP
// export and a document opened (the document jobs), a new document made and closed, and a connection that
// sends one byte and goes away. The first round starts the pools (the graphics, the solver's and the
// kernel's threads); every later round ends with no more threads than the first two left.
TEST_F(RebuildWindowTest, ThreadsStayBoundedOverRoundsOfStudiesRendersAndJobs) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", Json::parse(R"({"shape": "box", "width": 20, "depth": 20, "height": 20})")));
  ASSERT_TRUE(call("simulation_set", Json::parse(R"({"mesh": {"order": "T4", "size": 5}})")));
  ASSERT_TRUE(call("simulation_add", Json::parse(R"({"kind": "fixed", "faces": ["F1/bottom"]})")));
  ASSERT_TRUE(call("simulation_add", Json::parse(R"({"kind": "force", "faces": ["F1/top"], "vector": [0, 0, -100]})")));
  const fs::path saved = home_.path() / "block.vxtl";
  ASSERT_TRUE(call("save_document", {{"path", saved.string()}}));
  const pid_t pid = app_.pid;

  const auto round = [&](int k) {
    const auto solved = call("simulation_run", {{"action", "solve"}});
    ASSERT_TRUE(solved) << solved.error();
    const auto picture = call("render_image", {{"width", 64}, {"height", 48}, {"passes", 2},
                                               {"path", (home_.path() / ("r" + std::to_string(k) + ".png")).string()}});
    ASSERT_TRUE(picture) << picture.error();
    ASSERT_TRUE(call("set_view", {{"display", "realistic"}}));
    wait_frames(3);
    ASSERT_TRUE(call("set_view", {{"display", "shaded"}}));
    const auto exported = call("export", {{"path", (home_.path() / ("e" + std::to_string(k) + ".step")).string()}});
    ASSERT_TRUE(exported) << exported.error();
    ASSERT_TRUE(call("new_document", Json::object()));
    ASSERT_TRUE(call("primitive", Json::parse(R"({"shape": "box", "width": 3, "depth": 3, "height": 3})")));
    ASSERT_TRUE(call("close_document", {{"discard", true}}));
    const auto opened = call("open_document", {{"path", saved.string()}});
    ASSERT_TRUE(opened) << opened.error();
    ASSERT_NO_FATAL_FAILURE(stray_client());
    wait_idle();
  };
  // Three rounds to start the pools: the kernel's and the solver's workers are made as work asks for them,
  // and beside other programs a second round made two more than the first, and a third, now that renders
  // and exports run on the document job's thread, four more than the second.
  ASSERT_NO_FATAL_FAILURE(round(0));
  ASSERT_NO_FATAL_FAILURE(round(1));
  ASSERT_NO_FATAL_FAILURE(round(2));
  const std::size_t first = thread_count();
  for (int k = 3; k <= 5; ++k) {
    ASSERT_NO_FATAL_FAILURE(round(k));
    EXPECT_LE(threads_within(first), first) << "round " << k << " of the window " << pid;
  }
}

}  // namespace
}  // namespace vx::window_tests
