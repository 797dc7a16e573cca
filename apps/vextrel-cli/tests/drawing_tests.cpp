// The drawing tools in the program's own engine (--headless): a script makes a drawing of a plate with its
// standard views, a section, a detail, a dimension, a balloon and a parts list, follows a model edit and
// exports PDF, DXF, SVG and the parts list's CSV, read back by qpdf, poppler, librsvg and ezdxf; in French
// and in English.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "cli_run.hpp"
#include "record/parser.hpp"

namespace vx::cli {
namespace {

using testing::CliHome;
using testing::CliRun;

// The exit status of a shell command run in `folder`, its output (standard error joined) beside it.
std::pair<int, std::string> shell(const std::filesystem::path& folder, const std::string& command) {
  const auto out = folder / "shell.txt";
  const int status = std::system(("cd '" + folder.string() + "' && " + command + " > '" + out.string() + "' 2>&1").c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing::read_all(out)};
}

// The plate's edges along its thickness at its left and right ends (the front view shows them as its
// sides), found by the `geometry` tool as a script's author would.
std::pair<std::uint64_t, std::uint64_t> end_edges(const CliHome& home) {
  testing::write_all(home.work() / "edges.txt", "primitive shape=box width=80 depth=40 height=10\ngeometry\n");
  CliRun run = home.run({"--headless", "run", "edges.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  auto value = record::parse(run.out.substr(run.out.find('\n') + 1));
  std::pair<std::uint64_t, std::uint64_t> ends{0, 0};
  if (!value) {
    ADD_FAILURE() << run.out;
    return ends;
  }
  for (const auto& e : (*value)["edges"]) {
    const auto& m = e["midpoint"];
    if (std::abs(e["length"].get<double>() - 10.0) > 1e-6 || m[1].get<double>() > -19.0) continue;
    (m[0].get<double>() < 0 ? ends.first : ends.second) = e["index"].get<std::uint64_t>();
  }
  EXPECT_NE(ends.first, ends.second) << run.out;
  return ends;
}

std::string drawing_script(std::pair<std::uint64_t, std::uint64_t> ends) {
  return "set_parameter name=length expression=\"80 mm\"\n"
         "primitive shape=box width=80 depth=40 height=10\n"
         "bind feature=1 field=width expression=length\n"
         "d = new_drawing title=plate\n"
         "print views $d.sheets\n"
         "add_drawing_view kind=section parent=1 line=[[0, -20], [0, 20]]\n"
         "add_drawing_view kind=detail parent=1 center=[40, 5] radius=8\n"
         "m = add_drawing_dimension view=1 kind=horizontal precision=0 at=[0, 30] refs=[{\"edge\": " +
         std::to_string(ends.first) + "}, {\"edge\": " + std::to_string(ends.second) +
         "}]\n"
         "print refs $m.refs\n"
         "add_drawing_annotation view=1 annotation={\"Balloon\": {\"target\": [0, 0], \"at\": [30, 30], \"part\": "
         "\"Part1\"}}\n"
         "l = drawing_command command=parts_list\n"
         "print tables $l.sheets\n"
         "set_parameter name=length expression=\"120 mm\"\n"
         "p = export_drawing path=plate.pdf\n"
         "print pdf $p.format\n"
         "x = export_drawing path=plate.dxf\n"
         "print dxf $x.format\n"
         "v = export_drawing path=plate.svg\n"
         "print svg $v.format\n"
         "c = export_parts_csv path=plate.csv\n"
         "print rows $c.rows\n";
}

// The DXF's texts, one a line, after the audit's count of errors.
const std::string kReadDxf =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "print('errors', len(doc.audit().errors))\n"
    "for e in doc.modelspace().query('TEXT'): print(e.dxf.text)\n";

struct Language {
  bool english;
  std::string csv_header;
  std::string title_caption;
  std::string format_error;
};

TEST(CliDrawing, AScriptDrawsAPlateAndExportsItsFiles) {
  const Language languages[] = {
      {false, "Rep.;Qte;Designation;Matiere;Masse (kg)", "Titre", "export_drawing : format de mise en plan inconnu : png\n"},
      {true, "Item;Qty;Description;Material;Mass (kg)", "Title", "export_drawing : unknown drawing format : png\n"},
  };
  for (const Language& language : languages) {
    SCOPED_TRACE(language.english ? "English" : "French");
    CliHome home;
    if (language.english) {
      ASSERT_EQ(home.run({"--headless", "set_preferences", "language=en"}).status, 0);
    }
    testing::write_all(home.work() / "plate.txt", drawing_script(end_edges(home)));
    CliRun run = home.run({"--headless", "--quiet", "run", "plate.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Four standard views; both edges found; one table; every file in its own format.
    const auto line = [&](std::string_view head) {
      const auto at = run.out.find(std::string(head) + " ");
      return at == std::string::npos ? std::string() : run.out.substr(at + head.size() + 1, run.out.find('\n', at) - at - head.size() - 1);
    };
    auto sheets = record::parse(line("views"));
    ASSERT_TRUE(sheets) << run.out;
    EXPECT_EQ((*sheets)[0]["views"].size(), 4u);
    EXPECT_EQ(line("refs"), "[\"ok\",\"ok\"]") << run.out;
    auto listed = record::parse(line("tables"));
    ASSERT_TRUE(listed) << run.out;
    EXPECT_EQ((*listed)[0]["tables"], 1);
    EXPECT_EQ((*listed)[0]["views"].size(), 6u) << "the section and the detail";
    EXPECT_EQ(line("pdf"), "pdf");
    EXPECT_EQ(line("dxf"), "dxf");
    EXPECT_EQ(line("svg"), "svg");
    EXPECT_EQ(line("rows"), "1");

    const auto dir = home.work();
    EXPECT_EQ(testing::read_all(dir / "plate.csv"), "\xEF\xBB\xBF" + language.csv_header + "\r\n1;1;Part1;;\r\n");
    auto [qpdf, qpdf_out] = shell(dir, "qpdf --check plate.pdf");
    EXPECT_EQ(qpdf, 0) << qpdf_out;
    auto [info, info_out] = shell(dir, "pdfinfo plate.pdf");
    EXPECT_EQ(info, 0) << info_out;
    const auto pages = info_out.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info_out;
    EXPECT_EQ(info_out.substr(info_out.find_first_not_of(' ', pages + 6), 2), "1\n") << info_out;
    auto [svg, svg_out] = shell(dir, "rsvg-convert -o plate.png plate.svg");
    EXPECT_EQ(svg, 0) << svg_out;
    testing::write_all(dir / "read_dxf.py", kReadDxf);
    auto [dxf, dxf_out] = shell(dir, "/usr/bin/python3 read_dxf.py plate.dxf");
    ASSERT_EQ(dxf, 0) << dxf_out;
    EXPECT_TRUE(dxf_out.starts_with("errors 0\n")) << dxf_out;
    // The dimension followed the plate to 120; the title block with its caption in the home's language,
    // the section's and the detail's labels are on the sheet.
    for (const std::string& text : {std::string("120"), std::string("plate"), std::string("A-A"), std::string("B (4:1)"),
                                   language.title_caption})
      EXPECT_NE(dxf_out.find("\n" + text + "\n"), std::string::npos) << text << "\n" << dxf_out;
    EXPECT_EQ(dxf_out.find("\n80\n"), std::string::npos) << "the dimension kept the old length";

    // A refusal in the home's language.
    CliRun wrong = home.run({"--headless", "export_drawing", "path=plate.png"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, language.format_error);
  }
}

}  // namespace
}  // namespace vx::cli
