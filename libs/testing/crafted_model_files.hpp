#pragma once
// Model files made in memory for the importers' tests and benchmarks: hostile shapes of input that cost
// the readers most per byte (many coplanar or curved facets, a list of a million numbers, thousands of
// solids over one shell), written small here rather than stored as big files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::testing {

using StlTriangle = std::array<float, 9>;

// A binary STL of the triangles: the 80-byte header (`header` cut or padded with spaces), the announced
// count (the triangles' own unless given), then 50 bytes each (zero normal, three corners, two attribute
// bytes).
inline std::string binary_stl_of(const std::vector<StlTriangle>& triangles, std::string_view header = "Vextrel",
                                 std::optional<std::uint32_t> announced = std::nullopt) {
  std::string bytes(header.substr(0, 80));
  bytes.resize(80, ' ');
  const std::uint32_t count = announced.value_or(static_cast<std::uint32_t>(triangles.size()));
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>(count >> (8 * k) & 0xFF));
  bytes.reserve(bytes.size() + 50 * triangles.size());
  for (const StlTriangle& t : triangles) {
    bytes.append(12, '\0');
    for (const float f : t) {
      char raw[4];
      std::memcpy(raw, &f, 4);
      bytes.append(raw, 4);
    }
    bytes.append(2, '\0');
  }
  return bytes;
}

// The two triangles of the quad a, b, c, d (counter-clockwise seen from the side it faces).
inline void add_quad(std::vector<StlTriangle>& out, const std::array<float, 3>& a, const std::array<float, 3>& b,
                     const std::array<float, 3>& c, const std::array<float, 3>& d) {
  out.push_back({a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
  out.push_back({a[0], a[1], a[2], c[0], c[1], c[2], d[0], d[1], d[2]});
}

// A flat sheet of `columns` x `rows` unit squares in z = 0, two facets each: all of them in one plane,
// making one open face.
inline std::vector<StlTriangle> coplanar_sheet(int columns, int rows) {
  std::vector<StlTriangle> out;
  out.reserve(static_cast<std::size_t>(2 * columns * rows));
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const auto x = static_cast<float>(i), y = static_cast<float>(j);
      add_quad(out, {x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0});
    }
  return out;
}

// The closed box [0, n] x [0, n] x [0, 1], wound outward, its top and bottom each a grid of n x n unit
// squares and its sides strips of n: 4n^2 + 8n facets making six faces, volume n^2.
inline std::vector<StlTriangle> coplanar_box(int n) {
  std::vector<StlTriangle> out;
  out.reserve(static_cast<std::size_t>(4 * n * n + 8 * n));
  const auto f = [](int v) { return static_cast<float>(v); };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      add_quad(out, {f(i), f(j), 1}, {f(i + 1), f(j), 1}, {f(i + 1), f(j + 1), 1}, {f(i), f(j + 1), 1});
      add_quad(out, {f(i), f(j), 0}, {f(i), f(j + 1), 0}, {f(i + 1), f(j + 1), 0}, {f(i + 1), f(j), 0});
    }
  for (int i = 0; i < n; ++i) {
    add_quad(out, {f(i), 0, 0}, {f(i + 1), 0, 0}, {f(i + 1), 0, 1}, {f(i), 0, 1});                   // y = 0
    add_quad(out, {f(i + 1), f(n), 0}, {f(i), f(n), 0}, {f(i), f(n), 1}, {f(i + 1), f(n), 1});       // y = n
    add_quad(out, {0, f(i + 1), 0}, {0, f(i), 0}, {0, f(i), 1}, {0, f(i + 1), 1});                   // x = 0
    add_quad(out, {f(n), f(i), 0}, {f(n), f(i + 1), 0}, {f(n), f(i + 1), 1}, {f(n), f(i), 1});       // x = n
  }
  return out;
}

