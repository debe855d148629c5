/*
 * Turns the report callbacks into export_row values and hands each to row(), which a derived class
 * defines to put the line into out_. A daily report's rows take their date from day_, so day_start
 * has to run before the entries of its block. The callbacks that end a report, a block or a system
 * day flush out_, which is when a stream gets its gathered lines.
 */
#include "reporter/output/export_rows.h"

#include <algorithm>

#include "reporter/output/chart_data.h"
#include "reporter/output/export_text.h"

namespace {

const char* report_code(report_kind kind) {
  switch (kind) {
    case report_kind::overall_tasks: return "OT";
    case report_kind::daily_tasks: return "DT";
    case report_kind::overall_programs: return "OP";
    case report_kind::daily_programs: return "DP";
    case report_kind::system_usage: return "SY";
  }
  return "";
}

bool is_daily(report_kind kind) {
  return kind == report_kind::daily_tasks || kind == report_kind::daily_programs;
}

}  // namespace

// A stream's sink gathers many rows for one write; a text's holds one row at a time.
void line_sink::make_room(std::size_t size) {
  constexpr std::size_t stream_buffer = 64 * 1024;
  constexpr std::size_t row_buffer = 1024;
  // With nothing kept any more, the old buffer can be dropped without copying. For a stream, a
  // request of 100 bytes allocates 65536 and one of 70000 allocates 70000.
  flush();
  if (size <= capacity_) return;
  capacity_ = std::max(size, into_ != nullptr ? row_buffer : stream_buffer);
  buffer_ = std::make_unique<char[]>(capacity_);
}

// The row only borrows its texts from the entry and day_, so row() has to use them before it
// returns.
void row_output::entry(report_kind kind, const report_entry& entry) {
  export_row out;
  out.report = report_code(kind);
  out.date = is_daily(kind) ? day_.c_str() : nullptr;
  out.program = entry.program_name;
  out.arguments = entry.argument_string;
  out.runs = entry.run_count;
  out.time = entry.time;
  out.share = entry.share;
  out.costs = &entry.costs;
  row(out);
}

void row_output::other_entry(report_kind kind, const report_entry& sum, std::uint32_t left_out) {
  const bool task = kind == report_kind::overall_tasks || kind == report_kind::daily_tasks;
  const std::string name = other_label(left_out, task ? "tasks" : "programs");
  // The copy borrows the text of the local name, which lives until entry() has returned.
  report_entry other = sum;
  other.program_name = name.c_str();
  other.argument_string = nullptr;
  entry(kind, other);
}

void row_output::overall_end(report_kind, hundredths, bool, std::uint32_t, std::uint32_t) {
  out_.flush();
}

void row_output::day_start(report_kind, std::uint32_t day) { day_ = iso_date(day); }

void row_output::day_end(report_kind, std::uint32_t, hundredths) { out_.flush(); }

void row_output::report_end(report_kind) { out_.flush(); }

void row_output::finish() { out_.flush(); }

void row_output::system_day(std::uint32_t day, hundredths on_time) {
  const std::string date = iso_date(day);
  export_row out;
  out.report = report_code(report_kind::system_usage);
  out.date = date.c_str();
  out.time = on_time;
  row(out);
  out_.flush();
}

void row_output::system_end(bool day_opened, std::uint32_t last_day, hundredths last_day_time,
                            hundredths) {
  if (day_opened) system_day(last_day, last_day_time);
  out_.flush();
}
