#pragma once

#include <cstdio>

#include "reporter/output/export_rows.h"

/// The reports as CSV (RFC 4180): the header line once, before the first report's rows,
/// then a line for each row. Lines end in LF alone; see csv_output.cpp.
class csv_output : public row_output {
 public:
  explicit csv_output(std::FILE* out) : out_(out) {}

  void report_start(report_kind kind) override;

 protected:
  void row(const export_row& row) override;

 private:
  void write_header();

  std::FILE* out_;
  bool header_written_ = false;
};
