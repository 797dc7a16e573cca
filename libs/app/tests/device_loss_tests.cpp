#include "app/view/device_loss.hpp"

#include <gtest/gtest.h>

#include "app/log/operation_log.hpp"

namespace vx::app {
namespace {

TEST(DeviceLoss, ALossIsLoggedAndAnUnknownOneAsksForANewRendererOnce) {
  clear_operation_log();
  (void)take_renderer_rebuild_request();
  on_device_lost(DeviceLossReason::Destroyed, "device released");
  EXPECT_FALSE(take_renderer_rebuild_request());
  on_device_lost(DeviceLossReason::Unknown, "driver reset");
  EXPECT_TRUE(take_renderer_rebuild_request());
  EXPECT_FALSE(take_renderer_rebuild_request());
  const auto entries = operation_log_entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].category, "Carte graphique");
  EXPECT_EQ(entries[0].text, "perdue (Destroyed) : device released");
  EXPECT_EQ(entries[1].text, "perdue (Unknown) : driver reset");
}

}  // namespace
}  // namespace vx::app
