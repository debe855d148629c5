#include "reporter/log_readers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "reporter/calendar.h"
#include "reporter/log_stream.h"

namespace {

const std::string edit_record =
    "88 01 04 09:12:00.05 88 01 04 09:18:40.05 | 400.00 {[EDIT]} {[REPORT.TXT]}";

// A reading as "year month day hours:minutes:seconds.hundredths", the numbers as read.
std::string text_of(const logged_reading& r) {
  char text[96];
  std::snprintf(text, sizeof text, "%d %d %d %d:%d:%d.%d", r.year, r.month, r.day, r.hours,
                r.minutes, r.seconds, r.hundredths);
  return text;
}

// A run record whose argument string is padded with dots so that the line, its line end
// included, is exactly the given number of bytes long.
std::string record_of_length(std::size_t length, const std::string& line_end) {
  std::string line = "88 01 04 09:12:00.05 88 01 04 09:18:40.05 | 1.00 {[PAD]} {[";
  line.append(length - line.size() - 2 - line_end.size(), '.');
  return line + "]}" + line_end;
}

class log_readers : public testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (unsigned n = std::random_device{}();; ++n) {
      const std::filesystem::path candidate = base / ("wexa-readers-" + std::to_string(n));
      if (std::filesystem::create_directory(candidate)) {
        directory_ = candidate.string();
        break;
      }
    }
    master_log_path = directory_ + "/WEXO.UTG";
    system_log_path = directory_ + "/SYSUSAGE.UTG";
    build_days_before_month();
    reset_log_readers();
  }

  void TearDown() override {
    reset_log_readers();
    std::filesystem::remove_all(directory_);
  }

  static void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static void write_master(const std::string& text) { write_file(master_log_path, text); }
  static void write_system(const std::string& text) { write_file(system_log_path, text); }

  // Runs the call and returns the message and exit code of the fatal error it ends with.
  template <typename call>
  static std::pair<std::string, int> fatal_of(call&& body) {
    try {
      body();
    } catch (const fatal_error& error) {
      return {error.what(), error.exit_code()};
    }
    return {"no fatal error", 0};
  }

  // Reads the whole master log; every record must be valid.
  static std::vector<run_record> read_all_runs() {
    std::vector<run_record> runs;
    open_master_log();
    while (read_run_record()) runs.push_back(current_run);
    close_master_log();
    return runs;
  }

  std::string directory_;
};