// A closed sphere of radius `radius` about the origin, wound outward: `slices` around and `stacks`
// from pole to pole, every other ring turned by half a slice so that no two facets share a plane,
// 2 * slices * (stacks - 1) facets.
inline std::vector<StlTriangle> sphere_facets(int slices, int stacks, double radius) {
  constexpr double pi = 3.14159265358979323846;
  std::vector<std::array<float, 3>> ring;
  const auto point = [&](int stack, int slice) -> std::array<float, 3> {
    const double theta = pi * stack / stacks, phi = 2 * pi * ((slice % slices) + 0.5 * (stack % 2)) / slices;
    return {static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
            static_cast<float>(radius * std::sin(theta) * std::sin(phi)), static_cast<float>(radius * std::cos(theta))};
  };
  std::vector<StlTriangle> out;
  out.reserve(static_cast<std::size_t>(2 * slices * (stacks - 1)));
  const std::array<float, 3> north{0, 0, static_cast<float>(radius)}, south{0, 0, static_cast<float>(-radius)};
  for (int s = 0; s < slices; ++s) {
    const auto a = point(1, s), b = point(1, s + 1);
    out.push_back({north[0], north[1], north[2], a[0], a[1], a[2], b[0], b[1], b[2]});
    const auto c = point(stacks - 1, s), d = point(stacks - 1, s + 1);
    out.push_back({south[0], south[1], south[2], d[0], d[1], d[2], c[0], c[1], c[2]});
  }
  for (int t = 1; t + 1 < stacks; ++t)
    for (int s = 0; s < slices; ++s) add_quad(out, point(t, s), point(t + 1, s), point(t + 1, s + 1), point(t, s + 1));
  return out;
}

// STEP files of a box of side `side` at the origin, written entity by entity as an exporter does (the
// product, its shape representation with units, six planar faces over twelve line edges), with two
// hostile variations: `coordinates` numbers in the list of its first corner's point (the first three
// its coordinates, the rest zeros), `solids` solids that all bound the same one shell, and the box placed
// through `doublings` levels of mapped items, each level mapping the one below twice, the second copy moved
// along x by `spacing` times 2^level (0: every copy on the first, 2^doublings occurrences of one box).
// With `wrapped`, the representation so made is itself placed through one mapped item of a representation
// named "wrap". With `assembly_levels`, the box's product is used by an assembly product `fan_out` times
// (NEXT_ASSEMBLY_USAGE_OCCURRENCE placed by a transformation, copy j moved along y by `spacing` times j
// times fan_out^level), that one by the next assembly as often, and so on: fan_out^assembly_levels
// placements of the box. The products are named "Box", "asm1", "asm2"... unless `unnamed` (then ''); with
// `self_use` the top assembly also uses itself.
struct CraftedStepBox {
  double side = 10.0;
  std::size_t coordinates = 3;
  std::size_t solids = 1;
  std::size_t doublings = 0;
  double spacing = 0.0;
  bool wrapped = false;
  std::size_t assembly_levels = 0;
  std::size_t fan_out = 2;
  bool unnamed = false;
  bool self_use = false;
};

