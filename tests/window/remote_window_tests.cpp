// A document opened from a saved FTP server and saved back there, through the file dialog as a person
// uses it: the saved location clicked, its password typed, the file double-clicked; then Save as with a
// new name on the same server; in between, Ctrl+S after a change sends the change back to the opened file.
// With the server gone, a save cannot reach it: the document stays unsaved and its tab's close asks.
// The server is a real pyftpdlib on 127.0.0.1.
#include <fstream>

#include "pennox/file_dialog/tests/servers.hpp"
#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

TEST_F(WindowTest, ADocumentOpensFromAnFtpServerAndIsSavedBackThere) {
  file_dialog::servers::Server ftp;
  file_dialog::servers::start_ftp(ftp);
  if (!ftp.missing.empty()) GTEST_SKIP() << ftp.missing;
  ASSERT_TRUE(ftp.failed.empty()) << ftp.failed;
  fs::create_directories(home_.path() / ".config" / "Pennox");
  std::ofstream(home_.path() / ".config" / "Pennox" / "file-dialog.json")
      << R"({"remotes": [{"id": 1, "label": "Team FTP", "protocol": "Ftp", "host": "127.0.0.1", "port": )"
      << ftp.port << R"(, "username": ")" << ftp.user << R"(", "root_path": "/"}]})";
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  ASSERT_TRUE(call("save_document", {{"path", (ftp.files / "bracket.vxtl").string()}}));
  ASSERT_TRUE(call("new_document", Json::object()));
  const auto parts = [&] {
    const auto listed = call("list_features", Json::object());
    return listed && listed->contains("features") ? (*listed)["features"].size() : std::size_t(0);
  };
  ASSERT_EQ(parts(), 0u);

  const auto connect = [&] {
    auto place = settled_widget("nav", "Team FTP");
    ASSERT_TRUE(place) << "the saved server is in the places pane";
    click(*place);
    ASSERT_TRUE(wait_widget("button", "pennox_file_dialog_password_connect")) << "its password is asked";
    wait_frames(3);
    ASSERT_TRUE(xdotool(server_->display, {"type", ftp.password}));
    key("Return");
    ASSERT_TRUE(wait_widget("row", "bracket.vxtl")) << "the server's folder is listed";
  };

  key("ctrl+o");
  ASSERT_NO_FATAL_FAILURE(connect());
  auto bracket = settled_widget("row", "bracket.vxtl");
  ASSERT_TRUE(bracket);
  double_click_until(*bracket, [&] { return title() == "bracket - Vextrel"; });
  EXPECT_EQ(wait_title("bracket - Vextrel"), "bracket - Vextrel");
  wait_until([&] { return parts() > 0; });
  EXPECT_GT(parts(), 0u) << "the box came down with the file";

  ASSERT_TRUE(call("primitive", {{"shape", "cylinder"}, {"radius", 5}, {"height", 30}}));
  const std::size_t written_parts = parts();
  // The server's file whole (an upload under way leaves it cut short) and holding the cylinder.
  const auto server_has_cylinder = [&] {
    std::ifstream in(ftp.files / "bracket.vxtl");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Json::accept(text) && text.find("ylinder") != std::string::npos;
  };
  ASSERT_FALSE(server_has_cylinder());
  key("ctrl+s");
  wait_until(server_has_cylinder);
  EXPECT_TRUE(server_has_cylinder()) << "Ctrl+S sends the change back to the server";
  key("ctrl+shift+s");
  ASSERT_TRUE(wait_widget("text-field", "pennox_file_dialog_name"));
  ASSERT_NO_FATAL_FAILURE(connect());
  click(*settled_widget("text-field", "pennox_file_dialog_name"));
  key("ctrl+a");
  ASSERT_TRUE(xdotool(server_->display, {"type", "written.vxtl"}));
  key("Return");
  const fs::path written = ftp.files / "written.vxtl";
  const auto status_with = [&](const std::string& text) {
    return wait_until([&] {
      for (const Widget& w : widgets())
        if (w.role == "status" && w.label.find(text) != std::string::npos) return true;
      return false;
    });
  };
  const auto server_text = [&] {
    std::ifstream in(written);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const auto server_holds_it = [&] {
    const std::string text = server_text();
    return Json::accept(text) && text.find("ylinder") != std::string::npos;
  };
  // The first upload's status may still be shown: the copy up of this one has ended once the server has
  // the file (renamed into place whole) and the title names it.
  EXPECT_EQ(wait_title("written - Vextrel"), "written - Vextrel");
  EXPECT_TRUE(wait_until(server_holds_it)) << "the server holds the document";
  ASSERT_TRUE(status_with("Enregistre sur le serveur : Team FTP")) << "the copy up has ended";
  const std::string sent = server_text();

  // The server gone, a change saved: only the local copy is written, and the document is still unsaved.
  ftp.process.stop();
  ASSERT_TRUE(call("primitive", {{"shape", "sphere"}, {"radius", 4}}));
  EXPECT_GT(parts(), written_parts);
  key("ctrl+s");
  ASSERT_TRUE(status_with("copie locale gardee")) << "the failed upload is told";
  EXPECT_EQ(wait_title("written * - Vextrel"), "written * - Vextrel");
  EXPECT_EQ(server_text(), sent) << "the server's file as it was";
  // Its tab's close asks, as for any unsaved document.
  const auto tab = settled_widget("document-tab", "written *");
  ASSERT_TRUE(tab);
  click(tab->x1 - 14.0f, tab->cy());
  const auto dont_save = wait_widget("button", "Ne pas enregistrer");
  ASSERT_TRUE(dont_save) << "the close asks about the unsaved document";
  click(*dont_save);
  EXPECT_TRUE(wait_widget_gone("document-tab", "written *"));
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
