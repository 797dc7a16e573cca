#pragma once
// Codecs of the value wrappers the document records use, for the record engine.
#include <string>

#include "doc-model/records/box.hpp"
#include "record/describe.hpp"
#include "record/engine.hpp"

// A boxed value reads, writes and prints as the value it holds.
template <class T>
struct vx::record::Codec<vx::doc::Box<T>, void> {
  using V = vx::doc::Box<T>;
  static void expected(std::string& out) { Codec<T>::expected(out); }
  template <class Src>
  static bool read(Src& s, V& out) {
    return Codec<T>::read(s, *out);
  }
  static void write(const V& v, Json& out) { Codec<T>::write(*v, out); }
  static void text(const V& v, TextOut& o) { Codec<T>::text(*v, o); }
  static void stream(const V& v, PrettyWriter& w) { Codec<T>::stream(*v, w); }
};
