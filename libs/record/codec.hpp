#pragma once
// Codecs by C++ type: each gives a value its JSON form, its reading with the exact error texts, its
// expected-type word, its text form and its declaration-order stream form. Records and enums get theirs
// from their descriptors (describe.hpp); everything else comes from the type alone.
//
// A codec is a struct with these static members:
//   template <class Src> static bool read(Src& s, T& out);   false: s.error holds the text
//   static void write(const T& v, Json& out);
//   static void expected(std::string& out);                  "u32", "a sequence", "struct Part", ...
//   static void text(const T& v, TextOut& o);
//   static void stream(const T& v, PrettyWriter& w);
// A field may name another codec for its type with via<C>() (for instance U64Word for a 64-bit count whose
// texts say "u64" rather than "usize").
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "record/json.hpp"
#include "record/printer.hpp"
#include "record/source.hpp"
#include "record/text.hpp"

namespace vx::record {

template <class T, class = void>
struct Codec;

namespace detail {

inline std::string expected_of_text(void (*fn)(std::string&)) {
  std::string s;
  fn(s);
  return s;
}

template <class C, class Src>
bool fail_type_as(Src& s) {
  std::string e;
  C::expected(e);
  return s.fail_type(e);
}

inline std::uint64_t as_u64(const Json& v) {
  if (v.is_number_unsigned()) return v.get_ref<const Json::number_unsigned_t&>();
  return static_cast<std::uint64_t>(v.get_ref<const Json::number_integer_t&>());
}
inline std::int64_t as_neg(const Json& v) { return v.get_ref<const Json::number_integer_t&>(); }
inline double as_f64(const Json& v) {
  if (v.is_number_float()) return v.get_ref<const Json::number_float_t&>();
  if (v.is_number_unsigned()) return static_cast<double>(v.get_ref<const Json::number_unsigned_t&>());
  return static_cast<double>(v.get_ref<const Json::number_integer_t&>());
}

inline void append_uint(std::string& out, std::uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}
inline void append_int(std::string& out, std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

}  // namespace detail

// ---- integers -----------------------------------------------------------------------------------------

template <class I, class Word>
struct IntCodec {
  static void expected(std::string& out) { out += Word::text; }

