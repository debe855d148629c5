/*
 * Writes the log's single runs as CSV, JSON Lines or an HTML table, a row as soon as its record()
 * is called, so no run is kept in memory. Each record() first passes the program and arguments
 * through terminal_shown, then builds the row's text and writes it in one piece. Missing facts are
 * read from the shared empty no_facts, which spares the formats a second branch. The CSV header
 * and the page's start are written by the constructors, ahead of any record.
 */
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

// What a record without run facts shows of them: nothing.
const run_facts no_facts;

// An absent value becomes null, while a present 0 stays 0, so an exit status of 0 is not mistaken
// for an unknown one.
template <typename number>
void append_json_count(std::string& out, const std::optional<number>& value) {
  out += value ? std::to_string(*value) : "null";
}

void append_json_hundredths(std::string& out, const std::optional<std::int64_t>& cpu_time) {
  if (cpu_time) {
    append_hundredths(out, *cpu_time);
  } else {
    out += "null";
  }
}

// The page's cells of a record's facts, empty where the record lacks one; CPU times as the
// page shows durations, exactly.
void append_fact_cells(std::string& row, const run_facts& facts) {
  // The text goes in unescaped, which holds because the calls below pass just numbers, durations,
  // the KiB suffix or nothing.
  const auto cell = [&row](const std::string& text) { row += "<td class=\"n\">" + text + "</td>"; };
  cell(facts.exit_status ? std::to_string(*facts.exit_status) : "");
  cell(facts.signal ? std::to_string(*facts.signal) : "");
  const auto seconds_cell = [&cell](const std::optional<std::int64_t>& cpu_time) {
    // format_hundredths takes an unsigned count, in which a negative time would turn into a huge
    // one, so such a time leaves the cell empty. 12345 hundredths show as 0:02:03.45.
    cell(cpu_time && *cpu_time >= 0 ? format_hundredths(static_cast<std::uint64_t>(*cpu_time))
                                    : "");
  };
  seconds_cell(facts.user_hundredths);
  seconds_cell(facts.system_hundredths);
  cell(facts.max_rss_kib ? std::to_string(*facts.max_rss_kib) + " KiB" : "");
}

}  // namespace

// The stream is asked once, here, and the answer holds for all later records.
terminal_shown::terminal_shown(std::FILE* out) : to_terminal_(host::writes_to_terminal(out)) {}

// Returns the field itself when the output is no terminal, otherwise a pointer into `copy`, which
// is valid until `copy` next changes. The log's own text is left as it is.
const char* terminal_shown::text(const char* field, std::string& copy) const {
  if (!to_terminal_) return field;
  copy.assign(field);
  make_inert(copy.data(), copy.size());
  return copy.c_str();
}

// Each field has its own copy, since with a shared one the arguments would overwrite the program
// before the row is built.
void terminal_shown::fields(const char*& program, const char*& arguments) {
  program = text(program, program_copy_);
  arguments = text(arguments, arguments_copy_);
}

// The ten column names must keep the order in which record() appends its fields. Written here,
// they appear even when no run follows.
csv_records_output::csv_records_output(std::FILE* out) : out_(out), shown_(out) {
  std::fputs(
      "start,end,seconds,program,arguments,exit_status,signal,user_seconds,system_seconds,"
      "max_rss_kib\n",
      out_);
}

void csv_records_output::record(const logged_reading& start, const logged_reading& end,
                                hundredths time, const char* program, const char* arguments,
                                const run_facts* facts) {
  shown_.fields(program, arguments);
  // The line is a member so that its storage can serve the next record; clearing it drops the
  // previous row.
  line_.clear();
  append_iso_time(line_, start, offsets_.of(start));
  line_ += ',';
  append_iso_time(line_, end, offsets_.of(end));
  line_ += ',';
  line_ += format_seconds(time);
  line_ += ',';
  append_csv_field(line_, program);
  line_ += ',';
  append_csv_field(line_, arguments);
  // The commas below are added whether or not a fact is known, so a run without facts ends in five
  // empty fields and the columns stay aligned.
  const run_facts& known = facts != nullptr ? *facts : no_facts;
  line_ += ',';
  if (known.exit_status) line_ += std::to_string(*known.exit_status);
  line_ += ',';
  if (known.signal) line_ += std::to_string(*known.signal);
  line_ += ',';
  if (known.user_hundredths) append_hundredths(line_, *known.user_hundredths);
  line_ += ',';
  if (known.system_hundredths) append_hundredths(line_, *known.system_hundredths);
  line_ += ',';
  if (known.max_rss_kib) line_ += std::to_string(*known.max_rss_kib);
  line_ += '\n';
  write(out_, line_);
}

