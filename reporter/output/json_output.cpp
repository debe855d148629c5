#include "reporter/output/json_output.h"

#include <string>

#include "reporter/output/export_text.h"
#include "reporter/output/number_text.h"

namespace {

void append_text_field(std::string& out, const char* text) {
  if (text == nullptr) {
    out += "null";
  } else {
    append_json_string(out, text);
  }
}

}  // namespace

void json_output::row(const export_row& row) {
  std::string line = "{\"report\":";
  append_text_field(line, row.report);
  line += ",\"date\":";
  append_text_field(line, row.date);
  line += ",\"program\":";
  append_text_field(line, row.program);
  line += ",\"arguments\":";
  append_text_field(line, row.arguments);
  line += ",\"runs\":";
  line += row.runs ? std::to_string(*row.runs) : "null";
  line += ",\"seconds\":";
  line += format_seconds(row.time);
  line += ",\"share\":";
  if (row.share) {
    append_json_number(line, *row.share, 3);
  } else {
    line += "null";
  }
  line += "}\n";
  std::fwrite(line.data(), 1, line.size(), out_);
}