  template <class Src>
  static bool read(Src& s, I& out) {
    switch (s.kind()) {
      case Kind::Unsigned: {
        std::uint64_t u = detail::as_u64(s.scalar());
        if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return s.fail_value(Word::text);
        out = static_cast<I>(u);
        return true;
      }
      case Kind::Signed: {
        std::int64_t n = detail::as_neg(s.scalar());
        if constexpr (std::is_unsigned_v<I>) {
          return s.fail_value(Word::text);
        } else {
          if (n < static_cast<std::int64_t>(std::numeric_limits<I>::min())) return s.fail_value(Word::text);
          out = static_cast<I>(n);
          return true;
        }
      }
      default: return s.fail_type(Word::text);
    }
  }
  static void write(const I& v, Json& out) {
    if constexpr (std::is_unsigned_v<I>) out = num_u(v);
    else out = num_i(v);
  }
  static void text(const I& v, TextOut& o) {
    std::string s;
    if constexpr (std::is_unsigned_v<I>) detail::append_uint(s, v);
    else detail::append_int(s, v);
    o.put(s);
  }
  static void stream(const I& v, PrettyWriter& w) {
    if constexpr (std::is_unsigned_v<I>) w.value_u64(v);
    else w.value_i64(v);
  }
};

namespace words {
struct U8 { static constexpr std::string_view text = "u8"; };
struct U16 { static constexpr std::string_view text = "u16"; };
struct U32 { static constexpr std::string_view text = "u32"; };
struct Usize { static constexpr std::string_view text = "usize"; };
struct U64 { static constexpr std::string_view text = "u64"; };
struct I8 { static constexpr std::string_view text = "i8"; };
struct I16 { static constexpr std::string_view text = "i16"; };
struct I32 { static constexpr std::string_view text = "i32"; };
struct I64 { static constexpr std::string_view text = "i64"; };
}  // namespace words

// A 64-bit unsigned value is an index ("usize") unless its field says via<U64Word>().
using U64Word = IntCodec<std::uint64_t, words::U64>;

template <> struct Codec<std::uint8_t> : IntCodec<std::uint8_t, words::U8> {};
template <> struct Codec<std::uint16_t> : IntCodec<std::uint16_t, words::U16> {};
template <> struct Codec<std::uint32_t> : IntCodec<std::uint32_t, words::U32> {};
template <> struct Codec<unsigned long> : IntCodec<unsigned long, words::Usize> {};
template <> struct Codec<unsigned long long> : IntCodec<unsigned long long, words::Usize> {};
template <> struct Codec<std::int8_t> : IntCodec<std::int8_t, words::I8> {};
template <> struct Codec<std::int16_t> : IntCodec<std::int16_t, words::I16> {};
template <> struct Codec<std::int32_t> : IntCodec<std::int32_t, words::I32> {};
template <> struct Codec<long> : IntCodec<long, words::I64> {};
template <> struct Codec<long long> : IntCodec<long long, words::I64> {};

// ---- booleans, floats, texts, raw JSON ----------------------------------------------------------------

template <>
struct Codec<bool> {
  static void expected(std::string& out) { out += "a boolean"; }
  template <class Src>
  static bool read(Src& s, bool& out) {
    if (s.kind() != Kind::Bool) return s.fail_type("a boolean");
    out = s.scalar().template get<bool>();
    return true;
  }
  static void write(const bool& v, Json& out) { out = v; }
  static void text(const bool& v, TextOut& o) { o.put(v ? "true" : "false"); }
  static void stream(const bool& v, PrettyWriter& w) { w.value_bool(v); }
};

template <>
struct Codec<double> {
  static void expected(std::string& out) { out += "f64"; }
  template <class Src>
  static bool read(Src& s, double& out) {
    Kind k = s.kind();
    if (k != Kind::Unsigned && k != Kind::Signed && k != Kind::Float) return s.fail_type("f64");
    out = detail::as_f64(s.scalar());
    return true;
  }
  static void write(const double& v, Json& out) { out = num_f(v); }
  static void text(const double& v, TextOut& o) {
    std::string s;
    append_debug_f64(s, v);
    o.put(s);
  }
  static void stream(const double& v, PrettyWriter& w) { w.value_f64(v); }
};

template <>
struct Codec<float> {
  static void expected(std::string& out) { out += "f32"; }
  template <class Src>
  static bool read(Src& s, float& out) {
    const Json& v = s.scalar();
    switch (s.kind()) {
      case Kind::Float: out = static_cast<float>(v.get_ref<const Json::number_float_t&>()); return true;
      case Kind::Unsigned: out = static_cast<float>(detail::as_u64(v)); return true;
      case Kind::Signed: out = static_cast<float>(detail::as_neg(v)); return true;
      default: return s.fail_type("f32");
    }
  }
  static void write(const float& v, Json& out) { out = num_f(static_cast<double>(v)); }
  static void text(const float& v, TextOut& o) {
    std::string s;
    append_debug_f32(s, v);
    o.put(s);
  }
  static void stream(const float& v, PrettyWriter& w) { w.value_f64(static_cast<double>(v)); }
};

template <>
struct Codec<std::string> {
  static void expected(std::string& out) { out += "a string"; }
  template <class Src>
  static bool read(Src& s, std::string& out) {
    if (s.kind() != Kind::String) return s.fail_type("a string");
    s.take_string(out);
    return true;
  }
  static void write(const std::string& v, Json& out) { out = v; }
  static void text(const std::string& v, TextOut& o) { put_quoted(o, v); }
  static void stream(const std::string& v, PrettyWriter& w) { w.value_string(v); }
};

// A field holding any JSON value as it stands (the document and history members of the file envelope).
template <>
struct Codec<Json> {
  static void expected(std::string& out) { out += "any valid JSON value"; }
  template <class Src>
  static bool read(Src& s, Json& out) {
    out = s.take();
    return s.ok() || s.fail("");
  }
  static void write(const Json& v, Json& out) { out = v; }
  static void text(const Json& v, TextOut& o);
  static void stream(const Json& v, PrettyWriter& w) { w.value_tree(v); }
};

// ---- containers ---------------------------------------------------------------------------------------

// How many elements a list reserves before its first one: the item count, at most 1 MiB worth.
template <class T>
std::size_t first_reservation(std::size_t items) {
  constexpr std::size_t cap = (std::size_t{1} << 20) / (sizeof(T) ? sizeof(T) : 1);
  return items < cap ? items : cap;
}

template <class T, class C = Codec<T>>
struct ListCodec {
  using V = std::vector<T>;
  static void expected(std::string& out) { out += "a sequence"; }
  template <class Src>
  static bool read(Src& s, V& out) {
    if (s.kind() != Kind::Array) return s.fail_type("a sequence");
    out.clear();
    if constexpr (requires { s.array_size(); }) out.reserve(first_reservation<T>(s.array_size()));
    typename Src::ArrayCursor a;
    s.begin_array(a);
    for (;;) {
      Step st = s.next_item(a);
      if (st == Step::End) break;
      if (st == Step::Error) return false;
      out.emplace_back();
      if (!C::read(s, out.back())) {
        s.note_index(out.size() - 1);
        return false;
      }
    }
    return s.end_array(a);
  }
  static void write(const V& v, Json& out) {
    out = Json::array();
    auto& arr = out.get_ref<Json::array_t&>();
    arr.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) C::write(v[i], arr[i]);
  }
  static void text(const V& v, TextOut& o);
  static void stream(const V& v, PrettyWriter& w) {
    w.begin_array();
    for (const auto& e : v) {
      w.element();
      C::stream(e, w);
    }
    w.end_array();
  }
};

template <class T>
struct Codec<std::vector<T>> : ListCodec<T> {};

template <class T>
struct Codec<std::optional<T>> {
  using V = std::optional<T>;
  static void expected(std::string& out) { Codec<T>::expected(out); }
  template <class Src>
  static bool read(Src& s, V& out) {
    if (s.kind() == Kind::Null) {
      out.reset();
      return true;
    }
    out.emplace();
    return Codec<T>::read(s, *out);
  }
  static void write(const V& v, Json& out) {
    if (v) Codec<T>::write(*v, out);
    else out = nullptr;
  }
  static void text(const V& v, TextOut& o);
  static void stream(const V& v, PrettyWriter& w) {
    if (v) Codec<T>::stream(*v, w);
    else w.value_null();
  }
};

// Length text of a fixed array: "an array of length 3".
void append_array_length_text(std::string& out, std::size_t n);
void append_tuple_size_text(std::string& out, std::size_t n);
bool fail_length(std::string& error, std::size_t n, std::string_view what);

template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
  using V = std::array<T, N>;
  static void expected(std::string& out) { append_array_length_text(out, N); }
  template <class Src>
  static bool read(Src& s, V& out) {
    if (s.kind() != Kind::Array) return detail::fail_type_as<Codec>(s);
    typename Src::ArrayCursor a;
    s.begin_array(a);
    for (std::size_t i = 0; i < N; ++i) {
      Step st = s.next_item(a);
      if (st == Step::Error) return false;
      if (st == Step::End) {
        std::string what;
        expected(what);
        return s.fail_length(i, what);
      }
      if (!Codec<T>::read(s, out[i])) {
        s.note_index(i);
        return false;
      }
    }
    return s.end_array(a);
  }
  static void write(const V& v, Json& out) {
    out = Json::array();
    auto& arr = out.get_ref<Json::array_t&>();
    arr.resize(N);
    for (std::size_t i = 0; i < N; ++i) Codec<T>::write(v[i], arr[i]);
  }
  static void text(const V& v, TextOut& o);
  static void stream(const V& v, PrettyWriter& w) {
    w.begin_array();
    for (const auto& e : v) {
      w.element();
      Codec<T>::stream(e, w);
    }
    w.end_array();
  }
};

