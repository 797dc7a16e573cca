#pragma once
// A tagged enum whose variants are records of their own, as the undo journal's steps are: written as a
// one-key object naming the variant, whose value is the record (read from its object or array form).
// The engine's newtype variants wrap a member of the alternative; here the alternative is the content.
#include <array>
#include <optional>
#include <tuple>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "record/codec.hpp"
#include "record/source.hpp"

namespace vx::persist {

template <class V, const auto& Names>
struct RecordVariantCodec {
  static constexpr std::size_t count = std::variant_size_v<V>;
  static_assert(std::size(Names) == count, "one name per variant");

  static void expected(std::string& out) { out += "string or map"; }

  template <class Src>
  static bool read(Src& s, V& out) {
    std::string name;
    bool has_content = false;
    if (!s.begin_enum(name, has_content)) return false;
    std::size_t idx = 0;
    while (idx < count && Names[idx] != name) ++idx;
    if (idx == count) return s.fail(record::unknown_variant_text(name, Names.data(), count));
    if (!has_content) return s.fail("invalid type: unit variant, expected newtype variant");
    bool ok = false;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((idx == I ? (ok = record::Codec<std::variant_alternative_t<I, V>>::read(s, out.template emplace<I>()), true)
                 : false) ||
       ...);
    }(std::make_index_sequence<count>{});
    return ok && s.end_enum();
  }

  static void write(const V& v, record::Json& out) {
    out = record::Json::object();
    std::visit([&](const auto& alt) {
      record::Codec<std::decay_t<decltype(alt)>>::write(alt, out[std::string(Names[v.index()])]);
    }, v);
  }

  static void text(const V& v, record::TextOut& o) {
    record::TupleText t(o, Names[v.index()], false);
    std::visit(
        [&](const auto& alt) {
          t.item([&](record::TextOut& to) { record::Codec<std::decay_t<decltype(alt)>>::text(alt, to); });
        },
        v);
    t.finish();
  }

  static void stream(const V& v, record::PrettyWriter& w) {
    w.begin_object();
    w.key(Names[v.index()]);
    std::visit([&](const auto& alt) { record::Codec<std::decay_t<decltype(alt)>>::stream(alt, w); }, v);
    w.end_object();
  }
};

// An optional record written as a plain array of some of its members, or null ("a tuple of size N" in
// the reading errors): the `removed` record of a feature removal.
template <class R, auto... Members>
struct OptionalTupleCodec {
  using V = std::optional<R>;
  using Tuple = std::tuple<std::remove_cvref_t<decltype(std::declval<R>().*Members)>...>;
  using C = record::Codec<Tuple>;
  static void expected(std::string& out) { C::expected(out); }
  static Tuple tuple_of(const R& r) { return Tuple{r.*Members...}; }
  template <class Src>
  static bool read(Src& s, V& out) {
    if (s.kind() == record::Kind::Null) {
      out.reset();
      return true;
    }
    Tuple t;
    if (!C::read(s, t)) return false;
    R r{};
    std::apply([&](auto&... items) { ((r.*Members = std::move(items)), ...); }, t);
    out = std::move(r);
    return true;
  }
  static void write(const V& v, record::Json& out) {
    if (v) C::write(tuple_of(*v), out);
    else out = nullptr;
  }
  static void text(const V& v, record::TextOut& o) {
    if (v) {
      record::TupleText t(o, "Some", false);
      t.item([&](record::TextOut& to) { C::text(tuple_of(*v), to); });
      t.finish();
    } else {
      o.put("None");
    }
  }
  static void stream(const V& v, record::PrettyWriter& w) {
    if (v) C::stream(tuple_of(*v), w);
    else w.value_null();
  }
};

// A value recorded at two levels (not recorded; recorded as "there was none"; recorded with a value),
// written as the value or null: both empty levels are written as null, and null reads back as not
// recorded.
template <class T>
struct TwoLevelCodec {
  using V = std::optional<std::optional<T>>;
  static void expected(std::string& out) { record::Codec<T>::expected(out); }
  template <class Src>
  static bool read(Src& s, V& out) {
    if (s.kind() == record::Kind::Null) {
      out.reset();
      return true;
    }
    T t{};
    if (!record::Codec<T>::read(s, t)) return false;
    out.emplace(std::move(t));
    return true;
  }
  static void write(const V& v, record::Json& out) {
    if (v && *v) record::Codec<T>::write(**v, out);
    else out = nullptr;
  }
  static void text(const V& v, record::TextOut& o) { record::Codec<V>::text(v, o); }
  static void stream(const V& v, record::PrettyWriter& w) {
    if (v && *v) record::Codec<T>::stream(**v, w);
    else w.value_null();
  }
};

}  // namespace vx::persist
