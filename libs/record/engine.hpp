/*
 * Derives working codecs from the static descriptors: a record's field list or an enum's variant
 * list becomes JSON reading and writing, a text form and streamed output. Codec<T> picks an
 * implementation by the kind of descriptor T has, prefers out-of-line functions where they are
 * declared, and the implementations recurse through the codecs of fields and variant members.
 * Reading is templated over the source, which also holds the error: the first false ends the read,
 * and outer levels add their key or index on the way out. Reads mostly fill the target in place,
 * so a failed one can leave it half written.
 */
#pragma once
// The generic algorithms over the descriptors: object form and array form of records, the four variant
// kinds, untagged enums, flattened records; JSON writing, text forms and declaration-order streaming.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "record/describe.hpp"

namespace vx::record {

// An incomplete type is enough for the references in VX_RECORD_EXTERN. VX_RECORD_INSTANTIATE
// expands code that uses the source, so it needs the full definition.
class TextSource;  // stream.hpp

// The tag through which the out-of-line functions of T are found (VX_RECORD_EXTERN).
template <class T>
struct OolTag {};

// The constraints are part of these declarations: the definitions further down must repeat them
// exactly, or the compiler takes them for conflicting templates.
template <Record T> struct RecordCodecImpl;
template <VariantEnum E> struct EnumCodecImpl;
template <UnitEnum E> struct UnitEnumCodecImpl;

namespace detail {

// "struct X with N elements" ("1 element"), or "struct X" for records that say so.
void append_struct_length_text(std::string& out, std::string_view name, std::size_t n, bool plain);
// "tuple variant E::V with N elements"
void append_tuple_variant_length_text(std::string& out, std::string_view enum_name,
                                      std::string_view variant, std::size_t n);
// These are plain functions rather than templates, so the code that builds messages exists once
// however many records are read.
std::string missing_field_text(std::string_view key);
std::string duplicate_field_text(std::string_view key);
std::string untagged_text(std::string_view enum_name);
// Orders the indices 0..n-1 in `order` by the byte order of keys[i] (one sort for every record).
void sort_by_keys(std::size_t* order, const std::string_view* keys, std::size_t n);

// The layout of a record's text form, one field after the other: "Name { a: 1, b: 2 }", its multi-line
// form "Name {\n    a: 1,\n    b: 2,\n}", or the tuple form "Name(1, 2)" (multi-line "Name(\n    1,\n)").
class FieldsText {
 public:
  // Keeps `o` by reference, so it must not outlive it. The calls go begin, value, end for each
  // field, then finish once; text_fields never builds one for a record without fields.
  FieldsText(TextOut& o, std::string_view name, bool as_tuple);
  // Starts the next field; its value goes into the output returned.
  TextOut& begin(std::string_view field);
  void end();
  void finish();

