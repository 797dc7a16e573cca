// JSON-RPC framing, the method table, initialize, tools/list and tools/call with the conversion of tool
// answers into MCP content.
#include "control/mcp.hpp"

#include <gtest/gtest.h>

#include <tuple>

#include "control/catalog.hpp"
#include "fake_caller.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"

namespace vx::control {
namespace {

using testing::FakeCaller;

// The compact wire text of every response to one message text.
std::vector<std::string> answers(std::string_view text, ToolCaller& caller) {
  std::vector<std::string> out;
  for (const auto& r : mcp_handle_line(text, caller, true)) out.push_back(record::to_compact(r));
  return out;
}

Json parsed(std::string_view text) { return *record::parse(text); }

TEST(McpFraming, WhatGetsAnAnswer) {
  FakeCaller caller;
  const std::string kInvalid = R"({"error":{"code":-32600,"message":"requete invalide"},"id":null,"jsonrpc":"2.0"})";
  struct Case {
    const char* message;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {R"({"jsonrpc":"2.0","method":"ping"})", {}},
      {R"({"jsonrpc":"2.0","id":7,"method":"ping"})", {R"({"id":7,"jsonrpc":"2.0","result":{}})"}},
      {R"({"id":"a-1","method":"ping"})", {R"({"id":"a-1","jsonrpc":"2.0","result":{}})"}},
      // An id is a string or an integral number, however written: null and a fraction are refused unechoed.
      {R"({"id":null,"method":"ping"})", {kInvalid}},
      {R"({"id":2.5,"method":"ping"})", {kInvalid}},
      {R"({"id":1.5,"method":"tools/call","params":{"name":"ping","arguments":{}}})", {kInvalid}},
      {R"({"id":-0.0,"method":"ping"})", {R"({"id":-0.0,"jsonrpc":"2.0","result":{}})"}},
      {R"({"id":null,"method":"notifications/initialized"})", {kInvalid}},
      {R"({"id":-0,"method":"ping"})", {R"({"id":0,"jsonrpc":"2.0","result":{}})"}},
      {R"([{"id":1,"method":"ping"},{"method":"notifications/initialized"}])",
       {R"({"id":1,"jsonrpc":"2.0","result":{}})"}},
      {R"([{"id":1,"method":"ping"},{"id":2,"method":"ping"}])",
       {R"({"id":1,"jsonrpc":"2.0","result":{}})", R"({"id":2,"jsonrpc":"2.0","result":{}})"}},
      // What is no request is an invalid one, element by element; an empty batch is one invalid request.
      {"[1,2]", {kInvalid, kInvalid}},
      {R"([1,"x",null,{}])", {kInvalid, kInvalid, kInvalid, kInvalid}},
      {"[]", {kInvalid}},
      {"5", {kInvalid}},
      {"{}", {kInvalid}},
      {R"({"method":42})", {kInvalid}},
      // Nor is any other kind an id: it is neither echoed nor run, tool calls included.
      {R"({"id":true,"method":"ping"})", {kInvalid}},
      {R"({"id":[1],"method":"ping"})", {kInvalid}},
      {R"({"id":{"a":1},"method":"nope"})", {kInvalid}},
      {R"({"id":false,"method":"tools/call","params":{"name":"ping","arguments":{}}})", {kInvalid}},
      {R"([{"id":[1],"method":"ping"},{"id":1,"method":"ping"}])", {kInvalid, R"({"id":1,"jsonrpc":"2.0","result":{}})"}},
      {R"({"id":true,"result":{}})", {}},
      {R"([{"id":1,"method":"ping"},7])", {R"({"id":1,"jsonrpc":"2.0","result":{}})", kInvalid}},
      // A response from the client is not answered.
      {R"({"jsonrpc":"2.0","id":1,"result":{}})", {}},
      {"{", {R"({"error":{"code":-32700,"message":"JSON invalide"},"id":null,"jsonrpc":"2.0"})"}},
      {R"({"id":3,"method":"nope"})",
       {R"({"error":{"code":-32601,"message":"methode inconnue : nope"},"id":3,"jsonrpc":"2.0"})"}},
      {R"({"id":3,"method":5})", {R"({"error":{"code":-32600,"message":"requete invalide"},"id":3,"jsonrpc":"2.0"})"}},
      {R"({"id":4,"method":"resources/subscribe","params":{"uri":"vextrel://info"}})",
       {R"({"error":{"code":-32601,"message":"methode inconnue : resources/subscribe"},"id":4,"jsonrpc":"2.0"})"}},
  };
  for (const auto& c : cases) EXPECT_EQ(answers(c.message, caller), c.want) << c.message;
  EXPECT_TRUE(caller.calls.empty());
}

TEST(McpInitialize, VersionAndCapabilities) {
  FakeCaller caller;
  struct Case {
    const char* params;
    const char* version;
  };
  const Case cases[] = {
      {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
      {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
      {R"({"protocolVersion":"2025-06-18"})", "2025-06-18"},
      {R"({"protocolVersion":"2099-01-01"})", "2025-06-18"},
      {R"({"protocolVersion":20241105})", "2025-06-18"},
      {"null", "2025-06-18"},
  };
  for (const auto& c : cases) {
    auto r = handle_mcp_request(
        parsed(std::string(R"({"id":1,"method":"initialize","params":)") + c.params + "}"), caller, true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->at("result").at("protocolVersion"), c.version) << c.params;
  }
  auto r = handle_mcp_request(parsed(R"({"id":1,"method":"initialize"})"), caller, false);
  const Json& result = r->at("result");
  EXPECT_EQ(record::to_compact(result.at("capabilities")),
            R"({"prompts":{"listChanged":false},"resources":{"listChanged":false,"subscribe":false},)"
            R"("tools":{"listChanged":false}})");
  EXPECT_EQ(record::to_compact(result.at("serverInfo")),
            R"({"name":"vextrel","title":"Vextrel","version":"0.3.213"})");
  const auto& text = result.at("instructions").get_ref<const std::string&>();
  EXPECT_EQ(text.size(), 1836u);
  EXPECT_TRUE(
      text.starts_with("Vextrel est un modeleur CAO parametrique (OpenCASCADE). Unites : mm et degres."));
  EXPECT_TRUE(text.ends_with("vextrel://feature/{id}, vextrel://sketch/{id}."));
  EXPECT_TRUE(handle_mcp_request(parsed(R"({"id":1,"method":"initialize"})"), caller, true)
                  ->at("result")
                  .at("capabilities")
                  .at("resources")
                  .at("subscribe"));
}

TEST(McpTools, ListCarriesTitlesAndAnnotations) {
  FakeCaller caller;
  auto r =
      handle_mcp_request(parsed(R"({"id":1,"method":"tools/list","params":{"cursor":"x"}})"), caller, true);
  const Json& tools = r->at("result").at("tools");
  auto catalog = build_tool_catalog();
  ASSERT_EQ(tools.size(), catalog.size());
  for (std::size_t i = 0; i < tools.size(); ++i) {
    EXPECT_EQ(tools[i].at("name"), catalog[i].name);
    EXPECT_EQ(tools[i].at("description"), catalog[i].description);
    EXPECT_EQ(tools[i].at("inputSchema"), catalog[i].input_schema);
    EXPECT_EQ(tools[i].at("title"), tool_title(catalog[i].name));
    EXPECT_EQ(tools[i].at("annotations"), tool_annotations(catalog[i].name));
    EXPECT_EQ(tools[i].size(), 5u);
  }
  EXPECT_PRED2([](const std::string& a, const std::string& b) { return a.starts_with(b); },
               record::to_compact(tools[0]),
               R"({"annotations":{"destructiveHint":false,"idempotentHint":true,"openWorldHint":false,)"
               R"("readOnlyHint":true,"title":"Ping"},"description":"Verifie que )");
}

TEST(McpTools, TitlesAndHints) {
  EXPECT_EQ(tool_title("list_features"), "List features");
  EXPECT_EQ(tool_title("get_feature"), "Get feature");
  EXPECT_EQ(tool_title("sketch3d_info"), "Sketch3d info");
  EXPECT_EQ(tool_title("ping"), "Ping");
  EXPECT_EQ(tool_title("_x"), " x");
  EXPECT_EQ(tool_title("\xc3\x9f_a"), "SS a");  // a first letter whose upper case is two letters
  EXPECT_EQ(tool_title("\xc3\xa9t\xc3\xa9"), "\xc3\x89t\xc3\xa9");
  EXPECT_EQ(tool_title(""), "");

  const std::set<std::string_view> read_only = {"ping",
                                                "info",
                                                "geometry",
                                                "measure",
                                                "form_info",
                                                "get_part",
                                                "get_feature",
                                                "screenshot",
                                                "sketch_info",
                                                "render_image",
                                                "get_drawing",
                                                "get_history",
                                                "drawing_info",
                                                "get_ui_state",
                                                "assembly_info",
                                                "feature_types",
                                                "list_commands",
                                                "list_features",
                                                "sketch3d_info",
                                                "list_documents",
                                                "mass_properties",
                                                "simulation_info",
                                                "get_assembly_json",
                                                "check_interference",
                                                "simulation_results"};
  const std::set<std::string_view> destructive = {
      "remove_body",       "remove_mate",         "close_document",      "remove_feature",
      "remove_drawing",    "remove_parameter",    "remove_component",    "unlink_component",
      "remove_constraint", "simulation_remove",   "delete_sketch_items", "remove_drawing_view",
      "replace_part",      "update_assembly_json"};
  std::size_t r = 0, d = 0;
  for (const auto& tool : build_tool_catalog()) {
    Json a = tool_annotations(tool.name);
    bool want_r = read_only.contains(tool.name), want_d = destructive.contains(tool.name);
    EXPECT_EQ(a.at("readOnlyHint"), want_r) << tool.name;
    EXPECT_EQ(a.at("idempotentHint"), want_r) << tool.name;
    EXPECT_EQ(a.at("destructiveHint"), want_d) << tool.name;
    EXPECT_EQ(a.at("openWorldHint"), false);
    EXPECT_EQ(a.at("title"), tool_title(tool.name));
    r += want_r;
    d += want_d;
  }
  EXPECT_EQ(r, read_only.size());
  EXPECT_EQ(d, destructive.size());
  // The image file they may write is no change to the document.
  EXPECT_TRUE(is_read_only_tool("screenshot"));
  EXPECT_TRUE(is_read_only_tool("render_image"));
  EXPECT_EQ(record::to_compact(tool_annotations("undo")),
            R"({"destructiveHint":false,"idempotentHint":false,"openWorldHint":false,"readOnlyHint":false,)"
            R"("title":"Undo"})");
}

TEST(McpTools, CallReachesTheCaller) {
  FakeCaller caller([](std::string_view tool, const Json& args) -> ToolResult {
    if (args.is_null()) return std::unexpected(std::string("les arguments doivent former un objet JSON"));
    return Json::object({{"tool", std::string(tool)}, {"args", args}});
  });
  struct Case {
    const char* message;
    const char* want;
  };
  const Case cases[] = {
      {R"({"id":1,"method":"tools/call","params":{"name":"info"}})",
       R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"{\n  \"args\": {},\n  \"tool\": \"info\"\n}",)"
       R"("type":"text"}],"isError":false,"structuredContent":{"args":{},"tool":"info"}}})"},
      {R"({"id":2,"method":"tools/call","params":{"name":"info","arguments":null}})",
       R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"les arguments doivent former un objet JSON",)"
       R"("type":"text"}],"isError":true}})"},
      {R"({"id":3,"method":"tools/call","params":{"arguments":{}}})",
       R"({"error":{"code":-32602,"message":"nom d'outil manquant"},"id":3,"jsonrpc":"2.0"})"},
      {R"({"id":4,"method":"tools/call","params":{"name":"Info"}})",
       R"({"error":{"code":-32602,"message":"outil inconnu : Info"},"id":4,"jsonrpc":"2.0"})"},
      {R"({"id":5,"method":"tools/call"})",
       R"({"error":{"code":-32602,"message":"nom d'outil manquant"},"id":5,"jsonrpc":"2.0"})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(answers(c.message, caller), std::vector<std::string>{c.want}) << c.message;
  ASSERT_EQ(caller.calls.size(), 2u);
  EXPECT_EQ(caller.calls[1].first, "info");
  EXPECT_TRUE(caller.calls[1].second.is_null());
}

// A message that repeats a key runs nothing. A repeated tool argument is the tool's own refusal (as an
// unknown one is), any other repeated key an invalid request; within a batch each message is judged
// alone, and a notification is dropped.
TEST(McpTools, RepeatedKeysAreRefusedAndRunNothing) {
  FakeCaller caller;
  struct Case {
    const char* message;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {R"({"id":1,"method":"tools/call","params":{"name":"extrude","arguments":{"distance":50,"distance":60}}})",
       {R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"argument en double : distance","type":"text"}],)"
        R"("isError":true}})"}},
      {R"({"id":2,"method":"tools/call","params":{"name":"x","arguments":{"plane":{"o":1,"o":2}}}})",
       {R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"argument en double : plane.o","type":"text"}],)"
        R"("isError":true}})"}},
      {R"({"id":3,"method":"tools/call","params":{"name":"info","name":"undo","arguments":{"a":1,"a":2}}})",
       {R"({"error":{"code":-32600,"message":"cle JSON en double : params.name"},"id":3,"jsonrpc":"2.0"})"}},
      {R"({"id":4,"method":"ping","method":"tools/call"})",
       {R"({"error":{"code":-32600,"message":"cle JSON en double : method"},"id":4,"jsonrpc":"2.0"})"}},
      {R"({"id":5,"method":"prompts/get","params":{"name":"p","arguments":{"a":"1","a":"2"}}})",
       {R"({"error":{"code":-32600,"message":"cle JSON en double : params.arguments.a"},"id":5,"jsonrpc":"2.0"})"}},
      {R"({"method":"tools/call","params":{"name":"info","arguments":{"a":1,"a":2}}})", {}},
      {R"([{"id":6,"method":"ping"},{"id":7,"method":"tools/call","method":"ping"},{"id":8,"method":"ping"}])",
       {R"({"id":6,"jsonrpc":"2.0","result":{}})",
        R"({"error":{"code":-32600,"message":"cle JSON en double : method"},"id":7,"jsonrpc":"2.0"})",
        R"({"id":8,"jsonrpc":"2.0","result":{}})"}},
  };
  for (const auto& c : cases) EXPECT_EQ(answers(c.message, caller), c.want) << c.message;
  EXPECT_TRUE(caller.calls.empty());
}

