#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/reporter_support.h"

// The reporter against input that would hang it or speak to the terminal: an answer to its
// question that never ends or is far too long, devices in the place of a log, control bytes
// in the records and in the paths that its messages name.

namespace {

const std::string question =
    "WEXO couldn't be found in the environment.\n"
    "Enter the drive or directory where the WEXO files can be found: ";

const std::string one_run =
    run_record("126 12 24 09:00:00.00", "126 12 24 09:30:00.00", "60.00", "cc", "main.c");
const std::string one_on_off = "on  126 12 24 08:00:00.00\noff 126 12 24 10:00:00.00\n";

// Runs wexa, WEXO unset, with standard input read from the file at `input` and then, when
// that is a regular file, what wexa left of it copied to standard output after the report.
// A watchdog ends a wexa that would run for ever.
process_result run_with_input(const std::vector<std::string>& arguments, const std::string& input) {
  std::vector<std::string> command = {
      "-c",
      "in=$1; shift\n"
      "{ timeout 20 \"$@\"; code=$?; if [ -f \"$in\" ]; then cat; fi; exit $code; } < \"$in\"",
      "sh", input};
  const std::vector<std::string> wexa = command_words(WEXA_PATH, arguments);
  command.insert(command.end(), wexa.begin(), wexa.end());
  process_options options;
  options.environment["WEXO"] = std::nullopt;
  return run_process("/bin/sh", command, options);
}

TEST(hostile_input, the_answer_ends_at_its_line_end_or_a_zero_byte_and_no_later) {
  temp_dir logs;
  logs.write("WEXO.UTG", one_run);
  const process_result report = run_wexa_in(logs, {"/OP"});
  ASSERT_EQ(report.exit_code, 0);
  const struct {
    const char* name;
    std::string answer;
  } cases[] = {
      {"line feed", logs.path() + "\nrest\n"},
      {"carriage return and line feed", logs.path() + "\r\nrest\n"},
      {"zero byte", logs.path() + std::string("\0rest\n", 6)},
  };
  temp_dir work;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = work.write("answer", c.answer);
    const process_result result = run_with_input({"/OP"}, input);
    // What follows the answer's end is still there for the next reader of the input.
    EXPECT_EQ(result.out, report.out + "rest\n");
    EXPECT_EQ(result.err, wexa_banner + question);
    EXPECT_EQ(result.exit_code, 0);
  }
}

TEST(hostile_input, an_answer_longer_than_any_path_is_refused_and_dev_zero_ends_at_once) {
  temp_dir work;
  const std::string too_long = "WEXA: answer too long\n";
  // 4095 bytes is the longest path the host opens: accepted, though no log has room below it.
  const std::string longest(4095, '/');
  const process_result at_limit = run_with_input({"/SY"}, work.write("answer", longest + "\n"));
  EXPECT_EQ(at_limit.err, wexa_banner + question + "WEXO: Couldn't open input file \"" + longest +
                              "SYSUSAGE.UTG\"\nWEXA: File name too long\n");
  EXPECT_EQ(at_limit.exit_code, 2);
  const process_result with_return =
      run_with_input({"/SY"}, work.write("answer", longest + "\r\n"));
  EXPECT_EQ(with_return.err, at_limit.err);

  for (const std::string& answer : {longest + "/\n", std::string(5000, 'a'),
                                    std::string(5000, 'a') + std::string(1, '\0') + "x\n"}) {
    SCOPED_TRACE(answer.size());
    const process_result result = run_with_input({"/OT"}, work.write("answer", answer));
    EXPECT_EQ(result.err, wexa_banner + question + too_long);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out.find("Total task usage"), std::string::npos);
  }

  // A device that never ends gives a zero byte first: the empty answer, the root directory.
  const process_result zeros = run_with_input({"/SY"}, "/dev/zero");
  EXPECT_EQ(zeros.out, "");
  EXPECT_EQ(zeros.err, wexa_banner + question +
                           "WEXO: Couldn't open input file \"/SYSUSAGE.UTG\"\n"
                           "WEXA: No such file or directory\n");
  EXPECT_EQ(zeros.exit_code, 2);
}

// The arguments of timeout that end a wexa run with `arguments` after 20 seconds.
std::vector<std::string> wexa_within_20_seconds(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = command_words(WEXA_PATH, arguments);
  words.insert(words.begin(), "20");
  return words;
}

