// Opening a render or its folder with the desktop's program: one argument, no shell, and a warning when
// the program cannot start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/interaction/desktop_open.hpp"
#include "app/start/app_start.hpp"
#include "app/base/status.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// PATH set for the scope of a test, put back after.
struct PathScope {
  std::string saved;
  explicit PathScope(const std::string& path) : saved(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", path.c_str(), 1);
  }
  ~PathScope() { setenv("PATH", saved.c_str(), 1); }
};

std::string wait_for(const fs::path& file) {
  for (int i = 0; i < 200 && !fs::exists(file); ++i) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(20ms);
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DesktopOpen, TheOpenerGetsThePathAsOneArgumentAndItsFolder) {
  const fs::path dir = fs::temp_directory_path() / ("vx-desktop-open-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path seen = dir / "seen";
  {
    std::ofstream script(dir / "xdg-open");
    // Each argument on its own line: a path with spaces must arrive whole.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << seen.string() << ".tmp'\nmv '"
           << seen.string() << ".tmp' '" << seen.string() << "'\n";
  }
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  PathScope path(dir.string() + ":/usr/bin:/bin");
  const std::string render = "/tmp/my renders/shot 1.png";
  ASSERT_TRUE(open_with_desktop(app, render));
  EXPECT_EQ(wait_for(seen), render + "\n");
  fs::remove(seen);
  ASSERT_TRUE(show_in_folder(app, render));
  EXPECT_EQ(wait_for(seen), "/tmp/my renders\n");
  for (int i = 0; i < 100; ++i) {
    reap_desktop_openers(app);
    std::this_thread::sleep_for(10ms);
  }
  fs::remove_all(dir);
}

TEST(DesktopOpen, AMissingOpenerWarns) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  PathScope path("/nonexistent-folder");
  EXPECT_FALSE(open_with_desktop(app, "/tmp/shot.png"));
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->kind, StatusKind::Warn);
  EXPECT_EQ(app.status.current->text, "Cannot open: the xdg-open program does not start");
}

}  // namespace
}  // namespace vx::app