TEST(McpTools, ToolAnswersBecomeContent) {
  struct Case {
    const char* value;
    const char* want;
  };
  const Case cases[] = {
      {R"({"png_base64":"iVBO","w":2})",
       R"({"content":[{"text":"{\n  \"w\": 2\n}","type":"text"},{"data":"iVBO","mimeType":"image/png",)"
       R"("type":"image"}],"isError":false,"structuredContent":{"w":2}})"},
      {R"({"png_base64":5,"w":2})",
       R"({"content":[{"text":"{\n  \"w\": 2\n}","type":"text"}],"isError":false,"structuredContent":{"w":2}})"},
      {"42", R"({"content":[{"text":"42","type":"text"}],"isError":false})"},
      {"[1,[]]", R"({"content":[{"text":"[\n  1,\n  []\n]","type":"text"}],"isError":false})"},
      {"{}", R"({"content":[{"text":"{}","type":"text"}],"isError":false,"structuredContent":{}})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(record::to_compact(mcp_tool_result(parsed(c.value))), c.want) << c.value;
  EXPECT_EQ(record::to_compact(mcp_tool_result(std::unexpected(std::string("outil en panne")))),
            R"({"content":[{"text":"outil en panne","type":"text"}],"isError":true})");
}

// The answer written straight as text for a lone tool call must be byte for byte the wire text of the
// answer trees, whatever the tool gives back: images, values that are not objects, failures, and bytes
// that are not UTF-8 in texts and keys (mended on their own, as the tree's printer mends them).
TEST(McpTools, AnswerTextIsTheWireTextOfTheAnswers) {
  const std::vector<ToolResult> results = {
      Json::object({{"pong", true}}),
      *record::parse(R"({"png_base64":"iVBO","w":2,"nested":{"a":[1,2.5,null,"x"]}})"),
      *record::parse(R"({"png_base64":5,"w":2})"),
      Json::object({{"png_base64", "\xff\x41"}}),
      Json::object({{"bad\xc3", "v\xe2\x82"}, {"ok", "caf\xc3\xa9 \"q\"\n\t"}}),
      Json(42),
      Json::array({1, Json::array()}),
      Json("texte \xf0\x9f\x98\x80 et \xc0"),
      Json(),
      std::unexpected(std::string("outil en panne")),
      std::unexpected(std::string("octet \xfe perdu")),
  };
  const auto answer = [&](std::string_view, const Json& args) -> ToolResult {
    if (!args.is_object() || !args.contains("case")) return std::unexpected(std::string("sans cas"));
    return results.at(args.at("case").get<std::size_t>());
  };
  FakeCaller caller(answer), reference_caller(answer);
  std::vector<std::string> messages;
  for (std::size_t i = 0; i < results.size(); ++i) {
    for (const char* id : {"7", R"("a-b")", "null"})
      messages.push_back(std::string(R"({"jsonrpc":"2.0","id":)") + id +
                         R"(,"method":"tools/call","params":{"name":"ping","arguments":{"case":)" +
                         std::to_string(i) + "}}}");
    messages.push_back(R"([{"id":1,"method":"tools/call","params":{"name":"ping","arguments":{"case":)" +
                       std::to_string(i) + "}}}]");
  }
  for (const char* other : {
           R"({"id":3,"method":"tools/call","params":{"name":"Ping"}})",
           R"({"id":4,"method":"tools/call"})",
           R"({"id":5,"method":"tools/call","params":{"name":"ping","arguments":{"a":1,"a":2}}})",
           R"({"method":"tools/call","params":{"name":"ping","arguments":{"case":0}}})",
           R"({"id":6,"method":"ping"})",
           R"([{"id":8,"method":"ping"},{"method":"ping"}])",
           R"([{"method":"ping"}])",
           R"({"id":9,"method":"tools/call","params":{"name":"ping","arguments":null}})",
           "{\"id\":1,",
       }) {
    messages.push_back(other);
  }
  for (const auto& m : messages) {
    SCOPED_TRACE(m);
    std::optional<std::string> want;
    try {
      auto read = read_wire_request(m);
      // The reference: the message alone in a batch, whose answers are printed from their trees, less the
      // batch's brackets. A message that is no object answers the same way either way.
      const bool lone = read && read->value.is_object();
      const std::string reference = lone ? "[" + m + "]" : m;
      auto reference_read = read_wire_request(reference);
      want = mcp_answer_text(reference, reference_read, reference_caller, true);
      if (lone && want) {
        ASSERT_TRUE(want->starts_with('[') && want->ends_with(']')) << *want;
        want = want->substr(1, want->size() - 2);
      }
      EXPECT_EQ(mcp_answer_text(m, read, caller, true), want);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  EXPECT_EQ(caller.calls.size(), reference_caller.calls.size());
  auto first = read_wire_request(messages.front());
  EXPECT_EQ(*mcp_answer_text(messages.front(), first, caller, true),
            R"({"id":7,"jsonrpc":"2.0","result":{"content":[{"text":"{\n  \"pong\": true\n}","type":"text"}],)"
            R"("isError":false,"structuredContent":{"pong":true}}})");
}

