// The diagnostic text form: layouts, scalars, hashing.
#include <gtest/gtest.h>

#include <cmath>

#include "record/tests/test_records.hpp"

using namespace vx::record;

TEST(TextForm, RecordsEnumsAndContainers) {
  vxt::Line line{{0}, {1}, false, false};
  EXPECT_EQ(text_form(line), "Line { a: PointId(0), b: PointId(1), construction: false, centerline: false }");
  // The second argument selects the spread layout: four spaces a level and a comma after every
  // item, the last included. The pretty JSON uses two spaces and no trailing comma.
  EXPECT_EQ(text_form(line, true),
            "Line {\n    a: PointId(\n        0,\n    ),\n    b: PointId(\n        1,\n    ),\n"
            "    construction: false,\n    centerline: false,\n}");
  EXPECT_EQ(text_form(vxt::Symmetry(vxt::symmetry::None{})), "None");
  EXPECT_EQ(text_form(vxt::PlaneRef(vxt::plane_ref::Datum{3})), "Datum(3)");
  // The type decides the look of a number: the integers print as 0 and 1, the double 2 as 2.0.
  EXPECT_EQ(text_form(vxt::Constraint(vxt::constraint::Distance{0, 1, 2})), "Distance(0, 1, 2.0)");
  EXPECT_EQ(text_form(vxt::Symmetry(vxt::symmetry::Mirror{{0, 0, 0}, {1, 0, 0}})),
            "Mirror { origin: [0.0, 0.0, 0.0], normal: [1.0, 0.0, 0.0] }");
  EXPECT_EQ(text_form(vxt::Encoding::Text), "Text");  // the identifier, not the JSON name
  EXPECT_EQ(text_form(vxt::DVec2{1, 2}), "DVec2(1.0, 2.0)");
  EXPECT_EQ(text_form(std::optional<vxt::PointId>{}), "None");
  EXPECT_EQ(text_form(std::optional<vxt::PointId>{vxt::PointId{3}}), "Some(PointId(3))");
  EXPECT_EQ(text_form(std::vector<int>{}), "[]");
  // An empty container stays on one line even in the spread layout.
  EXPECT_EQ(text_form(std::vector<int>{}, true), "[]");
  // A tuple of one keeps a comma, which sets it apart from a value in parentheses. The spread form
  // needs nothing extra, as each item ends in a comma there.
  EXPECT_EQ(text_form(std::tuple<int>{5}), "(5,)");
  EXPECT_EQ(text_form(std::tuple<int>{5}, true), "(\n    5,\n)");
  EXPECT_EQ(text_form(std::pair<std::uint64_t, std::string>{1, "a"}), "(1, \"a\")");
  EXPECT_EQ(text_form(std::vector<std::uint32_t>{1, 2}, true), "[\n    1,\n    2,\n]");
  // A record without fields prints its name with no braces, the same text as its unit variant and
  // as an empty optional.
  EXPECT_EQ(text_form(vxt::symmetry::None{}), "None");
  // Every field is printed, whatever its JSON omission rule.
  vxt::Part p;
  EXPECT_EQ(text_form(p),
            "Part { name: \"\", body_name: None, body_names: [], suppressed: false, next_id: 0, "
            "properties: PartProperties { designation: \"\", reference: \"\" }, plane: Datum(0), "
            "kind: Coincident, color: None }");
}

TEST(TextForm, NestedIndentation) {
  // Each wrapper adds a level: the fields of the link stand twelve spaces deep, inside Link, Some
  // and Point.
  vxt::Point pt{{1, 2}, false, vxt::PointLink{3, 4}};
  EXPECT_EQ(text_form(pt, true),
            "Point {\n    pos: DVec2(\n        1.0,\n        2.0,\n    ),\n    fixed: false,\n"
            "    link: Some(\n        Link {\n            source: 3,\n            slot: 4,\n        },\n    ),\n}");
}