 private:
  TextOut& o_;
  bool tuple_;
  IndentSink pad_;
  TextOut sub_;
  std::size_t count_ = 0;
};

// Calls fn on the fields in declaration order through a comma fold. The walk cannot be broken off,
// so callers that may fail keep an `ok` flag and do nothing once it is false. Each field has its
// own type, so fn has to be a generic lambda.
template <class D, class Fn>
constexpr void for_each_field(const D& d, Fn&& fn) {
  pack_apply([&](const auto&... f) { (fn(f), ...); }, d.fields);
}

// Turns a run-time index into a field of known type. With idx 2 of 4 fields the fold compares 0, 1
// and 2, calls fn and stops: the comma expression yields true whatever fn returned, so a false
// from fn does not continue the search. An index out of range also gives false, without a call, so
// callers check the range first.
template <class D, class Fn, std::size_t... I>
bool with_field_at_impl(const D& d, std::size_t idx, Fn&& fn, std::index_sequence<I...>) {
  bool r = false;
  // (void): with a single field the fold is one expression whose value goes unused.
  (void)((idx == I ? (r = fn(pack_get<I>(d.fields)), true) : false) || ...);
  return r;
}
template <class D, class Fn>
bool with_field_at(const D& d, std::size_t idx, Fn&& fn) {
  return with_field_at_impl(d, idx, fn, std::make_index_sequence<D::size>{});
}

// Returns the index of the first field that takes the key, or D::size when none does. For fields
// center, radius, construction the key "radius" gives 1 and "colour" gives 3.
template <class D>
std::size_t match_key(const D& d, std::string_view key) {
  std::size_t i = 0, found = D::size;
  for_each_field(d, [&](const auto& f) {
    // A flattened field never matches by its own name, since its keys stand directly in the outer
    // object. The alias is compared only when there is one; otherwise an empty JSON key would
    // match a field that has no alias.
    if (found == D::size && !f.is_flatten() && (f.key == key || (!f.alias.empty() && f.alias == key)))
      found = i;
    ++i;
  });
  return found;
}

// Is constexpr because stream_object_fields chooses its branch with it at compile time;
// read_object_fields calls it as an ordinary function.
template <class D>
constexpr bool has_flatten(const D& d) {
  bool any = false;
  for_each_field(d, [&](const auto& f) { any = any || f.is_flatten(); });
  return any;
}

// Reads the object form of a record (also the content of a struct variant). The source is on an object.
template <class T, class D, class Src>
bool read_object_fields(Src& s, T& out, const D& d) {
  constexpr std::size_t N = D::size;
  // The extra slot keeps the array non-empty for a record without fields. It is never read,
  // because idx == N is dealt with before `seen` is touched.
  std::array<bool, N + 1> seen{};
  const bool flat = has_flatten(d);
  Json rest;  // entries kept for a flattened part
  typename Src::ObjectCursor o;
  s.begin_object(o);
  std::string_view k;
  for (;;) {
    Step st = s.next_key(o, k);
    if (st == Step::End) break;
    if (st == Step::Error) return false;
    std::size_t idx = match_key(d, k);
    // A key that no field claims is not an error. It is passed over, or set aside when a flattened
    // part may want it.
    if (idx == N) {
      if (flat) rest[std::string(k)] = s.take();
      else s.skip_value();
      // Trouble inside the value just passed over is looked up in ok(), as neither call above
      // hands back a result that is tested.
      if (!s.ok()) return s.fail("");
      continue;
    }
    bool ok = with_field_at(d, idx, [&](const auto& f) {
      // `seen` counts fields, not spellings: a field with key "k" and alias "k2" fails on {"k": 1,
      // "k2": 2}, and the message names "k". The test comes before the read, so the first value is
      // not overwritten.
      if (seen[idx]) return s.fail(duplicate_field_text(f.key));
      using C = typename std::remove_cvref_t<decltype(f)>::CodecT;
      if (C::read(s, out.*f.ptr)) return true;
      s.note_key(f.key);  // the field's own key: a text source's key buffer holds the innermost key by now
      return false;
    });
    if (!ok) return false;
    seen[idx] = true;
  }
  if (!s.end_object(o)) return false;
  std::size_t i = 0;
  bool ok = true;
  // Second pass, for fields that got no key. The order of the tests matters: flattened fields are
  // never marked seen and must come first, and a default comes before the optional case, so an
  // optional with def() keeps its initialiser instead of becoming none. Once one field has failed,
  // the rest are left alone.
  for_each_field(d, [&](const auto& f) {
    if (ok && !seen[i]) {
      using F = std::remove_cvref_t<decltype(f)>;
      if (f.is_flatten()) {
        // With no keys left over, `rest` is still null. An empty object lets the nested record
        // apply its own defaults or name its missing field, where null would be the wrong type.
        if (rest.is_null()) rest = Json::object();
        TreeSource sub(rest, true);
        // The nested read reports into its own source, so its message is moved to `s`, the only
        // one the caller looks at.
        if (!F::CodecT::read(sub, out.*f.ptr)) ok = s.fail(std::move(sub.error));
      } else if (f.has_default()) {
        // For plain def() this does nothing: the member keeps what `out` already held. `out` must
        // therefore arrive freshly constructed for the initialiser to be the result.
        f.set_default(out);
      } else if constexpr (IsOptional<typename F::Member>::value) {
        (out.*f.ptr).reset();
      } else {
        ok = s.fail(missing_field_text(f.key));
      }
    }
    ++i;
  });
  return ok;
}

// Reads the array form: item i is field i; the array may stop before fields that have a default.
template <class T, class D, class Src>
bool read_array_fields(Src& s, T& out, const D& d, void (*length_text)(std::string&, const D&)) {
  // length_text is called only on failure, so a good read builds no message. Take fields center,
  // radius and construction, the last with def(): [5, 2.0] leaves construction at its initialiser,
  // while [5] runs out at i = 1 and fails with "struct Circle with 3 elements".
  typename Src::ArrayCursor a;
  s.begin_array(a);
  bool ended = false, ok = true;
  std::size_t i = 0;
  for_each_field(d, [&](const auto& f) {
    if (!ok) return;
    // Once the end is seen no further item is asked for, and the remaining fields go straight to
    // the default test below.
    if (!ended) {
      Step st = s.next_item(a);
      if (st == Step::Error) {
        ok = false;
        return;
      }
      if (st == Step::Item) {
        using C = typename std::remove_cvref_t<decltype(f)>::CodecT;
        ok = C::read(s, out.*f.ptr);
        if (!ok) s.note_index(i);
        ++i;
        return;
      }
      ended = true;
    }
    // An optional member gets no special treatment here, unlike in the object form: without a
    // default its absence is a length error.
    if (f.has_default()) {
      f.set_default(out);
    } else {
      std::string what;
      length_text(what, d);
      ok = s.fail_length(i, what);
    }
    ++i;
  });
  // Runs in two states: after End was seen in a short array, or straight after the last field's
  // item. In the second, whatever still follows in the array is left to end_array.
  return ok && s.end_array(a);
}

// Adds to `o` without clearing it, so the caller supplies a new object. A field whose skip
// condition holds leaves no trace, and this goes for flattened fields too.
template <class T, class D>
void write_object_fields(const T& v, const D& d, Json::object_t& o) {
  for_each_field(d, [&](const auto& f) {
    if (f.skipped(v)) return;
    using C = typename std::remove_cvref_t<decltype(f)>::CodecT;
    if (f.is_flatten()) {
      // The nested value is written to a tree of its own and its entries are then moved up. An
      // entry whose key is already in `o` replaces it, and a value that is not an object
      // contributes nothing.
      Json sub;
      C::write(v.*f.ptr, sub);
      if (sub.is_object())
        for (auto& [key, value] : sub.get_ref<Json::object_t&>()) o[key] = std::move(value);
      return;
    }
    C::write(v.*f.ptr, o[std::string(f.key)]);
  });
}

template <class T, class D>
void stream_object_fields(const T& v, const D& d, PrettyWriter& w);

// The text form shows every field: skip conditions are not consulted, labels are member names
// rather than JSON keys, and a flattened record appears as an ordinary nested value.
template <class T, class D>
void text_fields(const T& v, const D& d, TextOut& o, std::string_view name, bool as_tuple) {
  // A record without fields is its bare name, with no braces or parentheses.
  if constexpr (D::size == 0) {
    o.put(name);
  } else {
    FieldsText t(o, name, as_tuple);
    for_each_field(d, [&](const auto& f) {
      using C = typename std::remove_cvref_t<decltype(f)>::CodecT;
      C::text(v.*f.ptr, t.begin(f.name));
      t.end();
    });
    t.finish();
  }
}

// Field indices in byte order of their keys.
template <class D>
std::array<std::size_t, D::size> sorted_field_order(const D& d) {
  // order[p] is the index of the field at sorted position p, while `keys` stays in declaration
  // order. Keys center, radius, construction give {0, 2, 1}, as "construction" sorts before
  // "radius".
  std::array<std::size_t, D::size> order{};
  std::array<std::string_view, D::size> keys{};
  std::size_t i = 0;
  for_each_field(d, [&](const auto& f) {
    order[i] = i;
    keys[i] = f.key;
    ++i;
  });
  if constexpr (D::size > 1) sort_by_keys(order.data(), keys.data(), D::size);
  return order;
}

// Writes keys and values but no braces; the caller opens and closes the object. `d` must be the
// descriptor of T itself, since the branch below is chosen from RecordOf<T>.
template <class T, class D>
void stream_object_fields(const T& v, const D& d, PrettyWriter& w) {
  // Asks RecordOf<T>::desc and not `d`, because the contents of a function parameter cannot be
  // used in a constant expression.
  if constexpr (has_flatten(RecordOf<T>::desc)) {
    if (w.sorted()) {
      // The flattened keys mix with this record's own: order them through a tree.
      Json::object_t o;
      write_object_fields(v, d, o);
      // The sorting comes from the iteration order of object_t, so this branch depends on that
      // container being ordered by key.
      for (const auto& [k, value] : o) {
        w.key(k);
        w.value_tree(value);
      }
      return;
    }
    for_each_field(d, [&](const auto& f) {
      if (f.skipped(v)) return;
      using F = std::remove_cvref_t<decltype(f)>;
      // The recursive call adds no braces, so the nested keys land in the enclosing object at the
      // place where the flattened field is declared. The nested record's own skip conditions still
      // apply.
      if (f.is_flatten()) {
        using Sub = typename F::Member;
        if constexpr (Record<Sub>) stream_object_fields(v.*f.ptr, RecordOf<Sub>::desc, w);
        return;
      }
      w.key(f.key);
      F::CodecT::stream(v.*f.ptr, w);
    });
  } else {
    // One expansion per field serves both orders.
    static const auto order = sorted_field_order(d);
    // `order` is computed on first use and shared by later calls of this instantiation, which
    // holds because the callers here pass the one static descriptor of T. The lambda's result is
    // ignored; it returns true only because with_field_at wants a bool.
    for (std::size_t i = 0; i < D::size; ++i) {
      with_field_at(d, w.sorted() ? order[i] : i, [&](const auto& f) {
        if (f.skipped(v)) return true;
        w.key(f.key);
        std::remove_cvref_t<decltype(f)>::CodecT::stream(v.*f.ptr, w);
        return true;
      });
    }
  }
}

}  // namespace detail

// ---- records -------------------------------------------------------------------------------------------

template <Record T>
struct RecordCodecImpl {
  static constexpr const auto& desc = RecordOf<T>::desc;
  using D = std::remove_cvref_t<decltype(RecordOf<T>::desc)>;