// Each tool call hands its arguments over to the tool, in a batch as alone: afterwards the request holds
// none of them, so that a batch of large calls is not held twice while its tools run.
TEST(McpTools, EveryCallHandsItsArgumentsToTheTool) {
  const std::string batch =
      R"([{"id":1,"method":"tools/call","params":{"name":"ping","arguments":{"big":[1,2,3]}}},)"
      R"({"id":2,"method":"ping"},{"id":3,"method":"tools/call","params":{"name":"info","arguments":{"big":[4]}}}])";
  const std::string lone = R"({"id":4,"method":"tools/call","params":{"name":"ping","arguments":{"big":[5]}}})";
  for (const std::string& text : {batch, lone}) {
    SCOPED_TRACE(text);
    FakeCaller caller;
    auto read = read_wire_request(text);
    ASSERT_TRUE(read);
    ASSERT_TRUE(mcp_answer_text(text, read, caller, true));
    ASSERT_EQ(caller.calls.size(), text == batch ? 2u : 1u);
    EXPECT_TRUE(caller.calls.front().second.contains("big")) << caller.calls.front().second;
    EXPECT_EQ(record::to_compact(read->value).find("big"), std::string::npos) << record::to_compact(read->value);
  }
}

// A batch's tool calls are bounded as its bytes are: one call more than the bound and none of them runs;
// other messages do not count.
TEST(McpTools, ABatchOfTooManyToolCallsRunsNone) {
  i18n::LanguageScope english(true);
  const auto batch_of = [](std::size_t calls, std::size_t pings) {
    std::string text = "[";
    for (std::size_t i = 0; i < calls + pings; ++i)
      text += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) +
              (i < calls ? R"(,"method":"tools/call","params":{"name":"ping"}})" : R"(,"method":"ping"})");
    return text + "]";
  };
  for (const auto& [calls, pings, runs] : {std::tuple{kMaxBatchToolCalls, std::size_t{1000}, true},
                                           std::tuple{kMaxBatchToolCalls + 1, std::size_t{0}, false},
                                           std::tuple{std::size_t{10000}, std::size_t{0}, false}}) {
    const std::string text = batch_of(calls, pings);
    FakeCaller caller;
    auto answers = mcp_handle_line(text, caller, true);
    if (runs) {
      EXPECT_EQ(caller.calls.size(), calls);
      EXPECT_EQ(answers.size(), calls + pings);
    } else {
      EXPECT_TRUE(caller.calls.empty());
      ASSERT_EQ(answers.size(), 1u);
      EXPECT_EQ(answers[0]["error"]["code"], -32600);
      EXPECT_EQ(answers[0]["error"]["message"], "batch too long: " + std::to_string(calls) + " tool calls, " +
                                                    std::to_string(kMaxBatchToolCalls) + " at most");
    }
  }
}

