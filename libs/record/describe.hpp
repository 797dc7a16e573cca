#pragma once
// Record and enum descriptors. Each record or enum states its keys and variants once, outside any namespace,
// after its definition:
//
//   namespace vx::doc {
//   struct Circle {
//     std::uint64_t center = 0;
//     double radius = 0;
//     bool construction = false;
//     bool operator==(const Circle&) const = default;
//   };
//   enum class Keep : std::uint8_t { Both, Above, Below };
//   namespace plane_ref {
//   struct Base { BasePlane value; bool operator==(const Base&) const = default; };
//   struct Datum { std::uint32_t value = 0; bool operator==(const Datum&) const = default; };
//   }
//   using PlaneRef = std::variant<plane_ref::Base, plane_ref::Datum>;
//   }
//   VX_RECORD(vx::doc::Circle, VX_F(center), VX_F(radius), VX_F(construction, def()))
//   VX_UNIT_ENUM(vx::doc::Keep, Both, Above, Below)
//   VX_ENUM(vx::doc::PlaneRef, VX_NEWTYPE(vx::doc::plane_ref::Base, value),
//           VX_NEWTYPE(vx::doc::plane_ref::Datum, value))
//
// Field attributes (after the member name in VX_F): key("k") renames the JSON key (the text form keeps the
// member name), alias("k2") accepts a second key on reading, def() lets an absent key or a short array keep
// the member's initialiser, def_fn(&f) takes f() instead, skip_if_none/empty/false/zero/default() and
// skip_if(&pred) leave the key out when writing JSON, flatten() merges a nested record's keys into this one,
// via<C>() reads and writes the member with codec C. An optional member whose key is absent is none; in the
// array form it needs def() to be left out.
//
// Variant names are the last component of the type name unless name("N") says otherwise; alias("A") adds a
// name that reads as this variant. VX_STRUCT and VX_TUPLE variants are records of their own (VX_RECORD).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "record/codec.hpp"