// Pairs and tuples: "a tuple of size N", text form as a group "(a, b)".
template <class... Ts>
struct TupleCodec {
  using V = std::tuple<Ts...>;
  static constexpr std::size_t N = sizeof...(Ts);
  static void expected(std::string& out) { append_tuple_size_text(out, N); }

  template <class Src, class Tup>
  static bool read_items(Src& s, Tup& out) {
    typename Src::ArrayCursor a;
    s.begin_array(a);
    bool ok = true;
    std::size_t i = 0;
    auto one = [&](auto& item) {
      if (!ok) return;
      Step st = s.next_item(a);
      if (st == Step::Error) {
        ok = false;
      } else if (st == Step::End) {
        std::string what;
        expected(what);
        ok = s.fail_length(i, what);
      } else {
        ok = Codec<std::remove_cvref_t<decltype(item)>>::read(s, item);
        if (!ok) s.note_index(i);
      }
      ++i;
    };
    std::apply([&](auto&... items) { (one(items), ...); }, out);
    return ok && s.end_array(a);
  }
  template <class Tup>
  static void write_items(const Tup& v, Json& out) {
    out = Json::array();
    auto& arr = out.get_ref<Json::array_t&>();
    arr.resize(N);
    std::size_t i = 0;
    std::apply([&](const auto&... items) { ((Codec<std::remove_cvref_t<decltype(items)>>::write(items, arr[i++])), ...); }, v);
  }
  template <class Tup>
  static void text_items(const Tup& v, TextOut& o);
  template <class Tup>
  static void stream_items(const Tup& v, PrettyWriter& w) {
    w.begin_array();
    std::apply([&](const auto&... items) {
      ((w.element(), Codec<std::remove_cvref_t<decltype(items)>>::stream(items, w)), ...);
    }, v);
    w.end_array();
  }
};

template <class... Ts>
struct Codec<std::tuple<Ts...>> : TupleCodec<Ts...> {
  using V = std::tuple<Ts...>;
  template <class Src>
  static bool read(Src& s, V& out) {
    if (s.kind() != Kind::Array) return detail::fail_type_as<Codec>(s);
    return TupleCodec<Ts...>::read_items(s, out);
  }
  static void write(const V& v, Json& out) { TupleCodec<Ts...>::write_items(v, out); }
  static void text(const V& v, TextOut& o) { TupleCodec<Ts...>::text_items(v, o); }
  static void stream(const V& v, PrettyWriter& w) { TupleCodec<Ts...>::stream_items(v, w); }
};

