// MCP over standard input and output, headless: a real client (the inspector's command line) starting the
// program as its server, and the line transport's own rules message by message.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli_run.hpp"
#include "control/catalog.hpp"
#include "materials/picture.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"

namespace vx::cli {
namespace {

using testing::CliHome;
using testing::CliRun;
using testing::LiveProgram;
using Json = record::Json;

const std::filesystem::path kInspector =
    std::filesystem::path(VX_MCP_PEERS_DIR) / "node_modules/@modelcontextprotocol/inspector-cli/build/index.js";

Json json(std::string_view text) {
  auto v = record::parse(text);
  return v ? *v : Json(std::string(text));
}

std::vector<Json> lines_of(const std::string& text) {
  std::vector<Json> out;
  for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    out.push_back(json(text.substr(at, nl - at)));
  return out;
}

TEST(CliMcp, InspectorListsAndCallsTools) {
  if (!testing::run_program({"node", "--version"}, ".").out.starts_with("v"))
    GTEST_SKIP() << "node is missing: the MCP client cannot run";
  ASSERT_TRUE(std::filesystem::exists(kInspector)) << kInspector << " is missing: run scripts/install-deps.sh";
  CliHome home;
  // The inspector looks for its package.json from its working folder.
  const auto folder = kInspector.parent_path();
  auto inspect = [&](std::vector<std::string> method) {
    // The server's own words after "--", so that the inspector does not read them as its options.
    std::vector<std::string> args = {"node", kInspector.string(), testing::kCli};
    args.insert(args.end(), method.begin(), method.end());
    args.insert(args.end(), {"--", "mcp", "--headless"});
    CliRun run = testing::run_program(args, folder);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return json(run.out);
  };
  Json listed = inspect({"--method", "tools/list"});
  const auto catalog = control::build_tool_catalog();
  ASSERT_EQ(listed["tools"].size(), catalog.size()) << listed;
  ASSERT_EQ(catalog.size(), 115u);
  for (std::size_t i = 0; i < catalog.size(); ++i) EXPECT_EQ(listed["tools"][i]["name"], catalog[i].name);
  Json info = inspect({"--method", "tools/call", "--tool-name", "info"});
  EXPECT_EQ(info["isError"], false) << info;
  EXPECT_EQ(info["structuredContent"]["version"], "0.3.213") << info;
  Json failed = inspect({"--method", "tools/call", "--tool-name", "extrude", "--tool-arg", "sketch=99"});
  EXPECT_EQ(failed["isError"], true) << failed;
}

TEST(CliMcp, MessagesSubscriptionsAndNotifications) {
  CliHome home;
  const std::string input =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})"
      "\n"
      R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
      "\n   \t\n\n"
      "not json\n"
      R"({"jsonrpc":"2.0","id":7,"method":"resources/subscribe","params":{"uri":"vextrel://part"}})"
      "\n"
      R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"ping","arguments":{}}})"
      "\n"
      R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"create_sketch","arguments":{}}})"
      "\n"
      R"({"jsonrpc":"2.0","id":4,"method":"resources/unsubscribe","params":{"uri":"vextrel://part"}})"
      "\n"
      R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"create_sketch","arguments":{}}})"
      "\n";
  CliRun run = home.run({"mcp", "--headless"}, input);
  EXPECT_EQ(run.status, 0) << run.err;
  auto replies = lines_of(run.out);
  ASSERT_EQ(replies.size(), 8u) << run.out;
  EXPECT_EQ(replies[0]["id"], 1);
  EXPECT_EQ(replies[0]["result"]["protocolVersion"], "2025-06-18");
  EXPECT_EQ(replies[0]["result"]["capabilities"]["resources"]["subscribe"], true);
  EXPECT_EQ(replies[1], json(R"({"error":{"code":-32700,"message":"JSON invalide"},"id":null,"jsonrpc":"2.0"})"));
  EXPECT_NE(run.out.find("\n{\"id\":7,\"jsonrpc\":\"2.0\",\"result\":{}}\n"), std::string::npos) << run.out;
  EXPECT_EQ(replies[3]["id"], 2);  // a reading call changes nothing: no notification
  EXPECT_EQ(replies[4]["id"], 3);
  EXPECT_EQ(replies[4]["result"]["isError"], false) << replies[4];
  EXPECT_EQ(replies[5],
            json(R"({"jsonrpc":"2.0","method":"notifications/resources/updated","params":{"uri":"vextrel://part"}})"));
  EXPECT_EQ(replies[6], json(R"({"id":4,"jsonrpc":"2.0","result":{}})"));
  // After the unsubscribe a change is answered and told to nobody: the replies end there.
  EXPECT_EQ(replies[7]["id"], 5);
}

std::string from_base64(std::string_view text) {
  const std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const auto at = digits.find(c);
    if (at == std::string_view::npos) break;  // the padding
    bits = (bits << 6) | static_cast<std::uint32_t>(at);
    if ((count += 6) >= 8) out.push_back(static_cast<char>((bits >> (count -= 8)) & 0xFF));
  }
  return out;
}