void json_records_output::record(const logged_reading& start, const logged_reading& end,
                                 hundredths time, const char* program, const char* arguments,
                                 const run_facts* facts) {
  shown_.fields(program, arguments);
  // assign replaces the previous record's line. The quotes around the two times are part of the
  // literals here, while those of program and arguments are left to append_json_string.
  line_.assign("{\"start\":\"");
  append_iso_time(line_, start, offsets_.of(start));
  line_ += "\",\"end\":\"";
  append_iso_time(line_, end, offsets_.of(end));
  line_ += "\",\"seconds\":";
  line_ += format_seconds(time);
  line_ += ",\"program\":";
  append_json_string(line_, program);
  line_ += ",\"arguments\":";
  append_json_string(line_, arguments);
  const run_facts& known = facts != nullptr ? *facts : no_facts;
  line_ += ",\"exit_status\":";
  append_json_count(line_, known.exit_status);
  line_ += ",\"signal\":";
  append_json_count(line_, known.signal);
  line_ += ",\"user_seconds\":";
  append_json_hundredths(line_, known.user_hundredths);
  line_ += ",\"system_seconds\":";
  append_json_hundredths(line_, known.system_hundredths);
  line_ += ",\"max_rss_kib\":";
  append_json_count(line_, known.max_rss_kib);
  line_ += "}\n";
  write(out_, line_);
}

// Leaves the table body open for the rows; finish() closes it, so it has to come after the last
// record.
html_records_output::html_records_output(std::FILE* out, const std::string& heading)
    : out_(out), shown_(out) {
  write(out_, html_page_start(heading) +
                  "<table>\n<thead><tr><th>Start</th><th>End</th><th class=\"n\">Time</th>"
                  "<th>Program</th><th>Arguments</th><th class=\"n\">Exit status</th>"
                  "<th class=\"n\">Signal</th><th class=\"n\">User CPU</th>"
                  "<th class=\"n\">System CPU</th><th class=\"n\">Peak memory</th></tr></thead>\n"
                  "<tbody>\n");
}

void html_records_output::record(const logged_reading& start, const logged_reading& end,
                                 hundredths time, const char* program, const char* arguments,
                                 const run_facts* facts) {
  shown_.fields(program, arguments);
  ++count_;
  // The readings are digits, signs, dashes, colons, points and pluses: nothing to escape.
  std::string row = "<tr><td class=\"n\">" + iso_time(start, offsets_.of(start)) +
                    "</td><td class=\"n\">" + iso_time(end, offsets_.of(end)) +
                    "</td><td class=\"n\">" + format_duration(time) + "</td><td class=\"t\">";
  // Program and arguments come from the log and may hold markup characters, so unlike the other
  // cells they go through append_markup.
  append_markup(row, program);
  row += "</td><td class=\"t\">";
  append_markup(row, arguments);
  row += "</td>";
  append_fact_cells(row, facts != nullptr ? *facts : no_facts);
  row += "</tr>\n";
  write(out_, row);
}

// Closes what the constructor opened and adds the number of rows written, as "1 run", "0 runs" or
// "2 runs".
void html_records_output::finish() {
  std::string end = "</tbody>\n</table>\n<p class=\"note\">";
  end += std::to_string(count_);
  end += count_ == 1 ? " run" : " runs";
  end += "</p>\n";
  write(out_, end + html_page_end());
}
