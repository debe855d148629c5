#include "reporter/output/output_choice.h"

#include <cstdio>

#include "reporter/output/csv_output.h"
#include "reporter/output/html_output.h"
#include "reporter/output/html_page.h"
#include "reporter/output/json_output.h"
#include "reporter/output/text_output.h"
#include "reporter/report/ordered_output.h"

namespace {

std::unique_ptr<report_output> format_output(output_format format, const report_period& period,
                                             const row_order& order) {
  switch (format) {
    case output_format::csv: return std::make_unique<csv_output>(stdout);
    case output_format::json: return std::make_unique<json_output>(stdout);
    case output_format::html: return std::make_unique<html_output>(stdout, period, order);
    case output_format::text: break;
  }
  return std::make_unique<text_output>(stdout);
}

}  // namespace

std::unique_ptr<report_output> make_report_output(output_format format, const report_period& period,
                                                  row_order order) {
  const bool page = format == output_format::html;
  if (page && order.sort == row_sort::classic) order.sort = row_sort::time;
  std::unique_ptr<report_output> out = format_output(format, period, order);
  if (!order.changes_rows()) return out;
  // The page cuts its day blocks itself, as it puts old days together into months.
  return std::make_unique<ordered_output>(std::move(out), order, !page);
}

// The records page is written as the log is read, before its days are known: its heading
// names the period alone.
std::unique_ptr<records_output> make_records_output(output_format format,
                                                    const report_period& period) {
  switch (format) {
    case output_format::json: return std::make_unique<json_records_output>(stdout);
    case output_format::html:
      return std::make_unique<html_records_output>(stdout, page_heading(period, shown_days()));
    case output_format::text:
    case output_format::csv: break;
  }
  return std::make_unique<csv_records_output>(stdout);
}
