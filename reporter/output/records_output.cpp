#include "reporter/output/records_output.h"

#include "common/host.h"
#include "common/inert_text.h"
#include "reporter/output/export_text.h"
#include "reporter/output/html_page.h"
#include "reporter/output/number_text.h"

namespace {

void write(std::FILE* out, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace

terminal_shown::terminal_shown(std::FILE* out) : to_terminal_(host::writes_to_terminal(out)) {}

const char* terminal_shown::text(const char* field, std::string& copy) const {
  if (!to_terminal_) return field;
  copy.assign(field);
  make_inert(copy.data(), copy.size());
  return copy.c_str();
}

void terminal_shown::fields(const char*& program, const char*& arguments) {
  program = text(program, program_copy_);
  arguments = text(arguments, arguments_copy_);
}

csv_records_output::csv_records_output(std::FILE* out) : out_(out), shown_(out) {
  std::fputs("start,end,seconds,program,arguments\n", out_);
}

void csv_records_output::record(const logged_reading& start, const logged_reading& end,
                                double seconds, const char* program, const char* arguments) {
  shown_.fields(program, arguments);
  line_.clear();
  append_iso_time(line_, start, offsets_.of(start));
  line_ += ',';
  append_iso_time(line_, end, offsets_.of(end));
  line_ += ',';
  append_fixed(line_, seconds, 2);
  line_ += ',';
  append_csv_field(line_, program);
  line_ += ',';
  append_csv_field(line_, arguments);
  line_ += '\n';
  write(out_, line_);
}

void json_records_output::record(const logged_reading& start, const logged_reading& end,
                                 double seconds, const char* program, const char* arguments) {
  shown_.fields(program, arguments);
  line_.assign("{\"start\":\"");
  append_iso_time(line_, start, offsets_.of(start));
  line_ += "\",\"end\":\"";
  append_iso_time(line_, end, offsets_.of(end));
  line_ += "\",\"seconds\":";
  append_json_number(line_, seconds, 2);
  line_ += ",\"program\":";
  append_json_string(line_, program);
  line_ += ",\"arguments\":";
  append_json_string(line_, arguments);
  line_ += "}\n";
  write(out_, line_);
}

html_records_output::html_records_output(std::FILE* out, const std::string& heading)
    : out_(out), shown_(out) {
  write(out_, html_page_start(heading) +
                  "<table>\n<thead><tr><th>Start</th><th>End</th><th class=\"n\">Time</th>"
                  "<th>Program</th><th>Arguments</th></tr></thead>\n<tbody>\n");
}

void html_records_output::record(const logged_reading& start, const logged_reading& end,
                                 double seconds, const char* program, const char* arguments) {
  shown_.fields(program, arguments);
  ++count_;
  // The readings are digits, signs, dashes, colons, points and pluses: nothing to escape.
  std::string row = "<tr><td class=\"n\">" + iso_time(start, offsets_.of(start)) +
                    "</td><td class=\"n\">" + iso_time(end, offsets_.of(end)) +
                    "</td><td class=\"n\">" + format_duration(seconds) + "</td><td class=\"t\">";
  append_markup(row, program);
  row += "</td><td class=\"t\">";
  append_markup(row, arguments);
  row += "</td></tr>\n";
  write(out_, row);
}

void html_records_output::finish() {
  std::string end = "</tbody>\n</table>\n<p class=\"note\">";
  end += std::to_string(count_);
  end += count_ == 1 ? " run" : " runs";
  end += "</p>\n";
  write(out_, end + html_page_end());
}
