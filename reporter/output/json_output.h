#pragma once

#include <cstdio>

#include "reporter/output/export_rows.h"

/// The reports as JSON Lines: one object per row, with the keys of the CSV header in its
/// order; runs, seconds and share as numbers, and null for a field the row does not have.
class json_output : public row_output {
 public:
  explicit json_output(std::FILE* out) : out_(out) {}

 protected:
  void row(const export_row& row) override;

 private:
  std::FILE* out_;
};
