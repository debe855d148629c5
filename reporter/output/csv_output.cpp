#include "reporter/output/csv_output.h"

#include <string>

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

void csv_output::write_made_apart(const std::string& text) {
  write_header();
  out_.write(text);
}

void csv_output::row(const export_row& row) {
  std::string& line = line_;
  line.assign(row.report);
  line += ',';
  if (row.date != nullptr) line += row.date;
  line += ',';
  if (row.program != nullptr) append_csv_field(line, row.program);
  line += ',';
  if (row.arguments != nullptr) append_csv_field(line, row.arguments);
  line += ',';
  if (row.runs) line += std::to_string(*row.runs);
  line += ',';
  line += format_seconds(row.time);
  line += ',';
  if (row.share) append_fixed(line, *row.share, 3);
  // The costs, each empty where no run gave it.
  const run_costs none;
  const run_costs& costs = row.costs != nullptr ? *row.costs : none;
  line += ',';
  if (costs.failures_known) line += std::to_string(costs.failures);
  line += ',';
  if (costs.user_known) append_hundredths(line, costs.user_hundredths);
  line += ',';
  if (costs.system_known) append_hundredths(line, costs.system_hundredths);
  line += ',';
  if (costs.rss_known) line += std::to_string(costs.max_rss_kib);
  line += '\n';
  out_.write(line);
}