// The view resource is the headless renderer's picture of the part: the box at its centre.
TEST(CliMcp, TheViewResourceIsAPictureOfThePart) {
  CliHome home;
  const std::string input =
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"primitive","arguments":)"
      R"({"shape":"box","width":10,"height":10,"depth":10}}})"
      "\n"
      R"({"jsonrpc":"2.0","id":2,"method":"resources/read","params":{"uri":"vextrel://view.png"}})"
      "\n";
  CliRun run = home.run({"mcp", "--headless"}, input);
  EXPECT_EQ(run.status, 0) << run.err;
  auto replies = lines_of(run.out);
  ASSERT_EQ(replies.size(), 2u) << run.out;
  const std::string answer = record::to_compact(replies[1]);
  if (answer.find("aucun GPU") != std::string::npos && !std::getenv("VEXTREL_REQUIRE_GPU"))
    GTEST_SKIP() << "no headless OpenGL context: " << answer;
  const Json& content = replies[1]["result"]["contents"][0];
  ASSERT_TRUE(content["blob"].is_string()) << answer;
  EXPECT_EQ(content["mimeType"], "image/png");
  testing::write_all(home.work() / "view.png", from_base64(content["blob"].get<std::string>()));
  auto picture = materials::load_picture(home.work() / "view.png", false);
  ASSERT_TRUE(picture) << picture.error();
  const std::uint32_t centre = picture->pixels[512 * 1024 + 512];
  EXPECT_EQ(centre >> 24, 255u);
  EXPECT_NE(centre & 0xFFFFFFu, 0xFAF7F6u) << "the background at the centre";
  EXPECT_NE(centre & 0xFFFFFFu, 0u) << "a blank picture";
}

// A repeated key makes nothing: the box is not made, the subscription not taken.
TEST(CliMcp, RepeatedKeysAreRefused) {
  CliHome home;
  const std::string input =
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"primitive","arguments":)"
      R"({"shape":"box","width":10,"height":10,"depth":10,"width":20}}})"
      "\n"
      R"({"jsonrpc":"2.0","id":2,"method":"resources/subscribe","params":{"uri":"vextrel://part","uri":"x"}})"
      "\n"
      R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"list_features","arguments":{}}})"
      "\n";
  CliRun run = home.run({"mcp", "--headless"}, input);
  EXPECT_EQ(run.status, 0) << run.err;
  auto replies = lines_of(run.out);
  ASSERT_EQ(replies.size(), 3u) << run.out;
  EXPECT_EQ(replies[0], json(R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"argument en double : width",)"
                             R"("type":"text"}],"isError":true}})"));
  EXPECT_EQ(replies[1], json(R"({"error":{"code":-32600,"message":"cle JSON en double : params.uri"},"id":2,)"
                             R"("jsonrpc":"2.0"})"));
  EXPECT_EQ(replies[2]["result"]["structuredContent"]["features"], Json::array()) << replies[2];
}

