#include "reporter/output/csv_output.h"

#include <cstring>
#include <string>
#include <string_view>

#include "reporter/output/export_text.h"
#include "reporter/output/number_text.h"

// RFC 4180 ends its lines in CR LF, but every reader of CSV takes LF alone as well (SQLite's
// .import, Python's csv, DuckDB, spreadsheets), and on Windows standard output is a text
// stream that makes each LF a CR LF itself, where a written CR LF would become CR CR LF.
// A CR or LF inside a field is kept as it is, in quotes.

void csv_output::report_start(report_kind) { write_header(); }

void csv_output::write_header() {
  if (header_written_) return;
  header_written_ = true;
  out_.write(
      "report,date,program,arguments,runs,seconds,share,failures,user_seconds,system_seconds,"
      "max_rss_kib\n");
}

std::unique_ptr<report_output> csv_output::output_apart(std::string& into) const {
  return std::unique_ptr<report_output>(new csv_output(into));
}

void csv_output::write_made_apart(std::string_view text) {
  write_header();
  row_output::write_made_apart(text);
}

namespace {

// Room for a row's commas and numbers; its texts take longest_csv_field each.
constexpr std::size_t longest_row_frame =
    64 + longest_seconds + longest_fixed3 + 2 * longest_hundredths + 3 * 24;

std::size_t text_size(const char* text) { return text != nullptr ? std::strlen(text) : 0; }

}  // namespace

void csv_output::row(const export_row& row) {
  const std::size_t report_size = std::strlen(row.report);
  const std::size_t date_size = text_size(row.date);
  const std::size_t program_size = text_size(row.program);
  const std::size_t arguments_size = text_size(row.arguments);
  char* out = out_.room(longest_row_frame + report_size + date_size +
                        longest_csv_field(program_size) + longest_csv_field(arguments_size));
  std::memcpy(out, row.report, report_size);
  out += report_size;
  *out++ = ',';
  if (row.date != nullptr) {
    std::memcpy(out, row.date, date_size);
    out += date_size;
  }
  *out++ = ',';
  if (row.program != nullptr) out = put_csv_field(out, row.program, program_size);
  *out++ = ',';
  if (row.arguments != nullptr) out = put_csv_field(out, row.arguments, arguments_size);
  *out++ = ',';
  if (row.runs) out = put_unsigned(out, *row.runs);
  *out++ = ',';
  out = put_seconds(out, row.time);
  *out++ = ',';
  if (row.share) out = put_fixed3(out, *row.share);
  // The costs, each empty where no run gave it.
  const run_costs none;
  const run_costs& costs = row.costs != nullptr ? *row.costs : none;
  *out++ = ',';
  if (costs.failures_known) out = put_unsigned(out, costs.failures);
  *out++ = ',';
  if (costs.user_known) out = put_hundredths(out, costs.user_hundredths);
  *out++ = ',';
  if (costs.system_known) out = put_hundredths(out, costs.system_hundredths);
  *out++ = ',';
  if (costs.rss_known) out = put_unsigned(out, costs.max_rss_kib);
  *out++ = '\n';
  out_.keep(out);
}