  static void expected(std::string& out) {
    // `transparent` takes effect only with exactly one field; on other records the option is
    // ignored. The compile-time test also keeps pack_get<0> from being expanded for a record that
    // has no field 0. read, write and stream use the same guard and must agree on it, or a value
    // written would not read back.
    if constexpr (D::size == 1) {
      if (desc.options.transparent) {
        using F = std::remove_cvref_t<PackElement<0, decltype(D::fields)>>;
        // A transparent record names its field's expectation, so an error speaks of the inner
        // value and not of a struct the JSON never shows.
        F::CodecT::expected(out);
        return;
      }
    }
    out += "struct ";
    out += desc.name;
  }
  static void length_text(std::string& out, const D& d) {
    detail::append_struct_length_text(out, d.name, D::size, d.options.plain_length);
  }

  template <class Src>
  static bool read(Src& s, T& out) {
    if constexpr (D::size == 1) {
      if (desc.options.transparent) {
        const auto& f = pack_get<0>(desc.fields);
        using F = std::remove_cvref_t<decltype(f)>;
        return F::CodecT::read(s, out.*f.ptr);
      }
    }
    // By default both forms are accepted, and the options each close one. DVec2 is array_only: [1,
    // 2] is read, while {"x": 1, "y": 2} falls through to the type error.
    Kind k = s.kind();
    if (k == Kind::Object && !desc.options.array_only) return detail::read_object_fields(s, out, desc);
    if (k == Kind::Array && !desc.options.object_only) return detail::read_array_fields(s, out, desc, &length_text);
    return detail::fail_type_as<RecordCodecImpl>(s);
  }

