#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/fatal_error.h"
#include "reporter/log_checks.h"
#include "reporter/read/log_stream.h"
#include "reporter/read/master_log_reader.h"
#include "reporter/read/period.h"
#include "reporter/read/run_batch.h"
#include "reporter/read/run_keys.h"
#include "support/temp_dir.h"

// The log read in chunks of any size on any number of threads gives what one thread gives
// from chunks of the usual size: the same runs in the same order, batches whose lines follow
// one another, the same errors at the same lines, the same first and last day; and every
// batch keeps its runs for as long as it is held.

namespace {

std::string record(const std::string& date, const std::string& seconds, const std::string& name,
                   const std::string& arguments, const std::string& line_end = "\n") {
  return date + " 09:12:00.05 " + date + " 09:18:40.05 | " + seconds + " {[" + name + "]} {[" +
         arguments + "]}" + line_end;
}

// Records of many names, arguments, days and line lengths, some with "\r\n".
std::string varied_records(int count) {
  const char* const names[] = {"EDIT", "edit", "C:/WORDPROC/BIN/WP.EXE", "cc", "Make", "x"};
  const char* const arguments[] = {"", "REPORT.TXT", "report.txt", "-l -a", "a}b", "\x80\xff"};
  std::string log;
  for (int i = 0; i < count; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "%d %02d %02d", 88 + i % 40, 1 + i % 12, 1 + i / 7 % 28);
    std::string argument = arguments[i % 6];
    argument.append(static_cast<std::size_t>(i * 37 % 150), static_cast<char>('a' + i % 26));
    log += record(date, std::to_string(i % 5) + "." + std::to_string(i % 100), names[i % 6],
                  argument, i % 3 == 0 ? "\r\n" : "\n");
  }
  return log;
}

// What a pass gives, in a form that two passes can be compared by.
struct pass_result {
  std::vector<std::string> records;  ///< each run handed out, whole
  std::string ending;                ///< "end", or the message of the fatal error
  std::uint32_t lines = 0;           ///< line_count() after the pass
  std::uint32_t first_day = 0;
  std::uint32_t last_day = 0;

  bool operator==(const pass_result&) const = default;
};

std::string describe(const parsed_run& run) {
  char text[192];
  std::snprintf(text, sizeof text, "%s / %s / %016llx / day %u / ",
                text_of(run.start_reading).c_str(), text_of(run.end_reading).c_str(),
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(run.elapsed)),
                run.start_day);
  return text + std::string(run.program_name, run.program_name_length) + " / " +
         std::string(run.argument_string, run.argument_length);
}

bool same_keys(const run_keys& a, const run_keys& b) {
  return a.task == b.task && a.task_hash == b.task_hash && a.program_hash == b.program_hash;
}

// Reads a pass and holds every batch to its end: the runs of a batch held are what they
// were when it was handed out, and each batch begins at the line after the lines of the one
// before.
pass_result read_pass(const std::string& path, const reading_settings& settings) {
  master_log_reader log(path, settings);
  pass_result result;
  std::vector<run_batch> held;
  std::uint32_t next_line = 1;
  try {
    log.open(pass_needs{.readings = true});
    run_batch batch;
    while (log.next(batch)) {
      EXPECT_EQ(batch.first_line(), next_line);
      next_line = batch.first_line() + batch.line_count();
      EXPECT_FALSE(batch.runs().empty());
      for (const parsed_run& run : batch.runs()) {
        const std::string name(run.program_name, run.program_name_length);
        const std::string arguments(run.argument_string, run.argument_length);
        EXPECT_TRUE(same_keys(run.keys, keys_of_fields(name, arguments)));
        result.records.push_back(describe(run));
      }
      held.push_back(std::move(batch));
    }
    result.ending = "end";
  } catch (const fatal_error& error) {
    result.ending = error.what();
  }
  result.lines = log.line_count();
  result.first_day = log.first_day();
  result.last_day = log.last_day();
  log.close();
  std::vector<std::string> again;
  for (const run_batch& batch : held) {
    for (const parsed_run& run : batch.runs()) again.push_back(describe(run));
  }
  EXPECT_EQ(again, result.records) << "a batch held changed";
  return result;
}