inline std::string crafted_step_box(const CraftedStepBox& box = {}) {
  std::string out;
  int next = 1;
  const auto add = [&](const std::string& entity) {
    const int id = next++;
    out += '#' + std::to_string(id) + '=' + entity + ";\n";
    return id;
  };
  const auto ref = [](int id) { return '#' + std::to_string(id); };
  const auto real = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17G", v);
    std::string s = text;
    if (s.find_first_of(".E") == std::string::npos) s += '.';
    return s;
  };
  const auto triple = [&](double x, double y, double z) { return '(' + real(x) + ',' + real(y) + ',' + real(z) + ')'; };
  out += "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('crafted box'),'2;1');\n"
         "FILE_NAME('box','2027-01-01T00:00:00',(''),(''),'','','');\n"
         "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\n";
  const int app = add("APPLICATION_CONTEXT('core data for automotive mechanical design processes')");
  add("APPLICATION_PROTOCOL_DEFINITION('international standard','automotive_design',2000," + ref(app) + ")");
  const int product_context = add("PRODUCT_CONTEXT(''," + ref(app) + ",'mechanical')");
  const std::string box_name = box.unnamed ? "''" : "'Box'";
  const int product = add("PRODUCT(" + box_name + ',' + box_name + ",''," + std::string("(") + ref(product_context) + "))");
  add("PRODUCT_RELATED_PRODUCT_CATEGORY('part',$,(" + ref(product) + "))");
  const int formation = add("PRODUCT_DEFINITION_FORMATION(''," + std::string("''") + "," + ref(product) + ")");
  const int definition_context = add("PRODUCT_DEFINITION_CONTEXT('part definition'," + ref(app) + ",'design')");
  const int definition = add("PRODUCT_DEFINITION('design',''," + ref(formation) + "," + ref(definition_context) + ")");
  const int definition_shape = add("PRODUCT_DEFINITION_SHAPE('',''," + ref(definition) + ")");
  const int length = add("( LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.) )");
  const int angle = add("( NAMED_UNIT(*) PLANE_ANGLE_UNIT() SI_UNIT($,.RADIAN.) )");
  const int solid_angle = add("( NAMED_UNIT(*) SI_UNIT($,.STERADIAN.) SOLID_ANGLE_UNIT() )");
  const int uncertainty = add("UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-06)," + ref(length) +
                              ",'distance_accuracy_value','confusion accuracy')");
  const int context = add("( GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((" +
                          ref(uncertainty) + ")) GLOBAL_UNIT_ASSIGNED_CONTEXT((" + ref(length) + ',' + ref(angle) +
                          ',' + ref(solid_angle) + ")) REPRESENTATION_CONTEXT('Context #1','3D Context') )");

  const double s = box.side;
  const std::array<std::array<double, 3>, 8> corner{{{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0},
                                                      {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}}};
  std::array<int, 8> vertex{};
  for (std::size_t v = 0; v < 8; ++v) {
    std::string coordinates = triple(corner[v][0], corner[v][1], corner[v][2]);
    if (v == 0 && box.coordinates > 3) {
      coordinates.pop_back();
      coordinates.reserve(coordinates.size() + 3 * box.coordinates);
      for (std::size_t k = 3; k < box.coordinates; ++k) coordinates += ",0.";
      coordinates += ')';
    }
    vertex[v] = add("VERTEX_POINT(''," + ref(add("CARTESIAN_POINT(''," + coordinates + ")")) + ")");
  }
  // Each face's corners counter-clockwise seen from outside.
  constexpr std::array<std::array<int, 4>, 6> faces{
      {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}};
  std::map<std::pair<int, int>, int> edges;
  const auto edge = [&](int a, int b) {
    const std::pair<int, int> key{std::min(a, b), std::max(a, b)};
    if (const auto found = edges.find(key); found != edges.end()) return found->second;
    const auto& p = corner[static_cast<std::size_t>(key.first)];
    const auto& q = corner[static_cast<std::size_t>(key.second)];
    const int direction = add("DIRECTION(''," + triple((q[0] - p[0]) / s, (q[1] - p[1]) / s, (q[2] - p[2]) / s) + ")");
    const int vector = add("VECTOR(''," + ref(direction) + ',' + real(s) + ")");
    const int line = add("LINE(''," + ref(add("CARTESIAN_POINT(''," + triple(p[0], p[1], p[2]) + ")")) + ',' +
                         ref(vector) + ")");
    const int id = add("EDGE_CURVE(''," + ref(vertex[static_cast<std::size_t>(key.first)]) + ',' +
                       ref(vertex[static_cast<std::size_t>(key.second)]) + ',' + ref(line) + ",.T.)");
    edges.emplace(key, id);
    return id;
  };
  std::string face_list;
  for (const auto& f : faces) {
    std::string oriented;
    for (std::size_t k = 0; k < 4; ++k) {
      const int a = f[k], b = f[(k + 1) % 4];
      const int id = add("ORIENTED_EDGE('',*,*," + ref(edge(a, b)) + (a < b ? ",.T.)" : ",.F.)"));
      oriented += (k ? "," : "") + ref(id);
    }
    const int loop = add("EDGE_LOOP('',(" + oriented + "))");
    const int bound = add("FACE_OUTER_BOUND(''," + ref(loop) + ",.T.)");
    const auto& a = corner[static_cast<std::size_t>(f[0])];
    const auto& b = corner[static_cast<std::size_t>(f[1])];
    const auto& d = corner[static_cast<std::size_t>(f[3])];
    const std::array<double, 3> u{(b[0] - a[0]) / s, (b[1] - a[1]) / s, (b[2] - a[2]) / s};
    const std::array<double, 3> v{(d[0] - a[0]) / s, (d[1] - a[1]) / s, (d[2] - a[2]) / s};
    const std::array<double, 3> normal{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const int location = add("CARTESIAN_POINT(''," + triple(a[0], a[1], a[2]) + ")");
    const int axis = add("DIRECTION(''," + triple(normal[0], normal[1], normal[2]) + ")");
    const int reference = add("DIRECTION(''," + triple(u[0], u[1], u[2]) + ")");
    const int placement =
        add("AXIS2_PLACEMENT_3D(''," + ref(location) + ',' + ref(axis) + ',' + ref(reference) + ")");
    const int plane = add("PLANE(''," + ref(placement) + ")");
    face_list += (face_list.empty() ? "" : ",") + ref(add("ADVANCED_FACE('',(" + ref(bound) + ")," + ref(plane) + ",.T.)"));
  }
  const int shell = add("CLOSED_SHELL('',(" + face_list + "))");
  std::string items;
  items.reserve(8 * box.solids);
  for (std::size_t k = 0; k < std::max<std::size_t>(box.solids, 1); ++k)
    items += (k ? "," : "") + ref(add("MANIFOLD_SOLID_BREP(''," + ref(shell) + ")"));
  const int origin = add("AXIS2_PLACEMENT_3D(''," + ref(add("CARTESIAN_POINT('',(0.,0.,0.))")) + ',' +
                         ref(add("DIRECTION('',(0.,0.,1.))")) + ',' + ref(add("DIRECTION('',(1.,0.,0.))")) + ")");
  int representation =
      add("ADVANCED_BREP_SHAPE_REPRESENTATION('',(" + ref(origin) + ',' + items + ")," + ref(context) + ")");
  for (std::size_t level = 0; level < box.doublings; ++level) {
    const int map = add("REPRESENTATION_MAP(" + ref(origin) + ',' + ref(representation) + ")");
    const double shift = box.spacing * static_cast<double>(std::size_t{1} << level);
    const int moved = add("AXIS2_PLACEMENT_3D(''," + ref(add("CARTESIAN_POINT(''," + triple(shift, 0, 0) + ")")) +
                          ',' + ref(add("DIRECTION('',(0.,0.,1.))")) + ',' + ref(add("DIRECTION('',(1.,0.,0.))")) +
                          ")");
    const int first = add("MAPPED_ITEM(''," + ref(map) + ',' + ref(origin) + ")");
    const int second = add("MAPPED_ITEM(''," + ref(map) + ',' + ref(moved) + ")");
    representation = add("SHAPE_REPRESENTATION('',(" + ref(origin) + ',' + ref(first) + ',' + ref(second) + ")," +
                         ref(context) + ")");
  }
  if (box.wrapped) {
    const int map = add("REPRESENTATION_MAP(" + ref(origin) + ',' + ref(representation) + ")");
    const int item = add("MAPPED_ITEM(''," + ref(map) + ',' + ref(origin) + ")");
    representation = add("SHAPE_REPRESENTATION('wrap',(" + ref(origin) + ',' + ref(item) + ")," + ref(context) + ")");
  }
  add("SHAPE_DEFINITION_REPRESENTATION(" + ref(definition_shape) + ',' + ref(representation) + ")");
  int child_definition = definition, child_representation = representation;
  double step = box.spacing;
  for (std::size_t level = 1; level <= box.assembly_levels; ++level) {
    const std::string name = box.unnamed ? "''" : "'asm" + std::to_string(level) + "'";
    const int assembly = add("PRODUCT(" + name + ',' + name + ",''," + std::string("(") + ref(product_context) + "))");
    const int formation_k = add("PRODUCT_DEFINITION_FORMATION('',''," + ref(assembly) + ")");
    const int definition_k =
        add("PRODUCT_DEFINITION('design',''," + ref(formation_k) + "," + ref(definition_context) + ")");
    const int shape_k = add("PRODUCT_DEFINITION_SHAPE('',''," + ref(definition_k) + ")");
    std::string items = ref(origin);
    std::vector<int> places;
    for (std::size_t j = 0; j < box.fan_out; ++j) {
      places.push_back(add("AXIS2_PLACEMENT_3D(''," +
                           ref(add("CARTESIAN_POINT(''," + triple(0, step * static_cast<double>(j), 0) + ")")) + ',' +
                           ref(add("DIRECTION('',(0.,0.,1.))")) + ',' + ref(add("DIRECTION('',(1.,0.,0.))")) + ")"));
      items += ',' + ref(places.back());
    }
    const int representation_k = add("SHAPE_REPRESENTATION(''," + std::string("(") + items + ")," + ref(context) + ")");
    add("SHAPE_DEFINITION_REPRESENTATION(" + ref(shape_k) + ',' + ref(representation_k) + ")");
    for (std::size_t j = 0; j < box.fan_out; ++j) {
      const std::string id = "'" + std::to_string(level) + "." + std::to_string(j + 1) + "'";
      const int usage = add("NEXT_ASSEMBLY_USAGE_OCCURRENCE(" + id + ",'',''," + ref(definition_k) + ',' +
                            ref(child_definition) + ",$)");
      const int usage_shape = add("PRODUCT_DEFINITION_SHAPE('',''," + ref(usage) + ")");
      const int transformation = add("ITEM_DEFINED_TRANSFORMATION('',''," + ref(origin) + ',' + ref(places[j]) + ")");
      const int relation = add("( REPRESENTATION_RELATIONSHIP('',''," + ref(child_representation) + ',' +
                               ref(representation_k) + ") REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(" +
                               ref(transformation) + ") SHAPE_REPRESENTATION_RELATIONSHIP() )");
      add("CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(" + ref(relation) + ',' + ref(usage_shape) + ")");
    }
    child_definition = definition_k, child_representation = representation_k;
    step *= static_cast<double>(box.fan_out);
  }
  if (box.self_use)
    add("NEXT_ASSEMBLY_USAGE_OCCURRENCE('loop','',''," + ref(child_definition) + ',' + ref(child_definition) + ",$)");
  out += "ENDSEC;\nEND-ISO-10303-21;\n";
  return out;
}

