#include "reporter/read/master_log_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "reporter/count/calendar.h"
#include "reporter/exit_codes.h"
#include "reporter/log_checks.h"
#include "reporter/read/log_errors.h"
#include "reporter/read/log_stream.h"
#include "reporter/read/period.h"
#include "support/temp_dir.h"

namespace {

const std::string edit_record =
    "88 01 04 09:12:00.05 88 01 04 09:18:40.05 | 400.00 {[EDIT]} {[REPORT.TXT]}";

class master_log_reader_test : public testing::Test {
 protected:
  std::string master_path() const { return directory_.file("WEXO.UTG"); }
  void write_master(const std::string& text) const { directory_.write("WEXO.UTG", text); }

  // The runs of the whole master log, read in one pass, as the tables keep them; every
  // record must be valid.
  struct kept_run {
    logged_reading start;
    std::int64_t elapsed;
    std::string program_name;
    std::string argument_string;
  };
  static std::vector<kept_run> read_all_runs(master_log_reader& log) {
    std::vector<kept_run> runs;
    run_cursor cursor(log);
    while (const parsed_run* run = cursor.next()) {
      runs.push_back({run->start_reading, run->elapsed, kept_name(*run), kept_arguments(*run)});
    }
    log.close();
    return runs;
  }
  std::vector<kept_run> read_all_runs() const {
    master_log_reader log(master_path());
    return read_all_runs(log);
  }