  static void write(const T& v, Json& out) {
    if constexpr (D::size == 1) {
      if (desc.options.transparent) {
        const auto& f = pack_get<0>(desc.fields);
        using F = std::remove_cvref_t<decltype(f)>;
        F::CodecT::write(v.*f.ptr, out);
        return;
      }
    }
    if (desc.options.array_only) {
      out = Json::array();
      auto& arr = out.get_ref<Json::array_t&>();
      // Sized beforehand so that each field writes into its slot in place. Skip conditions are not
      // consulted: leaving an item out would shift the later ones to the wrong fields.
      arr.resize(D::size);
      std::size_t i = 0;
      detail::for_each_field(desc, [&](const auto& f) {
        using C = typename std::remove_cvref_t<decltype(f)>::CodecT;
        C::write(v.*f.ptr, arr[i++]);
      });
      return;
    }
    out = Json::object();
    detail::write_object_fields(v, desc, out.get_ref<Json::object_t&>());
  }

  static void text(const T& v, TextOut& o) {
    // array_only plays no part in the text form. A transparent record still shows its name here,
    // as in PointId(3), although its JSON is the bare value.
    detail::text_fields(v, desc, o, desc.name, desc.options.tuple_text || desc.options.transparent);
  }

  static void stream(const T& v, PrettyWriter& w) {
    if constexpr (D::size == 1) {
      if (desc.options.transparent) {
        const auto& f = pack_get<0>(desc.fields);
        using F = std::remove_cvref_t<decltype(f)>;
        F::CodecT::stream(v.*f.ptr, w);
        return;
      }
    }
    // Must produce the same shape as write(): all the fields in declaration order, also when the
    // writer sorts keys, because position is what identifies an item.
    if (desc.options.array_only) {
      w.begin_array();
      detail::for_each_field(desc, [&](const auto& f) {
        using C = typename std::remove_cvref_t<decltype(f)>::CodecT;
        w.element();
        C::stream(v.*f.ptr, w);
      });
      w.end_array();
      return;
    }
    w.begin_object();
    detail::stream_object_fields(v, desc, w);
    w.end_object();
  }
};

// ---- unit enums ----------------------------------------------------------------------------------------

namespace detail {

// Lists the accepted spellings for the error message. There is room for a name and an alias per
// entry, and n counts the slots filled.
template <class D>
std::string unit_enum_unknown(const D& d, std::string_view name) {
  std::array<std::string_view, D::size * 2> names{};
  std::size_t n = 0;
  for (const auto& e : d.entries) {
    names[n++] = e.name;
    if (!e.alias.empty()) names[n++] = e.alias;
  }
  return unknown_variant_text(name, names.data(), n);
}

}  // namespace detail

template <UnitEnum E>
struct UnitEnumCodecImpl {
  static constexpr const auto& desc = UnitEnumOf<E>::desc;

  static void expected(std::string& out) { out += "string or map"; }

