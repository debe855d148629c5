/*
 * Feeds tables of argument lists to the reporter and compares standard output, standard error and
 * the exit code exactly. The tests of help and of misuse work without a log directory, so their
 * answers must come from the command line alone. The test of values writes a small log and takes
 * one run as the reference that other spellings of the same request have to match.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/version.h"
#include "e2e/reporter_support.h"

// The reporter's long options on the command line: --help and --version, both forms of a
// value, the mix with classic options, and the misuses named before the usage text.

namespace {

TEST(long_options, help_and_version_anywhere_print_alone_and_read_no_log) {
  // The text is spelled out in full and compared byte for byte, so a change of wording or of a tab
  // in the program's help has to be made here too.
  const std::string help =
      usage_text +
      "\nLong options (they mix with the options above):\n"
      "\t--since=DATE    Counts only runs from DATE on\n"
      "\t--until=DATE    Counts only runs up to DATE\n"
      "\t\t\tDATE is YYYY-MM-DD, today, yesterday or Nd (N days ago)\n"
      "\t--format=FORMAT Writes the reports as text (the default), csv, json or html\n"
      "\t--sort=ORDER    Orders the rows of /OT, /OP, /DT and /DP by name, time or runs\n"
      "\t\t\t(time and runs largest first; the page sorts by time)\n"
      "\t--top=N         Shows the first N rows of each table or day, the rest summed\n"
      "\t\t\tin one row \"other\" (not in text); totals cover every run\n"
      "\t--records       Writes the run records themselves instead of reports\n"
      "\t--check         Lists every line of the logs that is not a valid record\n"
      "\t--skip-invalid  Passes over invalid lines instead of stopping at the first\n"
      "\t--help          Shows this text\n"
      "\t--version       Shows the version\n"
      "\nThe manual page wexa(1) tells more.\n";
  const std::string version = "wexa " + std::string(project_version) + "\n";
  // The first of --help and --version decides: "/OP --version --help" gives the version, and
  // "--help --version" after two unknown options gives the help. Either one overrides unknown
  // options on both sides of it, and also a bad value: "--version --since=never" does not complain
  // about the date.
  const struct {
    std::vector<std::string> arguments;
    std::string out;
  } cases[] = {
      {{"--help"}, help},
      {{"--help", "/OP", "--bogus"}, help},
      {{"/OP", "--records", "--help"}, help},
      {{"/XY", "--bogus", "--help", "--version"}, help},
      {{"--version"}, version},
      {{"--version", "--since=never"}, version},
      {{"/OP", "--version", "--help"}, version},
  };
  process_options options;
  // With WEXO unset and an answer waiting on standard input, a run that went on to the logs would
  // ask for the directory or fail to open one, and the comparisons below would show it.
  options.environment["WEXO"] = std::nullopt;
  options.input = "/nowhere\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const process_result result = run_process(WEXA_PATH, c.arguments, options);
    EXPECT_EQ(result.out, c.out);
    // Not even the banner is printed, unlike in the runs that make reports.
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 0);
  }
}

TEST(long_options, every_misuse_is_named_as_typed_before_the_usage_text) {
  // The first bad argument decides what is printed. "--bogus --checkx /XY" names --bogus, while
  // "/OP /XY --bogus" gives no message, because a bad classic argument came first. In a bad
  // combination --records or --check is named first, and if both are given, the earlier one:
  // "--check /op --records" names the pair and not /op. Options are quoted as typed, so
  // "--sort=time" appears whole, but "--sort bogus" as --sort alone, and its bad value is not
  // complained about.
  const struct {
    std::vector<std::string> arguments;
    std::string err;  ///< after the banner, before the usage text on stdout
  } cases[] = {
      {{"--checkx"}, "WEXA: unknown option \"--checkx\"\n"},
      {{"/OP", "--"}, "WEXA: unknown option \"--\"\n"},
      {{"/OP", "--OP"}, "WEXA: unknown option \"--OP\"\n"},
      {{"/OP", "--Since=today"}, "WEXA: unknown option \"--Since=today\"\n"},
      {{"/OP", "--since:today"}, "WEXA: unknown option \"--since:today\"\n"},
      {{"/OP", "--bogus=a\x1b[2Jb"}, "WEXA: unknown option \"--bogus=a [2Jb\"\n"},
      // The first misuse is the one named; a classic argument after it changes nothing.
      {{"--bogus", "--checkx", "/XY"}, "WEXA: unknown option \"--bogus\"\n"},
      {{"--records=yes"}, "WEXA: --records takes no value\n"},
      {{"--check="}, "WEXA: --check takes no value\n"},
      {{"--since"}, "WEXA: --since needs a value\n"},
      {{"/OP", "--until"}, "WEXA: --until needs a value\n"},
      {{"/OP", "--format"}, "WEXA: --format needs a value\n"},
      {{"--records", "/OP"}, "WEXA: --records cannot be combined with /OP\n"},
      {{"-Optional", "/SY", "--records"}, "WEXA: --records cannot be combined with -Optional\n"},
      {{"/SY", "--check"}, "WEXA: --check cannot be combined with /SY\n"},
      {{"--check", "/op", "--records"}, "WEXA: --check cannot be combined with --records\n"},
      {{"--records", "--check"}, "WEXA: --records cannot be combined with --check\n"},
      // --sort and --top order the reports' rows, which the records and the check have not.
      {{"--records", "--sort=time"}, "WEXA: --records cannot be combined with --sort=time\n"},
      {{"--top", "3", "--check"}, "WEXA: --check cannot be combined with --top\n"},
      {{"--check", "--sort", "bogus", "--top=2"}, "WEXA: --check cannot be combined with --sort\n"},
      {{"--sort=time"}, "WEXA: nothing asked for (a report, --records or --check)\n"},
      {{"/OP", "--top"}, "WEXA: --top needs a value\n"},
      {{"--skip-invalid=1", "/OP"}, "WEXA: --skip-invalid takes no value\n"},
      {{"--skip-invalid", "--check"}, "WEXA: --check cannot be combined with --skip-invalid\n"},
      {{"--skip-invalid"}, "WEXA: nothing asked for (a report, --records or --check)\n"},
      {{"--since=today"}, "WEXA: nothing asked for (a report, --records or --check)\n"},
      {{"--format=csv", "--until", "today"},
       "WEXA: nothing asked for (a report, --records or --check)\n"},
      // Classic arguments are read as they always were: the usage text alone.
      {{"--check", "x"}, ""},
      {{"/OP", "/XY", "--bogus"}, ""},
      {{"/D"}, ""},
  };
  process_options options;
  options.environment["WEXO"] = std::nullopt;
  options.input = "/nowhere\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const process_result result = run_process(WEXA_PATH, c.arguments, options);
    // The usage text goes to standard output here, and the banner with the message to standard
    // error. An empty `err` in the table therefore means the banner alone.
    EXPECT_EQ(result.out, usage_text);
    EXPECT_EQ(result.err, wexa_banner + c.err);
    EXPECT_EQ(result.exit_code, 1);
  }
}

TEST(long_options, values_come_after_an_equals_sign_or_as_the_next_argument_in_any_order) {
  temp_dir logs;
  // The run and the interval both lie on 24 December 2026 (year 126 counted from 1900), after the
  // --since date, so both reports have a row to compare.
  logs.write("WEXO.UTG",
             run_record("126 12 24 09:00:00.00", "126 12 24 09:30:00.00", "60.00", "cc", "x"));
  logs.write("SYSUSAGE.UTG", "on  126 12 24 08:00:00.00\noff 126 12 24 10:00:00.00\n");
  const process_result expected =
      run_wexa_in(logs, {"/SY", "/OT", "--format=csv", "--since=2026-12-01"});
  // The reference must have succeeded and must hold a system row; otherwise runs that all failed
  // alike, or all came out empty, would pass as equal.
  ASSERT_EQ(expected.exit_code, 0);
  ASSERT_NE(expected.out.find("SY,2026-12-24"), std::string::npos);
  // The lists change the order, the case and the leading sign of the same request. "--format json"
  // followed by "--format=csv" comes out as csv, so the later value counts. Naming /OT twice
  // prints it once, and the order of /SY and /OT on the command line does not change the output.
  for (const std::vector<std::string>& arguments : {
           std::vector<std::string>{"--format", "csv", "/OT", "--since", "2026-12-01", "/SY"},
           std::vector<std::string>{"--since=2026-12-01", "-sy", "--format", "json", "--format=csv",
                                    "/ot"},
           std::vector<std::string>{"/OT", "/SY", "/ot", "--since=1988-01-01", "--since",
                                    "2026-12-01", "--format=csv"},
       }) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const process_result result = run_wexa_in(logs, arguments);
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, wexa_banner);
    EXPECT_EQ(result.exit_code, 0);
  }
  // A value that begins with "--" is still the value.
  const process_result dashes = run_wexa_in(logs, {"/OP", "--since", "--until"});
  // The complaint is about the date and not about a missing value: --since lacks a value only when
  // it is the last argument, as in the table of misuses above.
  EXPECT_EQ(dashes.err, wexa_banner + "WEXA: bad date \"--until\"\n");
  EXPECT_EQ(dashes.exit_code, 1);
}

}  // namespace