// An id comes back as the client wrote it, also where the tree would print it otherwise (beyond the
// 64-bit integers, a fraction or an exponent), in lone answers, batches and tool calls alike.
// A call's cancel flag is found by a cancellation of its id from the same client, whatever else the
// notification holds; a call cancelled that stopped (failed) is owed no response, lone or in a batch, and
// one that ended anyway is answered. The cancellation arrives while the call runs, as from another thread.
TEST(McpTools, ACancellationReachesTheRunningCallOfItsId) {
  struct Caller final : ToolCaller {
    std::string cancellation;
    bool stops = true;  // the tool stops on its flag, else it ends anyway
    ToolResult call(std::string_view, Json) override {
      CallsInFlight* table = in_flight;
      const std::string me = client;
      Caller other;  // the other connection of the same client
      other.in_flight = table;
      other.client = me;
      (void)mcp_handle_line(cancellation, other, true);
      if (jobs::cancelled(cancel) && stops) return std::unexpected(std::string("operation annulee"));
      return Json::object({{"ended", true}});
    }
  };
  const std::string call = R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"ping"}})";
  const auto cancel = [](std::string_view params) {
    return R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":)" + std::string(params) + "}";
  };
  const struct {
    std::string cancellation;
    bool stops;
    bool answered;
  } cases[] = {
      {cancel(R"({"requestId":5,"reason":"user"})"), true, false},
      {cancel(R"({"requestId":5})"), false, true},  // ended before it looked
      {cancel(R"({"requestId":5.0})"), true, false},  // the same integral id
      {cancel(R"({"requestId":"5"})"), true, true},
      {cancel(R"({"requestId":6})"), true, true},
      {cancel(R"({"requestId":true})"), true, true},
      {cancel(R"({"id":5})"), true, true},
      {cancel("5"), true, true},
      {R"({"jsonrpc":"2.0","id":9,"method":"notifications/cancelled","params":{"requestId":5}})", true, true},
  };
  CallsInFlight table;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cancellation);
    for (const std::string& text : {call, "[" + call + "]"}) {
      Caller caller;
      caller.in_flight = &table;
      caller.client = "s1";
      caller.cancellation = c.cancellation;
      caller.stops = c.stops;
      EXPECT_EQ(!answers(text, caller).empty(), c.answered) << text;
      EXPECT_FALSE(caller.cancel);
    }
  }
  // Another client's call of the same id is not reached; a transport without a table cancels nothing.
  Caller caller;
  caller.in_flight = &table;
  caller.client = "s1";
  caller.cancellation = cancel(R"({"requestId":5})");
  struct Elsewhere final : ToolCaller {
    ToolResult call(std::string_view, Json) override { return Json::object(); }
  };
  const jobs::CancelFlag theirs = table.start("s2", "5");
  EXPECT_EQ(answers(call, caller).size(), 0u);
  EXPECT_FALSE(theirs->load());
  table.end("s2", "5", theirs);
  EXPECT_FALSE(table.cancel("s2", "5"));
  Elsewhere none;
  EXPECT_TRUE(answers(cancel(R"({"requestId":5})"), none).empty());
}

