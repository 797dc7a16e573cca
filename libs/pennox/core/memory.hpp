#pragma once
// The toolkit's memory by id: typed values that last while the program runs, values persisted in
// imgui.ini (through an ImGui settings handler), and every widget's response of the previous frame.
#include <any>
#include <map>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>

#include "pennox/core/geometry.hpp"
#include "pennox/core/id_table.hpp"
#include "pennox/core/shapes.hpp"

struct ImGuiContext;

namespace vx::pennox {

// What one widget did in one frame.
struct Response {
  Id id = 0;
  Rect rect;
  bool hovered = false;
  bool held = false;     // pressed and not yet released
  bool clicked = false;  // released over it after a press on it
  bool enabled = true;
  // The union of two responses, as one widget made of two parts.
  Response operator|(const Response& o) const {
    Response r = *this;
    r.rect = rect.unite(o.rect);
    r.hovered = hovered || o.hovered;
    r.held = held || o.held;
    r.clicked = clicked || o.clicked;
    r.enabled = enabled || o.enabled;
    return r;
  }
};

// Values that can be persisted: the ini file holds them as text.
using PersistedValue = std::variant<bool, int, float, Vec2, std::string>;

class Memory {
 public:
  // The value of type T under id, made from `init` on first use. Values of different types under one id
  // are independent.
  template <class T>
  T& get(Id id, T init = T{}) {
    auto [it, fresh] = temp_.try_emplace(key<T>(id));
    if (fresh) it->second = std::move(init);
    return *std::any_cast<T>(&it->second);
  }
  template <class T>
  T* find(Id id) {
    auto it = temp_.find(key<T>(id));
    return it == temp_.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  template <class T>
  void remove(Id id) {
    temp_.erase(key<T>(id));
  }

  // A persisted value; a stored value of another type is replaced by `init`.
  template <class T>
  T& persisted(Id id, T init) {
    auto [it, fresh] = persisted_.try_emplace(id, init);
    if (!fresh && !std::holds_alternative<T>(it->second)) it->second = init;
    return std::get<T>(it->second);
  }
  template <class T>
  const T* find_persisted(Id id) const {
    auto it = persisted_.find(id);
    return it == persisted_.end() ? nullptr : std::get_if<T>(&it->second);
  }
  const std::map<Id, PersistedValue>& persisted_values() const { return persisted_; }

  // Responses: what the previous frame answered for an id (none on a widget's first frame).
  const Response* previous(Id id) const { return previous_.find(id); }
  void record(const Response& r) { current_[r.id] = r; }
  // At the end of a pass: this pass's responses become the previous ones.
  void end_pass() {
    previous_.swap(current_);
    current_.clear();
  }

  // Registers the ini handler "[Pennox][Memory]" with the context (once per context).
  void install_settings_handler(ImGuiContext& ctx);

 private:
  // The type's hash is kept with the key: `type_index::hash_code` hashes the type's name on every call, and
  // a frame looks its widgets' memory up thousands of times.
  struct Key {
    Id id;
    std::type_index type;
    std::size_t type_hash;
    bool operator==(const Key& o) const { return id == o.id && type == o.type; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const { return k.type_hash * 31u + k.id; }
  };
  template <class T>
  static Key key(Id id) {
    static const std::size_t hash = std::type_index(typeid(T)).hash_code();
    return {id, std::type_index(typeid(T)), hash};
  }
  std::unordered_map<Key, std::any, KeyHash> temp_;
  std::map<Id, PersistedValue> persisted_;
  IdTable<Response> previous_;
  IdTable<Response> current_;
  friend struct MemoryIni;
};

}  // namespace vx::pennox