  template <class Src>
  static bool read(Src& s, E& out) {
    std::string name;
    bool has_content = false;
    if (!s.begin_enum(name, has_content)) return false;
    const UnitEntry<E>* hit = nullptr;
    // Compares JSON names and aliases, not enumerator identifiers; those differ once name() is
    // used. The first entry that matches wins.
    for (const auto& e : desc.entries)
      if (e.name == name || (!e.alias.empty() && e.alias == name)) {
        hit = &e;
        break;
      }
    if (!hit) return s.fail(detail::unit_enum_unknown(desc, name));
    // A unit variant may carry content only if it is null, which must then be consumed before
    // end_enum. `out` is assigned after these checks, so an unknown name or wrong content leaves
    // it untouched.
    if (has_content && s.kind() != Kind::Null) return s.fail_type("unit");
    if (has_content) s.skip_value();
    out = hit->value;
    return s.end_enum();
  }
  // Indexing by value works because VX_UNIT_ENUM_EX asserts that entry i has value i. A value
  // outside the list falls back to the first entry instead of reading past the array: with three
  // entries, 7 is treated as 0.
  static const UnitEntry<E>& entry(E v) {
    auto i = static_cast<std::size_t>(v);
    return desc.entries[i < desc.size ? i : 0];
  }
  static void write(const E& v, Json& out) { out = std::string(entry(v).name); }
  static void text(const E& v, TextOut& o) { o.put(entry(v).ident); }
  static void stream(const E& v, PrettyWriter& w) { w.value_string(entry(v).name); }
};

// ---- variant enums -------------------------------------------------------------------------------------

namespace detail {

template <class D>
std::string variant_unknown(const D& d, std::string_view name) {
  // Two slots per variant for name and alias; the one extra keeps the array non-empty for an enum
  // without variants.
  std::array<std::string_view, D::size * 2 + 1> names{};
  std::size_t n = 0;
  pack_apply([&](const auto&... v) {
    ((names[n++] = v.name, v.alias.empty() ? void() : void(names[n++] = v.alias)), ...);
  }, d.variants);
  return unknown_variant_text(name, names.data(), n);
}

// Returns the first variant whose JSON name or alias equals `name`, or D::size when none does,
// which the caller must test before using the index.
template <class D>
std::size_t match_variant(const D& d, std::string_view name) {
  std::size_t i = 0, found = D::size;
  pack_apply([&](const auto&... v) {
    ((found == D::size && (v.name == name || (!v.alias.empty() && v.alias == name)) ? void(found = i) : void(),
      ++i), ...);
  }, d.variants);
  return found;
}

// Works like with_field_at, but also passes the index as an integral_constant, so fn can use it as
// a template argument for emplace and std::get.
template <class D, class Fn, std::size_t... I>
bool with_variant_at_impl(const D& d, std::size_t idx, Fn&& fn, std::index_sequence<I...>) {
  bool r = false;
  (void)((idx == I ? (r = fn(std::integral_constant<std::size_t, I>{}, pack_get<I>(d.variants)), true) : false) || ...);
  return r;
}
template <class D, class Fn>
bool with_variant_at(const D& d, std::size_t idx, Fn&& fn) {
  return with_variant_at_impl(d, idx, fn, std::make_index_sequence<D::size>{});
}

// Reads the content of a tagged variant (has_content false: the variant was named by a bare text).
template <class E, std::size_t I, class V, class Src>
bool read_variant_content(Src& s, E& out, const V& v, bool has_content, std::string_view enum_name) {
  using A = typename V::Alt;
  if constexpr (V::kind == VariantKind::Unit) {
    if (has_content && s.kind() != Kind::Null) return s.fail_type("unit");
    if (has_content) s.skip_value();
    out.template emplace<I>();
    return true;
  } else if constexpr (V::kind == VariantKind::Newtype) {
    if (!has_content) return s.fail("invalid type: unit variant, expected newtype variant");
    // Emplacing by index keeps two alternatives of the same type apart. The alternative starts
    // from its initialisers, which def() fields rely on, and if its content then fails to read,
    // `out` stays on this variant.
    A& alt = out.template emplace<I>();
    return V::CodecT::read(s, alt.*v.member);
  } else if constexpr (V::kind == VariantKind::Struct) {
    if (!has_content) return s.fail("invalid type: unit variant, expected struct variant");
    // Stricter than the record's own codec: a struct variant takes only the object form, and a
    // bare name is refused even if every field has a default.
    if (s.kind() != Kind::Object) return s.fail_type("struct variant");
    A& alt = out.template emplace<I>();
    return read_object_fields(s, alt, RecordOf<A>::desc);
  } else {
    if (!has_content) return s.fail("invalid type: unit variant, expected tuple variant");
    if (s.kind() != Kind::Array) return s.fail_type("tuple variant");
    using RD = std::remove_cvref_t<decltype(RecordOf<A>::desc)>;
    std::string full = std::string("tuple variant ") + std::string(enum_name) + "::" + std::string(v.name);
    A& alt = out.template emplace<I>();
    // Tuple variants have no defaults: a short array names the items present.
    typename Src::ArrayCursor a;
    s.begin_array(a);
    bool ok = true;
    std::size_t i = 0;
    for_each_field(RecordOf<A>::desc, [&](const auto& f) {
      if (!ok) return;
      Step st = s.next_item(a);
      if (st == Step::Error) {
        ok = false;
      } else if (st == Step::End) {
        // An empty array is reported as a wrong type, a partly filled one by its length: [1] for a
        // tuple variant of two fields gives fail_length(1, "tuple variant E::V with 2 elements").
        // Either way ok turns false and the remaining fields are passed over.
        if (i == 0) {
          ok = s.fail(std::string("invalid type: ") + s.unit_word() + ", expected " + full);
        } else {
          std::string what;
          append_tuple_variant_length_text(what, enum_name, v.name, RD::size);
          ok = s.fail_length(i, what);
        }
      } else {
        using C = typename std::remove_cvref_t<decltype(f)>::CodecT;
        ok = C::read(s, alt.*f.ptr);
        if (!ok) s.note_index(i);
      }
      ++i;
    });
    return ok && s.end_array(a);
  }
}

// Reads the content alone of an untagged variant, from a buffered copy.
template <class E, std::size_t I, class V>
bool read_untagged_content(TreeSource& s, E& out, const V& v) {
  using A = typename V::Alt;
  // A mismatch returns a bare false without a message, because read_untagged drops the attempt's
  // source and reports one text for the whole enum.
  if constexpr (V::kind == VariantKind::Unit) {
    if (s.kind() != Kind::Null) return false;
    out.template emplace<I>();
    return true;
  } else if constexpr (V::kind == VariantKind::Newtype) {
    A& alt = out.template emplace<I>();
    return V::CodecT::read(s, alt.*v.member);
  } else if constexpr (V::kind == VariantKind::Struct) {
    if (s.kind() != Kind::Object) return false;
    A& alt = out.template emplace<I>();
    return read_object_fields(s, alt, RecordOf<A>::desc);
  } else {
    if (s.kind() != Kind::Array) return false;
    A& alt = out.template emplace<I>();
    // The unary plus turns the lambda into a function pointer. The closure itself would not
    // compile, as D cannot be deduced from it. Unlike a tagged tuple variant, this form accepts a
    // short array when the remaining fields have defaults.
    return read_array_fields(s, alt, RecordOf<A>::desc,
                             +[](std::string& o, const std::remove_cvref_t<decltype(RecordOf<A>::desc)>&) {
                               o += "tuple variant";
                             });
  }
}

template <class V>
void write_variant_content(const typename V::Alt& alt, const V& v, Json& out) {
  using A = typename V::Alt;
  // Writes the content alone; EnumCodecImpl::write adds the name around it. Null is the outcome
  // only for untagged enums, since a tagged unit variant is written as its name.
  if constexpr (V::kind == VariantKind::Unit) {
    out = nullptr;
  } else if constexpr (V::kind == VariantKind::Newtype) {
    V::CodecT::write(alt.*v.member, out);
  } else if constexpr (V::kind == VariantKind::Struct) {
    out = Json::object();
    write_object_fields(alt, RecordOf<A>::desc, out.get_ref<Json::object_t&>());
  } else {
    out = Json::array();
    auto& arr = out.get_ref<Json::array_t&>();
    arr.resize(std::remove_cvref_t<decltype(RecordOf<A>::desc)>::size);
    std::size_t i = 0;
    for_each_field(RecordOf<A>::desc, [&](const auto& f) {
      using C = typename std::remove_cvref_t<decltype(f)>::CodecT;
      C::write(alt.*f.ptr, arr[i++]);
    });
  }
}

// Has to match write_variant_content case by case, so that streamed output and the JSON tree have
// the same shape.
template <class V>
void stream_variant_content(const typename V::Alt& alt, const V& v, PrettyWriter& w) {
  using A = typename V::Alt;
  if constexpr (V::kind == VariantKind::Unit) {
    w.value_null();
  } else if constexpr (V::kind == VariantKind::Newtype) {
    V::CodecT::stream(alt.*v.member, w);
  } else if constexpr (V::kind == VariantKind::Struct) {
    w.begin_object();
    stream_object_fields(alt, RecordOf<A>::desc, w);
    w.end_object();
  } else {
    w.begin_array();
    for_each_field(RecordOf<A>::desc, [&](const auto& f) {
      using C = typename std::remove_cvref_t<decltype(f)>::CodecT;
      w.element();
      C::stream(alt.*f.ptr, w);
    });
    w.end_array();
  }
}

// Labels come from `ident`, so name() changes the JSON but not the text form. Struct and tuple
// variants pass it to text_fields in place of their record's own name.
template <class V>
void text_variant(const typename V::Alt& alt, const V& v, TextOut& o) {
  using A = typename V::Alt;
  if constexpr (V::kind == VariantKind::Unit) {
    o.put(v.ident);
  } else if constexpr (V::kind == VariantKind::Newtype) {
    TupleText t(o, v.ident, false);
    t.item([&](TextOut& to) { V::CodecT::text(alt.*v.member, to); });
    t.finish();
  } else {
    text_fields(alt, RecordOf<A>::desc, o, v.ident, V::kind == VariantKind::Tuple);
  }
}

}  // namespace detail

template <VariantEnum E>
struct EnumCodecImpl {
  static constexpr const auto& desc = EnumOf<E>::desc;
  using D = std::remove_cvref_t<decltype(EnumOf<E>::desc)>;

