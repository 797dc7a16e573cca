#include "control/mcp.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "control/catalog.hpp"
#include "control/mcp_resources.hpp"
#include "control/wire.hpp"
#include "pennox/i18n/text.hpp"
#include "record/printer.hpp"

namespace vx::control {
namespace {

// Tools that leave the document as it was (and so may be repeated freely). screenshot and render_image
// are among them: the image file they may write is no part of the document.
constexpr std::array<std::string_view, 25> read_only_tools = {
    "ping", "info", "list_features", "get_feature", "sketch_info", "geometry", "mass_properties",
    "screenshot", "drawing_info", "get_drawing", "sketch3d_info", "form_info", "render_image",
    "assembly_info", "check_interference", "get_assembly_json", "measure", "feature_types", "get_ui_state",
    "list_documents", "list_commands", "get_history", "get_part", "simulation_info", "simulation_results"};

constexpr std::array<std::string_view, 14> destructive_tools = {
    "close_document", "remove_feature", "remove_parameter", "remove_constraint", "delete_sketch_items",
    "remove_body", "remove_component", "remove_mate", "remove_drawing", "remove_drawing_view",
    "replace_part", "update_assembly_json", "unlink_component", "simulation_remove"};

Json initialize_result(const Json& params, bool subscriptions) {
  std::string version(kMcpProtocolVersion);
  if (const Json* v = member(params, "protocolVersion");
      v && v->is_string() && is_known_protocol_version(v->get_ref<const std::string&>()))
    version = v->get<std::string>();
  Json r = Json::object();
  r["protocolVersion"] = version;
  r["capabilities"] = Json::object({
      {"prompts", Json::object({{"listChanged", false}})},
      {"resources", Json::object({{"listChanged", false}, {"subscribe", subscriptions}})},
      {"tools", Json::object({{"listChanged", false}})},
  });
  r["serverInfo"] =
      Json::object({{"name", "vextrel"}, {"title", "Vextrel"}, {"version", std::string(kVersion)}});
  r["instructions"] = kMcpInstructions.text();
  return r;
}

Json tools_list_result() {
  Json tools = Json::array();
  for (const auto& tool : build_tool_catalog()) tools.push_back(mcp_tool_entry(tool));
  return Json::object({{"tools", std::move(tools)}});
}

// The tool a "tools/call" names, or the error answer.
std::expected<std::string, Json> read_tool_call(const Json& id, const Json& params) {
  const Json* name = member(params, "name");
  if (!name || !name->is_string())
    return std::unexpected(
        jsonrpc_error(id, -32602, std::string(i18n::ui("nom d'outil manquant", "missing tool name"))));
  const std::string& tool = name->get_ref<const std::string&>();
  if (!is_catalog_tool(tool))
    return std::unexpected(
        jsonrpc_error(id, -32602, std::string(i18n::ui("outil inconnu", "unknown tool")) + " : " + tool));
  return tool;
}

// The call's arguments, moved out of its message's params: a large call is held once, by the tool.
Json take_arguments(Json& params) {
  if (params.is_object())
    if (auto a = params.find("arguments"); a != params.end()) return std::move(*a);
  return Json::object();
}

// The key of a running call: an integral number is one id however it is written (5, 5.0, 5e0, as it is
// one to a client that reads numbers), so that a second call or a cancellation under it finds the first.
std::string running_call_key(const Json& id) {
  if (id.is_number_float()) {
    const double v = id.get<double>();
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9e18)
      return std::to_string(static_cast<std::int64_t>(v));
  }
  return wire_json(id);
}

// While it lives, the call `id` of the caller's client runs, found by a cancellation of that id: its
// cancel flag is the caller's `cancel`. Nothing when the transport keeps no table of running calls.
class InFlightCall {
 public:
  InFlightCall(ToolCaller& caller, const Json& id) : caller_(caller) {
    if (!caller.in_flight) return;
    key_ = running_call_key(id);
    flag_ = caller.in_flight->start(caller.client, key_);
    refused_ = !flag_;
    caller.cancel = flag_;
  }
  ~InFlightCall() {
    if (!flag_) return;
    caller_.in_flight->end(caller_.client, key_, flag_);
    caller_.cancel.reset();
  }
  InFlightCall(const InFlightCall&) = delete;
  InFlightCall& operator=(const InFlightCall&) = delete;
  bool cancelled() const { return jobs::cancelled(flag_); }
  // A call of the same client under the same id still runs: a cancellation could not tell them apart.
  bool refused() const { return refused_; }