// IGES files of one line segment placed through subfigures (type 308 definitions, each placed by a type
// 408 instance), as a writer of nested blocks makes them: `levels` definitions nested one in the next,
// each holding `fan_out` instances of the one below (so that the segment occurs fan_out^(levels - 1)
// times), the outermost placed once; with `loop`, the innermost definition also instances the outermost,
// so that the two instance each other; with `solid`, the element placed is a manifold solid (type 186) whose
// shell is left out, for the checks that count solids before a read.
struct CraftedIgesSubfigures {
  std::size_t levels = 2;
  std::size_t fan_out = 1;
  bool loop = false;
  bool solid = false;
};

// One IGES record: 72 columns of data, the section letter and the sequence number.
inline std::string iges_record(std::string data, char section, std::size_t number) {
  data.resize(72, ' ');
  char tail[32];
  std::snprintf(tail, sizeof tail, "%c%7zu\n", section, number);
  return data + tail;
}

// A section's text cut into lines of at most `width` columns after a field's delimiter, no field cut.
inline std::vector<std::string> iges_fields_in_lines(std::string_view text, std::size_t width) {
  std::vector<std::string> lines(1);
  std::size_t start = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != ',' && text[k] != ';' && k + 1 < text.size()) continue;
    const std::string_view field = text.substr(start, k + 1 - start);
    if (lines.back().size() + field.size() > width) lines.emplace_back();
    lines.back() += field;
    start = k + 1;
  }
  return lines;
}