// A second call under the id of one still running for the same client is refused: a cancellation of
// that id could not tell them apart. An integral number is one id however it is written. Another client,
// another id, or the same id once the first ended, is served.
TEST(McpTools, ASecondCallUnderARunningIdIsRefused) {
  struct Caller final : ToolCaller {
    std::string inner_client, inner_id;
    std::vector<std::string> inner;
    ToolResult call(std::string_view, Json) override {
      if (inner_client.empty()) return Json::object();
      Caller other;
      other.in_flight = in_flight;
      other.client = inner_client;
      for (const Json& r : mcp_handle_line(
               R"({"jsonrpc":"2.0","id":)" + inner_id + R"(,"method":"tools/call","params":{"name":"ping"}})", other,
               true))
        inner.push_back(record::to_compact(r));
      return Json::object();
    }
  };
  const std::string call = R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"ping"}})";
  const struct {
    const char* client;
    const char* id;
    bool refused;
  } cases[] = {
      {"s1", "5", true},   {"s1", "5.0", true},  {"s1", "5e0", true}, {"s1", "0.5e1", true},
      {"s2", "5", false},  {"s1", "\"5\"", false}, {"s1", "6", false}, {"s1", "5.5", false},
  };
  CallsInFlight table;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.client) + " " + c.id);
    Caller caller;
    caller.in_flight = &table;
    caller.client = "s1";
    caller.inner_client = c.client;
    caller.inner_id = c.id;
    ASSERT_EQ(answers(call, caller).size(), 1u);
    ASSERT_EQ(caller.inner.size(), 1u);
    if (c.refused)
      EXPECT_EQ(caller.inner[0], R"({"error":{"code":-32600,"message":"une requete de meme id est deja en cours"},"id":)" +
                                     record::to_compact(parsed(c.id)) + R"(,"jsonrpc":"2.0"})");
    else
      EXPECT_EQ(caller.inner[0].find(R"("message":"une requete de meme id)"), std::string::npos) << caller.inner[0];
  }
  Caller again;
  again.in_flight = &table;
  again.client = "s1";
  EXPECT_NE(answers(call, again).at(0).find(R"("result")"), std::string::npos);
}

