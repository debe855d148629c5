#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "reporter/output/export_rows.h"

/// The reports as JSON Lines: one object per row, with the keys of the CSV header in its
/// order; runs, seconds and share as numbers, and null for a field the row does not have.
class json_output : public row_output {
 public:
  explicit json_output(std::FILE* out) : row_output(out) {}

  /// Rows need nothing between them, so a daily report's day blocks are made apart too.
  std::unique_ptr<report_output> output_apart(std::string& into) const override;

 protected:
  void row(const export_row& row) override;

 private:
  explicit json_output(std::string& into) : row_output(into) {}
};