  static void expected(std::string& out) { out += "string or map"; }

  template <class Src>
  static bool read(Src& s, E& out) {
    // An untagged value has no name to read, so this branch comes before begin_enum.
    if (desc.options.untagged) return read_untagged(s, out);
    std::string name;
    bool has_content = false;
    if (!s.begin_enum(name, has_content)) return false;
    std::size_t idx = detail::match_variant(desc, name);
    if (idx == D::size) return s.fail(detail::variant_unknown(desc, name));
    bool ok = detail::with_variant_at(desc, idx, [&](auto I, const auto& v) {
      return detail::read_variant_content<E, decltype(I)::value>(s, out, v, has_content, desc.name);
    });
    // The variant name becomes part of the error's path only when it was a key with content; a
    // bare text has nothing nested below it.
    if (!ok && has_content) s.note_key(name);
    return ok && s.end_enum();
  }

  template <class Src>
  static bool read_untagged(Src& s, E& out) {
    // The source can be read only once, so the value is buffered and every attempt starts again
    // from the buffer.
    Json buffer = s.take();
    if (!s.ok()) return s.fail("");
    bool found = false;
    auto attempt = [&](const auto& var, auto I) {
      // The first variant that reads wins, so the order of the list matters. Unknown keys are no
      // error, so a struct variant whose fields may all be absent accepts any object and hides the
      // struct variants after it.
      if (found) return;
      TreeSource b(buffer, true);
      // A fresh value per attempt keeps the remains of a failed one out of `out`. E must therefore
      // be default constructible and movable.
      E tmp;
      if (detail::read_untagged_content<E, decltype(I)::value>(b, tmp, var)) {
        out = std::move(tmp);
        found = true;
      }
    };
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (attempt(pack_get<I>(desc.variants), std::integral_constant<std::size_t, I>{}), ...);
    }(std::make_index_sequence<D::size>{});
    if (!found) return s.fail(detail::untagged_text(desc.name));
    return true;
  }

