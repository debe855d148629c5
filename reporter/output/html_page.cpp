#include "reporter/output/html_page.h"

#include "reporter/count/calendar.h"
#include "reporter/output/export_text.h"

namespace {

std::string span_words(const std::string& first, const std::string& last) {
  return first == last ? first : first + " to " + last;
}

// Fonts of the system only; numbers in columns of equal-width digits.
const char style_sheet[] =
    "body{font-family:system-ui,-apple-system,\"Segoe UI\",Roboto,\"Noto Sans\",sans-serif;"
    "margin:0 auto;padding:16px 24px;max-width:1232px;color:#1b1f24;background:#fff}\n"
    "h1{font-size:1.6em;margin:0.4em 0}\n"
    "h2{font-size:1.25em;margin:1.6em 0 0.5em;border-bottom:1px solid #d0d7de;"
    "padding-bottom:0.2em}\n"
    "table{border-collapse:collapse;margin:0.6em 0 1em;font-size:0.92em}\n"
    "th,td{padding:3px 10px;border-bottom:1px solid #e6e9ed;text-align:left;"
    "vertical-align:top}\n"
    "thead th{background:#f3f5f7;border-bottom:2px solid #d0d7de}\n"
    "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}\n"
    "td.t{white-space:pre-wrap;word-break:break-all;max-width:480px}\n"
    "tbody th{background:#f8f9fa;font-weight:600;padding-top:8px}\n"
    "tr.total td{font-weight:600;border-bottom:2px solid #d0d7de}\n"
    "p.note{color:#57606a;margin:0.3em 0}\n"
    "svg{display:block;max-width:100%;height:auto;margin:0.6em 0}\n"
    "nav ul{list-style:none;padding:0;margin:0.4em 0 1em;display:flex;flex-wrap:wrap;"
    "gap:4px 20px}\n"
    "caption{caption-side:top;text-align:left;color:#57606a;padding:0 0 4px}\n";

}  // namespace

std::string html_page_start(const std::string& heading) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\" />\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n<title>";
  append_markup(page, heading.c_str());
  page += "</title>\n<style>\n";
  page += style_sheet;
  page += "</style>\n</head>\n<body>\n<h1>";
  append_markup(page, heading.c_str());
  page += "</h1>\n";
  return page;
}

std::string html_page_end() { return "</body>\n</html>\n"; }

// Day numbers of dates before 1900 wrap around; their days from 1970 keep the order.
void shown_days::add(std::uint32_t day) {
  if (!any_ || days_since_1970(day) < days_since_1970(first_)) first_ = day;
  if (!any_ || days_since_1970(day) > days_since_1970(last_)) last_ = day;
  any_ = true;
}

std::string page_heading(const report_period& period, const shown_days& days) {
  if (period.since && period.until) {
    return "Usage " + span_words(iso_date(*period.since), iso_date(*period.until));
  }
  if (days.any()) return "Usage " + span_words(iso_date(days.first()), iso_date(days.last()));
  return "Usage " + describe_period(period);
}
