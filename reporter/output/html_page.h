#pragma once

#include <cstdint>
#include <string>

#include "reporter/read/period.h"

// The frame of the reporter's HTML pages: one self-contained HTML5 document with its style
// sheet inline, and no file, font or script from elsewhere. The pages are well-formed XML
// as well (void elements closed with "/>", no named character references but the XML
// ones), so that an XML parser can check them.

/// The page up to and including its heading; the heading is also the page's title.
std::string html_page_start(const std::string& heading);
/// The end of the page.
std::string html_page_end();

/// The first and the last of the days a page's reports show, in the order of the calendar.
class shown_days {
 public:
  void add(std::uint32_t day);
  bool any() const { return any_; }
  std::uint32_t first() const { return first_; }
  std::uint32_t last() const { return last_; }

 private:
  bool any_ = false;
  std::uint32_t first_ = 0;
  std::uint32_t last_ = 0;
};

/// A page's heading: "Usage" and the period's first and last day where both are set, else
/// the first and last of the days shown ("Usage 2026-11-23 to 2026-12-18"), one day alone
/// where the two are the same ("Usage 2026-12-24"); where no day is shown, the period in
/// words ("Usage all dates", "Usage from 2026-12-01").
std::string page_heading(const report_period& period, const shown_days& days);