  // Uses the variant's index directly as descriptor index, which the order check in VX_ENUM_WITH
  // guarantees. A valueless variant has an index that matches nothing, so fn is not called and
  // nothing is written.
  template <class Fn>
  static void visit(const E& v, Fn&& fn) {
    std::size_t idx = v.index();
    detail::with_variant_at(desc, idx, [&](auto I, const auto& var) {
      fn(std::get<decltype(I)::value>(v), var);
      return true;
    });
  }

  static void write(const E& v, Json& out) {
    visit(v, [&](const auto& alt, const auto& var) {
      using V = std::remove_cvref_t<decltype(var)>;
      // Three shapes: content alone for an untagged enum, "Name" for a unit variant, and {"Name":
      // content} otherwise. Untagged is tested first, so its unit variants become null and not
      // their name.
      if (desc.options.untagged) {
        detail::write_variant_content(alt, var, out);
      } else if constexpr (V::kind == VariantKind::Unit) {
        out = std::string(var.name);
      } else {
        out = Json::object();
        detail::write_variant_content(alt, var, out.get_ref<Json::object_t&>()[std::string(var.name)]);
      }
    });
  }

  static void text(const E& v, TextOut& o) {
    visit(v, [&](const auto& alt, const auto& var) { detail::text_variant(alt, var, o); });
  }

  static void stream(const E& v, PrettyWriter& w) {
    visit(v, [&](const auto& alt, const auto& var) {
      using V = std::remove_cvref_t<decltype(var)>;
      if (desc.options.untagged) {
        detail::stream_variant_content(alt, var, w);
      } else if constexpr (V::kind == VariantKind::Unit) {
        w.value_string(var.name);
      } else {
        w.begin_object();
        w.key(var.name);
        detail::stream_variant_content(alt, var, w);
        w.end_object();
      }
    });
  }
};

// ---- out-of-line instances -----------------------------------------------------------------------------

