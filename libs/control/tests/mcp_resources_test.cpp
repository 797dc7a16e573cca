// MCP resources (each read runs its tool) and prompts (templates filled from the client's arguments).
#include "control/mcp_resources.hpp"

#include <gtest/gtest.h>

#include "control/mcp.hpp"
#include "fake_caller.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"

namespace vx::control {
namespace {

using testing::FakeCaller;

// Params is spliced in as raw JSON text, so a test can pass null, an array or a bare number as
// easily as an object. The parse result is dereferenced unchecked: the text must be valid JSON.
// The id is fixed at 1, which is why every expected reply carries "id":1.
Json request(std::string_view method, std::string_view params) {
  return *record::parse(std::string(R"({"id":1,"method":")") + std::string(method) + R"(","params":)" +
                        std::string(params) + "}");
}

// Takes the whole path from request to printed reply, envelope included. The reply is
// dereferenced, which holds because request() gives each message an id and so it is owed an
// answer.
std::string answer(std::string_view method, std::string_view params, ToolCaller& caller) {
  return record::to_compact(*handle_mcp_request(request(method, params), caller, true));
}

TEST(McpResources, Lists) {
  FakeCaller caller;
  // The reply is compared as one text, so the order of the resources is pinned along with their
  // fields. Params are null here and an object for the templates below: listing accepts both.
  EXPECT_EQ(
      answer("resources/list", "null", caller),
      R"j({"id":1,"jsonrpc":"2.0","result":{"resources":[)j"
      R"j({"description":"Etat du document (outil info)","mimeType":"application/json","name":"document",)j"
      R"j("uri":"vextrel://info"},)j"
      R"j({"description":"Historique de la piece active (outil list_features)","mimeType":"application/json",)j"
      R"j("name":"historique","uri":"vextrel://features"},)j"
      R"j({"description":"Piece active en JSON (outil get_part)","mimeType":"application/json","name":"piece",)j"
      R"j("uri":"vextrel://part"},)j"
      R"j({"description":"Capture isometrique de la vue (outil screenshot)","mimeType":"image/png",)j"
      R"j("name":"vue","uri":"vextrel://view.png"}]}})j");
  EXPECT_EQ(
      answer("resources/templates/list", "{}", caller),
      R"j({"id":1,"jsonrpc":"2.0","result":{"resourceTemplates":[)j"
      R"j({"description":"Definition JSON d'une fonction (outil get_feature)","mimeType":"application/json",)j"
      R"j("name":"fonction","uriTemplate":"vextrel://feature/{id}"},)j"
      R"j({"description":"Elements, contraintes et etat d'une esquisse (outil sketch_info)",)j"
      R"j("mimeType":"application/json","name":"esquisse","uriTemplate":"vextrel://sketch/{id}"}]}})j");
}

TEST(McpResources, ReadRunsTheTool) {
  // The three answers stand for the three outcomes of a read: an image to be sent as a blob, a
  // tool failure, and an ordinary object to be sent as indented JSON text.
  FakeCaller caller([](std::string_view tool, const Json&) -> ToolResult {
    if (tool == "screenshot") return Json::object({{"png_base64", "iVBO"}, {"width", 4}});
    if (tool == "sketch_info") return std::unexpected(std::string("esquisse introuvable : F9"));
    return Json::object({{"n", 1}});
  });
  struct Case {
    const char* uri;
    const char* tool;
    const char* args;
    // Null when only the tool call is checked and the contents are not compared.
    const char* want;
  };
  // The last two rows show the id cut from the end of the URI and passed under the argument name
  // its tool expects: "12" goes to get_feature as id, still a string, while "F3" goes to
  // sketch_info as sketch.
  const Case cases[] = {
      {"vextrel://info", "info", "{}",
       R"({"contents":[{"mimeType":"application/json","text":"{\n  \"n\": 1\n}","uri":"vextrel://info"}]})"},
      {"vextrel://features", "list_features", "{}", nullptr},
      {"vextrel://part", "get_part", "{}", nullptr},
      {"vextrel://view.png", "screenshot", R"({"inline":true})",
       R"({"contents":[{"blob":"iVBO","mimeType":"image/png","uri":"vextrel://view.png"}]})"},
      {"vextrel://feature/12", "get_feature", R"({"id":"12"})",
       R"({"contents":[{"mimeType":"application/json","text":"{\n  \"n\": 1\n}","uri":"vextrel://feature/12"}]})"},
      {"vextrel://sketch/F3", "sketch_info", R"({"sketch":"F3"})", nullptr},
  };
  for (const auto& c : cases) {
    // The caller is shared by all rows, so its record is emptied for the count of one below to
    // concern this read alone.
    caller.calls.clear();
    // Called directly rather than through handle_mcp_request, so the result is the bare contents
    // object, or an error holding a code and message, without the JSON-RPC envelope.
    auto r = resources_read(Json::object({{"uri", c.uri}}), caller);
    ASSERT_EQ(caller.calls.size(), 1u) << c.uri;
    EXPECT_EQ(caller.calls[0].first, c.tool);
    EXPECT_EQ(record::to_compact(caller.calls[0].second), c.args);
    // The string_view makes this a comparison of text; two const char* would compare addresses.
    if (c.tool == std::string_view("sketch_info")) {
      ASSERT_FALSE(r);
      // A failing tool gives the same code as an unknown URI, with the tool's own message passed
      // on unchanged.
      EXPECT_EQ(r.error().code, -32002);
      EXPECT_EQ(r.error().message, "esquisse introuvable : F9");
    } else {
      ASSERT_TRUE(r) << c.uri;
      if (c.want) {
        EXPECT_EQ(record::to_compact(*r), c.want);
      }
    }
  }
}

TEST(McpResources, UnknownUris) {
  FakeCaller caller;
  // Refused here are a template prefix with no id after it, another letter case, a trailing slash,
  // a missing uri, and params that are no object.
  for (const char* params : {R"({"uri":"vextrel://feature/"})", R"({"uri":"vextrel://sketch/"})",
                             R"({"uri":"VEXTREL://INFO"})", R"({"uri":"vextrel://info/"})", "{}", "7"}) {
    Json p = *record::parse(params);
    // The last two params give an empty uri, so their expected message ends right after the colon
    // and space. Testing is_object first keeps the lookup away from the number 7.
    std::string uri = p.is_object() && p.contains("uri") ? p["uri"].get<std::string>() : "";
    EXPECT_EQ(
        answer("resources/read", params, caller),
        R"({"error":{"code":-32002,"message":"ressource inconnue : )" + uri + R"("},"id":1,"jsonrpc":"2.0"})")
        << params;
  }
  // An unknown URI is refused before any tool is called.
  EXPECT_TRUE(caller.calls.empty());
}

TEST(McpPrompts, List) {
  FakeCaller caller;
  auto r = handle_mcp_request(request("prompts/list", "{}"), caller, true);
  const Json& prompts = r->at("result").at("prompts");
  // Fatal on a mismatch, since the lines below index up to the fifth prompt.
  ASSERT_EQ(prompts.size(), 5u);
  const char* names[] = {"modeliser_piece", "parametrer_esquisse", "mise_en_plan", "revue_conception",
                         "assembler"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(prompts[i].at("name"), names[i]);
  // The required flags listed here match what filling does: element may be left out, chemin may
  // not.
  EXPECT_EQ(
      record::to_compact(prompts[2]),
      R"({"arguments":[{"description":"Piece ou assemblage (nom ou indice) ; defaut : celui affiche",)"
      R"("name":"element","required":false},{"description":"Fichier PDF a ecrire","name":"chemin",)"
      R"("required":true}],"description":"Mise en plan complete d'une piece ou d'un assemblage, exportee en PDF",)"
      R"("name":"mise_en_plan"})");
  // A prompt without arguments still carries the key, with an empty array.
  EXPECT_EQ(prompts[3].at("arguments"), Json::array());
}

TEST(McpPrompts, Get) {
  FakeCaller caller;
  // Folds both outcomes into one string, the error message or the prompt's text, so each check
  // below is a single comparison. The checks inside are EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  auto text = [&](std::string_view params) {
    auto r = handle_mcp_request(request("prompts/get", params), caller, true);
    if (r->contains("error")) return r->at("error").at("message").get<std::string>();
    const Json& res = r->at("result");
    EXPECT_EQ(res.at("messages").size(), 1u);
    EXPECT_EQ(res.at("messages")[0].at("role"), "user");
    EXPECT_EQ(res.at("messages")[0].at("content").at("type"), "text");
    return res.at("messages")[0].at("content").at("text").get<std::string>();
  };
  // With element left out, its place reads "l'element affiche"; chemin fills the end of the last
  // sentence.
  EXPECT_EQ(
      text(R"({"name":"mise_en_plan","arguments":{"chemin":"a.pdf"}})"),
      "Fais la mise en plan de l'element affiche : new_drawing (format adapte), vues complementaires "
      "(add_drawing_view : coupe par le milieu, detail des zones fines), annotations utiles "
      "(add_drawing_annotation), nomenclature et bulles pour un assemblage (drawing_command parts_list puis "
      "balloons) ; drawing_info pour verifier, puis export_drawing vers a.pdf.");
  // Giving the optional argument does not make up for the required one.
  EXPECT_EQ(text(R"({"name":"mise_en_plan","arguments":{"element":"Bati"}})"), "argument manquant : chemin");
  // A value of the wrong kind is not a missing one: the kind expected is said.
  for (const char* value : {"5", R"({"x": 1})", "[\"a\"]", "true"})
    EXPECT_EQ(text(std::string(R"({"name":"modeliser_piece","arguments":{"description":)") + value + "}}"),
              "argument description : texte attendu")
        << value;
  EXPECT_EQ(text(R"({"name":"modeliser_piece","arguments":"cube"})"), "arguments : objet attendu");
  // Null counts as not given, unlike the wrong kinds above.
  EXPECT_EQ(text(R"({"name":"modeliser_piece","arguments":{"description":null}})"), "argument manquant : description");
  // Control characters and bidirectional overrides do not reach the prompt; line feeds and tabs do.
  const std::string raw = text(
      R"({"name":"modeliser_piece","arguments":{"description":"a\u0000b\u202ec\u001b[31md\u0085e\u2066f\nx\ty"}})");
  // Five characters vanish: U+0000, U+202E, U+001B, U+0085 and U+2066. Only the escape character
  // itself goes, so the "[31m" that followed it stays as ordinary text.
  EXPECT_TRUE(
      raw.starts_with("Modelise dans Vextrel la piece suivante : abc[31mde"
                      "f\nx\ty\n"))
      << raw;
  EXPECT_EQ(text(R"({"name":"inconnue"})"), "consigne inconnue : inconnue");
  // A missing name is reported as an unknown prompt with an empty name.
  EXPECT_EQ(text("{}"), "consigne inconnue : ");
  std::string model = text(R"({"name":"modeliser_piece","arguments":{"description":"un cube de 10 mm"}})");
  EXPECT_TRUE(
      model.starts_with("Modelise dans Vextrel la piece suivante : un cube de 10 mm\n\nDemarche : info "));
  // An empty text is a given value; a value holding a placeholder of a later argument is filled too.
  EXPECT_EQ(text(R"({"name":"parametrer_esquisse","arguments":{"sketch":""}})").substr(0, 20),
            "Rends l'esquisse  en");
  EXPECT_TRUE(text(R"({"name":"assembler","arguments":{"description":"x"}})")
                  .find("distance\u2026), assembly_info") != std::string::npos);
  // The arguments key may be absent altogether when the prompt needs none.
  std::string review = text(R"({"name":"revue_conception"})");
  EXPECT_TRUE(review.starts_with("Fais la revue de conception de ce qui est affiche dans Vextrel : info,"));
  EXPECT_TRUE(review.ends_with("Ne modifie rien sans accord."));
  auto r = handle_mcp_request(request("prompts/get", R"({"name":"revue_conception"})"), caller, true);
  EXPECT_EQ(r->at("result").at("description"),
            "Revue de la piece ou de l'assemblage affiche : erreurs, masse, interferences, conseils");
  // The text helper returns only the message, so the error code is checked separately.
  EXPECT_EQ(handle_mcp_request(request("prompts/get", "{}"), caller, true)->at("error").at("code"), -32602);
}

}  // namespace
}  // namespace vx::control