namespace vx::record {

// ---- attributes ----------------------------------------------------------------------------------------

enum FieldFlag : std::uint32_t {
  kDefault = 1u << 0,
  kSkipNone = 1u << 1,
  kSkipEmpty = 1u << 2,
  kSkipFalse = 1u << 3,
  kSkipZero = 1u << 4,
  kFlatten = 1u << 6,
};

struct KeyAttr { std::string_view text; };
struct AliasAttr { std::string_view text; };
struct NameAttr { std::string_view text; };
struct FlagAttr { std::uint32_t flags; };
template <class M> struct DefFnAttr { M (*fn)(); };
template <class M> struct SkipIfAttr { bool (*pred)(const M&); };
struct SkipDefaultAttr {};
template <class C> struct ViaAttr {};

constexpr KeyAttr key(std::string_view k) { return {k}; }
constexpr AliasAttr alias(std::string_view k) { return {k}; }
constexpr NameAttr name(std::string_view n) { return {n}; }
constexpr FlagAttr def() { return {kDefault}; }
template <class M> constexpr DefFnAttr<M> def_fn(M (*fn)()) { return {fn}; }
constexpr FlagAttr skip_if_none() { return {kSkipNone}; }
constexpr FlagAttr skip_if_empty() { return {kSkipEmpty}; }
constexpr FlagAttr skip_if_false() { return {kSkipFalse}; }
constexpr FlagAttr skip_if_zero() { return {kSkipZero}; }
constexpr SkipDefaultAttr skip_if_default() { return {}; }
template <class M> constexpr SkipIfAttr<M> skip_if(bool (*pred)(const M&)) { return {pred}; }
constexpr FlagAttr flatten() { return {kFlatten}; }
template <class C> constexpr ViaAttr<C> via() { return {}; }

// Record-wide options, given with VX_RECORD_WITH.
struct RecordOptions {
  std::string_view name{};     // the name in texts; the type's own last name component when empty
  bool object_only = false;    // no array form (a record with a flattened part)
  bool array_only = false;     // only the array form, written as an array too (DVec2)
  bool plain_length = false;   // "struct X" rather than "struct X with N elements" in length errors
  bool tuple_text = false;     // text form as a tuple record: Name(a, b)
  bool transparent = false;    // one field, whose JSON form is the record's (id wrappers: PointId(3))
};

struct EnumOptions {
  std::string_view name{};
  bool untagged = false;  // content alone, the variant found by trying each in order
};

// Defined by VX_RECORD, VX_ENUM and VX_UNIT_ENUM as partial specialisations over their second parameter, so
// that a descriptor is built only in the files that read, write or walk its type: a header declaring many
// records costs little to the many files that include it and use few of them.
template <class T, class = void> struct RecordOf;
template <class E, class = void> struct EnumOf;
template <class E, class = void> struct UnitEnumOf;

template <class T> concept Record = requires { RecordOf<T>::desc; };
template <class E> concept VariantEnum = requires { EnumOf<E>::desc; };
template <class E> concept UnitEnum = requires { UnitEnumOf<E>::desc; };

namespace detail {

constexpr std::string_view last_component(std::string_view s) {
  // Template arguments never occur in described names, so the last "::" ends the qualification.
  auto p = s.rfind("::");
  s = p == std::string_view::npos ? s : s.substr(p + 2);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// T, seen as depending on a descriptor's second parameter: the descriptor's initialiser then waits for the
// descriptor's first use.
template <class T, class>
struct Lazy {
  using type = T;
};

template <class M, class... A> struct PickCodec { using type = Codec<M>; };
template <class M, class C, class... A> struct PickCodec<M, ViaAttr<C>, A...> { using type = C; };
template <class M, class X, class... A> struct PickCodec<M, X, A...> : PickCodec<M, A...> {};

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

// Reached through pointers that only the fields asking for them instantiate: comparing or assigning a
// large member (a variant, a whole study) is code that every other field would otherwise carry.
template <class M>
bool equals_default(const M& m) {
  static const M def{};
  return m == def;
}
template <class M>
void assign_from(M& m, M (*fn)()) {
  m = fn();
}

}  // namespace detail

// ---- descriptor lists ----------------------------------------------------------------------------------

// The fields of a record and the variants of an enum are held in this small tuple of our own: it is built
// once per descriptor, walked and indexed, and std::tuple's constrained constructors cost more to compile
// than everything else a descriptor does.
template <std::size_t I, class T>
struct PackItem {
  T value;
};

template <class Seq, class... T>
struct PackBase;
template <std::size_t... I, class... T>
struct PackBase<std::index_sequence<I...>, T...> : PackItem<I, T>... {};

template <class... T>
struct Pack : PackBase<std::index_sequence_for<T...>, T...> {};

namespace detail {

template <class... T, std::size_t... I>
constexpr Pack<T...> make_pack_at(std::index_sequence<I...>, T... v) {
  return Pack<T...>{{PackItem<I, T>{v}...}};
}

}  // namespace detail

template <class... T>
constexpr Pack<T...> make_pack(T... v) {
  return detail::make_pack_at(std::index_sequence_for<T...>{}, v...);
}

template <std::size_t I, class T>
constexpr const T& pack_get(const PackItem<I, T>& item) {
  return item.value;
}

template <std::size_t I, class P>
using PackElement = std::remove_cvref_t<decltype(pack_get<I>(std::declval<const P&>()))>;

// fn(items...), as std::apply.
template <class Fn, std::size_t... I, class... T>
constexpr decltype(auto) pack_apply(Fn&& fn, const PackBase<std::index_sequence<I...>, T...>& p) {
  return fn(static_cast<const PackItem<I, T>&>(p).value...);
}

// ---- fields --------------------------------------------------------------------------------------------

template <class T, class M, class C>
struct FieldDesc {
  using Owner = T;
  using Member = M;
  using CodecT = C;
  M T::*ptr;
  std::string_view name;   // the member's name: the text form's label
  std::string_view key;    // the JSON key
  std::string_view alias{};
  std::uint32_t flags = 0;
  M (*def_fn)() = nullptr;
  void (*assign_fn)(M&, M (*)()) = nullptr;
  bool (*skip_fn)(const M&) = nullptr;
  bool (*skip_default_fn)(const M&) = nullptr;