class batch_reading : public testing::Test {
 protected:
  // Reads the log on this thread and in chunks of each size on several threads, and
  // expects the same every time.
  void expect_same_passes(const std::string& log, const std::vector<std::size_t>& chunk_sizes = {
                                                      1, 7, 64, 383, 384, 385, 1000, 4096}) {
    directory_.write("WEXO.UTG", log);
    const pass_result direct = read_pass(directory_.file("WEXO.UTG"), on_threads(1, 0));
    for (const std::size_t chunk_size : chunk_sizes) {
      for (const int count : {1, 2, 8}) {
        SCOPED_TRACE("chunks of " + std::to_string(chunk_size) + " bytes, " +
                     std::to_string(count) + " threads");
        const pass_result threaded =
            read_pass(directory_.file("WEXO.UTG"), on_threads(count, chunk_size));
        EXPECT_EQ(threaded.ending, direct.ending);
        ASSERT_EQ(threaded.records.size(), direct.records.size());
        EXPECT_EQ(threaded, direct);
      }
    }
  }

  temp_dir directory_;
};

TEST_F(batch_reading, valid_logs_read_alike) {
  const std::string piece = record_of_length(384, "\n").substr(0, 383);
  const std::string logs[] = {
      "",
      varied_records(1),
      varied_records(400),
      // Lines of 383 bytes and of 384 with a carriage return fit; longer ones come in pieces
      // of 383, each a record of its own here.
      record_of_length(383, "\n") + record_of_length(384, "\r\n") + piece + piece +
          record_of_length(100, "\n"),
      // A last line without a line end, short and long.
      varied_records(30) + record("88 01 04", "1.00", "last", "line", ""),
      varied_records(30) + piece + piece.substr(0, 200),
      // A zero byte ends a line's text; the rest of the line is not read.
      record("88 01 04", "1.00", "ze", std::string("a\0b]} {[c", 9)) + varied_records(5),
  };
  for (const std::string& log : logs) {
    SCOPED_TRACE(testing::PrintToString(log.substr(0, 120)));
    expect_same_passes(log);
  }
}

// A carriage return and its line feed on both sides of every place where a chunk can end,
// and lines that fill a whole piece up to that carriage return.
TEST_F(batch_reading, line_ends_across_chunk_ends_read_alike) {
  std::string log;
  for (std::size_t length = 70; length < 400; length += 13) {
    log += record_of_length(length, "\r\n");
  }
  log += record_of_length(384, "\r\n") + record_of_length(385, "\r\n") + varied_records(20);
  expect_same_passes(log, {1, 2, 3, 61, 62, 63, 64, 200, 383, 384, 385, 386});
}

// An invalid line ends the pass with its line number after every record before it, in the
// first chunk, at the start of a chunk, across two chunks and in the last one.
TEST_F(batch_reading, an_invalid_line_ends_the_pass_at_its_line_in_any_chunk) {
  const std::string line = record_of_length(100, "\n");
  std::string lines;
  for (int i = 0; i < 50; ++i) lines += line;
  const std::string invalid_lines[] = {"\n", "garbage\n",
                                       "88 01 04 09:12:00.05 88 01 04 09:18:40.05 | 0 {[]}\n"};
  for (const std::string& invalid : invalid_lines) {
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{10}, std::size_t{49}, std::size_t{50}}) {
      SCOPED_TRACE("invalid line after " + std::to_string(at) + " records");
      const std::string log = lines.substr(0, at * 100) + invalid + lines.substr(at * 100);
      // Chunks of 100 bytes begin where lines begin; chunks of 150 cut every other line.
      expect_same_passes(log, {100, 150, 1000, 4096});
      directory_.write("WEXO.UTG", log);
      EXPECT_EQ(read_pass(directory_.file("WEXO.UTG"), on_threads(8, 100)).ending,
                "WEXA: invalid data in WEXO.UTG around line " + std::to_string(at + 1) + "\n");
    }
  }
}

// Lines outside the period are read, checked and counted all the same: the batches hand
// out only the runs inside it, and the invalid line after them has its number in the file.
TEST_F(batch_reading, lines_outside_the_period_count_for_the_line_numbers) {
  std::string log;
  for (int day = 1; day <= 20; ++day) {
    char date[16];
    std::snprintf(date, sizeof date, "88 01 %02d", day);
    for (int i = 0; i < 10; ++i) log += record(date, "1.00", "p" + std::to_string(i), "x");
  }
  log += "bad\n";
  directory_.write("WEXO.UTG", log);
  report_period period;
  period.since = civil_date{1988, 1, 5};
  period.until = civil_date{1988, 1, 8};
  for (const reading_settings& settings :
       {on_threads(1, 0), on_threads(4, 64), on_threads(8, 1000)}) {
    SCOPED_TRACE(std::to_string(settings.threads) + " threads, chunks of " +
                 std::to_string(settings.chunk_size));
    master_log_reader reader(directory_.file("WEXO.UTG"), settings);
    reader.select(period);
    std::size_t runs = 0;
    const std::pair<std::string, int> ending = fatal_of([&] {
      reader.open();
      run_batch batch;
      while (reader.next(batch)) {
        // A batch's lines reach into the lines of the days it holds.
        EXPECT_LE(batch.first_line(), 80u);
        EXPECT_GT(batch.first_line() + batch.line_count(), 41u);
        runs += batch.runs().size();
      }
    });
    EXPECT_EQ(runs, 40u);
    EXPECT_EQ(ending.first, "WEXA: invalid data in WEXO.UTG around line 201\n");
  }
}

