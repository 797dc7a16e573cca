#include "pennox/widgets/labels.hpp"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "pennox/core/context.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::widgets {
namespace {

const theme::Palette& pal() { return theme::active_palette(); }

void picture(Ui& ui, std::optional<std::uintptr_t> texture) {
  if (texture) ui.image(*texture, {19.0f, 19.0f}, pennox::kWhite, 4.0f);
}

}  // namespace

std::string upper_case(std::string_view text) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  s.toUpper(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

std::string fitted_text(const Ui& ui, pennox::FontId font, std::string_view text, float width) {
  if (ui.text_size(font, text).x <= width) return std::string(text);
  std::size_t n = text.size();
  while (n > 0) {
    --n;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::string cut = std::string(text.substr(0, n)) + "…";
    if (ui.text_size(font, cut).x <= width) return cut;
  }
  return "…";
}

void vertical_separator(Ui& ui) {
  ui.add_space(4.0f);
  const Rect r = ui.allocate({1.0f, 18.0f});
  ui.paint(pennox::Shape::filled(r, pal().border()));
  ui.add_space(4.0f);
}

void separator_line(Ui& ui) {
  ui.add_space(6.0f);
  const Rect r = ui.allocate({ui.available_size().x, 1.0f});
  const float y = r.center().y;
  ui.paint(pennox::Shape::segment({r.x0, y}, {r.x1, y}, pal().separator(), 1.0f));
  ui.add_space(6.0f);
}

void section_heading(Ui& ui, std::string_view text) {
  // Headings are fixed texts too: upper-cased once each, as captions are.
  struct Upper {
    std::string text, upper;
  };
  Upper& memo = ui.ctx().memory().get<Upper>(pennox::hash_id(0x5ec7u, text));
  if (memo.text != text || memo.upper.empty()) memo = {std::string(text), upper_case(text)};
  ui.add_space(2.0f);
  ui.label(memo.upper, font(ui, theme::GEIST_SEMIBOLD, 10.0f), pal().text_muted(), 0.8f);
  ui.add_space(2.0f);
}

void small_caption(Ui& ui, std::string_view text) {
  // Captions are a handful of fixed texts: each is upper-cased once, not every frame.
  struct Upper {
    std::string text, upper;
  };
  Upper& memo = ui.ctx().memory().get<Upper>(pennox::hash_id(0x5ca9u, text));
  if (memo.text != text || memo.upper.empty()) memo = {std::string(text), upper_case(text)};
  ui.label(memo.upper, font(ui, theme::GEIST_MONO_MEDIUM, 10.5f), pal().text_muted());
}

void panel_header(Ui& ui, std::optional<std::uintptr_t> texture, std::string_view title, std::string_view subtitle) {
  picture(ui, texture);
  ui.label(title, font(ui, theme::GEIST_SEMIBOLD, 13.0f), pal().text());
  ui.label(subtitle, font(ui, theme::PROPORTIONAL, 11.0f), pal().text_muted());
}

void brand_label(Ui& ui, std::optional<std::uintptr_t> texture, std::string_view product, std::string_view version) {
  panel_header(ui, texture, product, version);
}

void property_row(Ui& ui, std::string_view key, std::string_view value) {
  // Given a column, the pair takes one row of its own: laid out down the column, the value's right-aligned
  // child would take the whole rest of the column and stand at its foot.
  if (!ui.layout().horizontal()) {
    const pennox::Rect place = ui.allocate({ui.available_size().x, 22.0f});
    Ui row = ui.child(place, pennox::Layout::row(), pennox::hash_id(ui.id(), key));
    property_row(row, key, value);
    return;
  }
  register_widget(ui, "property-key", key, ui.label(key, ui.style().font("Body"), pal().text_secondary()));
  Ui right = ui.child(ui.available_rect(), pennox::Layout::rtl());
  // A value wider than the room beside its key (a long part name) ends with "…" short of the key, where it
  // ran over the key and out of the window's left edge.
  const pennox::FontId value_font = font(ui, theme::PROPORTIONAL, 12.0f);
  const std::string shown = fitted_text(ui, value_font, value, std::max(0.0f, right.available_size().x - 8.0f));
  register_widget(ui, "property-value", shown, right.label(shown, value_font, pal().text()));
  ui.take(right);
}

std::vector<std::string> wrap_lines(const Ui& ui, pennox::FontId font, std::string_view text, float width) {
  const auto fits = [&](std::string_view s) { return ui.text_size(font, s).x <= width; };
  // The end of the UTF-8 character that starts at `i`.
  const auto next_char = [](std::string_view s, std::size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
  };
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = text.find(' ', at);
    std::string_view word = text.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at);
    at = space == std::string_view::npos ? text.size() : space + 1;
    if (word.empty()) continue;
    const std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (line.empty() || !fits(longer)) {
      if (!line.empty()) lines.push_back(std::move(line));
      // A word wider than the whole width (a long file name) is cut between characters rather than left
      // to run past the edge; each piece holds at least one character.
      while (width > 0.0f && !fits(word)) {
        std::size_t cut = next_char(word, 0);
        for (std::size_t more = next_char(word, cut); cut < word.size() && fits(word.substr(0, more));
             more = next_char(word, more))
          cut = more;
        if (cut >= word.size()) break;
        lines.emplace_back(word.substr(0, cut));
        word.remove_prefix(cut);
      }
      line = std::string(word);
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> wrap_lines(const Ui& ui, pennox::FontId font, std::string_view text, float width,
                                    std::size_t most) {
  std::vector<std::string> lines = wrap_lines(ui, font, text, width);
  if (lines.size() <= most) return lines;
  if (most == 0) return {};
  std::string rest = lines[most - 1];
  for (std::size_t k = most; k < lines.size(); ++k) rest += " " + lines[k];
  lines.resize(most);
  lines.back() = fitted_text(ui, font, rest, width);
  return lines;
}

Response wrapped_label(Ui& ui, std::string_view text, Color color) {
  return wrapped_label(ui, text, color, ui.style().font("Body"));
}

namespace {
// The lines of the last wrap at one place of the layout, kept while the text, width and font stay.
struct WrapMemo {
  std::string text;
  float width = -1.0f;
  pennox::FontId font{-1, 0.0f};
  std::vector<std::string> lines;
};
}  // namespace

Response wrapped_label(Ui& ui, std::string_view text, Color color, pennox::FontId body) {
  const float width = ui.available_size().x;
  WrapMemo& memo = ui.ctx().memory().get<WrapMemo>(pennox::hash_id<"wrapped">(ui.next_auto_id()));
  if (memo.width != width || !(memo.font == body) || memo.text != text) {
    memo.text = std::string(text);
    memo.width = width;
    memo.font = body;
    memo.lines = wrap_lines(ui, body, text, width);
  }
  Ui column = ui.child(ui.available_rect(), pennox::Layout::column());
  column.set_spacing({column.spacing().x, 0.0f});
  for (const std::string& line : memo.lines) column.label(line, body, color);
  ui.take(column);
  Response r;
  r.rect = column.min_rect();
  return r;
}

}  // namespace vx::widgets