// Each line is answered and the server goes on: bytes that are not UTF-8 are mended (inside a string
// argument too), a line over the size limit gets its error, a batch one array with an error for each
// element that is no request, ids come back as sent.
TEST(CliMcp, EveryLineIsAnsweredAndTheServerGoesOn) {
  CliHome home;
  const std::string input =
      "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\",\"x\":\"\xff\"}\n"
      "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"rename\","
      "\"arguments\":{\"name\":\"a\xff" "b\"}}}\n" +
      std::string(R"({"jsonrpc":"2.0","id":3,"method":"ping","pad":")") + std::string(64 << 20, 'p') + "\"}\n" +
      R"([{"jsonrpc":"2.0","id":4,"method":"ping"},{"jsonrpc":"2.0","method":"notifications/initialized"},1])"
      "\n"
      "[]\n"
      R"({"jsonrpc":"2.0","id":18446744073709551616,"method":"ping"})"
      "\n";
  CliRun run = home.run({"mcp", "--headless"}, input);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string invalid = R"({"error":{"code":-32600,"message":"requete invalide"},"id":null,"jsonrpc":"2.0"})";
  std::vector<std::string> lines;
  for (std::size_t at = 0, nl; (nl = run.out.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(run.out.substr(at, nl - at));
  ASSERT_EQ(lines.size(), 6u) << run.out.substr(0, 2000);
  EXPECT_EQ(lines[0], R"({"id":1,"jsonrpc":"2.0","result":{}})");
  EXPECT_TRUE(json(lines[1])["result"].is_object()) << lines[1];
  EXPECT_EQ(lines[2], R"({"error":{"code":-32600,"message":"requete trop grande : plus de 67108864 octets"},)"
                      R"("id":null,"jsonrpc":"2.0"})");
  EXPECT_EQ(lines[3], R"([{"id":4,"jsonrpc":"2.0","result":{}},)" + invalid + "]");
  EXPECT_EQ(lines[4], invalid);
  EXPECT_EQ(lines[5], R"({"id":18446744073709551616,"jsonrpc":"2.0","result":{}})");
}

// A pattern of 10,000 copies cancelled from a later line while it runs: standard input is read on while
// the call holds the serving thread, the rebuild stops, the pattern is undone, and the call gets no
// response; the next call is answered at once with the document as it was. Unknown ids are ignored.
TEST(CliMcp, ACallCancelledFromALaterLineStopsAndIsOwedNoResponse) {
  CliHome home;
  LiveProgram mcp({testing::kCli, "mcp", "--headless"}, home.work());
  const auto request = [](int id, std::string_view tool, std::string_view args) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" +
           std::string(tool) + R"(","arguments":)" + std::string(args) + "}}\n";
  };
  const auto cancel = [](std::string_view id) {
    return R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":)" + std::string(id) + "}}\n";
  };
  mcp.send(request(1, "primitive", R"({"shape":"box","width":10,"depth":10,"height":10})"));
  auto made = mcp.line();
  ASSERT_TRUE(made);
  EXPECT_EQ(json(*made)["result"]["isError"], false) << *made;
  mcp.send(cancel("1") + cancel("99") + cancel(R"("2")"));  // ended, unknown, and not the same id
  mcp.send(request(2, "pattern",
                   R"({"type":"rectangular","axis":"X","count":100,"spacing":20,"second":{"axis":"Y","count":100,"spacing":20}})"));
  mcp.send(request(3, "list_features", "{}"));
  // The cancellation is sent again until an answer comes: the ones read before the pattern started find no
  // call under that id and are ignored. Uncancelled, the pattern's answer would come first, long after.
  std::optional<std::string> next;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!next && std::chrono::steady_clock::now() < until) {
    mcp.send(cancel("2"));
    next = mcp.line(0, std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(next) << "no answer within two minutes";
  const Json listed = json(*next);
  EXPECT_EQ(listed["id"], 3) << *next;
  EXPECT_EQ(listed["result"]["structuredContent"]["features"].size(), 1u) << *next;
  EXPECT_EQ(mcp.wait(), 0);
  EXPECT_EQ(mcp.buffer(0), "");  // nothing came for the pattern either
}

TEST(CliMcp, AFailedReplyWriteEndsTheServer) {
  CliHome home;
  LiveProgram mcp({testing::kCli, "mcp", "--headless"}, home.work());
  mcp.close_output(0);
  mcp.send(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"
           "\n");
  EXPECT_EQ(mcp.wait(), 1);
}

}  // namespace
}  // namespace vx::cli
