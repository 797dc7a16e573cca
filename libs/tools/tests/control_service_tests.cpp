// The control server the program starts, answered through the tools' drain as the window does before
// each frame.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/edit/stamp.hpp"
#include "app/start/app_exit.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "control/client.hpp"
#include "control/control_server.hpp"
#include "persist/preferences.hpp"
#include "testing/temp_folder.hpp"
#include "tools/dispatch.hpp"

namespace vx::tools {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vx::testing::EnvScope;
using vx::testing::TempFolder;

using TempHome = vx::testing::OfflineHome;

// The calls waiting for the UI thread, run as the window runs them before a frame; the number run.
std::size_t drain_control_calls(app::AppState& app) {
  return app.control_server->drain(app::state_stamp(app), [&app](std::string_view tool, const control::Json& args) {
    return control_dispatch(app, tool, args);
  });
}

TEST(ControlServerAtStart, StartsUnlessTurnedOffAnswersThroughTheDrainAndStopsAtExit) {
  TempHome home;
  app::AppOptions services;
  services.services = true;
  persist::Preferences off;
  off.control = false;
  EXPECT_FALSE(app::build_app_state(off, services).control_server);
  // Without a window nothing starts unless asked.
  EXPECT_FALSE(app::build_app_state(persist::Preferences{}).control_server);

  app::AppState app = app::build_app_state(persist::Preferences{}, services);
  ASSERT_TRUE(app.control_server);
  const fs::path file = app.control_server->connection_file();
  ASSERT_TRUE(fs::exists(file));
  std::expected<control::Json, std::string> answer = std::unexpected(std::string("no answer"));
  std::thread client([&] {
    auto connection = control::open_connection(file);
    if (connection) answer = control::send_request(*connection, "ping", control::Json::object());
    else answer = std::unexpected(connection.error());
  });
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (drain_control_calls(app) == 0 && std::chrono::steady_clock::now() < until)
    app.control_server->wait_for_calls(10ms);
  client.join();
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(app.control_server->requests(), 1u);

  EXPECT_TRUE(app::close_application(app));
  EXPECT_FALSE(app.control_server);
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace vx::tools