// The generic implementation of a described type, whatever its kind.
template <class T> struct CodecImplFor;
// The three concepts do not refine one another, so a type described in two ways, say as a record
// and as an enum, is ambiguous and does not compile.
template <Record T> struct CodecImplFor<T> { using type = RecordCodecImpl<T>; };
template <VariantEnum E> struct CodecImplFor<E> { using type = EnumCodecImpl<E>; };
template <UnitEnum E> struct CodecImplFor<E> { using type = UnitEnumCodecImpl<E>; };
// VX_RECORD_INSTANTIATE goes through this and not through Codec<T>: the codec would find the ool_
// functions again and they would call themselves without end.
template <class T>
using CodecImplOf = typename CodecImplFor<T>::type;

// Codec<T> of a described type: the five operations go to the out-of-line functions declared for T by
// VX_RECORD_EXTERN(T) when there are some (found through OolTag<T> at the point of use), otherwise to the
// implementation, expanded where it is used. The tag's type argument keeps the match exact: no variant's
// converting constructor can pick another type's functions.
template <class T, class Impl>
struct OolCodec : Impl {
  template <class Src>
  static bool read(Src& s, T& out) {
    // Argument-dependent lookup through OolTag<T> finds declarations made after this template.
    // VX_RECORD_EXTERN must still come before the first use of Codec<T>, so that all files choose
    // the same branch. A source type without a declared overload falls back to Impl.
    if constexpr (requires { ool_read(OolTag<T>{}, s, out); }) return ool_read(OolTag<T>{}, s, out);
    else return Impl::read(s, out);
  }
  static void write(const T& v, Json& out) {
    if constexpr (requires { ool_write(OolTag<T>{}, v, out); }) ool_write(OolTag<T>{}, v, out);
    else Impl::write(v, out);
  }
  static void text(const T& v, TextOut& o) {
    if constexpr (requires { ool_text(OolTag<T>{}, v, o); }) ool_text(OolTag<T>{}, v, o);
    else Impl::text(v, o);
  }
  static void stream(const T& v, PrettyWriter& w) {
    if constexpr (requires { ool_stream(OolTag<T>{}, v, w); }) ool_stream(OolTag<T>{}, v, w);
    else Impl::stream(v, w);
  }
};

// expected() is not redefined in OolCodec; it is inherited from the implementation and is always
// expanded in place.
template <Record T>
struct Codec<T> : OolCodec<T, RecordCodecImpl<T>> {};
template <UnitEnum E>
struct Codec<E> : OolCodec<E, UnitEnumCodecImpl<E>> {};
template <VariantEnum E>
struct Codec<E> : OolCodec<E, EnumCodecImpl<E>> {};

}  // namespace vx::record

// Declares the out-of-line reading, writing, text and stream functions of a described record or enum
// (header, at global scope, after its VX_RECORD/VX_ENUM). Every use then costs a call; the code is
// expanded once, by VX_RECORD_INSTANTIATE(T) in one .cpp.
#define VX_RECORD_EXTERN(...)                                                                        \
  namespace vx::record {                                                                             \
  bool ool_read(OolTag<__VA_ARGS__>, TreeSource&, __VA_ARGS__&);                                     \
  bool ool_read(OolTag<__VA_ARGS__>, TextSource&, __VA_ARGS__&);                                     \
  void ool_write(OolTag<__VA_ARGS__>, const __VA_ARGS__&, Json&);                                    \
  void ool_text(OolTag<__VA_ARGS__>, const __VA_ARGS__&, TextOut&);                                  \
  void ool_stream(OolTag<__VA_ARGS__>, const __VA_ARGS__&, PrettyWriter&);                           \
  }

// Defines them (one .cpp that includes record/record.hpp, at global scope).
#define VX_RECORD_INSTANTIATE(...)                                                                   \
  namespace vx::record {                                                                             \
  bool ool_read(OolTag<__VA_ARGS__>, TreeSource& s, __VA_ARGS__& out) {                              \
    return CodecImplOf<__VA_ARGS__>::read(s, out);                                                   \
  }                                                                                                  \
  bool ool_read(OolTag<__VA_ARGS__>, TextSource& s, __VA_ARGS__& out) {                              \
    return CodecImplOf<__VA_ARGS__>::read(s, out);                                                   \
  }                                                                                                  \
  void ool_write(OolTag<__VA_ARGS__>, const __VA_ARGS__& v, Json& out) {                             \
    CodecImplOf<__VA_ARGS__>::write(v, out);                                                         \
  }                                                                                                  \
  void ool_text(OolTag<__VA_ARGS__>, const __VA_ARGS__& v, TextOut& o) {                             \
    CodecImplOf<__VA_ARGS__>::text(v, o);                                                            \
  }                                                                                                  \
  void ool_stream(OolTag<__VA_ARGS__>, const __VA_ARGS__& v, PrettyWriter& w) {                      \
    CodecImplOf<__VA_ARGS__>::stream(v, w);                                                          \
  }                                                                                                  \
  }
