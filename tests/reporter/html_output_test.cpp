#include "reporter/output/html_output.h"

#include <gtest/gtest.h>

#include <string>

#include "reporter/export_test_tools.h"
#include "reporter/output/svg_chart.h"

namespace {

std::string sample_page() {
  captured_file file;
  html_output out(file.get(), "Usage 2026-03-05 to 2026-03-06");
  drive_sample_reports(out);
  return file.text();
}

// The sample with a report whose entries hold awkward bytes and negative time.
std::string awkward_page() {
  captured_file file;
  html_output out(file.get(), "Runs of <\"we\">");
  out.report_start(report_kind::daily_tasks);
  out.day_start(report_kind::daily_tasks, sample_day_1());
  out.entry(report_kind::daily_tasks, {awkward_name(), awkward_arguments(), 2, 90.0, 150.0});
  out.entry(report_kind::daily_tasks, {"CLOCK", "back", 1, -30.0, -50.0});
  out.day_end(report_kind::daily_tasks, sample_day_1(), 60.0);
  out.report_end(report_kind::daily_tasks);
  out.report_start(report_kind::overall_tasks);
  out.entry(report_kind::overall_tasks, {awkward_name(), awkward_arguments(), 2, 90.0, 150.0});
  out.entry(report_kind::overall_tasks, {"CLOCK", "back", 1, -30.0, -50.0});
  out.overall_end(report_kind::overall_tasks, 60.0, true, sample_day_1(), sample_day_1());
  out.finish();
  return file.text();
}

bool holds(const std::string& page, const std::string& piece) {
  return page.find(piece) != std::string::npos;
}

TEST(html_output, writes_a_section_with_chart_and_table_for_each_report_in_order) {
  const std::string page = sample_page();
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n", 0), 0u);
  EXPECT_TRUE(holds(page, "<title>Usage 2026-03-05 to 2026-03-06</title>"));
  EXPECT_TRUE(holds(page, "<h1>Usage 2026-03-05 to 2026-03-06</h1>"));
  std::size_t at = 0;
  for (const char* title : {"Total task usage", "Daily task usage", "Total program usage",
                            "Daily program usage", "System usage totals"}) {
    const std::size_t found = page.find(std::string("<h2>") + title + "</h2>\n<svg ", at);
    ASSERT_NE(found, std::string::npos) << title;
    at = found;
  }
  EXPECT_EQ(page.substr(page.size() - 27), "</section>\n</body>\n</html>\n");
  // No file, font or script from elsewhere.
  EXPECT_FALSE(holds(page, "<script"));
  EXPECT_FALSE(holds(page, "<link"));
  EXPECT_FALSE(holds(page, "url("));
  EXPECT_FALSE(holds(page, "href"));
}

TEST(html_output, tables_show_the_numbers_as_the_text_reports_print_them) {
  const std::string page = sample_page();
  const char* const rows[] = {
      // /OT
      "<tr><td class=\"t\">EDIT</td><td class=\"t\">REPORT.TXT</td><td class=\"n\">2</td>"
      "<td class=\"n\">0:10:00.00</td><td class=\"n\">75.000%</td></tr>\n",
      "<tr class=\"total\"><td colspan=\"3\">Total time</td><td class=\"n\">0:13:20.00</td>"
      "<td></td></tr>\n</tfoot>\n</table>\n<p class=\"note\">Report starts on 2026-03-05 and "
      "ends on 2026-03-06.</p>\n",
      // /DT
      "<tbody>\n<tr><th colspan=\"5\">2026-03-05, Thursday</th></tr>\n"
      "<tr><td class=\"t\">EDIT</td><td class=\"t\">REPORT.TXT</td><td class=\"n\">1</td>"
      "<td class=\"n\">0:06:40.00</td><td class=\"n\">66.667%</td></tr>\n",
      "<tr class=\"total\"><td colspan=\"3\">Total usage</td><td class=\"n\">0:10:00.00</td>"
      "<td></td></tr>\n</tbody>\n<tbody>\n<tr><th colspan=\"5\">2026-03-06, Friday</th></tr>\n",
      // /OP and /DP
      "<tr><td class=\"t\">CALC</td><td class=\"n\">1</td><td class=\"n\">0:03:20.00</td>"
      "<td class=\"n\">25.000%</td></tr>\n",
      "<tr><td class=\"t\">CALC</td><td class=\"n\">1</td><td class=\"n\">0:03:20.00</td>"
      "<td class=\"n\">33.333%</td></tr>\n",
      // /SY
      "<tr><td>2026-03-05, Thursday</td><td class=\"n\">8:30:00.00</td></tr>\n"
      "<tr><td>2026-03-06, Friday</td><td class=\"n\">1:00:00.00</td></tr>\n</tbody>\n"
      "<tfoot>\n<tr class=\"total\"><td>Total system usage</td><td class=\"n\">9:30:00.00</td>"
      "</tr>\n",
  };
  for (const char* row : rows) EXPECT_TRUE(holds(page, row)) << row;
}

TEST(html_output, log_text_is_shown_inert_valid_and_escaped) {
  const std::string page = awkward_page();
  EXPECT_TRUE(holds(page, "<h1>Runs of &lt;&quot;we&quot;&gt;</h1>"));
  EXPECT_TRUE(holds(page,
                    "<td class=\"t\">we,ird &quot;name&quot;</td><td class=\"t\">a b  [31m "
                    "\xef\xbf\xbd    caf\xc3\xa9 &lt;&amp;&gt;&#39;</td>"));
  EXPECT_TRUE(holds(page, "<td class=\"n\">0:00:-30.00</td><td class=\"n\">-50.000%</td>"));
  // A negative time draws no bar: SVG forbids a negative width or height.
  EXPECT_FALSE(holds(page, "width=\"-"));
  EXPECT_FALSE(holds(page, "height=\"-"));
  for (const char c : page) {
    const auto byte = static_cast<unsigned char>(c);
    ASSERT_TRUE(byte >= 0x20 || c == '\n') << "control byte " << static_cast<int>(byte);
  }
}

TEST(html_output, reports_without_runs_say_so) {
  captured_file file;
  html_output out(file.get(), "Nothing");
  out.report_start(report_kind::overall_programs);
  out.overall_end(report_kind::overall_programs, 0.0, false, 0, 0);
  out.report_start(report_kind::daily_programs);
  out.report_end(report_kind::daily_programs);
  out.report_start(report_kind::system_usage);
  out.system_end(false, 0, 0.0, 0.0);
  out.finish();
  const std::string page = file.text();
  EXPECT_TRUE(holds(page,
                    "<p class=\"note\">No runs.</p>\n</section>\n<section>\n"
                    "<h2>Daily program usage</h2>"));
  EXPECT_TRUE(holds(page, "</table>\n<p class=\"note\">No runs.</p>\n</section>\n"));
  EXPECT_TRUE(holds(page, "<p class=\"note\">No intervals.</p>\n</section>\n"));
  EXPECT_TRUE(holds(page, ">no runs</text>"));
}

TEST(html_output, long_labels_are_cut_in_charts_at_a_character) {
  const std::string label = std::string(43, 'x') + "\xc3\xa9\xc3\xa9 and more";
  const std::string chart = horizontal_bar_chart("T", {{label, 10.0}});
  EXPECT_TRUE(holds(chart, ">" + std::string(43, 'x') + "\xc3\xa9\xe2\x80\xa6</text>"));
}

#ifndef _WIN32
// The tools that read the output back run on POSIX hosts only.

// Python's XML parser reads the whole page, so every chart in it is well-formed XML too;
// each chart has its title, a bar or segment per amount, and the labels as text.
TEST(html_output, the_page_and_its_svg_charts_parse_as_xml) {
  if (!tool_available(python_path)) GTEST_SKIP() << "python3 is not installed";
  const temp_dir dir;
  const std::string sample = dir.write("sample.html", sample_page());
  const std::string awkward = dir.write("awkward.html", awkward_page());
  const std::string script = dir.write("check.py", R"(import sys, xml.etree.ElementTree as ET
svg = "{http://www.w3.org/2000/svg}"
for path in sys.argv[1:]:
    page = ET.parse(path).getroot()
    for chart in page.iter(svg + "svg"):
        ET.fromstring(ET.tostring(chart))
        rects = [r for r in chart.iter(svg + "rect") if r.find(svg + "title") is not None]
        texts = [t.text for t in chart.iter(svg + "text") if t.text]
        print(chart.find(svg + "title").text, len(rects), "|", texts[-1])
        print(*[ascii(t) for t in texts if "ird" in t])
)");
  const process_result result = run_process(python_path, {script, sample, awkward});
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out,
            "Tasks with the most time 2 | 0:03:20.00\n\n"
            "Time by task per day 3 | EDIT report.txt\n\n"
            "Programs with the most time 2 | 0:03:20.00\n\n"
            "Time by program per day 3 | CALC\n\n"
            "System on-time per day 2 | 2026-03-06\n\n"
            "Time by task per day 1 | CLOCK back\n"
            "'we,ird \"name\" a b  [31m \\ufffd    caf\\xe9 <&>\\''\n"
            "Tasks with the most time 2 | 0:00:-30.00\n"
            "'we,ird \"name\" a b  [31m \\ufffd    caf\\xe9 <&>\\''\n");
  EXPECT_EQ(result.err, "");
}

#endif

}  // namespace
