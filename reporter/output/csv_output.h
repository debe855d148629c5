#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "reporter/output/export_rows.h"

/// The reports as CSV (RFC 4180): the header line once, before the first report's rows,
/// then a line for each row. Lines end in LF alone; see csv_output.cpp.
class csv_output : public row_output {
 public:
  explicit csv_output(std::FILE* out) : row_output(out) {}

  void report_start(report_kind kind) override;
  /// Rows need nothing between them, so a daily report's day blocks are made apart too.
  std::unique_ptr<report_output> output_apart(std::string& into) const override;
  void write_made_apart(std::string_view text) override;

 protected:
  void row(const export_row& row) override;

 private:
  void write_header();

  // A part made apart gathers its lines and writes no header: the output it is written
  // into writes the header before it, where no report wrote one yet.
  explicit csv_output(std::string& into) : row_output(into), header_written_(true) {}

  bool header_written_ = false;
};