  constexpr bool has_default() const { return (flags & kDefault) || def_fn; }
  constexpr bool is_flatten() const { return flags & kFlatten; }

  constexpr void apply(KeyAttr a) { key = a.text; }
  constexpr void apply(AliasAttr a) { alias = a.text; }
  constexpr void apply(FlagAttr a) { flags |= a.flags; }
  constexpr void apply(DefFnAttr<M> a) {
    def_fn = a.fn;
    assign_fn = &detail::assign_from<M>;
  }
  constexpr void apply(SkipIfAttr<M> a) { skip_fn = a.pred; }
  constexpr void apply(SkipDefaultAttr) { skip_default_fn = &detail::equals_default<M>; }
  template <class X> constexpr void apply(ViaAttr<X>) {}

  void set_default(T& obj) const {
    if (def_fn) assign_fn(obj.*ptr, def_fn);
  }
  bool skipped(const T& obj) const {
    const M& m = obj.*ptr;
    if ((flags & kSkipNone) != 0) {
      if constexpr (detail::IsOptional<M>::value) {
        if (!m.has_value()) return true;
      }
    }
    if ((flags & kSkipEmpty) != 0) {
      if constexpr (requires { m.empty(); }) {
        if (m.empty()) return true;
      }
    }
    if ((flags & kSkipFalse) != 0) {
      if constexpr (std::is_same_v<M, bool>) {
        if (!m) return true;
      }
    }
    if ((flags & kSkipZero) != 0) {
      if constexpr (std::is_arithmetic_v<M>) {
        if (m == M{}) return true;
      }
    }
    if (skip_default_fn && skip_default_fn(m)) return true;
    return skip_fn && skip_fn(m);
  }
};

template <class T, class M, class... A>
constexpr auto field(M T::*ptr, std::string_view name, A... attrs) {
  using C = typename detail::PickCodec<M, A...>::type;
  FieldDesc<T, M, C> f{ptr, name, name};
  (f.apply(attrs), ...);
  return f;
}

template <class T, class... F>
struct RecordDesc {
  std::string_view name;
  RecordOptions options;
  Pack<F...> fields;
  static constexpr std::size_t size = sizeof...(F);
  static constexpr bool has_flatten_type = false;
};

namespace detail {

template <class T, class... F>
constexpr RecordDesc<T, F...> make_record(std::string_view type_name, RecordOptions o, F... fields) {
  if (o.name.empty()) o.name = last_component(type_name);
  return RecordDesc<T, F...>{o.name, o, make_pack(fields...)};
}

template <class T, class... F>
constexpr RecordDesc<T> make_record(std::string_view type_name, RecordOptions o) {
  if (o.name.empty()) o.name = last_component(type_name);
  return RecordDesc<T>{o.name, o, {}};
}

// A structured binding must name every member: binding exactly N names is refused by the compiler when the
// struct has another number of members. Cheap, unlike counting by brace initialisation.
template <class T, std::size_t N>
bool binds_members(T& t) {
  if constexpr (N == 1) {
    [[maybe_unused]] auto& [m0] = t;
    return true;
  } else if constexpr (N == 2) {
    [[maybe_unused]] auto& [m0, m1] = t;
    return true;
  } else if constexpr (N == 3) {
    [[maybe_unused]] auto& [m0, m1, m2] = t;
    return true;
  } else if constexpr (N == 4) {
    [[maybe_unused]] auto& [m0, m1, m2, m3] = t;
    return true;
  } else if constexpr (N == 5) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4] = t;
    return true;
  } else if constexpr (N == 6) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5] = t;
    return true;
  } else if constexpr (N == 7) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6] = t;
    return true;
  } else if constexpr (N == 8) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7] = t;
    return true;
  } else if constexpr (N == 9) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8] = t;
    return true;
  } else if constexpr (N == 10) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9] = t;
    return true;
  } else if constexpr (N == 11) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10] = t;
    return true;
  } else if constexpr (N == 12) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11] = t;
    return true;
  } else if constexpr (N == 13) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12] = t;
    return true;
  } else if constexpr (N == 14) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13] = t;
    return true;
  } else if constexpr (N == 15) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14] = t;
    return true;
  } else if constexpr (N == 16) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15] = t;
    return true;
  } else if constexpr (N == 17) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16] = t;
    return true;
  } else if constexpr (N == 18) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17] = t;
    return true;
  } else if constexpr (N == 19) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18] = t;
    return true;
  } else if constexpr (N == 20) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19] = t;
    return true;
  } else if constexpr (N == 21) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20] = t;
    return true;
  } else if constexpr (N == 22) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21] = t;
    return true;
  } else if constexpr (N == 23) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22] = t;
    return true;
  } else if constexpr (N == 24) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23] = t;
    return true;
  } else if constexpr (N == 25) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24] = t;
    return true;
  } else if constexpr (N == 26) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25] = t;
    return true;
  } else if constexpr (N == 27) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26] = t;
    return true;
  } else if constexpr (N == 28) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27] = t;
    return true;
  } else if constexpr (N == 29) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28] = t;
    return true;
  } else if constexpr (N == 30) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29] = t;
    return true;
  } else if constexpr (N == 31) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30] = t;
    return true;
  } else if constexpr (N == 32) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31] = t;
    return true;
  } else if constexpr (N == 33) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32] = t;
    return true;
  } else if constexpr (N == 34) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32, m33] = t;
    return true;
  } else if constexpr (N == 35) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34] = t;
    return true;
  } else if constexpr (N == 36) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35] = t;
    return true;
  } else if constexpr (N == 37) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36] = t;
    return true;
  } else if constexpr (N == 38) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37] = t;
    return true;
  } else if constexpr (N == 39) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37, m38] = t;
    return true;
  } else if constexpr (N == 40) {
    [[maybe_unused]] auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31, m32, m33, m34, m35, m36, m37, m38, m39] = t;
    return true;
  } else {
    static_assert(N == 0 || N > 40, "");
    return true;
  }
}