TEST(TextForm, Numbers) {
  struct Case {
    double v;
    const char* text;
  };
  // Exponents start below 1e-4 and at 1e16. So 0.0001 stays plain while 0.00009999 becomes
  // 9.999e-5, and 9999999999999998.0 stays plain while 1e16 does not. Zero is plain and keeps its
  // sign.
  for (auto c : std::initializer_list<Case>{{1, "1.0"}, {0.5, "0.5"}, {100, "100.0"}, {0.0001, "0.0001"},
                                             {0.00009999, "9.999e-5"}, {1e16, "1e16"}, {0.00001, "1e-5"},
                                             {0.000015, "1.5e-5"}, {2.5e20, "2.5e20"}, {1e20 / 3, "3.333333333333333e19"},
                                             {9999999999999998.0, "9999999999999998.0"}, {0.0, "0.0"}, {-0.0, "-0.0"},
                                             {NAN, "NaN"}, {-INFINITY, "-inf"}, {INFINITY, "inf"}, {-2.5, "-2.5"}})
    EXPECT_EQ(text_form(c.v), c.text) << c.text;
  // A float is printed with the digits a float needs. Widened to double first, it would come out
  // as 0.10000000149011612.
  EXPECT_EQ(text_form(0.1f), "0.1");
  EXPECT_EQ(text_form(std::array<float, 3>{0.8f, 0.8f, 0.8f}), "[0.8, 0.8, 0.8]");
  // An int8_t must print as a number; C++ streams would treat it as a character.
  EXPECT_EQ(text_form(std::int8_t{-5}), "-5");
  // plain_number adds no ".0" and uses no exponent, however large or small the value: 1e20 is
  // written with all its zeros.
  EXPECT_EQ(plain_number(1), "1");
  EXPECT_EQ(plain_number(0.5), "0.5");
  EXPECT_EQ(plain_number(1e20), "100000000000000000000");
  EXPECT_EQ(plain_number(1e-7), "0.0000001");
  EXPECT_EQ(plain_number(-0.0), "-0");
  EXPECT_EQ(plain_number(NAN), "NaN");
}

TEST(TextForm, Texts) {
  EXPECT_EQ(text_form(std::string("")), "\"\"");
  EXPECT_EQ(text_form(std::string("a\nb\t\"c\\")), R"("a\nb\t\"c\\")");
  EXPECT_EQ(text_form(std::string("é'")), "\"é'\"");
  // The bytes CC 81 encode U+0301, a combining accent that would merge with the letter before it,
  // so it is escaped. The precomposed é above is left as it is.
  EXPECT_EQ(text_form(std::string("e\xCC\x81")), "\"e\\u{301}\"");
  EXPECT_EQ(text_form(std::string("\x1b\x7f", 2)), "\"\\u{1b}\\u{7f}\"");
  // The length is given explicitly because the constructor from a C string would stop at the zero
  // byte and yield an empty string.
  EXPECT_EQ(text_form(std::string("\0", 1)), "\"\\0\"");
  EXPECT_EQ(text_form(std::string("\xC2\xA0")), "\"\\u{a0}\"");  // no-break space does not print
}

TEST(TextForm, HashingSinkAndRefusal) {
  // The radii differ only in the seventh decimal, which is enough to change the printed text and
  // with it the hash.
  vxt::Circle a{1, 2, false}, b{1, 2.0000001, false};
  HashSink h;
  // Hashing the finished text in one piece must equal text_form_hash.
  h.write(text_form(a));
  EXPECT_EQ(text_form_hash(a), h.finish());
  EXPECT_NE(text_form_hash(a), text_form_hash(b));
  // Pieces may be cut anywhere.
  Sip13 one, two;
  one.write("abcdefghijklmnopqrstuvwxyz");
  // The pieces are 3, 14 and 9 bytes long. None is a multiple of the 8-byte word SipHash works on,
  // so bytes left over from one write must be carried into the next.
  two.write("abc");
  two.write("defghijklmnopq");
  two.write("rstuvwxyz");
  EXPECT_EQ(one.finish(), two.finish());
  Sip13 t;
  t.write("abc");
  // text_hash closes the text with a 0xff byte, which UTF-8 never contains, so its result is not
  // the hash of the bare bytes.
  t.write_byte(0xff);
  EXPECT_EQ(text_hash("abc"), t.finish());

  // A sink that takes a set number of pieces and then refuses. The member left has no initial
  // value and must be set before the first write.
  struct Refuse : TextSink {
    int left;
    std::string got;
    bool write(std::string_view p) override {
      if (left-- <= 0) return false;
      got += p;
      return true;
    }
  } r;
  r.left = 2;
  // With left at 2, two pieces are taken and make up "Circle { ". The third call finds left at 0
  // and returns false, which text_form hands on as its own result.
  EXPECT_FALSE(text_form(a, r));
  EXPECT_EQ(r.got, "Circle { ");
}