 private:
  ToolCaller& caller_;
  bool refused_ = false;
  std::string key_;
  jobs::CancelFlag flag_;
};

// A call its client cancelled and that stopped (it failed) is owed no response; one that ended before
// the cancellation reached it is answered as usual.
Json running_id_refusal(const Json& id) {
  return jsonrpc_error(
      id, -32600,
      std::string(i18n::ui("une requete de meme id est deja en cours", "a request with this id is already running")));
}

std::optional<Json> tools_call(const Json& id, Json& params, ToolCaller& caller) {
  auto tool = read_tool_call(id, params);
  if (!tool) return std::move(tool.error());
  InFlightCall running(caller, id);
  if (running.refused()) return running_id_refusal(id);
  ToolResult result = caller.call(*tool, take_arguments(params));
  if (running.cancelled() && !result) return std::nullopt;
  return jsonrpc_result(id, mcp_tool_result(std::move(result)));
}

// `notifications/cancelled`: the running call of the sender under `requestId` is told to stop. An id that
// is unknown, or whose call has ended, is ignored, as is a malformed notification.
void cancel_request(const Json& message, ToolCaller& caller) {
  if (!caller.in_flight) return;
  const Json* params = member(message, "params");
  const Json* id = params ? member(*params, "requestId") : nullptr;
  if (!id || !(id->is_string() || id->is_number())) return;
  (void)caller.in_flight->cancel(caller.client, running_call_key(*id));
}

void append_wire_string(std::string& out, std::string_view text) {
  if (is_valid_utf8(text))
    record::append_json_string(out, text);
  else
    record::append_json_string(out, replace_invalid_utf8(text));
}

// wire_json(jsonrpc_result(id, mcp_tool_result(result))) written straight, without building either tree:
// the members in the trees' key order, each text mended on its own as wire_json mends them.
std::string tool_call_answer_text(std::string_view id_text, const ToolResult& result) {
  std::string out = R"({"id":)";
  out += id_text;
  out += R"(,"jsonrpc":"2.0","result":{"content":[{"text":)";
  if (!result) {
    append_wire_string(out, result.error());
    out += R"(,"type":"text"}],"isError":true}})";
    return out;
  }
  // An image goes into content apart: the rest of the object is copied without it (the image is the
  // large part), anything else is read where it lies.
  const Json* image = nullptr;
  Json rest;
  const Json* value = &*result;
  if (value->is_object()) {
    auto it = value->find("png_base64");
    if (it != value->end()) {
      if (it->is_string()) image = &*it;
      rest = Json::object();
      for (auto m = value->begin(); m != value->end(); ++m)
        if (m != it) rest[m.key()] = *m;
      value = &rest;
    }
  }
  append_wire_string(out, pretty_text(*value));
  out += R"(,"type":"text"})";
  if (image) {
    out += R"(,{"data":)";
    append_wire_string(out, image->get_ref<const std::string&>());
    out += R"(,"mimeType":"image/png","type":"image"})";
  }
  out += R"(],"isError":false)";
  if (value->is_object()) {
    out += R"(,"structuredContent":)";
    out += wire_json(*value);
  }
  out += "}}";
  return out;
}

Json answer(const Json& id, std::expected<Json, McpError> r) {
  if (r) return jsonrpc_result(id, std::move(*r));
  return jsonrpc_error(id, r.error().code, r.error().message);
}

Json invalid_request(const Json& id) {
  return jsonrpc_error(id, -32600, std::string(i18n::ui("requete invalide", "invalid request")));
}

// MCP narrows JSON-RPC's ids to a string or an integer: null, a fraction and negative zero are
// refused, as true, a list or an object are. An integer beyond 64 bits, or written with an exponent or
// ".0", is still one (it is read as a float and echoed as sent).
bool valid_request_id(const Json& id) {
  if (id.is_string() || id.is_number_integer() || id.is_number_unsigned()) return true;
  if (!id.is_number_float()) return false;
  const double v = id.get<double>();
  // One rule for every integral number written as a float (1.0, 1e3, -0.0): an id, echoed as sent.
  return std::isfinite(v) && v == std::trunc(v);
}

// The id as the sender wrote it when the tree cannot give it back: a number read as a float (beyond
// the 64-bit integers, or with a fraction or exponent) prints otherwise.
std::string id_wire_text(const Json& id, std::optional<std::string_view> sent) {
  if (id.is_number_float() && sent) return std::string(*sent);
  return wire_json(id);
}

// One answer on the wire, its id as sent.
std::string answer_wire_text(const Json& answer, std::optional<std::string_view> sent_id) {
  const Json* id = member(answer, "id");
  if (!id || !id->is_number_float() || !sent_id) return wire_json(answer);
  // The members in key order, as wire_json writes them, the id as sent.
  std::string out = "{";
  for (auto it = answer.begin(); it != answer.end(); ++it) {
    if (out.size() > 1) out += ',';
    record::append_json_string(out, it.key());
    out += ':';
    out += it.key() == "id" ? std::string(*sent_id) : wire_json(*it);
  }
  out += '}';
  return out;
}

// An answer and the position in its batch of the message it answers (0 for a lone message).
struct Answer {
  std::size_t element = 0;
  Json value;
};

// A message that repeats a key runs nothing: a tool's repeated argument is the tool's refusal, as an
// unknown argument is; any other repeated key makes an invalid request. A notification is dropped.
std::optional<Json> handle_checked_request(Json&& message, std::span<const std::vector<std::string>> repeated_keys,
                                           ToolCaller& caller, bool subscriptions) {
  if (repeated_keys.empty()) return handle_mcp_request(std::move(message), caller, subscriptions);
  const Json* id = member(message, "id");
  if (!id) return message.is_object() ? std::nullopt : std::optional<Json>(invalid_request(Json()));
  if (!valid_request_id(*id)) return invalid_request(Json());
  const bool tool_call = string_member(message, "method") == "tools/call";
  const auto refusal = refuse_repeated_keys(
      repeated_keys, tool_call ? std::vector<std::string>{"params", "arguments"} : std::vector<std::string>{});
  if (refusal.argument) return jsonrpc_result(*id, mcp_tool_result(std::unexpected(refusal.text)));
  return jsonrpc_error(*id, -32600, refusal.text);
}

}  // namespace

