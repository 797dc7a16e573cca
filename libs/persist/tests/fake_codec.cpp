// The small JSON mapping of fake_codec.hpp, compiled once for the tests that use it.
#include "persist/tests/fake_codec.hpp"

#include <exception>
#include <expected>
#include <optional>
#include <utility>

namespace vx::persist::testing {

// Built whole rather than assigned to: assigning a kind compiles the assignment of every payload.
doc::Feature feature(std::uint32_t id, std::string name, doc::FeatureKind kind) {
  return doc::Feature(doc::feature_id(id), std::move(name), false, std::move(kind));
}
doc::FeatureKind import_of(std::string path) {
  doc::ImportFeature i;
  i.path = std::move(path);
  return doc::feature_kind::Import{i};
}

Json fake_feature(const doc::Feature& f) {
  Json j{{"id", doc::id_number(f.id)}, {"name", f.name}};
  if (const auto* e = std::get_if<doc::feature_kind::Extrude>(&f.kind)) {
    j["kind"] = "Extrude";
    j["sketch"] = doc::id_number(e->value.sketch);
  } else if (const auto* i = std::get_if<doc::feature_kind::Import>(&f.kind)) {
    j["kind"] = "Import";
    j["source"] = {{"path", i->value.path}};
  } else {
    j["kind"] = "Sketch";
  }
  return j;
}

doc::Feature fake_feature_back(const Json& j) {
  const auto id = doc::feature_id(j.at("id").get<std::uint32_t>());
  std::string name = j.at("name").get<std::string>();
  std::string kind = j.at("kind").get<std::string>();
  if (kind == "Extrude") {
    doc::ExtrudeFeature e;
    e.sketch = doc::feature_id(j.at("sketch").get<std::uint32_t>());
    return feature(id.value, std::move(name), doc::feature_kind::Extrude{e});
  }
  if (kind == "Import")
    return feature(id.value, std::move(name), import_of(j.at("source").at("path").get<std::string>()));
  return feature(id.value, std::move(name));
}

Json fake_part(const doc::Part& p) {
  Json features = Json::array();
  for (const auto& f : p.features) features.push_back(fake_feature(f));
  Json params = Json::array();
  for (const auto& q : p.parameters) params.push_back({q.name, q.expression});
  return {{"name", p.name},
          {"features", features},
          {"next_id", p.next_id},
          {"parameters", params},
          {"link", p.link ? Json{{"path", p.link->path}, {"item", p.link->item}} : Json(nullptr)}};
}

doc::Part fake_part_back(const Json& j) {
  doc::Part p;
  p.name = j.at("name").get<std::string>();
  for (const auto& f : j.at("features")) p.features.push_back(fake_feature_back(f));
  p.next_id = j.at("next_id").get<std::uint32_t>();
  for (const auto& q : j.at("parameters")) p.parameters.push_back({q.at(0), q.at(1), doc::Unit::Length});
  if (!j.at("link").is_null()) p.link = doc::Link{j["link"].at("path"), j["link"].at("item")};
  return p;
}

Json fake_document(const doc::Document& d) {
  Json parts = Json::array();
  for (const auto& p : d.parts) parts.push_back(fake_part(p));
  Json params = Json::array();
  for (const auto& q : d.parameters) params.push_back({q.name, q.expression});
  return {{"parts", parts}, {"active", d.active}, {"parameters", params}};
}

Json fake_entries(const std::vector<doc::Entry>& entries) {
  Json out = Json::array();
  for (const auto& e : entries) {
    const auto& add = std::get<doc::step::AddFeature>(e.step);
    Json step{{"feature", fake_feature(add.feature)},
              {"index", add.index ? Json(*add.index) : Json(nullptr)},
              {"part", add.part ? Json(*add.part) : Json(nullptr)}};
    out.push_back({{"label", e.label}, {"step", {{"AddFeature", step}}}});
  }
  return out;
}

std::vector<doc::Entry> fake_entries_back(const Json& j) {
  std::vector<doc::Entry> out;
  for (const auto& e : j) {
    const Json& s = e.at("step").at("AddFeature");
    doc::step::AddFeature add;
    add.feature = fake_feature_back(s.at("feature"));
    if (!s.at("index").is_null()) add.index = s["index"].get<doc::Index>();
    if (!s.at("part").is_null()) add.part = s["part"].get<doc::Index>();
    out.push_back({e.at("label"), add});
  }
  return out;
}

DocumentCodec fake_codec() {
  DocumentCodec c;
  c.document_to_value = fake_document;
  c.part_to_value = fake_part;
  c.entry_to_value = [](const std::string& label, const doc::Step& step) {
    return fake_entries({doc::Entry(label, step)}).at(0);
  };
  c.read_entry = [](Json v) -> std::expected<doc::Entry, record::Error> {
    try {
      return fake_entries_back(Json::array({std::move(v)})).at(0);
    } catch (const std::exception& ex) {
      return std::unexpected(record::Error{std::string(ex.what())});
    }
  };
  c.read_envelope = [](Json v) -> std::expected<Envelope, record::Error> {
    try {
      Envelope e;
      const Json& d = v.at("document");
      for (const auto& p : d.at("parts")) e.document.parts.push_back(fake_part_back(p));
      e.document.active = d.at("active").get<doc::Index>();
      for (const auto& q : d.at("parameters")) e.document.parameters.push_back({q.at(0), q.at(1), doc::Unit::Length});
      if (v.contains("history")) {
        e.history.done = fake_entries_back(v["history"].at("done"));
        e.history.undone = fake_entries_back(v["history"].at("undone"));
      }
      if (v.contains("files"))
        for (const auto& f : v["files"])
          e.files.push_back({f.at("path"), f.at("name"), f.at("size"),
                             f.at("encoding") == "text" ? Encoding::Text : Encoding::Base64, f.at("content")});
      return e;
    } catch (const std::exception& ex) {
      return std::unexpected(record::Error{std::string(ex.what())});
    }
  };
  c.link_from_value = [](const Json& j) -> std::optional<doc::Link> {
    if (j.is_object() && j.contains("path") && j.contains("item") && j["path"].is_string() && j["item"].is_string())
      return doc::Link{j["path"], j["item"]};
    if (j.is_array() && j.size() == 2 && j[0].is_string() && j[1].is_string()) return doc::Link{j[0], j[1]};
    return std::nullopt;
  };
  return c;
}

}  // namespace vx::persist::testing
