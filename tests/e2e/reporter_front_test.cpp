/*
 * Runs the wexa program as a separate process and checks how it reads its command line, where it
 * looks for its logs, and how it ends when a log is missing, damaged or cannot be reported. All
 * but the last test start it through run_wexa, which decides what WEXO holds and what standard
 * input offers. They then compare standard error, the exit code and usually standard output. The
 * expected codes are 0 for success, 1 for the usage text, 2 for a file that cannot be opened or
 * written, and 3 for invalid data.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/reporter_support.h"
#include "support/process_runner.h"

namespace {

// The prompt has no line end, because the answer is typed behind it. Text that follows on standard
// error therefore joins it directly, which the expected strings rely on when they append a
// message.
const std::string question =
    "WEXO couldn't be found in the environment.\n"
    "Enter the drive or directory where the WEXO files can be found: ";

// The records cover three shapes that must all be accepted: 09:12:00.05 to 09:18:40.05 is 6
// minutes 40 seconds, hence 400.00; a run of no length with empty arguments; and a run over the
// end of February whose line ends in CR LF.
const std::string master_log =
    "88 01 04 09:12:00.05 88 01 04 09:18:40.05 | 400.00 {[EDIT]} {[REPORT.TXT]}\n"
    "88 01 05 10:00:00.00 88 01 05 10:00:00.00 | 0.00 {[ls]} {[]}\n"
    "88 02 29 23:00:00.00 88 03 01 01:00:00.00 | 7200.00 {[make]} {[all]}\r\n";

const std::string system_log =
    "on  88 01 04 08:00:00.00 \n"
    "off 88 01 04 17:30:00.00 \n";

// A directory holding both logs.
struct log_directory {
  log_directory() {
    logs.write("WEXO.UTG", master_log);
    logs.write("SYSUSAGE.UTG", system_log);
  }
  temp_dir logs;
};

// A wexo without a value stands for a missing variable and an empty string for one that is set but
// empty. The difference matters: the tests expect the question only in the first case.
process_result run_wexa(const std::vector<std::string>& arguments,
                        const std::optional<std::string>& wexo,
                        const std::optional<std::string>& input = std::nullopt) {
  process_options options;
  options.environment["WEXO"] = wexo;
  options.input = input;
  return run_process(WEXA_PATH, arguments, options);
}

TEST(reporter_front, anything_but_options_prints_the_usage_text_and_ends_with_1) {
  // Each command line is void for some reason: no option at all, an unknown one, too few
  // characters, or a wrong first character. One bad argument is enough, so the valid /OP next to
  // "report" or "/D" must not produce a report either.
  const std::vector<std::vector<std::string>> command_lines = {
      {},
      {"/XY"},
      {"/D"},
      {"/O"},
      {"-"},
      {"/"},
      {""},
      {"DP"},
      {"+DP"},
      {"/OP", "report"},
      {"/OP", "/D"},
      {"/XY", "/OP"},
      {"/SY", "/sy", "-x"},
      {"/P D"},
      {"\\DP"},
  };
  log_directory directory;
  for (const std::vector<std::string>& arguments : command_lines) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    // Neither the environment nor the console is consulted, and no log is read.
    for (const std::optional<std::string>& wexo :
         {std::optional<std::string>(directory.logs.path()), std::optional<std::string>()}) {
      const process_result result = run_wexa(arguments, wexo, "answer\n");
      EXPECT_EQ(result.err, wexa_banner);
      EXPECT_EQ(result.out, usage_text);
      EXPECT_EQ(result.exit_code, 1);
    }
  }
}

TEST(reporter_front, only_the_first_three_characters_of_an_option_count) {
  log_directory directory;
  const auto out_of = [&](const std::vector<std::string>& arguments) {
    const process_result result = run_wexa(arguments, directory.logs.path());
    EXPECT_EQ(result.err, wexa_banner) << testing::PrintToString(arguments);
    EXPECT_EQ(result.exit_code, 0) << testing::PrintToString(arguments);
    return result.out;
  };
  const std::string overall_tasks = out_of({"/OT"});
  const std::string daily_tasks = out_of({"/DT"});
  const std::string overall_programs = out_of({"/OP"});
  const std::string daily_programs = out_of({"/DP"});
  const std::string system_usage = out_of({"/SY"});
  for (const std::string* report :
       {&overall_tasks, &daily_tasks, &overall_programs, &daily_programs, &system_usage}) {
    EXPECT_FALSE(report->empty());
    EXPECT_EQ(report->back(), '\f');
  }

  EXPECT_EQ(out_of({"/DPX"}), daily_programs);
  EXPECT_EQ(out_of({"-dp"}), daily_programs);
  EXPECT_EQ(out_of({"/dP"}), daily_programs);
  // "-Optional" is cut to "-Op" and folded to the same option as "/OP"; further down "/OTHER"
  // counts as "/OT" in the same way. Naming an option twice still prints its report once.
  EXPECT_EQ(out_of({"-Optional"}), overall_programs);
  EXPECT_EQ(out_of({"/op", "/op"}), overall_programs);
  EXPECT_EQ(out_of({"-sy", "/Dt", "/OTHER"}), overall_tasks + daily_tasks + system_usage);
  // The reports come out in the order OT, DT, OP, DP, SY whatever the order of the options, so the
  // full reversal gives the same sequence.
  EXPECT_EQ(out_of({"/SY", "/DP", "/OP", "/DT", "/OT"}),
            overall_tasks + daily_tasks + overall_programs + daily_programs + system_usage);
}

TEST(reporter_front, the_log_directory_comes_from_the_question_when_wexo_is_missing) {
  log_directory directory;
  const process_result expected = run_wexa({"/OP", "/SY"}, directory.logs.path());
  ASSERT_EQ(expected.exit_code, 0);
  // The answers end in LF, in CR LF, at the end of input without a line end, and with a separator
  // plus a second line that must not become part of the path.
  for (const std::string& answer : {directory.logs.path() + "\n", directory.logs.path() + "\r\n",
                                    directory.logs.path(), directory.logs.path() + "/\nmore\n"}) {
    SCOPED_TRACE(testing::PrintToString(answer));
    const process_result result = run_wexa({"/OP", "/SY"}, std::nullopt, answer);
    EXPECT_EQ(result.err, wexa_banner + question);
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.exit_code, 0);
  }
}

// The reason that follows the failure to open a log that is not there.
const std::string no_file = "WEXA: No such file or directory\n";

TEST(reporter_front, an_empty_directory_names_the_root) {
  // At the end of input, and with WEXO set but empty, the logs are looked for in "/".
  struct empty_case {
    std::optional<std::string> wexo;
    std::optional<std::string> input;
    std::string asked;
  };
  for (const empty_case& c : {empty_case{std::nullopt, std::nullopt, question},
                              empty_case{std::nullopt, std::string(), question},
                              empty_case{std::nullopt, std::string("\n"), question},
                              empty_case{std::string(), std::string("/tmp\n"), ""}}) {
    // On a host that really has these files in its root directory, the expected failure could not
    // occur, so the test stops here.
    ASSERT_FALSE(std::filesystem::exists("/WEXO.UTG"));
    ASSERT_FALSE(std::filesystem::exists("/SYSUSAGE.UTG"));
    const process_result tasks = run_wexa({"/OT"}, c.wexo, c.input);
    EXPECT_EQ(tasks.err,
              wexa_banner + c.asked + "WEXO: Couldn't open input file \"/WEXO.UTG\"\n" + no_file);
    EXPECT_EQ(tasks.out.find('\f'), std::string::npos);  // no report was finished
    EXPECT_EQ(tasks.exit_code, 2);
    const process_result system = run_wexa({"/SY"}, c.wexo, c.input);
    EXPECT_EQ(system.err, wexa_banner + c.asked +
                              "WEXO: Couldn't open input file \"/SYSUSAGE.UTG\"\n" + no_file);
    EXPECT_EQ(system.exit_code, 2);
  }
}

TEST(reporter_front, a_missing_log_ends_with_its_path_and_2) {
  temp_dir logs;
  const std::string deep = logs.path() + "/a directory name that is longer than the paths of old";
  std::filesystem::create_directories(deep);
  struct missing_case {
    std::string wexo;
    std::vector<std::string> arguments;
    std::string path;
  };
  // The path in the message shows how the file name is joined on: one trailing separator is not
  // doubled, while "//" keeps both and gets no third. A leading blank stays part of the directory.
  for (const missing_case& c : {
           missing_case{logs.path(), {"/OT"}, logs.path() + "/WEXO.UTG"},
           missing_case{logs.path() + "/", {"/DP"}, logs.path() + "/WEXO.UTG"},
           missing_case{logs.path() + "//", {"/DT"}, logs.path() + "//WEXO.UTG"},
           missing_case{deep, {"/OP"}, deep + "/WEXO.UTG"},
           missing_case{logs.path() + "/", {"/SY"}, logs.path() + "/SYSUSAGE.UTG"},
           missing_case{logs.path() + "/nowhere", {"/SY"}, logs.path() + "/nowhere/SYSUSAGE.UTG"},
           missing_case{" " + logs.path(), {"/OP"}, " " + logs.path() + "/WEXO.UTG"},
       }) {
    SCOPED_TRACE(c.wexo);
    const process_result result = run_wexa(c.arguments, c.wexo);
    EXPECT_EQ(result.err,
              wexa_banner + "WEXO: Couldn't open input file \"" + c.path + "\"\n" + no_file);
    EXPECT_EQ(result.out.find('\f'), std::string::npos);  // no report was finished
    EXPECT_EQ(result.exit_code, 2);
  }

  // A trailing separator names the same logs; the system log alone is missing here, so the
  // master log's report comes out before the failure.
  logs.write("WEXO.UTG", master_log);
  const process_result plain = run_wexa({"/OP"}, logs.path());
  const process_result slash = run_wexa({"/OP", "/SY"}, logs.path() + "/");
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(slash.out, plain.out);
  EXPECT_EQ(slash.err, wexa_banner + "WEXO: Couldn't open input file \"" + logs.path() +
                           "/SYSUSAGE.UTG\"\n" + no_file);
  EXPECT_EQ(slash.exit_code, 2);
}

TEST(reporter_front, invalid_data_ends_with_the_line_number_and_3) {
  const std::string good = "88 01 04 09:12:00.05 88 01 04 09:18:40.05 | 1.00 {[EDIT]} {[]}\n";
  struct invalid_case {
    std::string master;
    std::string system;
    std::vector<std::string> arguments;
    std::string message;
  };
  for (const invalid_case& c : {
           invalid_case{good + good + "\n",
                        system_log,
                        {"/OT"},
                        "WEXA: invalid data in WEXO.UTG around line 3\nWEXA: wexa --check lists "
                        "every invalid line\n"},
           invalid_case{good + "88 01 04 09:12:00.05 | 1.00 {[x]} {[]}\n",
                        system_log,
                        {"/op"},
                        "WEXA: invalid data in WEXO.UTG around line 2\nWEXA: wexa --check lists "
                        "every invalid line\n"},
           invalid_case{good + good + good + "88 1 4 9:0:0.0 88 1 4 9:0:0.0 | 1.00 {[]} {[x]}\n",
                        system_log,
                        {"/DT"},
                        "WEXA: invalid data in WEXO.UTG around line 4\nWEXA: wexa --check lists "
                        "every invalid line\n"},
           invalid_case{good + std::string(400, 'x') + "\n",
                        system_log,
                        {"/DP"},
                        "WEXA: invalid data in WEXO.UTG around line 2\nWEXA: wexa --check lists "
                        "every invalid line\n"},
           invalid_case{"",
                        system_log + "ON  88 01 05 08:00:00.00 \n",
                        {"/SY"},
                        "WEXA: invalid data in SYSUSAGE.UTG around line 3\nWEXA: wexa --check "
                        "lists every invalid line\n"},
           invalid_case{"",
                        "on  88 01 05 08:00 \n",
                        {"/SY"},
                        "WEXA: invalid data in SYSUSAGE.UTG around line 1\nWEXA: wexa --check "
                        "lists every invalid line\n"},
       }) {
    SCOPED_TRACE(testing::PrintToString(c.master + c.system));
    temp_dir logs;
    logs.write("WEXO.UTG", c.master);
    logs.write("SYSUSAGE.UTG", c.system);
    const process_result result = run_wexa(c.arguments, logs.path());
    EXPECT_EQ(result.err, wexa_banner + c.message);
    EXPECT_EQ(result.exit_code, 3);
    // Nothing that was read before is lost from the log.
    EXPECT_EQ(logs.read("WEXO.UTG"), c.master);
    EXPECT_EQ(logs.read("SYSUSAGE.UTG"), c.system);
  }
}

TEST(reporter_front, a_report_that_cannot_be_written_is_no_success) {
  log_directory directory;
  process_options options;
  options.environment["WEXO"] = directory.logs.path();
  // Writes to /dev/full fail for lack of space on Linux. The shell is needed for the redirection,
  // and exec puts the program in its place, so the exit code checked is the program's own.
  const process_result result = run_process(
      "/bin/sh", {"-c", "exec " + shell_words(WEXA_PATH) + " /OP /SY > /dev/full"}, options);
  EXPECT_EQ(result.err, wexa_banner + "WEXA: Couldn't write standard output\n");
  EXPECT_EQ(result.exit_code, 2);
}

}  // namespace