TEST_F(batch_reading, logs_of_any_bytes_read_alike) {
  const std::vector<std::string> logs = binary_logs();
  for (std::size_t i = 0; i < logs.size(); i += 5) expect_same_passes(logs[i], {1, 64, 1000});
}

// A record that a logger is appending while the log is read is waited for when the log ends
// inside it, as on the calling thread's own reading; whatever is in the file when the last
// read finds its end is read.
TEST_F(batch_reading, a_log_that_grows_while_it_is_read_is_read_to_its_new_end) {
  // Readers that wait up to half a second for the rest of the last line.
  const auto waiting = [](reading_settings settings) {
    settings.unfinished_line_pauses = 9;
    return settings;
  };
  std::string head;
  for (int i = 0; i < 300; ++i) head += record("88 01 04", "1.00", "p" + std::to_string(i), "x");
  const std::string last = record("88 01 05", "2.00", "appended", "arguments");
  std::string rest = last.substr(20);
  for (int i = 0; i < 50; ++i) rest += record("88 01 06", "3.00", "after", std::to_string(i));
  for (const reading_settings& settings :
       {waiting(on_threads(1, 0)), waiting(on_threads(4, 64)), waiting(on_threads(8, 4096))}) {
    SCOPED_TRACE(std::to_string(settings.threads) + " threads");
    directory_.write("WEXO.UTG", head + last.substr(0, 20));
    std::thread logger([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      std::FILE* file = std::fopen(directory_.file("WEXO.UTG").c_str(), "ab");
      ASSERT_NE(file, nullptr);
      std::fwrite(rest.data(), 1, rest.size(), file);
      std::fclose(file);
    });
    const pass_result pass = read_pass(directory_.file("WEXO.UTG"), settings);
    logger.join();
    EXPECT_EQ(pass.ending, "end");
    ASSERT_EQ(pass.records.size(), 351u);
    EXPECT_NE(pass.records[300].find("appended / arguments"), std::string::npos)
        << pass.records[300];
    EXPECT_EQ(pass, read_pass(directory_.file("WEXO.UTG"), on_threads(1, 0)));
  }
}

// Passes one after another, and passes given up in their middle, leave nothing behind that
// a later pass would see.
TEST_F(batch_reading, a_reader_reads_pass_after_pass) {
  const std::string log = varied_records(300);
  directory_.write("WEXO.UTG", log);
  master_log_reader log_reader(directory_.file("WEXO.UTG"), on_threads(4, 64));
  for (int pass = 0; pass < 5; ++pass) {
    log_reader.open();
    std::size_t records = 0;
    run_batch batch;
    while ((pass % 2 == 0 || records < 100) && log_reader.next(batch)) {
      records += batch.runs().size();
    }
    if (pass % 2 == 0) {
      EXPECT_EQ(records, 300u);
    }
    EXPECT_GE(records, 100u);
    EXPECT_EQ(log_reader.line_count(), static_cast<std::uint32_t>(records));
  }
  log_reader.close();
}

