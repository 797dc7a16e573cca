#pragma once
// One plot page as a standalone SVG 1.1 document in millimetres (y measured down from the top of the
// sheet), images embedded as uncompressed PNG data URIs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/plot/plot_model.hpp"

namespace vx::io {

std::string write_svg(const PlotPage& page);

// "x,y" per point with y = page height - y, joined by single spaces.
std::string svg_point_list(const std::vector<Point2>& points, double page_height);

// "&", "<", ">" and the double quote as entities, in that order.
std::string svg_escape(std::string_view text);

// A PNG of RGB8 rows (top row first) in stored deflate blocks: rows beyond `height`, and a trailing
// part shorter than a row, are left out.
std::string encode_png_rgb(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgb);

// Appends length, type, data and the CRC-32 of type and data.
void write_png_chunk(std::string& out, std::string_view type, std::string_view data);

}  // namespace vx::io
