// The shared measurement rows in the widget harness: where the value goes in a wide and a narrow panel,
// and the inertia block's texts.
#include "gui/interaction/measure_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::interaction {
namespace {

using pennox::ShapeKind;
using pennox::Ui;

// Used in the order draw, keep, text: the lookups read the copy that keep() took, so a draw
// without a new keep() leaves them on the earlier texts.
struct Rows {
  pennox::Harness h;
  Rows() { theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper}); }
  // The column starts at x = 10, so its right end is 10 + width: 410 for a width of 400, 160 for
  // 150.
  void draw(float width, const std::function<void(Ui&)>& content) {
    h.frames(2, [&](Ui& root) {
      Ui column = root.child({10, 10, 10 + width, 700}, pennox::Layout::column());
      content(column);
    });
  }
  // Gives the first kept text equal to `t`. A missing one fails the test here and yields an empty
  // shape, so callers need no check of their own. The reference points into h_shapes, which the
  // next keep() overwrites.
  const pennox::Shape& text(std::string_view t) const {
    static const pennox::Shape none;
    for (const pennox::Shape& s : h_shapes)
      if (s.text == t) return s;
    ADD_FAILURE() << "no text " << t;
    return none;
  }
  void keep() { h_shapes = h.shapes(ShapeKind::Text); }
  std::vector<pennox::Shape> h_shapes;
};

TEST(ValueRow, TheValueSharesTheLabelsLineWhenItFitsElseGoesRightAlignedUnderIt) {
  const std::string value = "12,345 ; 67,890 ; 1 234,567";
  Rows wide;
  wide.draw(400, [&](Ui& ui) { value_row(ui, "Ixx ; Iyy ; Izz", value); });
  wide.keep();
  const pennox::Shape label = wide.text("Ixx ; Iyy ; Izz"), shown = wide.text(value);
  // The sums are twice the vertical centres, so 4 allows centres 2 points apart.
  EXPECT_NEAR(shown.rect.y0 + shown.rect.y1, label.rect.y0 + label.rect.y1, 4.0f);  // one line
  EXPECT_NEAR(shown.rect.x1, 410.0f, 2.0f);                                         // at the right end

  Rows narrow;
  narrow.draw(150, [&](Ui& ui) {
    value_row(ui, "Ixx ; Iyy ; Izz", value);
    value_row(ui, "Next", "1");
  });
  narrow.keep();
  const pennox::Shape under = narrow.text(value), next = narrow.text("Next");
  EXPECT_GT(under.rect.y0, narrow.text("Ixx ; Iyy ; Izz").rect.y1 - 1.0f);  // a line of its own
  EXPECT_NEAR(under.rect.x1, 160.0f, 2.0f);                                   // right-aligned
  EXPECT_GT(next.rect.y0, under.rect.y1 - 1.0f);                              // the next row below both
}

TEST(InertiaSection, DiagonalProductsAndPrincipalMomentsWithThreeDecimals) {
  i18n::LanguageScope english(true);
  Rows rows;
  // Nine values of a symmetric 3 x 3 matrix: the diagonal 1, 5, 9.87654 reads "1.000 ; 5.000 ;
  // 9.877", and the products off it, 2, 3, 6, make the second row.
  const InertiaRows inertia{{1, 2, 3, 2, 5, 6, 3, 6, 9.87654}, {0.5, 1.25, 2}};
  rows.draw(420, [&](Ui& ui) { inertia_section(ui, inertia); });
  // From here each text() call is itself the check, its result unused.
  rows.keep();
  (void)rows.text("Inertia at the center of mass (kg.mm2)");
  (void)rows.text("1.000 ; 5.000 ; 9.877");
  (void)rows.text("2.000 ; 3.000 ; 6.000");
  (void)rows.text("Principal moments");
  (void)rows.text("0.500 ; 1.250 ; 2.000");
}

}  // namespace
}  // namespace vx::gui::interaction
