/*
 * Checks which buttons, texts and progress the update prompt shows for a given update state,
 * without a window or a network. One UpdateState is taken through check, offer, download and
 * finished installer, and the view is built anew after each change. Later stages are set on top of
 * the offer, which is never cleared, so the test also fixes which stage wins.
 */
#include "app/web/update_prompt.hpp"

#include <gtest/gtest.h>

#include "jobs/channel.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

std::vector<std::string> labels(const UpdatePromptView& v) {
  std::vector<std::string> out;
  for (const auto& b : v.buttons) out.push_back(b.label);
  return out;
}

UpdateInfo offer() {
  UpdateInfo o;
  o.version = {0, 4, 0};
  o.file_name = "vextrel-0.4.0-setup.exe";
  return o;
}

// The sender is dropped on return, so no outcome can arrive; the view needs only the counters, set
// here as if a download had got that far.
InstallerDownload download(std::uint64_t received, std::uint64_t total) {
  auto channel = jobs::make_channel<std::expected<std::filesystem::path, std::string>>();
  return {std::move(channel.receiver), std::make_shared<std::atomic<std::uint64_t>>(received),
          std::make_shared<std::atomic<std::uint64_t>>(total), std::make_shared<std::atomic<bool>>(false)};
}

TEST(UpdatePrompt, ButtonsFollowTheStateInItsOrderOfPrecedence) {
  i18n::LanguageScope english(true);
  UpdateState s;
  // No offer: Close, and Check again unless a check runs.
  EXPECT_EQ(labels(update_prompt_view(s, "0.3.213")), (std::vector<std::string>{"Close", "Check again"}));
  // The view reports a check because the job is present, although the channel's sender is already
  // gone.
  s.check = UpdateCheckJob{jobs::make_channel<UpdateCheckOutcome>().receiver, true};
  UpdatePromptView v = update_prompt_view(s, "0.3.213");
  EXPECT_TRUE(v.checking);
  EXPECT_EQ(labels(v), (std::vector<std::string>{"Close"}));
  s.check.reset();

  s.offer = offer();
  v = update_prompt_view(s, "0.3.213");
  EXPECT_EQ(v.available, "Vextrel 0.4.0 is available (installed version: 0.3.213).");
  EXPECT_EQ(v.installer_name, "vextrel-0.4.0-setup.exe");
  EXPECT_EQ(labels(v), (std::vector<std::string>{"Download and install", "Later", "Skip this version"}));
  EXPECT_EQ(v.buttons[0].action, UpdateAction::Download);
  EXPECT_EQ(v.buttons[2].action, UpdateAction::SkipVersion);

  // Downloading: Cancel only; a total of 0 shows an empty bar and 0 %.
  s.download = download(10, 0);
  v = update_prompt_view(s, "0.3.213");
  EXPECT_EQ(labels(v), (std::vector<std::string>{"Cancel"}));
  EXPECT_EQ(v.progress, 0.0f);
  EXPECT_EQ(v.progress_text, "Downloading 0 %");
  // 300 of 400 bytes is 75 %.
  s.download = download(300, 400);
  EXPECT_EQ(update_prompt_view(s, "0.3.213").progress_text, "Downloading 75 %");
  // More bytes than announced, 500 / 400 = 1.25, are held at a full bar.
  s.download = download(500, 400);
  EXPECT_EQ(update_prompt_view(s, "0.3.213").progress, 1.0f);

  // Downloaded and verified: the path to copy, never an installer run or a quit to install.
  s.download.reset();
  // The offer is still set, so the finished installer must take precedence over it.
  s.installer = std::filesystem::path("/tmp/updates/vextrel-0.4.0-setup.exe");
  v = update_prompt_view(s, "0.3.213");
  EXPECT_EQ(labels(v), (std::vector<std::string>{"Copy the path", "Later"}));
  EXPECT_EQ(v.buttons[0].effect, PromptButtonEffect::CopyPath);
  EXPECT_EQ(v.downloaded, "Download complete and verified: /tmp/updates/vextrel-0.4.0-setup.exe. Vextrel does not run "
                          "installers.");
  i18n::LanguageScope french(false);
  // The texts are made when the view is built, so the language change shows only in a new view.
  v = update_prompt_view(s, "0.3.213");
  EXPECT_EQ(v.buttons[0].label, "Copier le chemin");
  EXPECT_EQ(v.downloaded, "Telechargement termine et verifie : /tmp/updates/vextrel-0.4.0-setup.exe. Vextrel ne lance "
                          "pas les programmes d'installation.");
}

}  // namespace
}  // namespace vx::app
