/*
 * Builds the timing inputs by generating whole days of runs and laying their log lines end to end,
 * noting the offset of each field as its line goes in. Each line takes one ending byte in both
 * copies of the log, so one set of offsets serves both. Sums per day and per program are gathered
 * on the way.
 */
#include "bench/micro_inputs.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "bench/workload.h"
#include "common/epoch_seconds.h"
#include "common/log_format.h"

namespace {

constexpr std::size_t room = 512;

// The elapsed seconds again in a form another writer might use, chosen by the run's place.
std::string other_form(double seconds, std::size_t place) {
  char text[64];
  // Seven seconds come out as "7.0", "7.000", "7" and "7" in turn; %g keeps six significant
  // digits, so 12345.67 becomes "12345.7".
  switch (place % 4) {
    case 0: std::snprintf(text, sizeof text, "%.1f", seconds); break;
    case 1: std::snprintf(text, sizeof text, "%.3f", seconds); break;
    case 2: std::snprintf(text, sizeof text, "%g", seconds); break;
    default: std::snprintf(text, sizeof text, "%.0f", seconds); break;
  }
  return text;
}

}  // namespace

micro_inputs make_micro_inputs(std::size_t runs, std::uint64_t seed) {
  micro_inputs in;
  workload work(1000000, seed);
  std::map<std::size_t, double> program_seconds;
  generated_day day;
  std::size_t place = 0;
  while (in.line_starts.size() < runs && work.next_day(day)) {
    double day_seconds = 0;
    std::vector<double> day_runs;
    for (const generated_run& run : day.runs) {
      const double seconds = elapsed_seconds(run.end, run.start);
      const std::string line =
          format_run_record(run.start, run.end, seconds, work.program_names()[run.program],
                            work.argument_strings()[run.argument]);
      const std::size_t start = in.log.size();
      in.line_starts.push_back(start);
      // "yy mm dd hh:mm:ss.hh " of the start, then the end reading.
      in.end_readings.push_back(start + line.find('.') + 4);
      // Each find takes the first match in the line, and the number added is the length of the
      // mark.
      in.elapsed.push_back(start + line.find("| ") + 2);
      in.program_names.push_back(start + line.find("{[") + 2);
      in.argument_texts.push_back(start + line.find("]} {[") + 5);
      in.log += line;
      in.log += '\n';
      in.lines += line;
      in.lines += '\0';

      in.other_elapsed_starts.push_back(in.other_elapsed.size());
      in.other_elapsed += other_form(seconds, place++);
      in.other_elapsed += '\0';

      day_runs.push_back(seconds);
      day_seconds += seconds;
      program_seconds[run.program] += seconds;
      in.durations.push_back(seconds);
      for (const clock_reading& r : {run.start, run.end}) {
        in.two_digit_fields.insert(in.two_digit_fields.end(), {r.minutes, r.seconds, r.hundredths});
      }
    }
    in.durations.push_back(day_seconds);
    // A share needs the day's finished sum, hence a second loop: runs of 1 s and 3 s give 25 and
    // 75, and a day of zero seconds gives 0 instead of dividing by zero.
    for (const double seconds : day_runs) {
      in.shares.push_back(day_seconds == 0 ? 0.0 : 100.0 * seconds / day_seconds);
    }
  }
  for (const auto& [program, seconds] : program_seconds) in.durations.push_back(seconds);
  // The room goes on last, since the offsets above are taken from the strings' sizes.
  in.log.append(room, '\0');
  in.lines.append(room, '\0');
  in.other_elapsed.append(room, '\0');
  return in;
}