Json mcp_tool_entry(const ToolSpec& tool) {
  Json t = Json::object();
  t["name"] = std::string(tool.name);
  t["title"] = tool_title(tool.name);
  t["description"] = std::string(tool.description);
  t["inputSchema"] = tool.input_schema;
  t["annotations"] = tool_annotations(tool.name);
  return t;
}

const FixedText kMcpInstructions{
    "Vextrel est un modeleur CAO parametrique (OpenCASCADE). Unites : mm et degres. Les fonctions de "
    "l'historique sont designees par leur identifiant (champ id). Commencer par info (document) et "
    "get_ui_state (atelier, selection de l'utilisateur, camera). Demarche type : create_sketch (plan XY, XZ, "
    "YZ ou face plane) avec ses elements, extrude ou revolve, geometry pour les indices des faces et aretes, "
    "fillet / chamfer / shell, pattern / mirror / combine, measure, screenshot pour verifier (vues ou camera "
    "libre). Toute commande du ruban : list_commands puis run_command (agit sur la selection donnee par "
    "select ; completer la fonction creee par update_feature, puis close_dialog). Plusieurs operations d'un "
    "coup : run_script (atomic=true pour tout annuler en cas d'erreur). Esquisse parametree : sketch_info "
    "nomme les elements (P<n>, L<n>, C<n>, A<n> ; un point en (0, 0) est l'origine), constrain et dimension "
    "jusqu'a dof = 0, bind lie une cote (champ c<n>) a un parametre (set_parameter). Format JSON de chaque "
    "type de fonction : feature_types, puis add_feature / update_feature. Historique : get_history, "
    "move_feature, set_rollback, undo. Forme libre : create_form, form_info, edit_form. Esquisse 3D : "
    "create_sketch3d. Mise en plan : new_drawing, add_drawing_view, add_drawing_annotation, drawing_command "
    "(nomenclature, bulles), export_drawing. Rendu : set_appearance, material_library (materiaux MaterialX a "
    "textures), update_render, render_image. Assemblages : new_assembly, add_component, insert_link, "
    "add_mate, update_mate, move_component, check_interference, edit_in_place, update_assembly, "
    "unlink_component. Toute modification est annulable (undo) ; ne pas enregistrer (save_document) sans "
    "demande. Ressources : vextrel://info, vextrel://features, vextrel://part, vextrel://view.png, "
    "vextrel://feature/{id}, vextrel://sketch/{id}.",
    "Vextrel is a parametric CAD modeller (OpenCASCADE). Units: mm and degrees. History features are "
    "named by their id (field id). Start with info (document) and get_ui_state (workspace, the user's "
    "selection, camera). Typical approach: create_sketch (plane XY, XZ, YZ or a planar face) with its "
    "elements, extrude or revolve, geometry for the face and edge indices, fillet / chamfer / shell, "
    "pattern / mirror / combine, measure, screenshot to check (views or free camera). Any ribbon command: "
    "list_commands then run_command (acts on the selection given by select; complete the feature made with "
    "update_feature, then close_dialog). Several operations at once: run_script (atomic=true to undo all on "
    "an error). Parametric sketch: sketch_info names the elements (P<n>, L<n>, C<n>, A<n>; a point at (0, 0) "
    "is the origin), constrain and dimension until dof = 0, bind ties a dimension (field c<n>) to a "
    "parameter (set_parameter). JSON form of each feature type: feature_types, then add_feature / "
    "update_feature. History: get_history, move_feature, set_rollback, undo. Freeform: create_form, "
    "form_info, edit_form. 3D sketch: create_sketch3d. Drawings: new_drawing, add_drawing_view, "
    "add_drawing_annotation, drawing_command (parts list, balloons), export_drawing. Rendering: "
    "set_appearance, material_library (textured MaterialX materials), update_render, render_image. "
    "Assemblies: new_assembly, add_component, insert_link, add_mate, update_mate, move_component, "
    "check_interference, edit_in_place, update_assembly, unlink_component. Every change can be undone "
    "(undo); do not save (save_document) unless asked. Resources: vextrel://info, vextrel://features, "
    "vextrel://part, vextrel://view.png, vextrel://feature/{id}, vextrel://sketch/{id}."};