  temp_dir directory_;
};

TEST_F(master_log_reader_test, valid_run_records_are_taken_apart) {
  struct valid_case {
    std::string line;
    std::string start;
    std::string end;
    std::int64_t elapsed;  // hundredths
    std::string program;
    std::string arguments;
  };
  const std::string readings = "88 01 04 09:12:00.05 88 01 04 09:18:40.05 ";
  const valid_case cases[] = {
      {edit_record + "\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 40000, "EDIT", "REPORT.TXT"},
      // Zero is a valid elapsed time; a negative one is kept with its sign.
      {readings + "| 0.00 {[ls]} {[]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 0, "ls", ""},
      {readings + "| -3.50 {[ls]} {[-l]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", -350, "ls",
       "-l"},
      // A ']' ends a field, and so does a character followed by '}'.
      {readings + "| 1.00 {[a]} {[A]B]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 100, "a", "A"},
      {readings + "| 1.00 {[a]} {[x}y]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 100, "a", ""},
      {readings + "| 1.00 {[ab}]} {[cd]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 100, "a",
       "{[cd"},
      // The line end is "\n" or "\r\n", or the end of the file.
      {edit_record + "\r\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 40000, "EDIT", "REPORT.TXT"},
      {edit_record, "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 40000, "EDIT", "REPORT.TXT"},
      // Fields longer than the record holds are cut; the argument is still found after them.
      {readings + "| 2.00 {[C:/WORDPROC/BIN/WP.EXE]} {[letter]}\n", "88 1 4 9:12:0.5",
       "88 1 4 9:18:40.5", 200, "C:/WORDPROC/BIN", "letter"},
      {readings + "| 2.00 {[cat]} {[" + std::string(200, 'x') + "]}\n", "88 1 4 9:12:0.5",
       "88 1 4 9:18:40.5", 200, "cat", std::string(127, 'x')},
      // A field that is not closed ends at the line end, which is not part of it.
      {readings + "| 2.00 {[edit\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 200, "edit", ""},
      {readings + "| 2.00 {[edit]} {[a b\r\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 200, "edit",
       "a b"},
      {readings + "| 2.00 {[edit]} {[a b", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 200, "edit",
       "a b"},
      {readings + "| 2.00 {[edit]", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 200, "edit", ""},
      // A zero byte ends the line's text.
      {readings + "| 2.00 {[ed" + std::string(1, '\0') + "it]} {[x]}\n", "88 1 4 9:12:0.5",
       "88 1 4 9:18:40.5", 200, "ed", ""},
      // Readings from 2000 on, blanks and leading zeros, signs, and ranges that are not tested.
      {"100 02 29 23:59:59.99 101 01 01 00:00:00.00 | 86400.01 {[x]} {[y]}\n",
       "100 2 29 23:59:59.99", "101 1 1 0:0:0.0", 8640001, "x", "y"},
      {"  88   1   4\t9: 12:+0. 5 88 1 4 99:-1:0.0 |  1.5 {[x]} {[]}\n", "88 1 4 9:12:0.5",
       "88 1 4 99:-1:0.0", 150, "x", ""},
      {"88 13 40 9:0:0.0 88 0 0 9:0:0.0 | 1 {[x]} {[]}\n", "88 13 40 9:0:0.0", "88 0 0 9:0:0.0",
       100, "x", ""},
      // A number is read whole, however many digits it has.
      {"88 01 04 09:12:00.055 0088 001 04 09:18:40.05 | 1 {[x]} {[]}\n", "88 1 4 9:12:0.55",
       "88 1 4 9:18:40.5", 100, "x", ""},
      // Numbers beyond 16 bits keep their value modulo 65536.
      {"65624 1 4 65545:0:0.0 88 1 4 40000:0:0.0 | 1 {[x]} {[]}\n", "88 1 4 9:0:0.0",
       "88 1 4 -25536:0:0.0", 100, "x", ""},
      // The number after the bar in other decimal forms.
      {readings + "| 4e2 {[x]} {[]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 40000, "x", ""},
      {readings + "|x.25{[x]} {[]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 25, "x", ""},
      {readings + "| 00000000001234567890.5 {[x]} {[]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5",
       123456789050, "x", ""},
      {readings + "| 0.1 {[x]} {[]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 10, "x", ""},
      // The name field is the first "{[" after the bar, wherever the number ends.
      {readings + "| 5 junk {[x]} {[]}\n", "88 1 4 9:12:0.5", "88 1 4 9:18:40.5", 500, "x", ""},
  };
  for (const valid_case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    write_master(c.line);
    master_log_reader log(master_path());
    run_cursor cursor(log);
    const parsed_run* run = cursor.next();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(log.line_count(), 1u);
    EXPECT_EQ(text_of(run->start_reading), c.start);
    EXPECT_EQ(text_of(run->end_reading), c.end);
    EXPECT_EQ(run->elapsed, c.elapsed);
    EXPECT_EQ(kept_name(*run), c.program);
    EXPECT_EQ(kept_arguments(*run), c.arguments);
    EXPECT_EQ(cursor.next(), nullptr);
  }
}

TEST_F(master_log_reader_test, an_invalid_run_record_ends_the_pass_with_its_line_number) {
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
    write_master(edit_record + "\n" + line);
    master_log_reader log(master_path());
    run_cursor cursor(log);
    const parsed_run* run = cursor.next();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(kept_name(*run), "EDIT");
    const std::uint32_t day = log.first_day();
    EXPECT_EQ(fatal_of([&] { cursor.next(); }),
              std::make_pair(std::string("WEXA: invalid data in WEXO.UTG around line 2\n"),
                             wexa_exit::invalid_data));
    EXPECT_EQ(cursor.next(), nullptr);
    EXPECT_EQ(log.first_day(), day);
    EXPECT_EQ(log.last_day(), day);
  }
}

TEST_F(master_log_reader_test, long_lines_are_read_in_pieces_of_383_characters) {
  // 383 bytes with the line feed fit; a carriage return before it takes no place.
  write_master(record_of_length(383, "\n") + record_of_length(384, "\r\n") + edit_record + "\n");
  EXPECT_EQ(read_all_runs().size(), 3u);

  // One byte more, and the line feed comes as a line of its own, which is invalid.
  for (const std::string& line_end : {std::string("\n"), std::string("\r\n")}) {
    write_master(edit_record + "\n" + record_of_length(383 + line_end.size(), line_end));
    master_log_reader log(master_path());
    run_cursor cursor(log);
    ASSERT_NE(cursor.next(), nullptr);
    const parsed_run* run = cursor.next();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(kept_name(*run), "PAD");
    EXPECT_EQ(fatal_of([&] { cursor.next(); }).first,
              "WEXA: invalid data in WEXO.UTG around line 3\n");
  }

  // Each piece of a long line counts as a line: two records of 383 characters, then the
  // rest of the line, which is invalid as line 3.
  std::string piece = record_of_length(384, "\n");
  piece.pop_back();
  write_master(piece + piece + "x\n");
  master_log_reader log(master_path());
  run_cursor cursor(log);
  ASSERT_NE(cursor.next(), nullptr);
  const parsed_run* run = cursor.next();
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(kept_arguments(*run), std::string(127, '.'));
  ASSERT_EQ(fatal_of([&] { cursor.next(); }).first,
            "WEXA: invalid data in WEXO.UTG around line 3\n");
}

TEST_F(master_log_reader_test, a_line_end_split_between_two_reads_of_the_file_is_one_line_end) {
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
    const std::vector<kept_run> runs = read_all_runs();
    ASSERT_EQ(runs.size(), records);
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
      ASSERT_EQ(runs[i].argument_string.find_first_not_of('.'), std::string::npos);
    }
    EXPECT_EQ(runs.back().argument_string, std::string("REPORT.TXT"));
  }
}

TEST_F(master_log_reader_test, the_end_of_the_log_changes_nothing) {
  write_master("");
  master_log_reader log(master_path());
  {
    run_cursor cursor(log);
    EXPECT_EQ(cursor.next(), nullptr);
    EXPECT_EQ(log.line_count(), 0u);
  }
  log.close();
  EXPECT_FALSE(log.any_run());
  EXPECT_EQ(log.first_day(), 4294967295u);
  EXPECT_EQ(log.last_day(), 0u);

  write_master(edit_record + "\n");
  run_cursor cursor(log);
  const parsed_run* run = cursor.next();
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(kept_arguments(*run), "REPORT.TXT");
  EXPECT_EQ(cursor.next(), nullptr);
  EXPECT_EQ(cursor.next(), nullptr);
  EXPECT_EQ(log.line_count(), 1u);
  EXPECT_TRUE(log.any_run());
  log.close();
}

TEST_F(master_log_reader_test, first_and_last_day_span_every_pass_and_the_line_count_restarts) {
  write_master(
      "88 03 01 09:00:00.00 88 03 01 09:00:01.00 | 1.00 {[b]} {[]}\n"
      "88 02 29 09:00:00.00 88 03 01 09:00:01.00 | 1.00 {[a]} {[]}\n"
      "88 12 31 23:59:59.00 89 01 01 00:00:01.00 | 2.00 {[c]} {[]}\n");
  master_log_reader log(master_path());
  EXPECT_EQ(read_all_runs(log).size(), 3u);
  EXPECT_EQ(log.first_day(), day_number(2, 29, 88));
  EXPECT_EQ(log.last_day(), day_number(12, 31, 88));

  // A second pass over another log keeps the days and counts its lines from 1 again.
  write_master(
      "87 06 01 09:00:00.00 87 06 01 09:00:01.00 | 1.00 {[d]} {[]}\n"
      "bad\n");
  run_cursor cursor(log);
  ASSERT_NE(cursor.next(), nullptr);
  EXPECT_EQ(log.line_count(), 1u);
  EXPECT_EQ(fatal_of([&] { cursor.next(); }).first,
            "WEXA: invalid data in WEXO.UTG around line 2\n");
  EXPECT_EQ(log.first_day(), day_number(6, 1, 87));
  EXPECT_EQ(log.last_day(), day_number(12, 31, 88));
}

// A run as the tables take it, as text: the fields the pass asks for, the keys, the start
// date as read and its day number.
std::string counted_text(const parsed_run& run, bool task_keys) {
  char text[512];
  std::snprintf(text, sizeof text, "%.*s %lld date %d %d %d day %u program %016llx %016llx %08x",
                static_cast<int>(run.kept_program_name_length()), run.program_name,
                static_cast<long long>(run.elapsed), run.start_reading.year,
                run.start_reading.month, run.start_reading.day, run.start_day,
                static_cast<unsigned long long>(run.keys.task.word[0]),
                static_cast<unsigned long long>(run.keys.task.word[1]), run.keys.program_hash);
  std::string line = text;
  if (task_keys) {
    std::snprintf(text, sizeof text, " [%.*s] task %016llx %016llx %08x",
                  static_cast<int>(run.kept_argument_string_length()), run.argument_string,
                  static_cast<unsigned long long>(run.keys.task.word[2]),
                  static_cast<unsigned long long>(run.keys.task.word[3]), run.keys.task_hash);
    line += text;
  }
  return line;
}

// A pass over the log, as text: each run, then how it ended, the line count and day span.
// The reference pass reads the readings whole and builds each run's keys from its fields
// apart from the reader.
std::vector<std::string> pass_of(master_log_reader& log, const pass_needs& needs,
                                 bool keys_from_fields) {
  std::vector<std::string> lines;
  const std::pair<std::string, int> ending = fatal_of([&] {
    run_cursor cursor(log, needs);
    while (const parsed_run* found = cursor.next()) {
      parsed_run run = *found;
      if (keys_from_fields) {
        run.keys = keys_of_fields(kept_name(run), kept_arguments(run));
        EXPECT_EQ(run.start_day, day_number(run.start_reading.month, run.start_reading.day,
                                            run.start_reading.year));
      }
      lines.push_back(counted_text(run, needs.task_keys));
    }
  });
  lines.push_back(ending.first + " after line " + std::to_string(log.line_count()));
  lines.push_back("days " + std::to_string(log.first_day()) + " to " +
                  std::to_string(log.last_day()));
  log.close();
  return lines;
}

// Every pass takes from each line what a pass that reads the readings whole takes, whatever
// it asks for: the same runs with the same keys, the same line numbers and the same error
// at the same line, on one thread or several, with a period or without.
TEST_F(master_log_reader_test, every_pass_takes_the_same_runs_whatever_it_needs) {
  const std::string readings = "88 01 04 09:12:00.05 88 01 04 09:18:40.05 ";
  std::string piece = record_of_length(384, "\n");
  piece.pop_back();
  const std::string valid =
      edit_record + "\n" +
      // Readings and numbers in forms other than the logger's.
      " 88  1  4  9:12:00.05  +88 01 04 09:18:40.5 | 400 {[Edit]} {[report.txt]}\n" + readings +
      "|\t1e3 {[x]} {[y}z]}\n" + readings + "| +2.5 {[ls]} {[]}\n" + readings +
      "| -3.50 {[ls]} {[-l]}\n" + readings + "| 12345678.90 {[ls]} {[A]B]}\n" + readings +
      "| 0.00e1 {[ls]} {[]}\n" +
      "100 12 31 23:59:59.99 101 01 01 00:00:01.00 | 1234567.89 {[a_name_of_twenty_c]} "
      "{[an argument string much longer than the seventy-nine characters that a record "
      "keeps]}\r\n" +
      // Run facts after the arguments, which the reports do not read.
      readings + "| 1.00 {[cc]} {[-O2]} {[exit=1 user=0.50 sys=0.10 rss=2048]}\n" +
      // Two pieces of a long line, each a record, then a last line without its end.
      piece + piece + edit_record;
  const std::string logs[] = {
      valid,
      edit_record + "\n" + readings + "| 1.00 {[ls]} {[]}\nbad\n" + edit_record + "\n",
      edit_record + "\n88 01 04 09:12:00.05 88 01 04 09:18:40 | 1.00 {[ls]} {[]}\n",
      readings + "| 1.00 {[]} {[]}\n",
      readings + "| 99999999999 {[ls]} {[]}\n",
  };
  report_period january_1988;
  january_1988.since = civil_date{1988, 1, 4};
  january_1988.until = civil_date{1988, 1, 31};
  for (const std::string& text : logs) {
    write_master(text);
    for (const int threads : {1, 3}) {
      for (const bool period : {false, true}) {
        SCOPED_TRACE(testing::Message() << threads << " threads, period " << period << ", log "
                                        << testing::PrintToString(text));
        master_log_reader reference(master_path(), on_threads(threads, 64));
        master_log_reader log(master_path(), on_threads(threads, 64));
        if (period) {
          reference.select(january_1988);
          log.select(january_1988);
        }
        for (const bool task_keys : {false, true}) {
          for (const bool facts : {false, true}) {
            const pass_needs needs{.task_keys = task_keys, .readings = false, .facts = facts};
            EXPECT_EQ(pass_of(log, needs, false),
                      pass_of(reference, {.task_keys = task_keys, .readings = true}, true));
          }
        }
      }
    }
  }
}

// The run facts are read where a pass asks for them, and are none for a classic record, a
// damaged field, or a pass that does not ask.
TEST_F(master_log_reader_test, run_facts_come_with_the_runs_of_a_pass_that_needs_them) {
  const std::string readings = "88 01 04 09:12:00.05 88 01 04 09:18:40.05 | 1.00 {[cc]} {[-O2]}";
  write_master(readings + " {[exit=3 user=1.25 sys=0.50 rss=4096]}\n" + readings + "\n" + readings +
               " {[signal=9 user=0.01]}\r\n" + readings + " {[exit=1 exit=2]}\n");
  run_facts failed;
  failed.exit_status = 3;
  failed.user_hundredths = 125;
  failed.system_hundredths = 50;
  failed.max_rss_kib = 4096;
  run_facts killed;
  killed.signal = 9;
  killed.user_hundredths = 1;
  const std::vector<run_facts> expected = {failed, {}, killed, {}};
  for (const int threads : {1, 4}) {
    for (const bool needed : {false, true}) {
      master_log_reader log(master_path(), on_threads(threads, 64));
      run_cursor cursor(log, {.task_keys = true, .readings = false, .facts = needed});
      std::vector<run_facts> found;
      while (const parsed_run* run = cursor.next()) {
        EXPECT_EQ(kept_arguments(*run), "-O2");
        found.push_back(run->facts != nullptr ? *run->facts : run_facts{});
      }
      EXPECT_EQ(found, needed ? expected : std::vector<run_facts>(4));
    }
  }
}

TEST_F(master_log_reader_test, a_log_that_cannot_be_opened_ends_with_its_path) {
  expect_cannot_open<master_log_reader>(master_path());
}

// The reader holds one descriptor however often it opens its log, and gives it back when
// it is closed or goes, a fatal error on the way included.
TEST_F(master_log_reader_test, the_log_is_closed_when_the_reader_goes) {
  write_master(edit_record + "\nbad\n");
  expect_one_descriptor_held<master_log_reader>(master_path(), [](master_log_reader& log) {
    run_batch batch;
    return log.next(batch);
  });
}

TEST(log_errors, out_of_memory_is_its_message_and_exit_code) {
  EXPECT_EQ(fatal_of(throw_out_of_memory),
            std::make_pair(std::string("WEXA: Out of Memory\n"), wexa_exit::out_of_memory));
}

TEST_F(master_log_reader_test, binary_logs_end_in_invalid_data_or_are_read) {
  expect_binary_logs_read<master_log_reader>(directory_, "WEXO.UTG", [](master_log_reader& log) {
    run_cursor cursor(log);
    while (cursor.next() != nullptr) {
    }
  });
}

}  // namespace
