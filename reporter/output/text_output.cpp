/*
 * Turns report events into the fixed wording of the classic text. Entries and day headings are
 * gathered in out_ and not flushed at once; the report headings, day ends, system lines and
 * closings flush, so a block goes out together unless it outgrows the buffer. A form feed ends
 * each report. Text that another text_output built in a string can be added in sequence through
 * write_made_apart.
 */
#include "reporter/output/text_output.h"

#include "reporter/count/calendar.h"

namespace {

// "N times for DURATION, or SHARE% of total usage" and its line end.
report_text& overall_usage(report_text& out, const report_entry& entry) {
  // The share is printed as it comes, with no factor of 100, so the entry must hold a percentage:
  // 12.5 gives "12.500%".
  return out.times(entry.run_count)
      .text(" for ")
      .duration(entry.time)
      .text(", or ")
      .share(entry.share)
      .text("% of total usage\n");
}

// "N times and was active for DURATION (SHARE%)" and its line end.
report_text& daily_usage(report_text& out, const report_entry& entry) {
  return out.times(entry.run_count)
      .text(" and was active for ")
      .duration(entry.time)
      .text(" (")
      .share(entry.share)
      .text("%)\n");
}

}  // namespace

void text_output::report_start(report_kind kind) {
  switch (kind) {
    case report_kind::overall_tasks: out_.text("Total task usage:\n"); break;
    case report_kind::daily_tasks: out_.text("Daily task usage:\n"); break;
    case report_kind::overall_programs: out_.text("Total program usage:\n"); break;
    case report_kind::daily_programs: out_.text("Daily program usage:\n"); break;
    case report_kind::system_usage: out_.text("System Usage Totals:\n"); break;
  }
  // Flushed at once so that the heading is out before any entry is ready.
  out_.write();
}

void text_output::entry(report_kind kind, const report_entry& entry) {
  switch (kind) {
    case report_kind::overall_tasks:
      // Arguments are cut to 60 characters here, while the daily task report prints them whole.
      out_.text("\t")
          .field(entry.program_name)
          .text(" ")
          .field(entry.argument_string, 60)
          .text("\n\twas executed ");
      // The second line end leaves a blank line between entries.
      overall_usage(out_, entry).text("\n");
      break;
    case report_kind::overall_programs:
      out_.text("\t").field(entry.program_name).text(" twas executed ");
      overall_usage(out_, entry);
      break;
    case report_kind::daily_tasks:
      out_.text("\t")
          .padded(entry.program_name, 8)
          .text(" ")
          .field(entry.argument_string)
          .text("\n\twas run ");
      daily_usage(out_, entry);
      break;
    case report_kind::daily_programs:
      out_.text("\t").padded(entry.program_name, 8).text(" was run ");
      daily_usage(out_, entry);
      break;
    case report_kind::system_usage: break;
  }
}

// A log without run records prints both dates as day 0.
void text_output::overall_end(report_kind, hundredths total, bool any_run, std::uint32_t first_day,
                              std::uint32_t last_day) {
  // The strings from format_date are temporaries that live to the end of the whole statement, and
  // field copies their bytes before then, so taking c_str() is enough.
  out_.text("\n\tTotal time ")
      .duration(total)
      .text("\n\tReport starts on ")
      .field(format_date(any_run ? first_day : 0).c_str())
      .text(" and ends on ")
      .field(format_date(any_run ? last_day : 0).c_str())
      .text("\n\n\f");
  out_.write();
}

void text_output::day_start(report_kind, std::uint32_t day) {
  // Not flushed here: the heading waits for the day's entries and goes out with them in day_end.
  out_.text("\nFor ").field(format_date(day).c_str()).text(":\n");
}

void text_output::day_end(report_kind, std::uint32_t, hundredths total) {
  out_.text("\ttotal usage: ").duration(total).text("\n\n");
  out_.write();
}

void text_output::report_end(report_kind) {
  // Adds just the form feed, which overall_end and system_end already include in their own closing
  // text.
  out_.text("\f");
  out_.write();
}

void text_output::system_day(std::uint32_t day, hundredths on_time) {
  out_.text("\tSystem usage on ")
      .field(format_date(day).c_str())
      .text(" was ")
      .duration(on_time)
      .text("\n");
  out_.write();
}

// The last day's line has no blank before "was", and with no interval counted it names
// day 0 with no usage.
void text_output::system_end(bool, std::uint32_t last_day, hundredths last_day_time,
                             hundredths total) {
  out_.text("\tSystem usage on ")
      .field(format_date(last_day).c_str())
      .text("was ")
      .duration(last_day_time)
      .text("\n   Total system usage: ")
      .duration(total)
      .text("\n\f");
  out_.write();
}

std::unique_ptr<report_output> text_output::output_apart(std::string& into) const {
  // The new output holds a reference to `into`, so the string must outlive it, and the text is
  // complete there only after the last flush or the output's destruction.
  return std::make_unique<text_output>(into);
}

void text_output::write_made_apart(std::string_view text) {
  // Goes through out_ rather than straight to the file so that text still gathered comes first.
  // The bytes are passed on unchanged, as control bytes in fields were blanked when the text was
  // made.
  out_.write_through(text.data(), text.size());
}
