#pragma once
// Plot pages as a PDF 1.4 file, one page per sheet at the sheet's size: uncompressed content streams
// in millimetres under a scaling matrix, the standard Helvetica font (not embedded, WinAnsi), and
// each distinct pixel buffer once as an uncompressed RGB image shared by every page.
#include <string>
#include <string_view>
#include <vector>

#include "io/plot/plot_model.hpp"

namespace vx::io {

// No page gives one blank A4 landscape page.
std::string write_pdf(const std::vector<PlotPage>& pages);

// The bytes of a PDF string's content: WinAnsi bytes, "(", ")" and "\" escaped, "?" for the rest.
std::string pdf_text_bytes(std::string_view text);

// Advance width of a UTF-8 text in Helvetica, in font-size units.
double helvetica_text_width(std::string_view text);

}  // namespace vx::io