bool is_known_protocol_version(std::string_view version) {
  return version == "2024-11-05" || version == "2025-03-26" || version == "2025-06-18";
}

std::string pretty_text(const Json& value) { return record::to_pretty(value); }

Json jsonrpc_result(const Json& id, Json result) {
  return Json::object({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

Json jsonrpc_error(const Json& id, int code, std::string_view message) {
  return Json::object(
      {{"jsonrpc", "2.0"},
       {"id", id},
       {"error", Json::object({{"code", record::num_i(code)}, {"message", std::string(message)}})}});
}

Json resource_updated_notification(std::string_view uri) {
  return Json::object({{"jsonrpc", "2.0"},
                       {"method", "notifications/resources/updated"},
                       {"params", Json::object({{"uri", std::string(uri)}})}});
}

std::optional<std::pair<bool, std::string>> parse_subscription(const Json& message) {
  const Json* method = member(message, "method");
  if (!method || !method->is_string()) return std::nullopt;
  bool subscribe;
  if (*method == "resources/subscribe")
    subscribe = true;
  else if (*method == "resources/unsubscribe")
    subscribe = false;
  else
    return std::nullopt;
  // A subscription with a refused id is answered as any other request with one would be.
  if (const Json* id = member(message, "id"); id && !valid_request_id(*id)) return std::nullopt;
  const Json* params = member(message, "params");
  return std::pair{subscribe, params ? string_member(*params, "uri") : std::string()};
}

Json mcp_tool_result(ToolResult result) {
  Json out = Json::object();
  if (!result) {
    out["content"] = Json::array({Json::object({{"type", "text"}, {"text", result.error()}})});
    out["isError"] = true;
    return out;
  }
  Json value = std::move(*result);
  std::optional<std::string> image;
  if (value.is_object()) {
    auto it = value.find("png_base64");
    if (it != value.end()) {
      if (it->is_string()) image = std::move(it->get_ref<std::string&>());
      value.erase(it);
    }
  }
  Json content = Json::array({Json::object({{"type", "text"}, {"text", pretty_text(value)}})});
  if (image)
    content.push_back(
        Json::object({{"type", "image"}, {"data", std::move(*image)}, {"mimeType", "image/png"}}));
  out["content"] = std::move(content);
  out["isError"] = false;
  if (value.is_object()) out["structuredContent"] = std::move(value);
  return out;
}

std::string tool_title(std::string_view name) {
  std::string text(name);
  std::replace(text.begin(), text.end(), '_', ' ');
  if (text.empty()) return text;
  // The first character in its full upper-case mapping, which may be several characters.
  UChar32 first;
  std::int32_t len = 0;
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), len, static_cast<std::int32_t>(text.size()),
          first);
  if (first < 0) return text;
  UChar in[2];
  std::int32_t in_len = 0;
  U16_APPEND_UNSAFE(in, in_len, first);
  UChar upper[8];
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t up_len = u_strToUpper(upper, 8, in, in_len, "", &status);
  if (U_FAILURE(status)) return text;
  char utf8[32];
  std::int32_t utf8_len = 0;
  u_strToUTF8(utf8, sizeof utf8, &utf8_len, upper, up_len, &status);
  if (U_FAILURE(status)) return text;
  return std::string(utf8, static_cast<std::size_t>(utf8_len)) + text.substr(static_cast<std::size_t>(len));
}

bool is_read_only_tool(std::string_view name) {
  return std::find(read_only_tools.begin(), read_only_tools.end(), name) != read_only_tools.end();
}

bool is_destructive_tool(std::string_view name) {
  return std::find(destructive_tools.begin(), destructive_tools.end(), name) != destructive_tools.end();
}

Json tool_annotations(std::string_view name) {
  bool read_only = is_read_only_tool(name);
  return Json::object({{"title", tool_title(name)},
                       {"readOnlyHint", read_only},
                       {"destructiveHint", is_destructive_tool(name)},
                       {"idempotentHint", read_only},
                       {"openWorldHint", false}});
}

std::optional<Json> handle_mcp_request(Json&& message, ToolCaller& caller, bool subscriptions) {
  if (!message.is_object()) return invalid_request(Json());
  const Json* idp = member(message, "id");
  const Json* method_value = member(message, "method");
  if (idp && !valid_request_id(*idp)) {
    if (!method_value && (message.contains("result") || message.contains("error"))) return std::nullopt;
    return invalid_request(Json());
  }
  if (!method_value || !method_value->is_string()) {
    // A response from the client (to nothing this server asked) is not answered either.
    if (!method_value && (message.contains("result") || message.contains("error"))) return std::nullopt;
    return invalid_request(idp ? *idp : Json());
  }
  if (!idp) {
    if (*method_value == "notifications/cancelled") cancel_request(message, caller);
    return std::nullopt;
  }
  const Json& id = *idp;
  const std::string& method = method_value->get_ref<const std::string&>();
  Json none;
  auto pp = message.find("params");
  Json& params = pp != message.end() ? *pp : none;
  if (method == "ping") return jsonrpc_result(id, Json::object());
  if (method == "initialize") return jsonrpc_result(id, initialize_result(params, subscriptions));
  if (method == "tools/list") return jsonrpc_result(id, tools_list_result());
  if (method == "tools/call") return tools_call(id, params, caller);
  if (method == "resources/list") return jsonrpc_result(id, resources_list_result());
  if (method == "resources/templates/list") return jsonrpc_result(id, resource_templates_list_result());
  if (method == "resources/read") return answer(id, resources_read(params, caller));
  if (method == "prompts/list") return jsonrpc_result(id, prompts_list_result());
  if (method == "prompts/get") return answer(id, prompts_get(params));
  return jsonrpc_error(id, -32601, std::string(i18n::ui("methode inconnue : ", "unknown method : ")) + method);
}

namespace {

std::vector<Answer> answers_of(std::expected<WireRequest, record::Error>& request, ToolCaller& caller,
                               bool subscriptions) {
  std::vector<Answer> out;
  if (!request) {
    out.push_back({0, jsonrpc_error(Json(), -32700, std::string(i18n::ui("JSON invalide", "invalid JSON")))});
    return out;
  }
  Json& value = request->value;
  if (value.is_array()) {
    // An empty batch is itself an invalid request, answered alone.
    if (value.empty()) out.push_back({0, invalid_request(Json())});
    // A batch's bytes are bounded by the transport; its tool calls, each of which may run long, here,
    // before any of them runs.
    const std::size_t calls = static_cast<std::size_t>(std::count_if(value.begin(), value.end(), [](const Json& m) {
      const std::string method = string_member(m, "method");
      return method == "tools/call" || method == "resources/read";
    }));
    if (calls > kMaxBatchToolCalls) {
      out.push_back(
          {0, jsonrpc_error(Json(), -32600,
                            fmt::format(fmt::runtime(i18n::ui("lot trop long : {} appels d'outils, {} au plus",
                                                              "batch too long: {} tool calls, {} at most")),
                                        calls, kMaxBatchToolCalls))});
      return out;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
      // The repeated keys of this message of the batch, from the message.
      std::vector<std::vector<std::string>> repeated;
      for (const auto& path : request->repeated_keys)
        if (path.size() > 1 && path.front() == std::to_string(i)) repeated.emplace_back(path.begin() + 1, path.end());
      if (auto r = handle_checked_request(std::move(value[i]), repeated, caller, subscriptions))
        out.push_back({i, std::move(*r)});
    }
    return out;
  }
  if (auto r = handle_checked_request(std::move(value), request->repeated_keys, caller, subscriptions))
    out.push_back({0, std::move(*r)});
  return out;
}

}  // namespace

Json request_too_large_error(std::size_t limit) {
  return jsonrpc_error(Json(), -32600,
                       fmt::format(fmt::runtime(i18n::ui("requete trop grande : plus de {} octets",
                                                         "request too large: over {} bytes")),
                                   limit));
}

std::vector<Json> mcp_handle_line(std::string_view text, ToolCaller& caller, bool subscriptions) {
  auto request = read_wire_request(text);
  const std::optional<std::string> answer = mcp_answer_text(text, request, caller, subscriptions);
  std::vector<Json> out;
  if (!answer) return out;
  Json read = Json::parse(*answer);
  const bool batch = request && request->value.is_array() && read.is_array();
  if (!batch) {
    out.push_back(std::move(read));
    return out;
  }
  for (auto& a : read) out.push_back(std::move(a));
  return out;
}

std::string mcp_response_text(const Json& response, std::string_view text) {
  const Json* id = member(response, "id");
  if (!id || !id->is_number_float()) return wire_json(response);
  auto sent = member_texts(text, "id");
  return answer_wire_text(response, sent.empty() ? std::nullopt : sent.front());
}

std::optional<std::string> mcp_answer_text(std::string_view text, std::expected<WireRequest, record::Error>& request,
                                           ToolCaller& caller, bool subscriptions) {
  // A lone tool call, what nearly every message is, has its answer written as text.
  if (request && request->repeated_keys.empty() && request->value.is_object()) {
    Json& message = request->value;
    const Json* id = member(message, "id");
    if (id && valid_request_id(*id) && string_member(message, "method") == "tools/call") {
      static const Json kNull;
      const Json* params = member(message, "params");
      auto tool = read_tool_call(*id, params ? *params : kNull);
      if (!tool) return mcp_response_text(tool.error(), text);
      std::optional<std::string_view> sent;
      if (id->is_number_float())
        if (auto all = member_texts(text, "id"); !all.empty()) sent = all.front();
      const std::string id_text = id_wire_text(*id, sent);
      Json args = take_arguments(*message.find("params"));
      bool failed = false;
      const AnswerText answer = [&id_text, &failed](const ToolResult& r) {
        failed = !r;
        return tool_call_answer_text(id_text, r);
      };
      InFlightCall running(caller, *id);
      if (running.refused()) return answer_wire_text(running_id_refusal(*id), sent);
      std::string text_out = caller.call_answer_text(*tool, std::move(args), answer);
      if (running.cancelled() && failed) return std::nullopt;
      return text_out;
    }
  }
  auto answers = answers_of(request, caller, subscriptions);
  if (answers.empty()) return std::nullopt;
  // Ids as sent, looked up only when one of them would print otherwise.
  std::vector<std::optional<std::string_view>> sent;
  if (std::any_of(answers.begin(), answers.end(), [](const Answer& a) {
        const Json* id = member(a.value, "id");
        return id && id->is_number_float();
      }))
    sent = member_texts(text, "id");
  const auto one = [&](const Answer& a) {
    return answer_wire_text(a.value, a.element < sent.size() ? sent[a.element] : std::nullopt);
  };
  const bool batch = request && request->value.is_array() && !request->value.empty();
  if (!batch) return one(answers.front());
  std::string out = "[";
  for (const auto& a : answers) {
    if (out.size() > 1) out += ',';
    out += one(a);
  }
  out += ']';
  return out;
}

}  // namespace vx::control