template <class D>
constexpr bool keys_unique(const D& d) {
  std::array<std::string_view, D::size * 2 + 1> keys{};
  std::size_t n = 0;
  pack_apply([&](const auto&... f) {
    ((keys[n++] = f.key), ...);
    ((f.alias.empty() ? void() : void(keys[n++] = f.alias)), ...);
  }, d.fields);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (keys[i] == keys[j]) return false;
  return true;
}

}  // namespace detail

// ---- variants ------------------------------------------------------------------------------------------

enum class VariantKind : std::uint8_t { Unit, Newtype, Struct, Tuple };

template <class A, class M> struct MemberPtrOf { using type = M A::*; };
template <class A> struct MemberPtrOf<A, void> { using type = int; };

template <class A, VariantKind K, class M = void, class C = void>
struct VariantDesc {
  using Alt = A;
  using Member = M;
  using CodecT = C;
  static constexpr VariantKind kind = K;
  std::string_view ident;  // the text form's name
  std::string_view name;   // the JSON name
  std::string_view alias{};
  typename MemberPtrOf<A, M>::type member{};

  constexpr void apply(NameAttr a) { name = a.text; }
  constexpr void apply(AliasAttr a) { alias = a.text; }
  template <class X> constexpr void apply(ViaAttr<X>) {}
};

template <class A, class... At>
constexpr auto unit_variant(std::string_view type_name, At... attrs) {
  auto id = detail::last_component(type_name);
  VariantDesc<A, VariantKind::Unit> v{id, id};
  (v.apply(attrs), ...);
  return v;
}
template <class A, class M, class... At>
constexpr auto newtype_variant(M A::*member, std::string_view type_name, At... attrs) {
  using C = typename detail::PickCodec<M, At...>::type;
  auto id = detail::last_component(type_name);
  VariantDesc<A, VariantKind::Newtype, M, C> v{id, id, {}, member};
  (v.apply(attrs), ...);
  return v;
}
template <class A, class... At>
constexpr auto struct_variant(std::string_view type_name, At... attrs) {
  auto id = detail::last_component(type_name);
  VariantDesc<A, VariantKind::Struct> v{id, id};
  (v.apply(attrs), ...);
  return v;
}
template <class A, class... At>
constexpr auto tuple_variant(std::string_view type_name, At... attrs) {
  auto id = detail::last_component(type_name);
  VariantDesc<A, VariantKind::Tuple> v{id, id};
  (v.apply(attrs), ...);
  return v;
}