inline std::string crafted_iges_subfigures(const CraftedIgesSubfigures& c = {}) {
  struct Entity {
    int type;
    bool dependent;
    std::string params;
  };
  std::vector<Entity> entities;
  // Directory entries are numbered 1, 3, 5...: entity k is pointed to as 2k + 1.
  const auto pointer = [](std::size_t k) { return std::to_string(2 * k + 1); };
  entities.push_back(c.solid ? Entity{186, true, "186,0,1,0;"} : Entity{110, true, "110,0.,0.,0.,10.,0.,0.;"});
  const auto definition = [&](std::size_t level, const std::vector<std::size_t>& members) {
    std::string params = "308," + std::to_string(c.levels - level) + ",3HSUB," + std::to_string(members.size());
    for (const std::size_t m : members) params += "," + pointer(m);
    return params + ";";
  };
  std::size_t below = 0;  // the entity the next definition holds
  std::size_t innermost = 0;
  for (std::size_t level = 1; level <= std::max<std::size_t>(c.levels, 1); ++level) {
    std::vector<std::size_t> members;
    if (level == 1) members.push_back(below);
    for (std::size_t j = 0; level > 1 && j < std::max<std::size_t>(c.fan_out, 1); ++j) {
      entities.push_back({408, true, "408," + pointer(below) + ",0.," + std::to_string(20 * j) + ".,0.,1.;"});
      members.push_back(entities.size() - 1);
    }
    entities.push_back({308, true, definition(level, members)});
    below = entities.size() - 1;
    if (level == 1) innermost = below;
  }
  entities.push_back({408, false, "408," + pointer(below) + ",0.,0.,0.,1.;"});
  if (c.loop) {
    // The way back: the innermost definition also holds an instance of the outermost.
    entities.push_back({408, true, "408," + pointer(below) + ",0.,0.,0.,1.;"});
    entities[innermost].params = definition(1, {0, entities.size() - 1});
  }
  std::string out = iges_record("Crafted subfigures", 'S', 1);
  const std::string global =
      "1H,,1H;,4Hvxtl,8Hnest.igs,4Hvxtl,4Hvxtl,32,38,6,308,15,4Hvxtl,1.,2,2HMM,1,1.,15H20270101.000000,"
      "1.E-07,1000.,1Ha,1Ha,11,0,15H20270101.000000;";
  std::size_t g = 0;
  for (const std::string& data : iges_fields_in_lines(global, 72)) out += iges_record(data, 'G', ++g);
  std::string directory, parameters;
  std::size_t p = 0;
  for (std::size_t k = 0; k < entities.size(); ++k) {
    const Entity& e = entities[k];
    const std::size_t first = p + 1;
    std::size_t lines = 0;
    for (std::string data : iges_fields_in_lines(e.params, 64)) {
      data.resize(64, ' ');
      char de[16];
      std::snprintf(de, sizeof de, " %7zu", 2 * k + 1);
      parameters += iges_record(data + de, 'P', ++p);
      ++lines;
    }
    char line[128];
    std::snprintf(line, sizeof line, "%8d%8zu%8d%8d%8d%8d%8d%8d%s", e.type, first, 0, 0, 0, 0, 0, 0,
                  e.dependent ? "00010000" : "00000000");
    directory += iges_record(line, 'D', 2 * k + 1);
    std::snprintf(line, sizeof line, "%8d%8d%8d%8zu%8d", e.type, 0, 0, lines, 0);
    directory += iges_record(line, 'D', 2 * k + 2);
  }
  out += directory + parameters;
  char totals[80];
  std::snprintf(totals, sizeof totals, "S%7dG%7zuD%7zuP%7zu", 1, g, 2 * entities.size(), p);
  out += iges_record(totals, 'T', 1);
  return out;
}

}  // namespace vx::testing