TEST(McpFraming, IdsComeBackAsSent) {
  FakeCaller caller;
  const char* ids[] = {"18446744073709551616", "-9223372036854775809", "1e2", "2.0", "7", "-3", R"("x")"};
  for (const char* id : ids) {
    SCOPED_TRACE(id);
    const std::string sent(id);
    for (const std::string& message :
         {R"({"id":)" + sent + R"(,"method":"ping"})", R"({"method":"tools/call","id":)" + sent +
                                                          R"(,"params":{"name":"ping","arguments":{}}})",
          R"({"id":)" + sent + R"(,"method":"nope"})"}) {
      auto read = read_wire_request(message);
      auto text = mcp_answer_text(message, read, caller, true);
      ASSERT_TRUE(text);
      EXPECT_NE(text->find(R"("id":)" + sent + ","), std::string::npos) << *text;
    }
    const std::string batch = R"([{"method":"ping"},{"id":)" + sent + R"( , "method":"ping"},{"id":1.0,"method":"ping"}])";
    auto read = read_wire_request(batch);
    EXPECT_EQ(mcp_answer_text(batch, read, caller, true),
              R"([{"id":)" + sent + R"(,"jsonrpc":"2.0","result":{}},{"id":1.0,"jsonrpc":"2.0","result":{}}])");
  }
}