template <class E, class... V>
struct EnumDesc {
  std::string_view name;
  EnumOptions options;
  Pack<V...> variants;
  static constexpr std::size_t size = sizeof...(V);
};

namespace detail {

template <class E, class... V>
constexpr EnumDesc<E, V...> make_enum(std::string_view type_name, EnumOptions o, V... v) {
  if (o.name.empty()) o.name = last_component(type_name);
  return EnumDesc<E, V...>{o.name, o, make_pack(v...)};
}

template <class... T>
std::variant<T...>* variant_base(const std::variant<T...>*);

}  // namespace detail

// The std::variant an enum is, or derives from: a class may wrap its variant to keep its copies and
// destructor out of line, and is read and written as the variant.
template <class E>
using VariantOf = std::remove_pointer_t<decltype(detail::variant_base(static_cast<const E*>(nullptr)))>;

namespace detail {

template <class E, class D, std::size_t... I>
constexpr bool variant_order_matches(const D&, std::index_sequence<I...>) {
  return (std::is_same_v<std::variant_alternative_t<I, VariantOf<E>>,
                         typename PackElement<I, decltype(D::variants)>::Alt> && ...);
}
template <class E, class D>
constexpr bool enum_matches(const D& d) {
  if constexpr (D::size != std::variant_size_v<VariantOf<E>>) return false;
  else return variant_order_matches<E>(d, std::make_index_sequence<D::size>{});
}

}  // namespace detail

// ---- unit enums (enum class) ---------------------------------------------------------------------------

template <class E>
struct UnitEntry {
  E value;
  std::string_view ident;
  std::string_view name;
  std::string_view alias{};
  constexpr void apply(NameAttr a) { name = a.text; }
  constexpr void apply(AliasAttr a) { alias = a.text; }
};

template <class E, class... At>
constexpr UnitEntry<E> unit_entry(E value, std::string_view ident, At... attrs) {
  UnitEntry<E> e{value, ident, ident};
  (e.apply(attrs), ...);
  return e;
}

template <class E, std::size_t N>
struct UnitEnumDesc {
  std::string_view name;
  std::array<UnitEntry<E>, N> entries;
  static constexpr std::size_t size = N;
};

namespace detail {

template <class E, class... X>
constexpr auto make_unit_enum(std::string_view type_name, X... entries) {
  return UnitEnumDesc<E, sizeof...(X)>{last_component(type_name), {entries...}};
}

template <class D>
constexpr bool unit_enum_in_order(const D& d) {
  for (std::size_t i = 0; i < D::size; ++i)
    if (static_cast<std::size_t>(d.entries[i].value) != i) return false;
  return true;
}

}  // namespace detail

}  // namespace vx::record

// ---- declaration macros ----------------------------------------------------------------------------------

#define VX_PP_PARENS ()
#define VX_PP_EXPAND(...) VX_PP_EXPAND3(VX_PP_EXPAND3(VX_PP_EXPAND3(VX_PP_EXPAND3(__VA_ARGS__))))
#define VX_PP_EXPAND3(...) VX_PP_EXPAND2(VX_PP_EXPAND2(VX_PP_EXPAND2(VX_PP_EXPAND2(__VA_ARGS__))))
#define VX_PP_EXPAND2(...) VX_PP_EXPAND1(VX_PP_EXPAND1(VX_PP_EXPAND1(VX_PP_EXPAND1(__VA_ARGS__))))
#define VX_PP_EXPAND1(...) __VA_ARGS__
#define VX_PP_FOR_EACH(macro, a, ...) __VA_OPT__(VX_PP_EXPAND(VX_PP_FOR_EACH_HELPER(macro, a, __VA_ARGS__)))
#define VX_PP_FOR_EACH_HELPER(macro, a, x, ...) \
  macro(a, x) __VA_OPT__(, VX_PP_FOR_EACH_AGAIN VX_PP_PARENS(macro, a, __VA_ARGS__))
#define VX_PP_FOR_EACH_AGAIN() VX_PP_FOR_EACH_HELPER