template <class A, class B>
struct Codec<std::pair<A, B>> : TupleCodec<A, B> {
  using V = std::pair<A, B>;
  template <class Src>
  static bool read(Src& s, V& out) {
    if (s.kind() != Kind::Array) return detail::fail_type_as<Codec>(s);
    return TupleCodec<A, B>::read_items(s, out);
  }
  static void write(const V& v, Json& out) { TupleCodec<A, B>::write_items(v, out); }
  static void text(const V& v, TextOut& o) { TupleCodec<A, B>::text_items(v, o); }
  static void stream(const V& v, PrettyWriter& w) { TupleCodec<A, B>::stream_items(v, w); }
};

// A heap cell with value semantics (a record holding a value of its own type) reads, writes and prints as
// the value it holds. A box type B of T opts in with
//   template <class T> struct vx::record::Codec<B<T>> : vx::record::BoxCodec<B<T>, T> {};
// The read goes into the box's own value, which must be freshly made.
template <class B, class T>
struct BoxCodec {
  static void expected(std::string& out) { Codec<T>::expected(out); }
  template <class Src>
  static bool read(Src& s, B& out) {
    return Codec<T>::read(s, *out);
  }
  static void write(const B& v, Json& out) { Codec<T>::write(*v, out); }
  static void text(const B& v, TextOut& o) { Codec<T>::text(*v, o); }
  static void stream(const B& v, PrettyWriter& w) { Codec<T>::stream(*v, w); }
};

// ---- text forms of the containers ---------------------------------------------------------------------

namespace detail {

// "[a, b]" compact; "[\n    a,\n    b,\n]" multi-line.
template <class It, class Fn>
void text_sequence(TextOut& o, It first, It last, Fn&& each) {
  if (first == last) {
    o.put("[]");
    return;
  }
  if (!o.multiline) {
    o.put("[");
    bool sep = false;
    for (; first != last && o.ok; ++first) {
      if (sep) o.put(", ");
      sep = true;
      each(*first, o);
    }
    o.put("]");
    return;
  }
  o.put("[\n");
  for (; first != last && o.ok; ++first) {
    IndentSink pad(*o.sink);
    TextOut sub{&pad, true, true};
    each(*first, sub);
    sub.put(",\n");
    if (!sub.ok) o.ok = false;
  }
  o.put("]");
}

}  // namespace detail

template <class T, class C>
void ListCodec<T, C>::text(const V& v, TextOut& o) {
  detail::text_sequence(o, v.begin(), v.end(), [](const T& e, TextOut& to) { C::text(e, to); });
}

template <class T, std::size_t N>
void Codec<std::array<T, N>>::text(const V& v, TextOut& o) {
  detail::text_sequence(o, v.begin(), v.end(), [](const T& e, TextOut& to) { Codec<T>::text(e, to); });
}

// A tuple-like form: "Name(a, b)" compact (a lone value of an anonymous group takes a trailing comma),
// "Name(\n    a,\n    b,\n)" multi-line.
class TupleText {
 public:
  TupleText(TextOut& o, std::string_view name, bool anonymous) : o_(o), anonymous_(anonymous) {
    o_.put(name);
    o_.put(o_.multiline ? "(\n" : "(");
  }
  template <class Fn>
  void item(Fn&& fn) {
    if (!o_.ok) return;
    if (!o_.multiline) {
      if (count_) o_.put(", ");
      fn(o_);
    } else {
      IndentSink pad(*o_.sink);
      TextOut sub{&pad, true, true};
      fn(sub);
      sub.put(",\n");
      if (!sub.ok) o_.ok = false;
    }
    ++count_;
  }
  void finish() {
    if (!o_.multiline && anonymous_ && count_ == 1) o_.put(",");
    o_.put(")");
  }

 private:
  TextOut& o_;
  bool anonymous_;
  std::size_t count_ = 0;
};

template <class... Ts>
template <class Tup>
void TupleCodec<Ts...>::text_items(const Tup& v, TextOut& o) {
  TupleText t(o, "", true);
  std::apply([&](const auto&... items) {
    (t.item([&](TextOut& to) { Codec<std::remove_cvref_t<decltype(items)>>::text(items, to); }), ...);
  }, v);
  t.finish();
}

template <class T>
void Codec<std::optional<T>>::text(const V& v, TextOut& o) {
  if (!v) {
    o.put("None");
    return;
  }
  TupleText t(o, "Some", false);
  t.item([&](TextOut& to) { Codec<T>::text(*v, to); });
  t.finish();
}

}  // namespace vx::record