TEST_F(log_readers, valid_run_records_are_taken_apart) {
  struct valid_case {
    std::string line;
    std::string start;
    std::string end;
    double elapsed;
    std::string program;
    std::string arguments;
  };
  const std::string readings = "88 01 04 09:12:00.05 88 01 04 09:18:40.05 ";
  const valid_case cases[] = {
      {edit_record + "\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 400.0, "EDIT", "REPORT.TXT"},
      // Zero is a valid elapsed time; a negative one is kept with its sign.
      {readings + "| 0.00 {[ls]} {[]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 0.0, "ls", ""},
      {readings + "| -3.50 {[ls]} {[-l]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", -3.5, "ls",
       "-l"},
      // A ']' ends a field, and so does a character followed by '}'.
      {readings + "| 1.00 {[a]} {[A]B]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 1.0, "a", "A"},
      {readings + "| 1.00 {[a]} {[x}y]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 1.0, "a", ""},
      {readings + "| 1.00 {[ab}]} {[cd]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 1.0, "a",
       "{[cd"},
      // The line end is "\n" or "\r\n", or the end of the file.
      {edit_record + "\r\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 400.0, "EDIT", "REPORT.TXT"},
      {edit_record, "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 400.0, "EDIT", "REPORT.TXT"},
      // Fields longer than the record holds are cut; the argument is still found after them.
      {readings + "| 2.00 {[C:/WORDPROC/BIN/WP.EXE]} {[letter]}\n", "88 1 4 9:12:0.5",
       "88 1 4 9:18:40.5", 2.0, "C:/WORDPROC/BIN", "letter"},
      {readings + "| 2.00 {[cat]} {[" + std::string(200, 'x') + "]}\n", "88 1 4 9:12:0.5",
       "88 1 4 9:18:40.5", 2.0, "cat", std::string(127, 'x')},
      // A field that is not closed ends at the line end, which is not part of it.
      {readings + "| 2.00 {[edit\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 2.0, "edit", ""},
      {readings + "| 2.00 {[edit]} {[a b\r\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 2.0, "edit",
       "a b"},
      {readings + "| 2.00 {[edit]} {[a b", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 2.0, "edit",
       "a b"},
      {readings + "| 2.00 {[edit]", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 2.0, "edit", ""},
      // A zero byte ends the line's text.
      {readings + "| 2.00 {[ed" + std::string(1, '\0') + "it]} {[x]}\n", "88 1 4 9:12:0.5",
       "88 1 4 9:18:40.5", 2.0, "ed", ""},
      // Readings from 2000 on, blanks and leading zeros, signs, and ranges that are not tested.
      {"100 02 29 23:59:59.99 101 01 01 00:00:00.00 | 86400.01 {[x]} {[y]}\n",
       "100 2 29 23:59:59.99", "101 1 1 0:0:0.0", 86400.01, "x", "y"},
      {"  88   1   4\t9: 12:+0. 5 88 1 4 99:-1:0.0 |  1.5 {[x]} {[]}\n", "88 1 4 9:12:0.5",
       "88 1 4 99:-1:0.0", 1.5, "x", ""},
      {"88 13 40 9:0:0.0 88 0 0 9:0:0.0 | 1 {[x]} {[]}\n", "88 13 40 9:0:0.0", "88 0 0 9:0:0.0",
       1.0, "x", ""},
      // A number is read whole, however many digits it has.
      {"88 01 04 09:12:00.055 0088 001 04 09:18:40.05 | 1 {[x]} {[]}\n", "88 1 4 9:12:0.55",
       "88 1 4 9:18:40.5", 1.0, "x", ""},
      // Numbers beyond 16 bits keep their value modulo 65536.
      {"65624 1 4 65545:0:0.0 88 1 4 40000:0:0.0 | 1 {[x]} {[]}\n", "88 1 4 9:0:0.0",
       "88 1 4 -25536:0:0.0", 1.0, "x", ""},
      // The number after the bar in other decimal forms.
      {readings + "| 4e2 {[x]} {[]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 400.0, "x", ""},
      {readings + "|x.25{[x]} {[]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 0.25, "x", ""},
      {readings + "| 12345678901234567890.5 {[x]} {[]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5",
       12345678901234567890.5, "x", ""},
      {readings + "| 0.1 {[x]} {[]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 0.1, "x", ""},
      // The name field is the first "{[" after the bar, wherever the number ends.
      {readings + "| 5 junk {[x]} {[]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 5.0, "x", ""},
  };
  for (const valid_case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    write_master(c.line);
    open_master_log();
    ASSERT_TRUE(read_run_record());
    EXPECT_EQ(master_line_count, 1u);
    EXPECT_EQ(text_of(current_run.start_reading), c.start);
    EXPECT_EQ(text_of(current_run.end_reading), c.end);
    EXPECT_EQ(current_run.elapsed, c.elapsed);
    EXPECT_EQ(current_run.program_name, c.program);
    EXPECT_EQ(current_run.argument_string, c.arguments);
    EXPECT_FALSE(read_run_record());
    close_master_log();
  }
}

TEST_F(log_readers, an_invalid_run_record_ends_with_its_line_number_and_keeps_the_last_record) {
  const std::string readings = "88 01 04 09:12:00.05 88 01 04 09:18:40.05 ";
  const std::string invalid_lines[] = {
      "\n",
      "\r\n",
      "garbage\n",
      "88 01 04 09:12:00.05 88 01 04 09 18:40.05 | 1.00 {[x]} {[]}\n",   // no ':' in the end
      "88 01 04 09:12:00.05 88 01 04 09:18:40 | 1.00 {[x]} {[]}\n",      // six numbers
      "88 01 04 09:12 :00.05 88 01 04 09:18:40.05 | 1.00 {[x]} {[]}\n",  // blank before ':'
      readings + "1.00 {[x]} {[]}\n",                                    // no bar
      readings + "|\n",
      readings + "|",
      readings + "| {[x]} {[]}\n",  // no number
      readings + "| inf {[x]} {[]}\n",
      readings + "| nan {[x]} {[]}\n",
      readings + "| -.e5 {[x]} {[]}\n",
      readings + "| 1e999 {[x]} {[]}\n",  // beyond a double
      readings + "| 1.00 [x]} {[]}\n",    // no "{["
      readings + "| 1.00 {\n",
      readings + "| 1.00 {[]} {[y]}\n",  // empty name
      readings + "| 1.00 {[x}]} {[y]}\n",
      readings + "| 1.00 {[\n",
      readings + "| 1.00 {[",
      readings + "| 1.0" + std::string(1, '\0') + "0 {[x]} {[]}\n",
      std::string(1, '\0') + edit_record + "\n",
  };
  for (const std::string& line : invalid_lines) {
    SCOPED_TRACE(testing::PrintToString(line));
    reset_log_readers();
    write_master(edit_record + "\n" + line);
    open_master_log();
    ASSERT_TRUE(read_run_record());
    const std::uint32_t day = first_day;
    EXPECT_EQ(fatal_of([] { read_run_record(); }),
              std::make_pair(std::string("WEXA: invalid data in WEXO.UTG around line 2\n"), 3));
    EXPECT_EQ(current_run.program_name, std::string("EDIT"));
    EXPECT_EQ(current_run.elapsed, 400.0);
    EXPECT_EQ(first_day, day);
    EXPECT_EQ(last_day, day);
    // The exit has closed the log.
    EXPECT_FALSE(read_run_record());
  }
}

TEST_F(log_readers, long_lines_are_read_in_pieces_of_383_characters) {
  // 383 bytes with the line feed fit; a carriage return before it takes no place.
  write_master(record_of_length(383, "\n") + record_of_length(384, "\r\n") + edit_record + "\n");
  EXPECT_EQ(read_all_runs().size(), 3u);

  // One byte more, and the line feed comes as a line of its own, which is invalid.
  for (const std::string& line_end : {std::string("\n"), std::string("\r\n")}) {
    write_master(edit_record + "\n" + record_of_length(383 + line_end.size(), line_end));
    open_master_log();
    ASSERT_TRUE(read_run_record());
    ASSERT_TRUE(read_run_record());
    EXPECT_EQ(current_run.program_name, std::string("PAD"));
    EXPECT_EQ(fatal_of([] { read_run_record(); }).first,
              "WEXA: invalid data in WEXO.UTG around line 3\n");
  }

  // Each piece of a long line counts as a line: two records of 383 characters, then the
  // rest of the line, which is invalid as line 3.
  std::string piece = record_of_length(384, "\n");
  piece.pop_back();
  write_master(piece + piece + "x\n");
  open_master_log();
  ASSERT_TRUE(read_run_record());
  ASSERT_TRUE(read_run_record());
  EXPECT_EQ(std::string(current_run.argument_string), std::string(127, '.'));
  ASSERT_EQ(fatal_of([] { read_run_record(); }).first,
            "WEXA: invalid data in WEXO.UTG around line 3\n");
}

TEST_F(log_readers, a_line_end_split_between_two_reads_of_the_file_is_one_line_end) {
  // Records of 200 bytes, a filler, then a line of the given length whose carriage return
  // is the last byte of the first read from the file, and one more record.
  const auto log_with_split_line_end = [](std::size_t length, std::size_t& records) {
    const std::size_t start = log_stream::buffer_size + 1 - length;
    std::string text;
    records = 0;
    while (start - text.size() >= 300) {
      text += record_of_length(200, "\r\n");
      ++records;
    }
    text += record_of_length(start - text.size(), "\r\n");
    text += record_of_length(length, "\r\n");
    text += edit_record + "\r\n";
    records += 3;
    EXPECT_EQ(text[log_stream::buffer_size - 1], '\r');
    return text;
  };
  // The second length fills a whole piece of 383 characters up to that carriage return.
  for (const std::size_t length : {std::size_t{273}, std::size_t{384}}) {
    SCOPED_TRACE(length);
    std::size_t records = 0;
    write_master(log_with_split_line_end(length, records));
    const std::vector<run_record> runs = read_all_runs();
    ASSERT_EQ(runs.size(), records);
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
      ASSERT_EQ(std::string(runs[i].argument_string).find_first_not_of('.'), std::string::npos);
    }
    EXPECT_EQ(runs.back().argument_string, std::string("REPORT.TXT"));
  }
}

TEST_F(log_readers, the_end_of_the_log_changes_nothing) {
  write_master("");
  open_master_log();
  EXPECT_FALSE(read_run_record());
  EXPECT_EQ(master_line_count, 0u);
  close_master_log();
  EXPECT_EQ(first_day, 4294967295u);
  EXPECT_EQ(last_day, 0u);

  write_master(edit_record + "\n");
  open_master_log();
  ASSERT_TRUE(read_run_record());
  EXPECT_FALSE(read_run_record());
  EXPECT_FALSE(read_run_record());
  EXPECT_EQ(master_line_count, 1u);
  EXPECT_EQ(current_run.argument_string, std::string("REPORT.TXT"));
  close_master_log();
}

TEST_F(log_readers, first_and_last_day_span_every_pass_and_the_line_count_restarts) {
  write_master(
      "88 03 01 09:00:00.00 88 03 01 09:00:01.00 | 1.00 {[b]} {[]}\n"
      "88 02 29 09:00:00.00 88 03 01 09:00:01.00 | 1.00 {[a]} {[]}\n"
      "88 12 31 23:59:59.00 89 01 01 00:00:01.00 | 2.00 {[c]} {[]}\n");
  EXPECT_EQ(read_all_runs().size(), 3u);
  EXPECT_EQ(first_day, day_number(2, 29, 88));
  EXPECT_EQ(last_day, day_number(12, 31, 88));

  // A second pass over another log keeps the days and counts its lines from 1 again.
  write_master(
      "87 06 01 09:00:00.00 87 06 01 09:00:01.00 | 1.00 {[d]} {[]}\n"
      "bad\n");
  open_master_log();
  ASSERT_TRUE(read_run_record());
  EXPECT_EQ(fatal_of([] { read_run_record(); }).first,
            "WEXA: invalid data in WEXO.UTG around line 2\n");
  EXPECT_EQ(first_day, day_number(6, 1, 87));
  EXPECT_EQ(last_day, day_number(12, 31, 88));
}

TEST_F(log_readers, power_records_pass_on_each_change_of_kind) {
  struct power_case {
    std::string log;
    std::vector<int> results;  // of every call until the end of the log, that 0 included
    std::string on;
    std::string off;
  };
  const power_case cases[] = {
      {"on  88 01 04 08:00:00.00 \noff 88 01 04 17:30:00.00 \n",
       {1, 2, 0},
       "88 1 4 8:0:0.0",
       "88 1 4 17:30:0.0"},
      {"on  88 01 04 08:00:00.00 \r\noff 88 01 04 17:30:00.00 \r\n",
       {1, 2, 0},
       "88 1 4 8:0:0.0",
       "88 1 4 17:30:0.0"},
      // A repeated kind is passed over, even when its reading is damaged.
      {"on  88 01 04 08:00:00.00 \non  88 01 04 09:00:00.00 \non  junk\n"
       "off 88 01 04 17:00:00.00 \noff 88 01 04 18:00:00.00 \n",
       {1, 0, 0, 2, 0, 0},
       "88 1 4 8:0:0.0",
       "88 1 4 17:0:0.0"},
      {"off 88 01 04 17:00:00.00 \non  88 01 05 08:00:00.00 \noff 88 01 05 17:00:00.00 \n",
       {2, 1, 2, 0},
       "88 1 5 8:0:0.0",
       "88 1 5 17:0:0.0"},
      // Only the first four characters are passed over, whatever they are.
      {"offx88 1 4 9:00:00.00\n", {2, 0}, "0 0 0 0:0:0.0", "88 1 4 9:0:0.0"},
      {"on x88 1 4 9:00:00.00", {1, 0}, "88 1 4 9:0:0.0", "0 0 0 0:0:0.0"},
      {"", {0}, "0 0 0 0:0:0.0", "0 0 0 0:0:0.0"},
  };
  for (const power_case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.log));
    reset_log_readers();
    write_system(c.log);
    open_system_log();
    for (std::size_t i = 0; i < c.results.size(); ++i) {
      EXPECT_EQ(read_power_record(), c.results[i]) << "call " << i;
      EXPECT_EQ(system_log_at_end(), i + 1 == c.results.size()) << "call " << i;
    }
    EXPECT_EQ(text_of(on_reading), c.on);
    EXPECT_EQ(text_of(off_reading), c.off);
    close_system_log();
  }
}

TEST_F(log_readers, an_invalid_power_record_ends_with_its_line_number) {
  const std::string invalid_lines[] = {
      "ON  88 01 04 08:00:00.00 \n",
      "Off 88 01 04 08:00:00.00 \n",
      "\n",
      "of\n",
      "on\n",
      "on\t88 01 04 08:00:00.00 \n",
      "off\n",
      "off 88 01 04 08:00 \n",
      "off",
      std::string("of") + '\0' + " 88 01 04 08:00:00.00 \n",
      std::string("off ") + '\0' + "88 01 04 08:00:00.00 \n",
  };
  for (const std::string& line : invalid_lines) {
    SCOPED_TRACE(testing::PrintToString(line));
    reset_log_readers();
    write_system("on  88 01 04 08:00:00.00 \n" + line);
    open_system_log();
    ASSERT_EQ(read_power_record(), 1);
    EXPECT_EQ(fatal_of([] { read_power_record(); }),
              std::make_pair(std::string("WEXA: invalid data in SYSUSAGE.UTG around line 2\n"), 3));
    EXPECT_EQ(text_of(on_reading), "88 1 4 8:0:0.0");
    EXPECT_EQ(read_power_record(), 0);  // the exit has closed the log
  }
}

TEST_F(log_readers, a_log_that_cannot_be_opened_ends_with_its_path) {
  EXPECT_EQ(fatal_of(open_master_log),
            std::make_pair("WEXO: Couldn't open input file \"" + master_log_path + "\"\n", 2));
  EXPECT_EQ(fatal_of(open_system_log),
            std::make_pair("WEXO: Couldn't open input file \"" + system_log_path + "\"\n", 2));
  std::filesystem::create_directory(master_log_path);
  EXPECT_EQ(fatal_of(open_master_log),
            std::make_pair("WEXO: Couldn't open input file \"" + master_log_path + "\"\n", 2));
}

TEST_F(log_readers, out_of_memory_closes_the_master_log) {
  write_master(edit_record + "\n" + edit_record + "\n");
  open_master_log();
  ASSERT_TRUE(read_run_record());
  EXPECT_EQ(fatal_of(out_of_memory_exit), std::make_pair(std::string("WEXA: Out of Memory\n"), 2));
  EXPECT_FALSE(read_run_record());
}

TEST_F(log_readers, binary_logs_end_in_invalid_data_or_are_read) {
  // Bytes of every value, zero bytes and line feeds among them, in lines of any length.
  std::uint32_t state = 12345;
  for (int round = 0; round < 200; ++round) {
    std::string bytes = round % 2 == 0 ? edit_record : "on  88 1 4 8:0:0.0 ";
    const std::size_t length = 1 + (state % 900);
    for (std::size_t i = 0; i < length; ++i) {
      state = state * 1103515245u + 12345u;
      bytes += static_cast<char>(state >> 24);
    }
    write_master(bytes);
    write_system(bytes);
    for (bool system : {false, true}) {
      reset_log_readers();
      const auto [message, code] = fatal_of([system] {
        if (system) {
          open_system_log();
          for (int i = 0; i < 10; ++i) read_power_record();
        } else {
          open_master_log();
          while (read_run_record()) {
          }
        }
      });
      if (code != 0) {
        EXPECT_EQ(code, 3) << message;
      }
    }
  }
}

TEST(logged_elapsed_seconds, uses_the_true_calendar) {
  const auto reading = [](int year, int month, int day, int hours, int minutes, int seconds,
                          int hundredths) {
    logged_reading r;
    r.year = static_cast<std::int16_t>(year);
    r.month = static_cast<std::int16_t>(month);
    r.day = static_cast<std::int16_t>(day);
    r.hours = static_cast<std::int16_t>(hours);
    r.minutes = static_cast<std::int16_t>(minutes);
    r.seconds = static_cast<std::int16_t>(seconds);
    r.hundredths = static_cast<std::int16_t>(hundredths);
    return r;
  };
  EXPECT_NEAR(elapsed_seconds(reading(88, 3, 14, 9, 22, 40, 6), reading(88, 3, 14, 9, 15, 2, 31)),
              457.75, 1e-6);
  EXPECT_EQ(elapsed_seconds(reading(88, 3, 1, 1, 0, 0, 0), reading(88, 2, 29, 23, 0, 0, 0)),
            7200.0);
  EXPECT_EQ(elapsed_seconds(reading(89, 1, 1, 1, 0, 0, 0), reading(88, 12, 31, 23, 0, 0, 0)),
            7200.0);
  EXPECT_EQ(elapsed_seconds(reading(100, 3, 1, 0, 0, 0, 0), reading(100, 2, 28, 0, 0, 0, 0)),
            2 * 86400.0);
  EXPECT_EQ(elapsed_seconds(reading(88, 1, 1, 0, 0, 0, 0), reading(88, 1, 1, 0, 0, 0, 0)), 0.0);
}

}  // namespace