// One field of a record: VX_F(member, attributes...).
#define VX_F(member, ...) ::vx::record::field(&VxSelf::member, #member __VA_OPT__(, ) __VA_ARGS__)

#define VX_RECORD(T, ...) VX_RECORD_WITH(T, ::vx::record::RecordOptions{}, __VA_ARGS__)
// The checks (keys listed once, every member listed, variants in order) run where the descriptor is first
// used: the record's instantiation file, or any file that reads or writes it.
#define VX_RECORD_WITH(T, OPTIONS, ...)                                                                      \
  template <class VxLazy>                                                                                    \
  struct vx::record::RecordOf<T, VxLazy> {                                                                   \
    using VxSelf = typename ::vx::record::detail::Lazy<T, VxLazy>::type;                                     \
    static constexpr auto desc =                                                                             \
        ::vx::record::detail::make_record<VxSelf>(#T, OPTIONS __VA_OPT__(, ) __VA_ARGS__);                   \
    static_assert(::vx::record::detail::keys_unique(desc), "a key is listed twice");                       \
    /* a mismatch here: the record does not list every member of the struct */                              \
    static constexpr auto vx_members = &::vx::record::detail::binds_members<VxSelf, decltype(desc)::size>; \
  };

// Variants of a VX_ENUM (VxDep is the enum descriptor's own: it defers the variant's types).
#define VX_UNIT(T, ...) ::vx::record::unit_variant<VxDep<T>>(#T __VA_OPT__(, ) __VA_ARGS__)
#define VX_NEWTYPE(T, member, ...) ::vx::record::newtype_variant(&VxDep<T>::member, #T __VA_OPT__(, ) __VA_ARGS__)
#define VX_STRUCT(T, ...) ::vx::record::struct_variant<VxDep<T>>(#T __VA_OPT__(, ) __VA_ARGS__)
#define VX_TUPLE(T, ...) ::vx::record::tuple_variant<VxDep<T>>(#T __VA_OPT__(, ) __VA_ARGS__)

#define VX_ENUM(E, ...) VX_ENUM_WITH(E, ::vx::record::EnumOptions{}, __VA_ARGS__)
#define VX_UNTAGGED_ENUM(E, ...) VX_ENUM_WITH(E, (::vx::record::EnumOptions{.untagged = true}), __VA_ARGS__)
#define VX_ENUM_WITH(E, OPTIONS, ...)                                                                    \
  template <class VxLazy>                                                                                \
  struct vx::record::EnumOf<E, VxLazy> {                                                                 \
    template <class VxT>                                                                                 \
    using VxDep = typename ::vx::record::detail::Lazy<VxT, VxLazy>::type;                                \
    static constexpr auto desc = ::vx::record::detail::make_enum<VxDep<E>>(#E, OPTIONS, __VA_ARGS__);    \
    static_assert(::vx::record::detail::enum_matches<VxDep<E>>(desc),                                    \
                  "the variants are not those of the std::variant, in its order");                       \
  };

#define VX_UE_ENTRY_(E, A) ::vx::record::unit_entry(E::A, #A)
#define VX_UNIT_ENUM(E, ...) \
  VX_UNIT_ENUM_EX(E, VX_PP_FOR_EACH(VX_UE_ENTRY_, VxEnum, __VA_ARGS__))
// Entries written as VX_V(Enumerator, name("n"), alias("a")).
#define VX_V(A, ...) ::vx::record::unit_entry(VxEnum::A, #A __VA_OPT__(, ) __VA_ARGS__)
#define VX_UNIT_ENUM_EX(E, ...)                                                                    \
  template <class VxLazy>                                                                          \
  struct vx::record::UnitEnumOf<E, VxLazy> {                                                       \
    using VxEnum = typename ::vx::record::detail::Lazy<E, VxLazy>::type;                           \
    static constexpr auto desc = ::vx::record::detail::make_unit_enum<VxEnum>(#E, __VA_ARGS__);    \
    static_assert(::vx::record::detail::unit_enum_in_order(desc),                                  \
                  "the enumerators must be listed in their order, numbered from 0");               \
  };