TEST(hostile_input, a_device_in_the_place_of_a_log_is_refused_by_reports_and_check) {
  for (const char* device : {"/dev/zero", "/dev/null"}) {
    for (const char* log : {"WEXO.UTG", "SYSUSAGE.UTG"}) {
      SCOPED_TRACE(std::string(device) + " as " + log);
      const bool master = std::string(log) == "WEXO.UTG";
      temp_dir logs;
      logs.write(master ? "SYSUSAGE.UTG" : "WEXO.UTG", master ? one_on_off : one_run);
      ASSERT_EQ(symlink(device, logs.file(log).c_str()), 0);
      const std::string refused = wexa_banner + "WEXO: Couldn't open input file \"" +
                                  logs.file(log) + "\"\nWEXA: not a regular file\n";
      const std::vector<std::vector<std::string>> reports = {
          {master ? "/OP" : "/SY"}, {"/OT", "/DP", "/SY"}, {"--records"}};
      for (const std::vector<std::string>& arguments : reports) {
        if (!master && arguments[0] == "--records") continue;  // reads the master log alone
        SCOPED_TRACE(testing::PrintToString(arguments));
        process_options options;
        options.environment["WEXO"] = logs.path();
        const process_result result =
            run_process("/usr/bin/timeout", wexa_within_20_seconds(arguments), options);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, refused);
        EXPECT_EQ(result.exit_code, 2);
      }
      process_options options;
      options.environment["WEXO"] = logs.path();
      const process_result check =
          run_process("/usr/bin/timeout", wexa_within_20_seconds({"--check"}), options);
      EXPECT_EQ(check.out, master ? "WEXO.UTG not opened; SYSUSAGE.UTG: 2 lines, 0 invalid\n"
                                  : "WEXO.UTG: 1 line, 0 invalid; SYSUSAGE.UTG not opened\n");
      EXPECT_EQ(check.err, refused);
      EXPECT_EQ(check.exit_code, 2);
    }
  }
}

TEST(hostile_input, records_are_blanked_for_a_terminal_and_whole_for_a_pipe) {
  // ESC, BEL, CR and the UTF-8 form of the C1 control CSI; "é" stays as it is.
  const std::string name = "ed\x1b[2J\ait";
  const std::string arguments =
      "\rFAKE \xc2\x9b"
      "1m caf\xc3\xa9";
  temp_dir logs;
  logs.write("WEXO.UTG", run_record("126 12 24 09:00:00.00", "126 12 24 09:30:00.00", "60.00", name,
                                    arguments));
  const std::string header =
      "start,end,seconds,program,arguments,exit_status,signal,user_seconds,system_seconds,"
      "max_rss_kib\n";
  const std::string times = "2026-12-24T09:00:00.00+00:00,2026-12-24T09:30:00.00+00:00,60.00,";

  const process_result piped = run_wexa_in(logs, {"--records"}, {{"TZ", "UTC"}});
  EXPECT_EQ(piped.out, header + times + name + ",\"" + arguments + "\",,,,,\n");
  EXPECT_EQ(piped.exit_code, 0);

  if (!tool_available("/usr/bin/script")) GTEST_SKIP() << "needs script (util-linux)";
  process_options options;
  options.environment["WEXO"] = logs.path();
  options.environment["TZ"] = "UTC";
  const process_result terminal = run_process(
      "/usr/bin/script",
      {"-qec", "exec " + shell_words(WEXA_PATH) + " --records 2>/dev/null", "/dev/null"}, options);
  // The terminal ends its lines in CR LF.
  std::string shown = terminal.out;
  for (std::size_t at = shown.find("\r\n"); at != std::string::npos; at = shown.find("\r\n", at)) {
    shown.erase(at, 1);
  }
  // Blanked, the arguments hold no carriage return that would make CSV quote them.
  EXPECT_EQ(shown, header + times + "ed [2J it, FAKE   1m caf\xc3\xa9,,,,,\n");
  EXPECT_EQ(terminal.exit_code, 0);
}

TEST(hostile_input, paths_in_messages_show_control_bytes_as_blanks) {
  temp_dir logs;
  const std::string directory = logs.path() + "/a\x1b]0;x\ab";
  const std::string shown = logs.path() + "/a ]0;x b";
  const std::string no_file = "\"\nWEXA: No such file or directory\n";
  process_options options;
  options.environment["WEXO"] = directory;
  const process_result report = run_process(WEXA_PATH, {"/OP"}, options);
  EXPECT_EQ(report.err,
            wexa_banner + "WEXO: Couldn't open input file \"" + shown + "/WEXO.UTG" + no_file);
  EXPECT_EQ(report.exit_code, 2);
  const process_result check = run_process(WEXA_PATH, {"--check"}, options);
  EXPECT_EQ(check.err,
            wexa_banner + "WEXO: Couldn't open input file \"" + shown + "/WEXO.UTG" + no_file);
  EXPECT_EQ(check.exit_code, 2);
}

}  // namespace
