#pragma once
// Codecs for members of the undo steps whose file form is not their type's own: a record kept as a tuple
// of some of its members, and a value recorded at two levels.
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "record/codec.hpp"
#include "record/source.hpp"

namespace vx::persist {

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