// Header and request lines are trimmed of Unicode white space at both ends; bytes that are not UTF-8
// count as text.
TEST(ControlWire, TrimWhiteSpace) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {" \t\r\n\v\f", ""},
      {"  Bearer abc \r\n", "Bearer abc"},
      {"x", "x"},
      {"\x1c\x1f", "\x1c\x1f"},
      {"\xc2\xa0mot\xe3\x80\x80", "mot"},
      {"\xe2\x80\x85 a b \xc2\x85", "a b"},
      {" \xff ", "\xff"},
      {"\xe2\x80 ", "\xe2\x80"},
      {" a\xe2\x80\x8b ", "a\xe2\x80\x8b"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(trim_white_space(in), want) << in;
  // Every ASCII byte alone: white space exactly where the Unicode property says so.
  for (int b = 1; b < 128; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(trim_white_space(one).empty(), is_white_space(b)) << b;
  }
}

TEST(McpSubscriptions, Recognised) {
  auto sub = parse_subscription(
      parsed(R"({"id":1,"method":"resources/subscribe","params":{"uri":"vextrel://part"}})"));
  ASSERT_TRUE(sub);
  EXPECT_TRUE(sub->first);
  EXPECT_EQ(sub->second, "vextrel://part");
  auto unsub = parse_subscription(parsed(R"({"method":"resources/unsubscribe","params":{"uri":3}})"));
  ASSERT_TRUE(unsub);
  EXPECT_FALSE(unsub->first);
  EXPECT_EQ(unsub->second, "");
  EXPECT_FALSE(parse_subscription(parsed(R"({"method":"resources/read","params":{"uri":"x"}})")));
  EXPECT_FALSE(parse_subscription(parsed(R"([{"method":"resources/subscribe"}])")));
  // Nor is one whose id MCP refuses: it is answered as an invalid request.
  EXPECT_FALSE(parse_subscription(parsed(R"({"id":null,"method":"resources/subscribe","params":{"uri":"x"}})")));
  EXPECT_FALSE(parse_subscription(parsed(R"({"id":1.5,"method":"resources/unsubscribe","params":{"uri":"x"}})")));
  EXPECT_EQ(
      record::to_compact(resource_updated_notification("vextrel://info")),
      R"({"jsonrpc":"2.0","method":"notifications/resources/updated","params":{"uri":"vextrel://info"}})");
}

}  // namespace
}  // namespace vx::control
