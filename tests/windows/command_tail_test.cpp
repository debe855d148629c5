/*
 * Runs the logger on typed command tails and checks what the child received, the exit code the
 * logger returned and the record it added to WEXO.UTG. The child probe prints its own command line
 * and arguments, so read_probe_report can take them from the logger's standard output. last_record
 * fetches the newest line of the log, and split_at_run_facts parts its classic text from the
 * figures of the run. One temporary directory is both working directory and log directory, so the
 * records of a test pile up in one log unless the test points WEXO elsewhere.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "windows/wexo_runs.h"

namespace {

// A directory holding the child probe as TOOL.EXE, which the logger runs from there.
class windows_command_tail : public testing::Test {
 protected:
  void SetUp() override {
    root.copy_in(probe_exe(), "tool.exe");
    options.working_directory = root.path();
    options.environment["WEXO"] = root.path();
  }

  windows_temp_dir root;
  windows_options options;
};

// The last line of the master log without its line end, or "" when there is none.
std::string last_record(const windows_temp_dir& root) {
  const std::string log = root.read("WEXO.UTG").value_or("");
  // The size check keeps the subtractions below from running under zero, and a last line without
  // CR LF counts as no record at all.
  if (log.size() < 2 || log.compare(log.size() - 2, 2, "\r\n") != 0) return "";
  // The search starts at the character before the final CR, so it finds the line end of the
  // previous record and not the one that closes the log. In "a\r\nbc\r\n" it starts at 4 and finds
  // 2, which leaves the two characters "bc".
  const std::size_t start = log.rfind('\n', log.size() - 3);
  // With a single line start is npos, and start + 1 wraps round to 0, so the length still comes
  // out as the size less the two characters of the line end.
  return log.substr(start == std::string::npos ? 0 : start + 1, log.size() - 2 - (start + 1));
}

TEST_F(windows_command_tail, the_child_gets_the_name_a_blank_and_the_arguments) {
  const struct {
    const char* typed;
    const char* line;
    std::vector<std::string> arguments;
    // What follows the readings in the record: the name and the arguments in fields of their own,
    // with the quotes and backslashes the child's command line has. Blanks and tabs between
    // arguments shrink to one blank, but a command without arguments still gets a blank after its
    // name. In the last case the first -t is the logger's option, while the one after the name
    // belongs to the child.
    const char* recorded;
  } cases[] = {
      {"tool", "tool ", {}, "{[tool]} {[]}"},
      {"tool a.txt b.txt", "tool a.txt b.txt", {"a.txt", "b.txt"}, "{[tool]} {[a.txt b.txt]}"},
      {"tool   spaced \t out", "tool spaced out", {"spaced", "out"}, "{[tool]} {[spaced out]}"},
      {"tool \"x y\" z", "tool \"x y\" z", {"x y", "z"}, "{[tool]} {[\"x y\" z]}"},
      {"tool \"say \\\"hi\\\"\"",
       "tool \"say \\\"hi\\\"\"",
       {"say \"hi\""},
       "{[tool]} {[\"say \\\"hi\\\"\"]}"},
      {"tool \"\" end", "tool \"\" end", {"", "end"}, "{[tool]} {[\"\" end]}"},
      {"tool C:\\dir\\ \"C:\\with blank\\\\\"",
       "tool C:\\dir\\ \"C:\\with blank\\\\\"",
       {"C:\\dir\\", "C:\\with blank\\"},
       "{[tool]} {[C:\\dir\\ \"C:\\with blank\\\\\"]}"},
      {"-t TOOL.EXE -t", "TOOL.EXE -t", {"-t"}, "{[TOOL.EXE]} {[-t]}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const windows_result result = run_wexo(c.typed, options);
    const probe_report report = read_probe_report(result.out);
    EXPECT_EQ(report.line, c.line);
    EXPECT_EQ(report.arguments, c.arguments);
    EXPECT_EQ(result.exit_code, 0);
    // Every pass appends to the same log, so only its last line belongs to this case.
    const split_record record = split_at_run_facts(last_record(root));
    // The find skips the readings and the seconds, which change from run to run, and the + 1 drops
    // the blank in front of the field.
    EXPECT_EQ(record.classic.substr(record.classic.find(" {[") + 1), c.recorded);
    EXPECT_EQ(record.facts.substr(0, 10), " {[exit=0 ") << last_record(root);
  }
}

TEST_F(windows_command_tail, a_program_name_with_a_blank_is_quoted) {
  root.copy_in(probe_exe(), "with blank\\tool.exe");
  // The name is typed without its extension: the child's command line keeps it that way, while the
  // module path shows the .exe that was found.
  const std::string name = root.file("with blank\\tool");
  const windows_result result = run_wexo("-t \"" + name + "\" a", options);
  const probe_report report = read_probe_report(result.out);
  EXPECT_EQ(report.line, "\"" + name + "\" a");
  EXPECT_EQ(report.arguments, std::vector<std::string>{"a"});
  EXPECT_EQ(lower(report.module), lower(name + ".exe"));
}

TEST_F(windows_command_tail, the_exit_code_is_passed_on_after_the_record) {
  for (const int code : {0, 3, 255}) {
    options.environment["PROBE_EXIT_CODE"] = std::to_string(code);
    const windows_result result = run_wexo("-t tool", options);
    EXPECT_EQ(result.exit_code, code);
    // The prefix " {[exit=" has 8 characters and the blank after the code is one more, hence 9
    // plus the digits: 12 for 255. Including that blank keeps 3 from matching a code such as 30.
    EXPECT_EQ(
        split_at_run_facts(last_record(root)).facts.substr(0, 9 + std::to_string(code).size()),
        " {[exit=" + std::to_string(code) + " ")
        << last_record(root);
  }
  // Three runs must leave three line ends, so each run added one record and replaced none.
  const std::string log = root.read("WEXO.UTG").value_or("");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
}

// The record holds the whole 32-bit exit code, as an exception leaves it (an access
// violation here), and the classic record alone when the environment asks for it.
TEST_F(windows_command_tail, the_run_facts_give_the_whole_exit_code_unless_classic_is_asked) {
  options.environment["PROBE_EXIT_CODE"] = "3221225477";
  run_wexo("-t tool", options);
  // 8 characters of prefix, 10 digits and a blank make 19. The code is above the largest signed
  // 32-bit number, so a signed reading of it would show here as a negative number.
  EXPECT_EQ(split_at_run_facts(last_record(root)).facts.substr(0, 19), " {[exit=3221225477 ")
      << last_record(root);

  options.environment["PROBE_EXIT_CODE"] = "3";
  options.environment["WEXO_RECORD"] = "classic";
  EXPECT_EQ(run_wexo("-t tool a", options).exit_code, 3);
  // The record is compared without being split, so a run-facts field left at its end would make
  // this fail.
  const std::string record = last_record(root);
  EXPECT_EQ(record.substr(record.find(" {[") + 1), "{[tool]} {[a]}");
}

// A busy second shows as user time, and 64 MiB touched page by page as peak memory.
TEST_F(windows_command_tail, the_run_facts_give_cpu_seconds_and_peak_memory) {
  if (under_wine()) {
    // Wine gives no CPU times of another process, and its memory figures only while it runs.
    GTEST_SKIP() << "wine reports no CPU seconds or peak working set of an ended child";
  }
  options.environment["PROBE_BUSY_MS"] = "1000";
  options.environment["PROBE_MEMORY_MIB"] = "64";
  EXPECT_EQ(run_wexo("-t tool", options).exit_code, 0);
  std::smatch figures;
  const std::string facts = split_at_run_facts(last_record(root)).facts;
  // This has to be an ASSERT, because the conversions below throw on the empty groups that a
  // failed match leaves.
  ASSERT_TRUE(std::regex_match(facts, figures,
                               std::regex(" \\{\\[exit=0 user=(\\d+\\.\\d\\d) sys=\\d+\\.\\d\\d "
                                          "rss=(\\d+)\\]\\}")))
      << last_record(root);
  // The probe spins for a second of clock time, not processor time; half of it is enough here,
  // since other processes may take the processor meanwhile.
  EXPECT_GE(std::stod(figures.str(1)), 0.5) << facts;
  // 64 MiB are 64 * 1024 = 65536 KiB, so this bound reads rss in KiB. The probe's own code and
  // data only add to it.
  EXPECT_GE(std::stoull(figures.str(2)), 65536u) << facts;
}

TEST_F(windows_command_tail, run_report_and_record_show_the_same_readings) {
  const windows_result result = run_wexo("tool", options);
  // The blank that ends a reading is inside the group, so the captured readings can be joined
  // below without adding one.
  const std::string reading = "(\\d{2,3} \\d\\d \\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d\\d )";
  // The probe's lines on standard output, the run report alone on standard error.
  EXPECT_EQ(lower(read_probe_report(result.out).module), lower(root.file("tool.exe")));
  std::smatch report;
  ASSERT_TRUE(
      std::regex_match(result.err, report,
                       std::regex("Program started at " + reading + "\r\nProgram  ended  at " +
                                  reading + "\r\nProgram took (\\d+\\.\\d\\d) seconds to run\r\n")))
      << result.err;
  const std::string log = root.read("WEXO.UTG").value_or("");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  // The record is rebuilt from the texts captured in the report, so both must come from the same
  // clock readings; a second look at the clock could differ by a hundredth.
  EXPECT_EQ(split_at_run_facts(last_record(root)).classic,
            report.str(1) + report.str(2) + "| " + report.str(3) + " {[tool]} {[]}")
      << log;
}

TEST_F(windows_command_tail, command_lines_as_long_as_windows_takes_run) {
  // Each \" typed is an argument of one double quote, which goes on to the command as
  // "\"": the command line grows past what Windows takes although the logger's did not.
  std::string quotes = "\\\"";
  // 7,000 arguments of two characters with 6,999 blanks between them make 20,999 characters typed.
  // Quoted as four characters each they make 34,999, past the 32,767 that CreateProcess takes.
  for (int i = 1; i < 7'000; ++i) quotes += " \\\"";
  const struct {
    std::string arguments;
    bool runs;
  } cases[] = {
      {std::string(125, 'a'), true},
      {std::string(60, 'a') + " " + std::string(64, 'b'), true},
      {std::string(5'000, 'a') + " " + std::string(4'999, 'b'), true},
      {std::string(20'000, 'a'), true},
      {quotes, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.substr(0, 20) + "... of " + std::to_string(c.arguments.size()));
    // A fresh log directory for each case lets the refused command show that it made no log, which
    // the records of the earlier cases would hide. The probe is still found in root, the working
    // directory.
    const windows_temp_dir logs;
    options.environment["WEXO"] = logs.path();
    const windows_result result = run_wexo("-t tool " + c.arguments, options);
    if (c.runs) {
      EXPECT_EQ(read_probe_report(result.out).line, "tool " + c.arguments);
      EXPECT_EQ(result.exit_code, 0);
      const split_record record = split_at_run_facts(last_record(logs));
      // The record keeps at most 127 characters of the arguments, although the child gets them
      // whole. The two cases of 125 characters are recorded in full, and the one of 20,000 is cut
      // to its first 127.
      EXPECT_EQ(record.classic.substr(record.classic.find(" {[") + 1),
                "{[tool]} {[" + c.arguments.substr(0, 127) + "]}");
      // The cut applies to the arguments alone: the run facts still follow them.
      EXPECT_NE(record.facts, "") << last_record(logs);
    } else {
      EXPECT_TRUE(std::regex_match(
          result.err, std::regex("WEXO: Fatal Error - Environment or command line too big\r\n"
                                 "WEXO: tool: [^\r\n]+\r\n")))
          << result.err;
      EXPECT_EQ(result.exit_code, 255);
      EXPECT_FALSE(logs.read("WEXO.UTG"));
    }
  }
}

TEST_F(windows_command_tail, a_command_that_cannot_be_run_is_reported_and_not_recorded) {
  // A directory whose name looks like a program's, so that the name is found but cannot be run.
  root.make_directory("folder.com");
  const struct {
    const char* typed;
    const char* message;  // in a pattern; after it, the line that tells why
  } cases[] = {
      {"missing a b",
       "Bad command or file name\r\n\r\nWEXO: missing: No such file or directory\r\n"},
      {"-t", "Bad command or file name\r\n\r\nWEXO: no command given\r\n"},
      // The system's description on a line of its own, then the reason.
      {"folder.com", "[^\r\n]+\r\nWEXO: folder\\.com: Is a directory\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const windows_result result = run_wexo(c.typed, options);
    EXPECT_EQ(result.out, "");
    // The message goes into the pattern unescaped, which is why the table writes the dot of
    // folder.com as an escaped one.
    EXPECT_TRUE(
        std::regex_match(result.err, std::regex(std::string("WEXO: Fatal Error - ") + c.message)))
        << result.err;
    EXPECT_EQ(result.exit_code, 255);
  }
  // Checked after all the cases, since none of them may leave a record in either log.
  EXPECT_FALSE(root.read("WEXO.UTG"));
  EXPECT_FALSE(root.read("SYSUSAGE.UTG"));
}

TEST_F(windows_command_tail, the_child_inherits_the_trimmed_log_directory) {
  // The blanks and the tab at the end must be gone both from the value the child sees and from the
  // directory in which the log is made.
  options.environment["WEXO"] = root.path() + " \t ";
  const windows_result result = run_wexo("-t tool", options);
  EXPECT_EQ(read_probe_report(result.out).wexo, root.path());
  EXPECT_TRUE(root.read("WEXO.UTG"));
}

}  // namespace
