/*
 * Checks the curl argument builder, the address filter, the kinds of transfer error and the
 * environment override without reaching the network. Refused addresses and a failed start use a
 * client path with nothing behind it. The download runs a small shell script in a temporary
 * folder, which records its arguments and exits with an error, so both the command line and the
 * captured error text can be compared.
 */
#include "jobs/curl.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vx::jobs {
namespace {

namespace fs = std::filesystem;

// The update check and the material catalogue share one builder: the same base arguments, each caller's
// schemes for the request and its redirects, and the download's time limit and size cap.
TEST(Curl, OneBuilderWithEachCallersGuards) {
  const std::vector<std::string> https = curl_command({"/x/curl", WebSchemes::HttpsOnly});
  // The program, seven fixed words, the user agent's value and four scheme arguments: 1 + 7 + 1 +
  // 4 = 13.
  ASSERT_EQ(https.size(), 13u);
  EXPECT_EQ(https[0], "/x/curl");
  EXPECT_EQ(std::vector<std::string>(https.begin() + 1, https.begin() + 8),
            (std::vector<std::string>{"--silent", "--show-error", "--location", "--fail", "--connect-timeout", "15",
                                      "--user-agent"}));
  EXPECT_EQ(std::vector<std::string>(https.end() - 4, https.end()),
            (std::vector<std::string>{"--proto", "=https", "--proto-redir", "=https"}));
  // Index 10 is the value of --proto, which itself sits at 9, just after the user agent's value at
  // 8.
  EXPECT_EQ(curl_command({"curl", WebSchemes::HttpOrHttps})[10], "=http,https");

  // The client cannot be started either, so CurlRefused instead of CurlNotStarted shows that the
  // address is checked before any start.
  for (const char* bad : {"http://a.test/", "file:///etc/passwd", "-o/tmp/x", "https://a b", "https://"}) {
    auto got = curl_get({"/nonexistent/curl", WebSchemes::HttpsOnly}, std::nullopt, bad);
    ASSERT_FALSE(got) << bad;
    EXPECT_TRUE(std::holds_alternative<CurlRefused>(got.error().why)) << bad;
  }
  EXPECT_TRUE(is_web_address("http://a.test/", WebSchemes::HttpOrHttps));
  auto missing = curl_get({"/nonexistent/curl", WebSchemes::HttpsOnly}, std::nullopt, "https://a.test/");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(std::holds_alternative<CurlNotStarted>(missing.error().why));

  // A client that writes down what it was given, and fails as curl does.
  const fs::path folder = fs::temp_directory_path() / ("vx-curl-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path script = folder / "curl", args = folder / "args";
  // The temporary stream closes at the end of this statement; a script still open for writing
  // could not be executed.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << args.string()
                        << "'\necho 'curl: (22) 404' >&2\nexit 22\n";
  fs::permissions(script, fs::perms::owner_all);
  auto failed = curl_download({script.string(), WebSchemes::HttpsOnly}, "https://a.test/p.zip", folder / "p.zip", 1024);
  ASSERT_FALSE(failed);
  ASSERT_TRUE(std::holds_alternative<CurlFailed>(failed.error().why));
  EXPECT_EQ(std::get<CurlFailed>(failed.error().why).error_output, "curl: (22) 404\n");
  std::ifstream in(args);
  const std::string given{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The download's own limits follow the base arguments, and the address comes last.
  EXPECT_TRUE(given.ends_with("=https\n--max-time\n900\n--max-filesize\n1024\n--output\n" +
                              (folder / "p.zip").string() + "\nhttps://a.test/p.zip\n"))
      << given;

  ::setenv("VEXTREL_CURL", script.c_str(), 1);
  EXPECT_EQ(curl_override(), script.string());
  ::setenv("VEXTREL_CURL", "", 1);
  // A variable set to nothing counts as no override.
  EXPECT_EQ(curl_override(), std::nullopt);
  ::unsetenv("VEXTREL_CURL");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vx::jobs