// The line rules cut a line out of any bytes as a byte-by-byte reading of them does.
TEST(cut_line, cuts_as_the_line_rules_say) {
  // The rules one byte at a time: a feed among the first 384 bytes ends a line whose text,
  // without a carriage return just before the feed, is shorter than 383 characters.
  const auto plain_cut = [](const std::string& bytes, bool at_end, line_cut& cut) {
    const std::size_t window = bytes.size() < 384 ? bytes.size() : 384;
    for (std::size_t i = 0; i < window; ++i) {
      if (bytes[i] != '\n') continue;
      const std::size_t text = i > 0 && bytes[i - 1] == '\r' ? i - 1 : i;
      if (text < 383) {
        cut = {text, i + 1};
        return true;
      }
      break;
    }
    const bool feed_seen = bytes.find('\n') < window;
    if (!feed_seen && window < 384 && !at_end) return false;
    if (bytes.empty()) return false;
    const std::size_t piece = bytes.size() < 383 ? bytes.size() : 383;
    cut = {piece, piece};
    return true;
  };
  std::uint32_t state = 1988;
  for (int round = 0; round < 3000; ++round) {
    state = state * 1103515245u + 12345u;
    std::string bytes(state % 420, 'x');
    for (std::size_t mark = 0; mark < 3; ++mark) {
      state = state * 1103515245u + 12345u;
      if (!bytes.empty()) bytes[state % bytes.size()] = "\n\r\n"[mark];
    }
    // Room after the bytes, for the reads past them, holding line feeds that must not count.
    std::vector<char> buffer(bytes.begin(), bytes.end());
    buffer.resize(bytes.size() + room_after_line, '\n');
    for (const bool at_end : {false, true}) {
      line_cut cut{99, 99};
      line_cut expected{99, 99};
      const bool found = cut_line(buffer.data(), bytes.size(), at_end, cut);
      ASSERT_EQ(found, plain_cut(bytes, at_end, expected)) << testing::PrintToString(bytes);
      if (!found) continue;
      ASSERT_EQ(cut.text, expected.text) << testing::PrintToString(bytes);
      ASSERT_EQ(cut.consumed, expected.consumed) << testing::PrintToString(bytes);
    }
  }
}

// The keys built from a line's fields are the keys of the same fields in a run record's
// buffers, for names and arguments of every length and bytes that fold or do not.
TEST(run_keys, keys_from_the_line_are_the_keys_from_the_record) {
  std::uint32_t state = 7;
  for (int round = 0; round < 20000; ++round) {
    char line[160 + 16];
    for (char& c : line) {
      state = state * 1103515245u + 12345u;
      c = static_cast<char>(1 + (state >> 24) % 255);  // no zero byte: fields hold none
    }
    const std::size_t name_length = 1 + round % kept_name_length;
    const std::size_t argument_length = round / 15 % (kept_argument_length + 1);
    const run_keys from_line = make_run_keys(line, name_length, line + 20, argument_length);
    const run_keys from_record =
        keys_of_fields(std::string(line, name_length), std::string(line + 20, argument_length));
    ASSERT_TRUE(same_keys(from_line, from_record)) << round;
  }
}

TEST(reading_settings, threads_come_from_the_machine_unless_the_environment_sets_them) {
  struct settings_case {
    unsigned processors;
    const char* threads;
    const char* chunk_bytes;
    const char* line_pauses;
    int expected_threads;
    bool for_every_log;
    std::size_t expected_chunk;
    int expected_pauses;
  };
  const std::size_t chunk = reading_settings{}.chunk_size;
  const int pauses = reading_settings{}.unfinished_line_pauses;
  const settings_case cases[] = {
      {0, nullptr, nullptr, nullptr, 1, false, chunk, pauses},
      {1, nullptr, nullptr, nullptr, 1, false, chunk, pauses},
      {4, nullptr, nullptr, nullptr, 4, false, chunk, pauses},
      {15, nullptr, nullptr, nullptr, 8, false, chunk, pauses},
      {15, "1", nullptr, "0", 1, true, chunk, 0},
      {2, "8", "64", "9", 8, true, 64, 9},
      {4, "1000", nullptr, "1000", 64, true, chunk, most_unfinished_line_pauses},
      {4, "0", "0", nullptr, 4, false, chunk, pauses},
      {4, "", "", "", 4, false, chunk, pauses},
      {4, "-2", "-5", "-1", 4, false, chunk, pauses},
      {4, "3x", "64k", "2x", 4, false, chunk, pauses},
      {4, " 3", "99999999", " 1", 4, false, chunk, pauses},
  };
  for (const settings_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.processors) + " " + (c.threads ? c.threads : "null") + " " +
                 (c.chunk_bytes ? c.chunk_bytes : "null") + " " +
                 (c.line_pauses ? c.line_pauses : "null"));
    const reading_settings settings =
        reading_settings_for(c.processors, c.threads, c.chunk_bytes, c.line_pauses);
    EXPECT_EQ(settings.threads, c.expected_threads);
    EXPECT_EQ(settings.fewest_bytes_for_threads == 0, c.for_every_log);
    EXPECT_EQ(settings.chunk_size, c.expected_chunk);
    EXPECT_EQ(settings.unfinished_line_pauses, c.expected_pauses);
  }
}

}  // namespace
