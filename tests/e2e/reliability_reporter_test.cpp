#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "e2e/reporter_support.h"

namespace {

std::string invalid_master(int line) {
  return "WEXA: invalid data in WEXO.UTG around line " + std::to_string(line) +
         "\nWEXA: wexa --check lists every invalid line\n";
}

std::string invalid_system(int line) {
  return "WEXA: invalid data in SYSUSAGE.UTG around line " + std::to_string(line) +
         "\nWEXA: wexa --check lists every invalid line\n";
}

const std::string reading = "88 01 04 09:12:00.05 ";
const std::string run = reading + "88 01 04 09:18:40.05 | 400.00 {[EDIT]} {[REPORT.TXT]}\n";
const std::string power = "on  88 01 04 08:00:00.00 \noff 88 01 04 17:30:00.00 \n";

// The reader takes a log from the file in blocks of this size; lines that straddle two
// blocks must read as any other.
constexpr std::size_t reader_block = std::size_t{1} << 17;

// Valid lines of exactly `length` bytes in all: copies of head + tail, the last with
// padding between them to make up the length.
std::string valid_lines(std::size_t length, const std::string& head, const std::string& tail,
                        char padding) {
  const std::size_t line = head.size() + tail.size();
  std::string lines;
  while (lines.size() + 2 * line <= length) lines += head + tail;
  lines += head;
  lines.append(length - lines.size() - tail.size(), padding);
  lines += tail;
  return lines;
}

std::string valid_runs(std::size_t length, const std::string& line_end) {
  return valid_lines(length, reading + "88 01 04 09:18:40.05 | 1.00 {[E]} {[", "]}" + line_end,
                     'a');
}

std::string valid_power(std::size_t length, const std::string& line_end) {
  return valid_lines(length, "on  88 01 04 08:00:00.00 ", line_end, ' ');
}

int line_count(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

struct damaged_case {
  const char* name;
  const char* log;  // "WEXO.UTG" (read through /OP) or "SYSUSAGE.UTG" (read through /SY)
  std::string content;
  int exit_code;
  std::string message;  // standard error after the banner
};

TEST(reliability_reporter, damaged_lines_give_their_exit_code_and_message) {
  const std::string long_text(10000, 'a');
  const damaged_case cases[] = {
      // The master log.
      {"start reading of six numbers", "WEXO.UTG",
       run + "88 01 04 09:12.05 88 01 04 09:18:40.05 | 1.00 {[E]} {[]}\n", 3, invalid_master(2)},
      {"end reading without ':' after the hour", "WEXO.UTG",
       run + reading + "88 01 04 09 18:40.05 | 1.00 {[E]} {[]}\n", 3, invalid_master(2)},
      {"no bar", "WEXO.UTG", reading + reading + "400.00 {[E]} {[]}\n", 3, invalid_master(1)},
      {"no number after the bar", "WEXO.UTG", reading + reading + "| x {[E]} {[]}\n", 3,
       invalid_master(1)},
      {"no {[ after the bar", "WEXO.UTG", run + reading + reading + "| 1.00 [E]} {[]}\n", 3,
       invalid_master(2)},
      {"empty program name", "WEXO.UTG", reading + reading + "| 1.00 {[]} {[a]}\n", 3,
       invalid_master(1)},
      {"empty line", "WEXO.UTG", run + "\n" + run, 3, invalid_master(2)},
      {"a line of binary bytes", "WEXO.UTG", run + "\x01\x02\xff\xfe\x80\x7f\n", 3,
       invalid_master(2)},
      {"a 10,000-character line of letters", "WEXO.UTG", long_text + "\n", 3, invalid_master(1)},
      // The first 383 characters are a record with its argument cut; the rest are lines of
      // their own.
      {"a 10,000-character argument", "WEXO.UTG",
       run + reading + reading + "| 1.00 {[E]} {[" + long_text + "]}\n", 3, invalid_master(3)},
      {"a zero byte that starts a line", "WEXO.UTG", run + std::string(1, '\0') + run, 3,
       invalid_master(2)},
      {"a zero byte after the seconds", "WEXO.UTG",
       reading + reading + "| 4" + std::string(1, '\0') + " {[E]} {[]}\n", 3, invalid_master(1)},
      {"a zero byte inside the argument", "WEXO.UTG",
       reading + reading + "| 1.00 {[E]} {[a" + std::string(1, '\0') + "b]}\n", 0, ""},
      {"binary bytes inside the fields", "WEXO.UTG",
       reading + reading + "| 1.00 {[\x80\xff\x01]} {[\x7f\xfe]}\n", 0, ""},
      {"last line without a line end", "WEXO.UTG", run + run.substr(0, run.size() - 1), 0, ""},
      {"carriage returns before the line ends", "WEXO.UTG",
       run.substr(0, run.size() - 1) + "\r\n" + run.substr(0, run.size() - 1) + "\r\n", 0, ""},
      {"zero and negative seconds", "WEXO.UTG",
       reading + reading + "| 0.00 {[E]} {[]}\n" + reading + reading + "| -3.50 {[E]} {[]}\n", 0,
       ""},
      {"month of 13", "WEXO.UTG", "88 13 04 09:12:00.05 88 13 04 09:18:40.05 | 1.00 {[E]} {[]}\n",
       0, ""},
      {"day of 0 and day of 99", "WEXO.UTG",
       "88 02 00 09:12:00.05 88 02 99 09:18:40.05 | 1.00 {[E]} {[]}\n", 0, ""},
      {"hour of 99", "WEXO.UTG", "88 01 04 99:99:99.99 88 01 04 99:99:99.99 | 1.00 {[E]} {[]}\n", 0,
       ""},
      {"numbers too large for 16 bits", "WEXO.UTG",
       "70000 65536 -40000 99999:0:0.0 4294967296 1 1 1:1:1.1 | 1.00 {[E]} {[]}\n", 0, ""},
      {"a carriage return and its line feed in two blocks", "WEXO.UTG",
       valid_runs(reader_block + 1, "\r\n") + run, 0, ""},
      {"a damaged line across two blocks", "WEXO.UTG",
       valid_runs(reader_block - 20, "\n") + reading + reading + "400.00 {[E]} {[]}\n", 3,
       invalid_master(line_count(valid_runs(reader_block - 20, "\n")) + 1)},
      // The system log.
      {"kind in capitals", "SYSUSAGE.UTG", "ON  88 01 04 08:00:00.00 \n", 3, invalid_system(1)},
      {"kind with a capital", "SYSUSAGE.UTG", power + "Off 88 01 04 18:00:00.00 \n", 3,
       invalid_system(3)},
      {"a reading of six numbers", "SYSUSAGE.UTG", "on  88 01 04 08:00.00 \n", 3,
       invalid_system(1)},
      {"empty line", "SYSUSAGE.UTG", power + "\n", 3, invalid_system(3)},
      {"a line of binary bytes", "SYSUSAGE.UTG", power + "\xff\xfe\x01\x80\n", 3,
       invalid_system(3)},
      {"a 10,000-character line", "SYSUSAGE.UTG", "on  88 01 04 08:00:00.00 " + long_text + "\n", 3,
       invalid_system(2)},
      {"a zero byte that starts a line", "SYSUSAGE.UTG",
       power + std::string(1, '\0') + "on  88 01 05 08:00:00.00 \n", 3, invalid_system(3)},
      {"a zero byte after the kind", "SYSUSAGE.UTG",
       "on " + std::string(1, '\0') + "88 01 04 08:00:00.00 \n", 3, invalid_system(1)},
      {"a carriage return and its line feed in two blocks", "SYSUSAGE.UTG",
       valid_power(reader_block + 1, "\r\n") + power, 0, ""},
      {"a damaged line across two blocks", "SYSUSAGE.UTG",
       valid_power(reader_block - 10, "\n") + "off 88 01 04 17:30\n", 3,
       invalid_system(line_count(valid_power(reader_block - 10, "\n")) + 1)},
      {"a repeated kind is passed over unread", "SYSUSAGE.UTG",
       "on  88 01 04 08:00:00.00 \non  garbage\noff 88 01 04 17:30:00.00 \n", 0, ""},
      {"last line without a line end", "SYSUSAGE.UTG", power.substr(0, power.size() - 1), 0, ""},
      {"an off before any on", "SYSUSAGE.UTG", "off 88 01 04 07:00:00.00 \n" + power, 0, ""},
      {"month of 13 and hour of 99", "SYSUSAGE.UTG",
       "on  88 13 04 99:00:00.00 \noff 88 13 04 99:30:00.00 \n", 0, ""},
      {"numbers too large for 16 bits", "SYSUSAGE.UTG",
       "on  70000 1 1 65537:0:0.0 \noff 70000 1 1 65538:0:0.0 \n", 0, ""},
  };
  for (const damaged_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir logs;
    logs.write(c.log, c.content);
    const std::string option = std::string(c.log) == "WEXO.UTG" ? "/OP" : "/SY";
    const process_result result = run_wexa_in(logs, {option});
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(result.err, wexa_banner + c.message);
    // A report that ends has printed its form feed; one that failed has not.
    EXPECT_EQ(!result.out.empty() && result.out.back() == '\f', c.exit_code == 0) << result.out;
    EXPECT_EQ(logs.read(c.log), c.content) << "the reporter changed the log";
  }
}

// Found by the fuzz target: task entries kept to the end of the run were lost when the
// holder of the spare ones was destroyed at exit, which the sanitizer build reports as a leak
// and turns into a failed run.
TEST(reliability_reporter, every_report_in_one_run_ends_cleanly) {
  temp_dir logs;
  logs.write("WEXO.UTG", run + run + reading + reading + "| 2.00 {[CALC]} {[]}\n");
  logs.write("SYSUSAGE.UTG", power);
  const process_result result = run_wexa_in(logs, {"/OT", "/DT", "/OP", "/DP", "/SY"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, wexa_banner);
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\f'), 5);
}

TEST(reliability_reporter, reports_of_a_log_that_loggers_are_appending_to) {
  constexpr int worker_count = 4;
  constexpr int program_count = 150;
  temp_dir logs;
  // Programs p0, p1, ... so that the log keeps gaining names that no table has seen yet.
  mkdir(logs.file("bin").c_str(), 0755);
  for (int i = 0; i < program_count; ++i) {
    ASSERT_EQ(symlink("/bin/true", logs.file("bin/p" + std::to_string(i)).c_str()), 0);
  }
  logs.write("WEXO.UTG", run);
  logs.write("SYSUSAGE.UTG", power);
  process_options options;
  options.environment["WEXO"] = logs.path();
  options.environment["PATH"] = logs.file("bin") + ":/usr/bin:/bin";
  // The shell calls wexo through a function, which holds the emulator of a cross build too.
  const std::string loop = "wexo() { " + shell_words(WEXO_PATH) +
                           " \"$@\"; }; i=0; while [ $i -lt " + std::to_string(program_count) +
                           " ]; do wexo -t p$i \"w$1\" || exit 1; "
                           "if [ $((i % 2)) = 0 ]; then wexo -on; else wexo -off; fi || exit 1; "
                           "i=$((i+1)); done; : > \"$WEXO/done$1\"";
  std::vector<std::unique_ptr<running_process>> workers;
  for (int w = 0; w < worker_count; ++w) {
    workers.push_back(std::make_unique<running_process>(
        "/bin/sh", std::vector<std::string>{"-c", loop, "sh", std::to_string(w)}, options));
  }
  const auto all_done = [&] {
    for (int w = 0; w < worker_count; ++w) {
      if (!logs.read("done" + std::to_string(w))) return false;
    }
    return true;
  };
  // Every report reads the logs while they grow, and must end, and end well: neither loop on
  // names that the daily pass meets after the build, nor take a record that a logger is
  // writing at that moment, and of which only a part can be seen yet, for a damaged line.
  int passes_while_growing = 0;
  for (int pass = 0; pass < 3 || (!all_done() && pass < 1000); ++pass) {
    if (!all_done()) ++passes_while_growing;
    SCOPED_TRACE("pass " + std::to_string(pass));
    std::vector<std::string> words{"60"};
    const std::vector<std::string> wexa = program_words(WEXA_PATH);
    words.insert(words.end(), wexa.begin(), wexa.end());
    words.insert(words.end(), {"/OT", "/DT", "/OP", "/DP", "/SY"});
    const process_result report = run_process("/usr/bin/timeout", words, options);
    EXPECT_EQ(report.exit_code, 0);
    EXPECT_EQ(report.err, wexa_banner);
  }
  for (auto& worker : workers) EXPECT_EQ(worker->wait().exit_code, 0);
  EXPECT_GT(passes_while_growing, 1);

  const process_result programs = run_process(WEXA_PATH, {"/OP"}, options);
  EXPECT_EQ(programs.exit_code, 0);
  for (int i = 0; i < program_count; ++i) {
    const std::string entry = "\tp" + std::to_string(i) + " twas executed " +
                              std::to_string(worker_count) + " times for ";
    EXPECT_NE(programs.out.find(entry), std::string::npos) << entry;
  }
}

// The page is put together on a thread of its own once day blocks come from the workers.
// When its temporary file fails while the reading goes on to an invalid line, the failure
// told is the one that came first, as on one thread: the temporary file's.
TEST(reliability_reporter, a_page_failure_before_an_invalid_line_is_the_one_told) {
  temp_dir logs;
  std::string log;
  // Ten runs a day on the 230 days from 4 January 1988.
  const int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31};
  for (int i = 0; i < 2300; ++i) {
    int month = 0;
    int day = 3 + i / 10;
    while (day >= month_days[month]) day -= month_days[month++];
    char date[32];
    std::snprintf(date, sizeof date, "88 %02d %02d", month + 1, day + 1);
    log += run_record(std::string(date) + " 09:00:00.00", std::string(date) + " 09:00:01.00",
                      "1.00", "prog" + std::to_string(i % 7), "a" + std::to_string(i % 3));
  }
  logs.write("WEXO.UTG", log + "not a record\n");
  logs.write("SYSUSAGE.UTG", "");
  process_options options;
  options.environment["WEXO"] = logs.path();
  // Writes past a file size of 512 bytes fail rather than end the program.
  options.ignored_signals = {SIGXFSZ};
  const auto page = [&](const char* threads) {
    options.environment["WEXA_THREADS"] = threads;
    options.environment["WEXA_TEST_CHUNK_BYTES"] = "512";
    return run_process("/bin/sh",
                       {"-c", "ulimit -f 1; exec " + shell_words(WEXA_PATH) + " /DT --format=html"},
                       options);
  };
  const process_result alone = page("1");
  ASSERT_EQ(alone.err, wexa_banner + "WEXA: Couldn't write the page's temporary file\n");
  EXPECT_EQ(alone.exit_code, 2);
  for (const char* threads : {"2", "8"}) {
    const process_result threaded = page(threads);
    EXPECT_EQ(threaded.err, alone.err) << threads;
    EXPECT_EQ(threaded.exit_code, alone.exit_code) << threads;
    EXPECT_EQ(threaded.out, "") << threads;
  }
}

}  // namespace
