/*
 * Runs the program on a small log of known runs and compares what it prints with orders, sums and
 * messages worked out by hand. Each test that needs the log writes it into its own temp_dir, and
 * the option lists are built up by with(). For the order checks, listing_of picks a reader by
 * format; the reader walks the output line by line and feeds a listing, which must get a block
 * before its rows. The expected strings all rest on the times and runs in ordered_log, so a
 * changed record there means working them out again.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/reporter_support.h"

// --sort and --top over the four usage reports in every format. Each output is read back
// into one listing, a line per table or day block with its rows' names in order, so that
// one expectation holds for text, CSV, JSON and the page alike.

namespace {

// Times tie across case (a -l and B on the 6th: folded "a" comes first, bytes put "B"
// first) and runs tie (B and make all); the first runs of the 5th are in no name order.
const std::string ordered_log =
    run_record("126 03 05 09:00:00.00", "126 03 05 09:00:20.00", "20.00", "vi", "notes") +
    run_record("126 03 05 09:01:00.00", "126 03 05 09:01:20.00", "20.00", "vi", "notes") +
    run_record("126 03 05 09:02:00.00", "126 03 05 09:02:20.00", "20.00", "vi", "notes") +
    run_record("126 03 05 09:10:00.00", "126 03 05 09:11:00.00", "60.00", "B", "") +
    run_record("126 03 05 09:20:00.00", "126 03 05 09:20:05.00", "5.00", "a", "-l") +
    run_record("126 03 05 09:30:00.00", "126 03 05 09:30:05.00", "5.00", "a", "-l") +
    run_record("126 03 05 09:40:00.00", "126 03 05 09:40:05.00", "5.00", "a", "-l") +
    run_record("126 03 05 09:50:00.00", "126 03 05 09:53:20.00", "200.00", "make", "all") +
    run_record("126 03 06 10:00:00.00", "126 03 06 10:00:01.00", "1.00", "make", "all") +
    run_record("126 03 06 10:10:00.00", "126 03 06 10:11:40.00", "100.00", "B", "") +
    run_record("126 03 06 10:20:00.00", "126 03 06 10:21:40.00", "100.00", "a", "-l");

// The expected listings and the expected captions follow this same order, so a report moved here
// has to move in them too.
const std::vector<std::string> usage_reports = {"/OT", "/DT", "/OP", "/DP"};

// The first list is taken by value, so usage_reports stays as it is and calls can be nested. The
// added options go at the end in their given order, which keeps a pair such as "--sort", "time"
// side by side.
std::vector<std::string> with(std::vector<std::string> first,
                              const std::vector<std::string>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A name with its runs of blanks made one and none at either end.
std::string tidy(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      // A blank goes in only after a character that is not a blank, so leading blanks vanish and a
      // run leaves one. "\tmake   all " becomes "make all " here.
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  // At most one blank can be left at the end, so one pop_back is enough.
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The listing: "OT: make all|B\n", a line for each table or day block.
class listing {
 public:
  // The newline goes before each block but the first, and text() adds the last one. A block that
  // gets no rows still shows, as "OT:", so a table that lost its rows fails the comparison instead
  // of passing unseen.
  void block(const std::string& code) {
    if (!text_.empty()) text_ += '\n';
    text_ += code + ":";
    first_ = true;
  }
  // Needs an open block, since the row is simply added to the current line. Empty arguments add
  // nothing, so "B" with "" gives the same name as a text line that holds only "B".
  void row(const std::string& program, const std::string& arguments) {
    text_ += first_ ? " " : "|";
    text_ += tidy(arguments.empty() ? program : program + " " + arguments);
    first_ = false;
  }
  std::string text() const { return text_ + "\n"; }

 private:
  std::string text_;
  bool first_ = true;
};

// Keeps the last heading seen in code, because the lines below it do not say which report they
// belong to. The overall reports open their block at the heading; the daily ones only set code and
// open a block at each "For " line.
std::string text_listing(const std::string& out) {
  const std::vector<std::string> lines = lines_of(out);
  listing list;
  std::string code;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    // A form feed in front of a heading would make the whole-line comparisons below fail, so it is
    // dropped first.
    if (!line.empty() && line[0] == '\f') line.erase(0, 1);
    // The task reports put the name on one line and its figures on the next, so a line is known to
    // be a name only by looking ahead. The last line gets an empty next and so is never taken for
    // one.
    const std::string next = i + 1 < lines.size() ? lines[i + 1] : "";
    if (line == "Total task usage:") code = "OT", list.block(code);
    if (line == "Daily task usage:") code = "DT";
    if (line == "Total program usage:") code = "OP", list.block(code);
    if (line == "Daily program usage:") code = "DP";
    // One heading serves several days: with code at "DT", the two days of the fixture give two
    // "DT:" lines.
    if (line.rfind("For ", 0) == 0) list.block(code);
    // Names and figures are on lines that start with a tab; headings and blank lines stop here.
    if (line.empty() || line[0] != '\t') continue;
    if ((code == "OT" && next.rfind("\twas executed", 0) == 0) ||
        (code == "DT" && next.rfind("\twas run ", 0) == 0)) {
      // The line already holds program and arguments together, so it goes in whole and tidy takes
      // off the tab and the padding.
      list.row(line, "");
    }
    const std::string mark = code == "OP" ? " twas executed " : " was run ";
    const std::size_t at = line.find(mark);
    // The program reports have name and figures on one line, so the name is what stands before the
    // mark. Lines without the mark, such as the totals, give no row.
    if ((code == "OP" || code == "DP") && at != std::string::npos) list.row(line.substr(0, at), "");
  }
  return list.text();
}

// CSV and JSON rows: a new block where the report or the date changes.
std::string rows_listing(const std::string& out, bool json) {
  listing list;
  std::string last;
  // The groups are report, date, program and arguments, in the order of the first four CSV
  // columns, so both formats share the code below. A null leaves its group unmatched, and str()
  // then gives an empty string, just like an empty CSV field.
  const std::regex object(
      "\\{\"report\":\"(\\w+)\",\"date\":(?:null|\"([^\"]*)\"),\"program\":\"([^\"]*)\","
      "\"arguments\":(?:null|\"([^\"]*)\").*");
  for (const std::string& line : lines_of(out)) {
    std::vector<std::string> fields;
    if (json) {
      std::smatch match;
      // The match must cover the whole line, so lines of the output that are not a usage row are
      // passed over.
      if (!std::regex_match(line, match, object)) continue;
      for (std::size_t i = 1; i < match.size(); ++i) fields.push_back(match[i].str());
    } else {
      std::istringstream in(line);
      // Splits at every comma without regard to quotes, so the names in the fixture must hold no
      // comma.
      for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
      // Passes over the header, whose first field is "report", and lines too short to have the
      // arguments field read below.
      if (fields.size() < 4 || fields[0] == "report") continue;
    }
    if (fields[0] == "SY") continue;
    // Report and date together make the key. "OT" has an empty date and stays one block, while
    // "DP2026-03-05" and "DP2026-03-06" make two.
    if (fields[0] + fields[1] != last) list.block(fields[0]);
    last = fields[0] + fields[1];
    list.row(fields[2], fields[3]);
  }
  return list.text();
}

// The page's tables: a block at each overall table and each day heading.
std::string page_listing(const std::string& out) {
  listing list;
  std::string code;
  // The second cell is optional because the program tables have no arguments; its group is then
  // empty. The optional class lets the row for the rest be read like any other.
  const std::regex row(
      "<tr(?: class=\"other\")?><td class=\"t\">([^<]*)</td>"
      "(?:<td class=\"t\">([^<]*)</td>)?.*");
  for (const std::string& line : lines_of(out)) {
    if (line == "<h2>Total task usage</h2>") code = "OT", list.block(code);
    if (line == "<h2>Daily task usage</h2>") code = "DT";
    if (line == "<h2>Total program usage</h2>") code = "OP", list.block(code);
    if (line == "<h2>Daily program usage</h2>") code = "DP";
    // This row is the day heading inside a daily table, so the block opens here and takes its code
    // from the last h2.
    if (line.rfind("<tr><th colspan=", 0) == 0) list.block(code);
    std::smatch match;
    if (std::regex_match(line, match, row)) list.row(match[1].str(), match[2].str());
  }
  return list.text();
}

// Any name other than "text", "html" or "json" is read as CSV.
std::string listing_of(const std::string& format, const std::string& out) {
  if (format == "text") return text_listing(out);
  if (format == "html") return page_listing(out);
  return rows_listing(out, format == "json");
}

// The rows of the fixture in each order.
const std::string classic_rows =
    "OT: a -l|B|make all|vi notes\n"
    "DT: vi notes|B|a -l|make all\nDT: make all|B|a -l\n"
    "OP: a|B|make|vi\n"
    "DP: a|B|make|vi\nDP: a|B|make\n";
// Differs from classic_rows only in the /DT blocks, where the classic order is that of each day's
// first runs: vi, B, a, make on the 5th.
const std::string name_rows =
    "OT: a -l|B|make all|vi notes\n"
    "DT: a -l|B|make all|vi notes\nDT: a -l|B|make all\n"
    "OP: a|B|make|vi\n"
    "DP: a|B|make|vi\nDP: a|B|make\n";
// Overall make all has 201 s, B 160, a -l 115 and vi notes 60. On the 5th B and vi notes tie at 60
// s and on the 6th a -l and B tie at 100, so the name decides.
const std::string time_rows =
    "OT: make all|B|a -l|vi notes\n"
    "DT: make all|B|vi notes|a -l\nDT: a -l|B|make all\n"
    "OP: make|B|a|vi\n"
    "DP: make|B|vi|a\nDP: a|B|make\n";
// Overall a -l has 4 runs, vi notes 3, B and make all 2 each. On the 6th each task ran once, so
// that block is in plain name order.
const std::string runs_rows =
    "OT: a -l|vi notes|B|make all\n"
    "DT: a -l|vi notes|B|make all\nDT: a -l|B|make all\n"
    "OP: a|vi|B|make\n"
    "DP: a|vi|B|make\nDP: a|B|make\n";

const char* const formats[] = {"text", "csv", "json", "html"};

}  // namespace

TEST(row_order, every_usage_report_in_every_format_sorts_by_name_time_or_runs) {
  temp_dir logs;
  logs.write("WEXO.UTG", ordered_log);
  // Two expectations are needed because of the first case: without --sort the page sorts by time
  // while the other formats keep the classic order. The other cases expect the same rows in both.
  const struct {
    std::vector<std::string> options;
    std::string rows;       // in text, CSV and JSON
    std::string page_rows;  // on the page
  } cases[] = {
      {{}, classic_rows, time_rows},
      {{"--sort=name"}, name_rows, name_rows},
      {{"--sort", "time"}, time_rows, time_rows},
      {{"--sort=runs"}, runs_rows, runs_rows},
  };
  for (const auto& c : cases) {
    // The copy into a std::string makes "--format=" + format and the comparison with "html" work
    // on text rather than on pointers.
    for (const std::string format : formats) {
      SCOPED_TRACE(testing::PrintToString(c.options) + " " + format);
      const process_result result =
          run_wexa_in(logs, with(with(usage_reports, c.options), {"--format=" + format}));
      EXPECT_EQ(result.err, wexa_banner);
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(listing_of(format, result.out), format == "html" ? c.page_rows : c.rows);
    }
  }
}

TEST(row_order, the_page_says_how_each_table_is_sorted) {
  temp_dir logs;
  logs.write("WEXO.UTG", ordered_log);
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> captions;  // of /OT, /DT, /OP and /DP
  } cases[] = {
      {{},
       {"Sorted by time, largest first, ties by name",
        "Days in the order of the log; each day's tasks by time, largest first, ties by name",
        "Sorted by time, largest first, ties by name",
        "Days in the order of the log; each day's programs by time, largest first, ties by "
        "name"}},
      {{"--sort=name"},
       {"Sorted by program name, then arguments, ignoring case",
        "Days in the order of the log; each day's tasks by program name, then arguments, "
        "ignoring case",
        "Sorted by program name, ignoring case",
        "Days in the order of the log; each day's programs by name, ignoring case"}},
      {{"--sort=runs", "--top=3"},
       {"Sorted by runs, most first, ties by name; the first 3 and one row for the rest",
        "Days in the order of the log; each day's tasks by runs, most first, ties by name; the "
        "first 3 and one row for the rest",
        "Sorted by runs, most first, ties by name; the first 3 and one row for the rest",
        "Days in the order of the log; each day's programs by runs, most first, ties by name; "
        "the first 3 and one row for the rest"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    const std::string page =
        run_wexa_in(logs, with(with(usage_reports, c.options), {"--format=html"})).out;
    std::string captions;
    // Gathers the captions in page order, one to a line, so the single comparison below also
    // catches a missing, extra or misplaced one.
    for (std::size_t at = page.find("<caption>"); at != std::string::npos;
         at = page.find("<caption>", at + 1)) {
      const std::size_t start = at + std::string("<caption>").size();
      captions += page.substr(start, page.find("</caption>", start) - start) + "\n";
    }
    std::string expected;
    for (const std::string& caption : c.captions) expected += caption + "\n";
    EXPECT_EQ(captions, expected);
  }
}

// Text output simply stops after the first rows, while CSV, JSON and the page add the row for the
// rest. Both spellings, "--top=2" and "--top" "2", must give the same result.
TEST(row_order, top_keeps_the_first_rows_and_the_data_formats_sum_the_rest_as_other) {
  temp_dir logs;
  logs.write("WEXO.UTG", ordered_log);
  const std::string shown =
      "OT: make all|B\nDT: make all|B\nDT: a -l|B\nOP: make|B\nDP: make|B\nDP: a|B\n";
  const std::string with_other =
      "OT: make all|B|other (2 tasks)\n"
      "DT: make all|B|other (2 tasks)\nDT: a -l|B|other (1 task)\n"
      "OP: make|B|other (2 programs)\n"
      "DP: make|B|other (2 programs)\nDP: a|B|other (1 program)\n";
  for (const std::string format : formats) {
    for (const std::vector<std::string>& top :
         {std::vector<std::string>{"--top=2"}, std::vector<std::string>{"--top", "2"}}) {
      SCOPED_TRACE(format + " " + testing::PrintToString(top));
      const process_result result =
          run_wexa_in(logs, with(with(usage_reports, top), {"--sort=time", "--format=" + format}));
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(listing_of(format, result.out), format == "text" ? shown : with_other);
    }
  }
  // The other row sums the runs, time and share of the rows left out; the totals and
  // shares of the rows shown are those over every run.
  const process_result csv =
      run_wexa_in(logs, {"/OT", "/DP", "--sort=time", "--top=2", "--format=csv"});
  // Worked from the fixture: the rest of /OT is a -l and vi notes, 4 + 3 runs and 115 + 60 = 175
  // s, which is 32.649 % of 536 s. Daily shares are of that day's time: 200 of 335 s is 59.701 %.
  EXPECT_EQ(csv.out,
            "report,date,program,arguments,runs,seconds,share,failures,user_seconds,system_seconds,"
            "max_rss_kib\n"
            "OT,,make,all,2,201.00,37.500,,,,\n"
            "OT,,B,,2,160.00,29.851,,,,\n"
            "OT,,other (2 tasks),,7,175.00,32.649,,,,\n"
            "DP,2026-03-05,make,,1,200.00,59.701,,,,\n"
            "DP,2026-03-05,B,,1,60.00,17.910,,,,\n"
            "DP,2026-03-05,other (2 programs),,6,75.00,22.388,,,,\n"
            "DP,2026-03-06,a,,1,100.00,49.751,,,,\n"
            "DP,2026-03-06,B,,1,100.00,49.751,,,,\n"
            "DP,2026-03-06,other (1 program),,1,1.00,0.498,,,,\n");
}

TEST(row_order, the_totals_cover_every_run_whatever_the_top) {
  temp_dir logs;
  logs.write("WEXO.UTG", ordered_log);
  // Keeps only the lines of totals and dates, in output order, so that two runs with different
  // rows can be compared.
  const auto totals_of = [](const std::string& text) {
    std::string totals;
    for (const std::string& line : lines_of(text)) {
      for (const char* start : {"\tTotal time ", "\ttotal usage: ", "\tReport starts "}) {
        if (line.rfind(start, 0) == 0) totals += line + "\n";
      }
    }
    return totals;
  };
  const process_result all = run_wexa_in(logs, usage_reports);
  // Checked against fixed figures first, so the comparisons below cannot pass on two equally wrong
  // or empty outputs. The two days make 335 s and 201 s, together 536 s or 0:08:56.
  ASSERT_EQ(totals_of(all.out),
            "\tTotal time 0:08:56.00\n\tReport starts on 5 March 2026 and ends on 6 March 2026\n"
            "\ttotal usage: 0:05:35.00\n\ttotal usage: 0:03:21.00\n"
            "\tTotal time 0:08:56.00\n\tReport starts on 5 March 2026 and ends on 6 March 2026\n"
            "\ttotal usage: 0:05:35.00\n\ttotal usage: 0:03:21.00\n");
  for (const std::string top : {"1", "2", "3"}) {
    SCOPED_TRACE(top);
    const process_result cut = run_wexa_in(logs, with(usage_reports, {"--top=" + top}));
    EXPECT_EQ(totals_of(cut.out), totals_of(all.out));
  }
  // Without --sort the text keeps the classic order: the top of each block in it.
  EXPECT_EQ(text_listing(run_wexa_in(logs, with(usage_reports, {"--top=1"})).out),
            "OT: a -l\nDT: vi notes\nDT: make all\nOP: a\nDP: a\nDP: a\n");
}

TEST(row_order, a_top_of_at_least_the_rows_changes_nothing) {
  temp_dir logs;
  logs.write("WEXO.UTG", ordered_log);
  for (const std::string format : formats) {
    SCOPED_TRACE(format);
    const std::vector<std::string> sorted =
        with(usage_reports, {"--sort=runs", "--format=" + format});
    const process_result whole = run_wexa_in(logs, sorted);
    ASSERT_EQ(whole.exit_code, 0);
    EXPECT_EQ(listing_of(format, whole.out), runs_rows);
    // No block has more than four rows, so 4 is the smallest top that cuts nothing. The longest
    // number does not fit in 32 bits and must be accepted, not refused.
    for (const std::string top : {"4", "99", "4294967295", "123456789012345678901234567890"}) {
      const process_result result = run_wexa_in(logs, with(sorted, {"--top=" + top}));
      // The page's captions name the top; all else is the same.
      std::string page = result.out;
      // A number too large is shown in the caption as 4294967295, so that is the text to look for
      // when top has more than ten digits.
      const std::string named = "; the first " + std::string(top.size() > 10 ? "4294967295" : top) +
                                " and one row for the rest";
      // Each pass removes one occurrence, so the search can start again from the front and still
      // ends. In text, CSV and JSON the phrase is not expected, and the output is compared as it
      // came.
      for (std::size_t at = page.find(named); at != std::string::npos; at = page.find(named)) {
        page.erase(at, named.size());
      }
      EXPECT_EQ(page, whole.out) << top;
    }
  }
  // The system report is not sorted: its days keep their order.
  logs.write("SYSUSAGE.UTG",
             "on  126 03 06 08:00:00.00\noff 126 03 06 09:00:00.00\n"
             "on  126 03 05 08:00:00.00\noff 126 03 05 17:00:00.00\n");
  // The log has the 6th, with one hour, before the 5th, with nine. Sorting by time would swap the
  // days and a top of 1 would drop one, so equal output shows that neither option took effect.
  EXPECT_EQ(run_wexa_in(logs, {"/SY", "--sort=time", "--top=1"}).out,
            run_wexa_in(logs, {"/SY"}).out);
}

// Values are matched exactly, so "Time" is refused, and a top must be plain digits with a value
// above zero, so "000" and "+3" are too. The message quotes the value as given, except that the
// escape character comes out as a blank.
TEST(row_order, a_bad_sort_or_top_is_refused_as_typed) {
  process_options options;
  options.environment["WEXO"] = std::nullopt;  // a run that went on would ask for it
  options.input = "/nowhere\n";
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{"/OT", "--sort=size"}, "WEXA: bad sort \"size\"\n"},
      {{"/OT", "--sort", "Time"}, "WEXA: bad sort \"Time\"\n"},
      {{"/DP", "--sort="}, "WEXA: bad sort \"\"\n"},
      {{"/DP", "--sort=time,name"}, "WEXA: bad sort \"time,name\"\n"},
      {{"/OP", "--sort=x\x1b[2J"}, "WEXA: bad sort \"x [2J\"\n"},
      {{"/OT", "--top=0"}, "WEXA: bad top \"0\"\n"},
      {{"/OT", "--top", "000"}, "WEXA: bad top \"000\"\n"},
      {{"/OT", "--top=-3"}, "WEXA: bad top \"-3\"\n"},
      {{"/OT", "--top=+3"}, "WEXA: bad top \"+3\"\n"},
      {{"/OT", "--top= 3"}, "WEXA: bad top \" 3\"\n"},
      {{"/OT", "--top=2.5"}, "WEXA: bad top \"2.5\"\n"},
      {{"/OT", "--top=ten"}, "WEXA: bad top \"ten\"\n"},
      {{"/SY", "--top="}, "WEXA: bad top \"\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const process_result result = run_process(WEXA_PATH, c.arguments, options);
    // Nothing may reach standard output: the refusal has to come before any report is written,
    // even for /SY, which makes no use of the top.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, wexa_banner + c.err);
    EXPECT_EQ(result.exit_code, 1);
  }
}
