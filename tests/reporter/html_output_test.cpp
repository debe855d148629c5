/*
 * Drives html_output with the calls a report run makes and looks for exact pieces of markup in the
 * finished page. Small drivers build the pages: a sample, awkward text, many days, or one day with
 * many rows. Several tests make the same page in two ways, with the latest day told ahead or not,
 * or with parts recorded apart and replayed, and require equal bytes. A page is read from its
 * captured_file after finish, and the calls must keep their order: report_start, the days with
 * their entries, then the end of the report.
 */
#include "reporter/output/html_output.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "reporter/export_test_tools.h"
#include "reporter/output/html_recording.h"
#include "reporter/output/svg_chart.h"

namespace {

// No finish is seen here because drive_sample_reports ends with it. The file is declared before
// the output, so it is closed after the output is destroyed.
std::string sample_page() {
  captured_file file;
  html_output out(file.get(), report_period{});
  drive_sample_reports(out);
  return file.text();
}

// The sample with a report whose entries hold awkward bytes and negative time.
std::string awkward_page() {
  captured_file file;
  html_output out(file.get(), report_period{});
  out.report_start(report_kind::daily_tasks);
  out.day_start(report_kind::daily_tasks, sample_day_1());
  // The 90 s and the -30 s below add up to a total of 60 s, which is why the shares are 150% and
  // -50%. The daily report comes before the overall one here, and the XML test lists its charts in
  // that order.
  out.entry(report_kind::daily_tasks,
            {awkward_name(), awkward_arguments(), 2, whole_seconds(90), 150.0, {}});
  out.entry(report_kind::daily_tasks, {"CLOCK", "back", 1, whole_seconds(-30), -50.0, {}});
  out.day_end(report_kind::daily_tasks, sample_day_1(), whole_seconds(60));
  out.report_end(report_kind::daily_tasks);
  out.report_start(report_kind::overall_tasks);
  out.entry(report_kind::overall_tasks,
            {awkward_name(), awkward_arguments(), 2, whole_seconds(90), 150.0, {}});
  out.entry(report_kind::overall_tasks, {"CLOCK", "back", 1, whole_seconds(-30), -50.0, {}});
  out.overall_end(report_kind::overall_tasks, whole_seconds(60), true, sample_day_1(),
                  sample_day_1());
  out.finish();
  return file.text();
}

bool holds(const std::string& page, const std::string& piece) {
  return page.find(piece) != std::string::npos;
}

TEST(html_output, writes_a_section_with_chart_and_table_for_each_report_in_order) {
  const std::string page = sample_page();
  // rfind from position 0 can match at the very start alone, so this checks how the page begins
  // without searching the rest.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n", 0), 0u);
  EXPECT_TRUE(holds(page, "<title>Usage 2026-03-05 to 2026-03-06</title>"));
  EXPECT_TRUE(holds(page,
                    "<h1>Usage 2026-03-05 to 2026-03-06</h1>\n<nav aria-label=\"Contents\">\n<ul>\n"
                    "<li><a href=\"#total-tasks\">Total task usage</a></li>\n"
                    "<li><a href=\"#daily-tasks\">Daily task usage</a></li>\n"
                    "<li><a href=\"#total-programs\">Total program usage</a></li>\n"
                    "<li><a href=\"#daily-programs\">Daily program usage</a></li>\n"
                    "<li><a href=\"#system-usage\">System usage totals</a></li>\n"
                    "</ul>\n</nav>\n<section id=\"total-tasks\">\n"));
  std::size_t at = 0;
  for (const char* title : {"Total task usage", "Daily task usage", "Total program usage",
                            "Daily program usage", "System usage totals"}) {
    // Each search starts at the heading found before, so a section out of order is not found. The
    // "<svg " at the end of the piece also requires the chart to follow its heading directly.
    const std::size_t found = page.find(std::string("<h2>") + title + "</h2>\n<svg ", at);
    ASSERT_NE(found, std::string::npos) << title;
    at = found;
  }
  // Each table says in what order it lists its rows.
  for (const char* caption :
       {"Sorted by program name, then arguments, ignoring case",
        "Days in the order of the log; each day's tasks in the order of their first run",
        "Sorted by program name, ignoring case",
        "Days in the order of the log; each day's programs by name, ignoring case",
        "Days in the order of the system log"}) {
    EXPECT_TRUE(holds(page, std::string("<table>\n<caption>") + caption + "</caption>\n<thead>"))
        << caption;
  }
  // The last 27 characters are exactly the three closing tags with their line ends; nothing may
  // follow them.
  EXPECT_EQ(page.substr(page.size() - 27), "</section>\n</body>\n</html>\n");
  // No file, font or script from elsewhere.
  EXPECT_FALSE(holds(page, "<script"));
  EXPECT_FALSE(holds(page, "<link"));
  EXPECT_FALSE(holds(page, "url("));
  // Matches links that begin with "h", such as http addresses, and lets the "#" links of the
  // contents list pass.
  EXPECT_FALSE(holds(page, "href=\"h"));
}

// The heading names the period's bounds where both are set, else the first and last day
// that the reports show, whichever report shows them.
TEST(html_output, the_heading_names_the_first_and_last_day) {
  // Returns the text between the h1 tags, the 4 being the length of "<h1>". The driver is a
  // parameter, so one period can be tried with runs, without runs and with system days alone.
  const auto page_of = [](const report_period& period, const auto& drive) {
    captured_file file;
    html_output out(file.get(), period);
    drive(out);
    out.finish();
    const std::string page = file.text();
    const std::size_t start = page.find("<h1>");
    return page.substr(start + 4, page.find("</h1>") - start - 4);
  };
  const auto sample = [](report_output& out) { drive_sample_reports(out); };
  // The false says that there is no first or last day, so the two zeros after it must not turn up
  // as dates.
  const auto no_run = [](report_output& out) {
    out.report_start(report_kind::overall_programs);
    out.overall_end(report_kind::overall_programs, whole_seconds(0), false, 0, 0);
  };
  // A day before 1900 has a wrapped day number, and comes first all the same.
  const auto days_apart = [](report_output& out) {
    out.report_start(report_kind::daily_programs);
    // The latest day comes first, then the earliest, then 2 January 1988. Taking the first and
    // last call, or comparing the unsigned day numbers, would give a wrong heading.
    for (const std::uint32_t day :
         {day_number(3, 6, 126), day_number(12, 31, -1), day_number(1, 2, 88)}) {
      out.day_start(report_kind::daily_programs, day);
      out.day_end(report_kind::daily_programs, day, whole_seconds(0));
    }
    out.report_end(report_kind::daily_programs);
  };
  const auto system_only = [](report_output& out) {
    out.report_start(report_kind::system_usage);
    out.system_day(day_number(12, 22, 126), whole_seconds(60));
    // The last day, 24 December, comes with system_end and has no system_day call, so the heading
    // must take days from both.
    out.system_end(true, day_number(12, 24, 126), whole_seconds(60), whole_seconds(120));
  };
  const civil_date since{2026, 3, 1};
  const civil_date until{2026, 3, 31};
  // Two bounds win over the days shown, and equal bounds give a single date. One bound alone gives
  // way to the days shown, and is used, as "from" or "up to", when no day is shown.
  EXPECT_EQ(page_of({since, until}, sample), "Usage 2026-03-01 to 2026-03-31");
  EXPECT_EQ(page_of({since, since}, sample), "Usage 2026-03-01");
  EXPECT_EQ(page_of({since, std::nullopt}, sample), "Usage 2026-03-05 to 2026-03-06");
  EXPECT_EQ(page_of({std::nullopt, until}, sample), "Usage 2026-03-05 to 2026-03-06");
  EXPECT_EQ(page_of({}, days_apart), "Usage 1899-12-31 to 2026-03-06");
  EXPECT_EQ(page_of({}, system_only), "Usage 2026-12-22 to 2026-12-24");
  EXPECT_EQ(page_of({}, no_run), "Usage all dates");
  EXPECT_EQ(page_of({since, std::nullopt}, no_run), "Usage from 2026-03-01");
  EXPECT_EQ(page_of({std::nullopt, until}, no_run), "Usage up to 2026-03-31");
  EXPECT_EQ(page_of({since, until}, no_run), "Usage 2026-03-01 to 2026-03-31");
}

TEST(html_output, tables_show_the_numbers_as_the_text_reports_print_them) {
  const std::string page = sample_page();
  // The CPU cell holds user and system time together: 12.34 s and 0.56 s make 0:00:12.90. Facts
  // that are not known leave their cells empty. The share of the first day is 400 s of 600 s,
  // 66.667%, and the overall total is 600 s and 200 s, 0:13:20.00.
  const char* const rows[] = {
      // /OT
      "<tr><td class=\"t\">EDIT</td><td class=\"t\">REPORT.TXT</td><td class=\"n\">2</td>"
      "<td class=\"n\">0:10:00.00</td><td class=\"n\">0:00:12.90</td><td class=\"n\">1</td>"
      "<td class=\"n\">8192 KiB</td><td class=\"n\">75.000%</td></tr>\n",
      "<tr class=\"total\"><td colspan=\"3\">Total time</td><td class=\"n\">0:13:20.00</td>"
      "<td></td><td></td><td></td><td></td></tr>\n</tfoot>\n</table>\n<p class=\"note\">Report "
      "starts on 2026-03-05 and "
      "ends on 2026-03-06.</p>\n",
      // /DT
      "<tbody>\n<tr><th colspan=\"8\">2026-03-05, Thursday</th></tr>\n"
      "<tr><td class=\"t\">EDIT</td><td class=\"t\">REPORT.TXT</td><td class=\"n\">1</td>"
      "<td class=\"n\">0:06:40.00</td><td class=\"n\"></td><td class=\"n\"></td><td "
      "class=\"n\"></td><td class=\"n\">66.667%</td></tr>\n",
      "<tr class=\"total\"><td colspan=\"3\">Total usage</td><td class=\"n\">0:10:00.00</td>"
      "<td></td><td></td><td></td><td></td></tr>\n</tbody>\n<tbody>\n<tr><th "
      "colspan=\"8\">2026-03-06, Friday</th></tr>\n",
      // /OP and /DP
      "<tr><td class=\"t\">CALC</td><td class=\"n\">1</td><td class=\"n\">0:03:20.00</td>"
      "<td class=\"n\"></td><td class=\"n\"></td><td class=\"n\"></td><td "
      "class=\"n\">25.000%</td></tr>\n",
      "<tr><td class=\"t\">CALC</td><td class=\"n\">1</td><td class=\"n\">0:03:20.00</td>"
      "<td class=\"n\"></td><td class=\"n\"></td><td class=\"n\"></td><td "
      "class=\"n\">33.333%</td></tr>\n",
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
  // The carriage return and the escape byte before "[31m" turn into one space each, and the rest
  // of the escape sequence stays as harmless text. The byte ff becomes U+FFFD, and the two bytes
  // of the C1 control give two of the four spaces before "caf".
  EXPECT_TRUE(holds(page,
                    "<td class=\"t\">we,ird &quot;name&quot;</td><td class=\"t\">a b  [31m "
                    "\xef\xbf\xbd    caf\xc3\xa9 &lt;&amp;&gt;&#39;</td>"));
  EXPECT_TRUE(holds(page,
                    "<td class=\"n\">0:00:-30.00</td><td class=\"n\"></td><td class=\"n\"></td>"
                    "<td class=\"n\"></td><td class=\"n\">-50.000%</td>"));
  // A negative time draws no bar: SVG forbids a negative width or height.
  EXPECT_FALSE(holds(page, "width=\"-"));
  EXPECT_FALSE(holds(page, "height=\"-"));
  for (const char c : page) {
    // Bytes of UTF-8 text above 0x7f would be negative in a signed char and fail the comparison
    // with 0x20, so they are compared as unsigned.
    const auto byte = static_cast<unsigned char>(c);
    ASSERT_TRUE(byte >= 0x20 || c == '\n') << "control byte " << static_cast<int>(byte);
  }
}

// Each kind of report has its own way of being empty: an overall end without days, a daily report
// with no day between start and end, and a system end without days. The chart, too, carries a text
// in place of bars.
TEST(html_output, reports_without_runs_say_so) {
  captured_file file;
  html_output out(file.get(), report_period{});
  out.report_start(report_kind::overall_programs);
  out.overall_end(report_kind::overall_programs, whole_seconds(0), false, 0, 0);
  out.report_start(report_kind::daily_programs);
  out.report_end(report_kind::daily_programs);
  out.report_start(report_kind::system_usage);
  out.system_end(false, 0, hundredths{}, hundredths{});
  out.finish();
  const std::string page = file.text();
  EXPECT_TRUE(holds(page,
                    "<p class=\"note\">No runs.</p>\n</section>\n<section id=\"daily-programs\">\n"
                    "<h2>Daily program usage</h2>"));
  EXPECT_TRUE(holds(page, "</table>\n<p class=\"note\">No runs.</p>\n</section>\n"));
  EXPECT_TRUE(holds(page, "<p class=\"note\">No intervals.</p>\n</section>\n"));
  EXPECT_TRUE(holds(page, ">no runs</text>"));
}

TEST(html_output, long_labels_are_cut_in_charts_at_a_character) {
  // The cut falls between the two accented letters, each two bytes long. The first stays whole and
  // is followed by the ellipsis e2 80 a6; a cut inside a letter would leave a lone c3, which is no
  // valid UTF-8.
  const std::string label = std::string(43, 'x') + "\xc3\xa9\xc3\xa9 and more";
  const std::string chart = horizontal_bar_chart("T", {{label, whole_seconds(10)}});
  EXPECT_TRUE(holds(chart, ">" + std::string(43, 'x') + "\xc3\xa9\xe2\x80\xa6</text>"));
}

// The day number of a days_from_civil count.
std::uint32_t day_at(std::int64_t days) {
  // The tests count days as plain integers, so that last - 365 works across months and years, and
  // turn them into the reports' day numbers here. The year goes in as an offset from 1900.
  const civil_date date = civil_from_days(days);
  return day_number(static_cast<std::int16_t>(date.month), static_cast<std::int16_t>(date.day),
                    static_cast<std::int16_t>(date.year - 1900));
}

// A daily task report of one run of "cc" a day on the days given, and the page of it.
std::string page_of_days(const std::vector<std::int64_t>& days) {
  captured_file file;
  html_output out(file.get(), report_period{});
  out.report_start(report_kind::daily_tasks);
  for (const std::int64_t days_count : days) {
    const std::uint32_t day = day_at(days_count);
    out.day_start(report_kind::daily_tasks, day);
    // One run of 60 s a day makes a month easy to foresee: n days give n runs and n minutes, and
    // the single task has 100% of its block.
    out.entry(report_kind::daily_tasks, {"cc", "x.c", 1, whole_seconds(60), 100.0, {}});
    out.day_end(report_kind::daily_tasks, day, whole_seconds(60));
  }
  out.report_end(report_kind::daily_tasks);
  out.finish();
  return file.text();
}

std::size_t count_of(const std::string& page, const std::string& piece) {
  std::size_t count = 0;
  // Going on one character after each match counts matches that overlap as well.
  for (std::size_t at = page.find(piece); at != std::string::npos; at = page.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

TEST(html_output, the_latest_366_days_are_shown_day_by_day_and_the_days_before_per_month) {
  const std::int64_t last = days_from_civil(2026, 12, 31);
  const std::string month_sentence =
      "The 366 days up to 2026-12-31 are shown day by day, the days before them per month.";
  // 366 days: all of them day by day, and no sentence.
  std::vector<std::int64_t> days;
  // Both ends are included, so last - 365 to last are 366 days, from 2025-12-31 to 2026-12-31.
  for (std::int64_t d = last - 365; d <= last; ++d) days.push_back(d);
  std::string page = page_of_days(days);
  EXPECT_EQ(count_of(page, "<th colspan=\"8\">"), 366u);
  EXPECT_FALSE(holds(page, "<p class=\"note\">"));

  // Two days more and the days of 2025-11 before them: the day before the 366 goes into its
  // month, and each earlier month is one block with the sum of its days.
  days.insert(days.begin(), last - 366);
  // Each day is put in front of the list, so counting down from 30 November leaves the days in
  // ascending order.
  for (std::int64_t d = days_from_civil(2025, 11, 30); d >= days_from_civil(2025, 11, 1); --d) {
    days.insert(days.begin(), d);
  }
  page = page_of_days(days);
  // 366 day blocks and two month blocks, November and December 2025. December holds one day, the
  // 30th, since the 31st is the first of the 366 and keeps a block of its own.
  EXPECT_EQ(count_of(page, "<th colspan=\"8\">"), 368u);
  EXPECT_TRUE(holds(page, "<p class=\"note\">" + month_sentence + "</p>\n<table>"));
  EXPECT_TRUE(
      holds(page,
            "<tbody>\n<tr><th colspan=\"8\">2025-11, November</th></tr>\n"
            "<tr><td class=\"t\">cc</td><td class=\"t\">x.c</td><td class=\"n\">30</td>"
            "<td class=\"n\">0:30:00.00</td><td class=\"n\"></td><td class=\"n\"></td><td "
            "class=\"n\"></td><td class=\"n\">100.000%</td></tr>\n"
            "<tr class=\"total\"><td colspan=\"3\">Total usage</td>"
            "<td class=\"n\">0:30:00.00</td><td></td><td></td><td></td><td></td></tr>\n</tbody>\n"
            "<tbody>\n<tr><th colspan=\"8\">2025-12, December</th></tr>\n"));
  EXPECT_TRUE(
      holds(page,
            "<td class=\"n\">1</td><td class=\"n\">0:01:00.00</td>"
            "<td class=\"n\"></td><td class=\"n\"></td><td class=\"n\"></td><td "
            "class=\"n\">100.000%</td></tr>\n<tr class=\"total\">"
            "<td colspan=\"3\">Total usage</td><td class=\"n\">0:01:00.00</td>"
            "<td></td><td></td><td></td><td></td></tr>\n</tbody>\n<tbody>\n<tr><th colspan=\"8\">"
            "2025-12-31, Wednesday</th></tr>"));
  // A date followed by a comma is the heading of a day block, which the 30th must not have.
  EXPECT_FALSE(holds(page, "2025-12-30, "));

  // Days from before the latest 366 among them keep their place, as month blocks.
  days = {last - 2, last - 3000, last - 366, last - 1, last};
  page = page_of_days(days);
  // 3000 days before 2026-12-31 fall in October 2018. That day was logged between the 29th and the
  // 30th of December 2026, and its month block has to stand there rather than at the front of the
  // table.
  const std::size_t old_month = page.find(">2018-10, October</th>");
  ASSERT_NE(old_month, std::string::npos) << page;
  EXPECT_LT(page.find(">2026-12-29, Tuesday</th>"), old_month);
  EXPECT_GT(page.find(">2026-12-30, Wednesday</th>"), old_month);
  EXPECT_TRUE(holds(page, ">2025-12, December</th>"));
  EXPECT_FALSE(holds(page, "2025-12-30, "));
  EXPECT_TRUE(holds(page, month_sentence));
}

// The page of day blocks of generated tasks, with the latest day told ahead or not: each
// day has `rows` tasks of a few programs, names that differ in case, so that the days of a
// month meet under the match key, and times that vary from day to day.
std::string page_of_generated_days(const std::vector<std::int64_t>& days, int rows, row_order order,
                                   bool latest_told) {
  captured_file file;
  // The second parameter, an empty period, puts no bounds on the heading; the order decides how
  // rows are sorted and how many are kept.
  html_output out(file.get(), report_period{}, order);
  out.report_start(report_kind::daily_tasks);
  if (latest_told) {
    std::int64_t latest = days.front();
    // The days may go backwards, so the latest is searched for and not taken from the end of the
    // list. It has to be told before the first day begins, since blocks may be settled from then
    // on.
    for (const std::int64_t d : days) latest = std::max(latest, d);
    out.latest_day_known(report_kind::daily_tasks, day_at(latest));
  }
  std::vector<std::string> programs;
  std::vector<std::string> arguments;
  for (int i = 0; i < rows; ++i) {
    programs.push_back(i % 3 == 0 ? "CC" : i % 3 == 1 ? "cc" : "ed");
    // File names repeat within a day. With 30 rows the numbers run modulo 16, so row 0 is CC
    // file0.c and row 16 is cc file0.c (112 modulo 16 is 0): two rows of a day that are one task
    // under the match key.
    arguments.push_back("file" + std::to_string((i * 7) % (rows / 2 + 1)) + ".c");
  }
  // The seed is fixed, so the two pages to be compared are made from the same times.
  std::uint64_t seed = 1988;
  for (const std::int64_t days_count : days) {
    const std::uint32_t day = day_at(days_count);
    out.day_start(report_kind::daily_tasks, day);
    std::vector<std::int64_t> seconds;
    std::int64_t total = 0;
    for (int i = 0; i < rows; ++i) {
      // The product wraps modulo 2^64, which is well defined for unsigned numbers. The time is
      // taken from the high bits, since the low bits of such a generator repeat after short
      // periods.
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      seconds.push_back(static_cast<std::int64_t>((seed >> 33) % 5000));
      total += seconds.back();
    }
    // The entries need their share of the day's total, so the times are all drawn in the loop
    // above before the first entry is written.
    for (int i = 0; i < rows; ++i) {
      const auto at = static_cast<std::size_t>(i);
      // Run facts for some rows, so that they too go through the blocks held.
      run_costs costs;
      // The divisors 2, 3, 5 and 4 differ, so rows carry many mixtures of known and unknown facts.
      // Some amounts are set without being marked known, and these have to survive being held as
      // well.
      costs.failures = static_cast<std::uint32_t>(i % 2);
      costs.failures_known = i % 3 != 0;
      costs.user_hundredths = seconds[at] * 30;
      costs.user_known = i % 5 != 0;
      costs.max_rss_kib = static_cast<std::uint64_t>(seconds[at]) * 7;
      costs.rss_known = i % 4 == 0;
      out.entry(
          report_kind::daily_tasks,
          {programs[at].c_str(), arguments[at].c_str(), 1 + static_cast<std::uint32_t>(i % 4),
           whole_seconds(seconds[at]),
           total == 0 ? 0.0 : static_cast<double>(seconds[at]) * 100.0 / static_cast<double>(total),
           costs});
    }
    out.day_end(report_kind::daily_tasks, day, whole_seconds(total));
  }
  out.report_end(report_kind::daily_tasks);
  out.finish();
  return file.text();
}

// A daily report whose latest day an earlier pass told settles each block as it ends; the
// page is the one that holding the latest blocks back gives, whatever the days' shape.
TEST(html_output, blocks_settled_as_they_end_give_the_page_of_blocks_held_back) {
  const std::int64_t last = days_from_civil(2026, 12, 31);
  // The end is not included: run_of(last - 365, last + 1) gives the 366 days up to last.
  auto run_of = [](std::int64_t first, std::int64_t end) {
    std::vector<std::int64_t> days;
    for (std::int64_t d = first; d < end; ++d) days.push_back(d);
    return days;
  };
  struct shape {
    const char* name;
    std::vector<std::int64_t> days;
    int rows;
    row_order order;
  };
  // 901 days in order, then 200 of them again, then one day about five and a half years back. The
  // days that return span the edge of the latest 366, so some of them go to months and some are
  // shown by day.
  std::vector<std::int64_t> back_and_forth = run_of(last - 900, last + 1);
  for (std::int64_t d = last - 500; d < last - 300; ++d) back_and_forth.push_back(d);
  back_and_forth.push_back(last - 2000);
  // Far more blocks among the latest days than there are days, as a clock set back again
  // and again gives them.
  std::vector<std::int64_t> again_and_again;
  // Three rounds of the latest 366 days make 1098 day blocks, with one older day after each round
  // that belongs in a month.
  for (int round = 0; round < 3; ++round) {
    for (std::int64_t d = last - 365; d <= last; ++d) again_and_again.push_back(d);
    again_and_again.push_back(last - 400 - round);
  }
  const std::vector<shape> shapes = {
      {"366 days", run_of(last - 365, last + 1), 30, {row_sort::time, 0}},
      {"367 days", run_of(last - 366, last + 1), 30, {row_sort::time, 0}},
      {"three years, many rows", run_of(last - 1100, last + 1), 100, {row_sort::time, 0}},
      {"three years, --top 5", run_of(last - 1100, last + 1), 40, {row_sort::time, 5}},
      {"sorted by runs", run_of(last - 800, last + 1), 30, {row_sort::runs, 0}},
      {"in the log's order", run_of(last - 800, last + 1), 30, {row_sort::classic, 0}},
      {"dates that come back", back_and_forth, 30, {row_sort::time, 0}},
      {"the latest days again and again", again_and_again, 30, {row_sort::time, 0}},
  };
  for (const shape& s : shapes) {
    SCOPED_TRACE(s.name);
    const std::string held = page_of_generated_days(s.days, s.rows, s.order, false);
    const std::string settled = page_of_generated_days(s.days, s.rows, s.order, true);
    // A plain comparison is used because EXPECT_EQ would print both pages in full on failure. The
    // check after it makes sure that the two pages are not equal merely for want of a table.
    EXPECT_TRUE(held == settled);
    EXPECT_TRUE(holds(held, "<tbody>"));
  }
}

// A day of `count` tasks t00, t01, ... whose whole seconds are given by `seconds_of`.
template <typename seconds_function>
std::string page_of_one_day(int count, seconds_function seconds_of) {
  captured_file file;
  html_output out(file.get(), report_period{});
  out.report_start(report_kind::daily_tasks);
  out.day_start(report_kind::daily_tasks, sample_day_1());
  std::vector<std::string> names;
  int total = 0;
  // The shares of the rows need the total, so seconds_of is called for each task before any entry
  // is written; it must give the same answer when called again.
  for (int i = 0; i < count; ++i) total += seconds_of(i);
  for (int i = 0; i < count; ++i) {
    char name[16];
    // Two digits give names of equal length, t00 to t29, so that ">t02</td>" can match one task
    // alone.
    std::snprintf(name, sizeof name, "t%02d", i);
    names.emplace_back(name);
  }
  for (int i = 0; i < count; ++i) {
    out.entry(report_kind::daily_tasks, {names[static_cast<std::size_t>(i)].c_str(),
                                         "",
                                         2,
                                         whole_seconds(seconds_of(i)),
                                         seconds_of(i) * 100.0 / total,
                                         {}});
  }
  out.day_end(report_kind::daily_tasks, sample_day_1(), whole_seconds(total));
  out.report_end(report_kind::daily_tasks);
  out.finish();
  return file.text();
}

TEST(html_output, a_block_lists_its_25_largest_rows_in_their_place_and_other_for_the_rest) {
  // 30 tasks of 1 to 30 minutes, the longest first: t00 to t24 stay, t25 to t29 (15 minutes
  // in all, 5 runs of 2) make "other"; equal times keep the first ones.
  std::string page = page_of_one_day(30, [](int i) { return 60 * (30 - i); });
  // The total is 60 s times 465, or 27900 s. The last row kept, t24, has 360 s, which is 1.290%;
  // the five left out have 300, 240, 180, 120 and 60 s, together 900 s or 3.226%.
  EXPECT_TRUE(holds(page, ">t24</td>"));
  EXPECT_FALSE(holds(page, ">t25</td>"));
  EXPECT_TRUE(holds(page,
                    "<td class=\"n\">1.290%</td></tr>\n<tr class=\"other\"><td class=\"t\">"
                    "other (5 tasks)</td><td class=\"t\"></td><td class=\"n\">10</td>"
                    "<td class=\"n\">0:15:00.00</td><td class=\"n\"></td><td class=\"n\"></td><td "
                    "class=\"n\"></td><td class=\"n\">3.226%</td></tr>\n"
                    "<tr class=\"total\">"))
      << page;
  EXPECT_TRUE(holds(page,
                    "Each day or month lists its 25 largest rows by time and one row "
                    "&quot;other&quot; for the rest."));

  // The largest rows keep the order the report gave them, wherever they stand.
  page = page_of_one_day(30, [](int i) { return i % 2 == 0 ? 10 : 100 + i; });
  // The 15 odd tasks have more than 100 s and the 15 even ones 10 s each. The 25 rows kept are all
  // the odd ones and the first ten even ones, t00 to t18, which leaves out t20 to t28. Printing
  // them by size would put t29 before t02.
  EXPECT_LT(page.find(">t01</td>"), page.find(">t02</td>"));
  EXPECT_LT(page.find(">t02</td>"), page.find(">t29</td>"));
  EXPECT_EQ(count_of(page, "<tr><td class=\"t\">t"), 25u);
  EXPECT_TRUE(holds(page, ">t18</td>"));
  for (const char* left_out : {">t20</td>", ">t22</td>", ">t28</td>"}) {
    EXPECT_FALSE(holds(page, left_out)) << left_out;
  }

  // With 26 rows, "other" would hold one: the row is shown itself.
  page = page_of_one_day(26, [](int i) { return 1 + i; });
  // A row "other" would save no space here, so the limit of 25 comes into play from 27 rows on.
  EXPECT_EQ(count_of(page, "<tr><td class=\"t\">t"), 26u);
  EXPECT_FALSE(holds(page, "<tr class=\"other\">"));
}

TEST(html_output, the_days_of_a_month_meet_under_the_table_match_key) {
  // EDIT and edit with arguments that agree in their first ten characters are one task, as
  // the task table counts them, shown as the first day wrote it; the program report lists
  // a month's programs in the order of their names.
  captured_file file;
  html_output out(file.get(), report_period{});
  const std::uint32_t first = day_at(days_from_civil(2024, 3, 4));
  const std::uint32_t second = day_at(days_from_civil(2024, 3, 5));
  // This day moves the latest 366 days past March 2024, so that the two days before it are put
  // together in one month block.
  const std::uint32_t last = day_at(days_from_civil(2026, 1, 1));
  out.report_start(report_kind::daily_tasks);
  out.day_start(report_kind::daily_tasks, first);
  out.entry(report_kind::daily_tasks, {"EDIT", "chapter-01.txt", 1, whole_seconds(30), 100.0, {}});
  out.day_end(report_kind::daily_tasks, first, whole_seconds(30));
  out.day_start(report_kind::daily_tasks, second);
  // "chapter-01" is exactly ten characters long, so the different endings do not count, while
  // chapter-02 differs in the tenth character. The month adds 30 s and 60 s for the first task, 90
  // s of 120 s: its 75% comes from the sums, not from the shares of the days.
  out.entry(report_kind::daily_tasks, {"edit", "CHAPTER-01.tex", 2, whole_seconds(60), 66.667, {}});
  out.entry(report_kind::daily_tasks, {"edit", "chapter-02.txt", 1, whole_seconds(30), 33.333, {}});
  out.day_end(report_kind::daily_tasks, second, whole_seconds(90));
  out.day_start(report_kind::daily_tasks, last);
  out.entry(report_kind::daily_tasks, {"cc", "", 1, whole_seconds(1), 100.0, {}});
  out.day_end(report_kind::daily_tasks, last, whole_seconds(1));
  out.report_end(report_kind::daily_tasks);
  out.report_start(report_kind::daily_programs);
  // vi is logged on the first day and awk on the second, so a block that merely kept the order of
  // arrival would list vi first. The month expects awk before it, with 10 s of 20 s each. The
  // program table has no column for arguments, hence 7 columns and not 8.
  for (const std::uint32_t day : {first, second, last}) {
    out.day_start(report_kind::daily_programs, day);
    out.entry(report_kind::daily_programs, {day == first    ? "vi"
                                            : day == second ? "awk"
                                                            : "cc",
                                            nullptr,
                                            1,
                                            whole_seconds(10),
                                            100.0,
                                            {}});
    out.day_end(report_kind::daily_programs, day, whole_seconds(10));
  }
  out.report_end(report_kind::daily_programs);
  out.finish();
  const std::string page = file.text();
  EXPECT_TRUE(holds(page,
                    "<tr><th colspan=\"8\">2024-03, March</th></tr>\n"
                    "<tr><td class=\"t\">EDIT</td><td class=\"t\">chapter-01.txt</td>"
                    "<td class=\"n\">3</td><td class=\"n\">0:01:30.00</td>"
                    "<td class=\"n\"></td><td class=\"n\"></td><td class=\"n\"></td><td "
                    "class=\"n\">75.000%</td></tr>\n"
                    "<tr><td class=\"t\">edit</td><td class=\"t\">chapter-02.txt</td>"
                    "<td class=\"n\">1</td><td class=\"n\">0:00:30.00</td>"
                    "<td class=\"n\"></td><td class=\"n\"></td><td class=\"n\"></td><td "
                    "class=\"n\">25.000%</td></tr>\n<tr class=\"total\"><td colspan=\"3\">"
                    "Total usage</td><td class=\"n\">0:02:00.00</td>"))
      << page;
  EXPECT_TRUE(holds(page,
                    "<tr><th colspan=\"7\">2024-03, March</th></tr>\n"
                    "<tr><td class=\"t\">awk</td><td class=\"n\">1</td>"
                    "<td class=\"n\">0:00:10.00</td><td class=\"n\"></td><td class=\"n\"></td><td "
                    "class=\"n\"></td><td class=\"n\">50.000%</td></tr>\n"
                    "<tr><td class=\"t\">vi</td>"));
}

// A daily program report's page: the blocks that `early_days` writes, then a block of
// 1 January 2026, which puts the days of 2024 before the latest 366 and so into months.
std::string page_of_early_days(row_order order,
                               const std::function<void(html_output&)>& early_days) {
  captured_file file;
  html_output out(file.get(), report_period{}, order);
  const std::uint32_t last = day_at(days_from_civil(2026, 1, 1));
  out.report_start(report_kind::daily_programs);
  // The callback runs inside the open report, so it has to write whole blocks, from day_start to
  // day_end, and must not end the report itself.
  early_days(out);
  out.day_start(report_kind::daily_programs, last);
  out.entry(report_kind::daily_programs, {"cc", nullptr, 1, whole_seconds(1), 100.0, {}});
  out.day_end(report_kind::daily_programs, last, whole_seconds(1));
  out.report_end(report_kind::daily_programs);
  out.finish();
  return file.text();
}

TEST(html_output, a_month_block_sorts_its_merged_rows_and_cuts_them_at_the_top) {
  // Two days of March 2024 put together: a 40 s, b 50 s, c 30 s, by time b, a, c.
  const auto page_with = [](row_order order) {
    // b is logged first and a second, and a comes back on the second day, so neither the order of
    // arrival nor the order of one day gives the order expected for the month.
    return page_of_early_days(order, [](html_output& out) {
      const std::uint32_t first = day_at(days_from_civil(2024, 3, 4));
      const std::uint32_t second = day_at(days_from_civil(2024, 3, 5));
      out.day_start(report_kind::daily_programs, first);
      out.entry(report_kind::daily_programs, {"b", nullptr, 1, whole_seconds(50), 83.333, {}});
      out.entry(report_kind::daily_programs, {"a", nullptr, 1, whole_seconds(10), 16.667, {}});
      out.day_end(report_kind::daily_programs, first, whole_seconds(60));
      out.day_start(report_kind::daily_programs, second);
      out.entry(report_kind::daily_programs, {"a", nullptr, 2, whole_seconds(30), 50.0, {}});
      out.entry(report_kind::daily_programs, {"c", nullptr, 1, whole_seconds(30), 50.0, {}});
      out.day_end(report_kind::daily_programs, second, whole_seconds(60));
    });
  };
  const std::string month = "<tr><th colspan=\"7\">2024-03, March</th></tr>\n";
  const std::string by_time = page_with({row_sort::time, 0});
  EXPECT_TRUE(holds(by_time, month + "<tr><td class=\"t\">b</td>")) << by_time;
  EXPECT_LT(by_time.find(">b</td>"), by_time.find(">a</td>"));
  EXPECT_LT(by_time.find(">a</td>"), by_time.find(">c</td>"));
  // a has 1 and 2 runs on the two days, 3 together, and moves ahead of b, which leads by time.
  const std::string by_runs = page_with({row_sort::runs, 0});
  EXPECT_TRUE(holds(by_runs, month + "<tr><td class=\"t\">a</td><td class=\"n\">3</td>"));
  // The cut comes after the merge: b keeps 50 s of 120 s, 41.667%. The rest is a with 3 runs and
  // 40 s and c with 1 run and 30 s, which makes 4 runs, 70 s and 58.333%.
  const std::string top = page_with({row_sort::time, 1});
  EXPECT_TRUE(
      holds(top, month + "<tr><td class=\"t\">b</td><td class=\"n\">1</td>"
                         "<td class=\"n\">0:00:50.00</td><td class=\"n\"></td><td "
                         "class=\"n\"></td><td class=\"n\"></td><td class=\"n\">41.667%</td></tr>\n"
                         "<tr class=\"other\"><td class=\"t\">other (2 programs)</td>"
                         "<td class=\"n\">4</td><td class=\"n\">0:01:10.00</td>"
                         "<td class=\"n\"></td><td class=\"n\"></td><td class=\"n\"></td><td "
                         "class=\"n\">58.333%</td></tr>\n"))
      << top;
  EXPECT_TRUE(holds(top,
                    "<caption>Days in the order of the log; each day's programs by time, largest "
                    "first, ties by name; the first 1 and one row for the rest</caption>"));
}

// A long month shows the first 25 rows of its order, ties by name whatever their place, and
// sums the rest in that order too: user seconds that reach the bound of a sum give the same
// "other" row as the rows one after another.
TEST(html_output, a_long_month_block_keeps_the_order_of_ties_and_of_the_sums_left_out) {
  constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
  const auto page_with = [](const std::vector<std::int64_t>& user_of_rest) {
    return page_of_early_days({row_sort::time, 0}, [&](html_output& out) {
      const std::uint32_t march = day_at(days_from_civil(2024, 3, 4));
      out.day_start(report_kind::daily_programs, march);
      // p29 first and p00 last, each 60 s: by time and then by name, p00 to p24 are shown.
      for (int i = 29; i >= 0; --i) {
        char name[8];
        std::snprintf(name, sizeof name, "p%02d", i);
        run_costs costs;
        costs.user_known = true;
        // p25 to p29 take the five amounts in turn; the shown rows have a known time of zero. In
        // name order most and most stop at the bound, and 100 - most brings the sum back to 100
        // hundredths, 1 s. In the order of the log p29 would come first, and the sum would end at
        // the bound instead.
        if (i >= 25) costs.user_hundredths = user_of_rest[static_cast<std::size_t>(i - 25)];
        out.entry(report_kind::daily_programs, {name, nullptr, 1, whole_seconds(60), 3.333, costs});
      }
      out.day_end(report_kind::daily_programs, march, whole_seconds(1800));
    });
  };
  const std::string other =
      "<tr class=\"other\"><td class=\"t\">other (5 programs)</td>"
      "<td class=\"n\">5</td><td class=\"n\">0:05:00.00</td>"
      "<td class=\"n\">";
  // The sum stops at the bound and comes back from it: p25 to p29 give 1 s in their order.
  const std::string page = page_with({most, most, 0, 0, 100 - most});
  for (int i = 0; i < 25; ++i) {
    char shown[16];
    char next[16];
    std::snprintf(shown, sizeof shown, ">p%02d</td>", i);
    std::snprintf(next, sizeof next, ">p%02d</td>", i + 1);
    ASSERT_TRUE(holds(page, shown)) << shown;
    // The last pair compared is p23 and p24, because p25 is not in the page.
    if (i < 24) {
      EXPECT_LT(page.find(shown), page.find(next)) << shown;
    }
  }
  EXPECT_FALSE(holds(page, ">p25</td>"));
  EXPECT_TRUE(holds(page, other + "0:00:01.00</td>")) << page;
  // Sums that stay within the bound.
  EXPECT_TRUE(holds(page_with({100, 200, -50, 0, 0}), other + "0:00:02.50</td>"));
}

// Takes the run facts of the entries replayed, for the recording's round trip.
class costs_taken final : public report_output {
 public:
  // Plain rows and "other" rows go into the same list in the order replayed, so the test can tell
  // which call gave which facts by the place alone.
  std::vector<run_costs> costs;
  void report_start(report_kind) override {}
  void entry(report_kind, const report_entry& entry) override { costs.push_back(entry.costs); }
  void other_entry(report_kind, const report_entry& sum, std::uint32_t) override {
    costs.push_back(sum.costs);
  }
  void overall_end(report_kind, hundredths, bool, std::uint32_t, std::uint32_t) override {}
  void day_start(report_kind, std::uint32_t) override {}
  void day_end(report_kind, std::uint32_t, hundredths) override {}
  void report_end(report_kind) override {}
  void system_day(std::uint32_t, hundredths) override {}
  void system_end(bool, std::uint32_t, hundredths, hundredths) override {}
};

// The recording keeps only the run facts that are known or not zero; each comes back as it
// was, whichever of them a row has.
TEST(html_output, run_facts_recorded_come_back_as_they_were) {
  // The first case stays as constructed, with nothing set. It differs from the second by a single
  // flag, since the amounts of both are zero, so a recording that went by the amounts alone would
  // mix them up.
  std::vector<run_costs> cases(5);
  cases[1].failures_known = true;  // known, and none failed
  cases[2] = {3, -250, 12, 48000, true, true, true, true};
  // The ends of the 64-bit ranges, one signed and one unsigned, show that no amount is narrowed on
  // its way through the recording.
  cases[3] = {0,     std::numeric_limits<std::int64_t>::min(),
              0,     std::numeric_limits<std::uint64_t>::max(),
              false, true,
              false, true};
  cases[4] = {std::numeric_limits<std::uint32_t>::max(), 0, 7, 0, true, false, true, false};
  std::string recorded;
  html_recording recording(recorded);
  recording.report_start(report_kind::daily_tasks);
  recording.day_start(report_kind::daily_tasks, sample_day_1());
  // Each case is recorded twice, as a plain row and as an "other" row, so that both forms are read
  // back.
  for (const run_costs& costs : cases) {
    recording.entry(report_kind::daily_tasks, {"cc", "x.c", 1, whole_seconds(5), 50.0, costs});
    recording.other_entry(report_kind::daily_tasks,
                          {nullptr, nullptr, 2, whole_seconds(1), 1.0, costs}, 2);
  }
  recording.day_end(report_kind::daily_tasks, sample_day_1(), whole_seconds(10));
  costs_taken taken;
  replay_recording(recorded, taken);
  // The loop below indexes the list up to this size, so a wrong size has to end the test here.
  ASSERT_EQ(taken.costs.size(), 2 * cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The entry of case i stands at 2i and its "other" row right after it, at 2i + 1.
    EXPECT_TRUE(taken.costs[2 * i] == cases[i]) << i;
    EXPECT_TRUE(taken.costs[2 * i + 1] == cases[i]) << i;
  }
}

TEST(html_output, parts_made_apart_and_replayed_give_the_same_page) {
  captured_file direct_file;
  html_output direct(direct_file.get(), report_period{});
  drive_sample_reports(direct);

  captured_file replayed_file;
  html_output replayed(replayed_file.get(), report_period{});
  std::string recorded;
  // The calls made on this output go into the string, not into the page; they reach the page when
  // write_made_apart is given the string. Both must therefore live until then.
  std::unique_ptr<report_output> apart = replayed.output_apart(recorded);
  // The pointer is used on the next line, so a null one must end the test and not just be noted.
  ASSERT_NE(apart, nullptr);
  drive_sample_reports(*apart);
  replayed.write_made_apart(recorded);
  replayed.finish();
  EXPECT_EQ(replayed_file.text(), direct_file.text());
}

// Once a part made apart comes, the page is put together on a thread of its own: the calls
// made directly after it, parts short and long, and blocks of days in between them, come out
// in their order, as when every call is made directly.
TEST(html_output, calls_after_a_part_made_apart_keep_their_order_with_the_parts) {
  // Days from 2024 on with 40 tasks each: of the first 300, every third made apart as a part
  // of its own (short); the rest made apart in parts of 30 days (longer than the calls
  // handed at once).
  const auto drive = [](html_output& out, bool apart) {
    out.report_start(report_kind::daily_tasks);
    // Day 599 counted from 2024-01-01 is 2025-08-22, the last of the 600 days. Telling it ahead
    // lets blocks be settled as they end.
    out.latest_day_known(report_kind::daily_tasks, day_at(days_from_civil(2024, 1, 1) + 599));
    std::string part;
    // One recording serves all the parts: after a part is handed over the string is cleared, and
    // the next calls fill it again. When nothing is made apart it stays unused.
    std::unique_ptr<report_output> recording = out.output_apart(part);
    for (int d = 0; d < 600; ++d) {
      const std::uint32_t day = day_at(days_from_civil(2024, 1, 1) + d);
      // Of days 0 to 299, those divisible by 3 are recorded and the two after each of them are
      // written directly, so parts and direct calls take turns. From day 300 on all days are
      // recorded.
      const bool made_apart = apart && (d >= 300 || d % 3 == 0);
      report_output& to = made_apart ? *recording : static_cast<report_output&>(out);
      to.day_start(report_kind::daily_tasks, day);
      for (int t = 0; t < 40; ++t) {
        const std::string arguments = "file" + std::to_string((t * 7 + d) % 53) + ".c";
        to.entry(report_kind::daily_tasks, {t % 2 == 0 ? "cc" : "ed",
                                            arguments.c_str(),
                                            1,
                                            whole_seconds(1 + (t * 37 + d * 11) % 900),
                                            2.5,
                                            {}});
      }
      to.day_end(report_kind::daily_tasks, day, whole_seconds(40));
      // A short part is handed over after its one day, before the direct calls of the next day, or
      // the days would come out in the wrong order. The long parts end on days 329, 359 and so on
      // to 599, with 30 days each.
      if (made_apart && (d < 300 || d % 30 == 29)) {
        out.write_made_apart(part);
        part.clear();
      }
    }
    // With 600 days the last part was handed over on day 599 and the string is empty; this covers
    // a number of days that does not end on a full part.
    if (!part.empty()) out.write_made_apart(part);
    out.report_end(report_kind::daily_tasks);
    // These calls are made directly right after a long part, so the second report must wait for
    // all that came before it.
    out.report_start(report_kind::overall_programs);
    out.entry(report_kind::overall_programs, {"cc", nullptr, 300, whole_seconds(900), 50.0, {}});
    out.overall_end(report_kind::overall_programs, whole_seconds(1800), true,
                    day_at(days_from_civil(2024, 1, 1)), day_at(days_from_civil(2025, 8, 22)));
    out.finish();
  };
  captured_file direct_file;
  html_output direct(direct_file.get(), report_period{}, {row_sort::time, 0});
  drive(direct, false);
  captured_file mixed_file;
  html_output mixed(mixed_file.get(), report_period{}, {row_sort::time, 0});
  drive(mixed, true);
  // Makes sure that the days reach back far enough for month blocks: 600 days less the latest 366
  // leave 234 that are put together by month.
  ASSERT_TRUE(holds(direct_file.text(), ">2024-01, January</th>"));
  EXPECT_TRUE(mixed_file.text() == direct_file.text());
}

#ifndef _WIN32
// The tools that read the output back run on POSIX hosts only.

// Python's XML parser reads the whole page, so every chart in it is well-formed XML too;
// each chart has its title, a bar or segment per amount, and the labels as text.
TEST(html_output, an_other_row_made_apart_is_replayed_in_its_place) {
  const auto drive = [](report_output& out) {
    out.report_start(report_kind::overall_programs);
    out.entry(report_kind::overall_programs, {"EDIT", nullptr, 2, whole_seconds(600), 75.0, {}});
    // The names are null because the row stands for several programs. The last argument, 2, is how
    // many, and appears in the label, while the 3 in the entry is the sum of their runs.
    out.other_entry(report_kind::overall_programs,
                    {nullptr, nullptr, 3, whole_seconds(200), 25.0, {}}, 2);
    out.overall_end(report_kind::overall_programs, whole_seconds(800), true, sample_day_1(),
                    sample_day_2());
  };
  captured_file direct_file;
  html_output direct(direct_file.get(), report_period{});
  drive(direct);
  // Unlike drive_sample_reports, this driver does not finish, so each page is finished by its own
  // call, the replayed one after its part has been written.
  direct.finish();
  captured_file replayed_file;
  html_output replayed(replayed_file.get(), report_period{});
  std::string recorded;
  std::unique_ptr<report_output> apart = replayed.output_apart(recorded);
  ASSERT_NE(apart, nullptr);
  drive(*apart);
  replayed.write_made_apart(recorded);
  replayed.finish();
  EXPECT_EQ(replayed_file.text(), direct_file.text());
  EXPECT_TRUE(holds(direct_file.text(),
                    "<tr class=\"other\"><td class=\"t\">other (2 programs)</td>"
                    "<td class=\"n\">3</td><td class=\"n\">0:03:20.00</td>"
                    "<td class=\"n\"></td><td class=\"n\"></td><td class=\"n\"></td><td "
                    "class=\"n\">25.000%</td></tr>"));
}

TEST(html_output, the_page_and_its_svg_charts_parse_as_xml) {
  // The test is skipped, not failed, on a host without Python.
  if (!tool_available(python_path)) GTEST_SKIP() << "python3 is not installed";
  const temp_dir dir;
  const std::string sample = dir.write("sample.html", sample_page());
  const std::string awkward = dir.write("awkward.html", awkward_page());
  // For each chart the script prints the title, the number of rectangles with a title of their
  // own, which leaves out those that are mere drawing, and the last text. Labels with "ird" are
  // the awkward ones; ascii() writes them with escapes, so the output does not depend on the
  // encoding of the terminal.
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
  // The paths were given in the order sample, awkward, so the first five charts are the sample's.
  // Its tasks per day show 3 segments, two on the first day and one on the second. The awkward
  // page shows 1 segment for its two tasks, as the one with negative time gets none.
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
