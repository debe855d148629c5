#pragma once

#include <string>
#include <vector>

#include "reporter/count/hundredths.h"

// Charts drawn as inline SVG for the HTML page: 1200 units wide, text in the system's
// sans-serif font, every label made page text (export_text.h) and escaped, so that each
// chart is well-formed XML. Negative times draw no bar; the tables show them.

/// One bar: a label as the log holds it, and its time.
struct chart_bar {
  std::string label;
  hundredths time;
  bool other = false;  ///< the sum of the entries left out, drawn in grey
};

/// Horizontal bars in the order given, each labelled at its left and with its duration at
/// its end, above an axis of time.
std::string horizontal_bar_chart(const std::string& title, const std::vector<chart_bar>& bars);

/// Columns of stacked series above an axis of labels, such as one column per day with a
/// segment per program.
struct column_chart {
  std::string title;
  std::string axis_title;                      ///< what a column stands for, such as "day"
  std::vector<std::string> columns;            ///< the column labels, left to right
  std::vector<std::string> series;             ///< the series names, bottom to top; one: no legend
  bool last_series_is_other = false;           ///< the last series sums those left out
  std::vector<std::vector<hundredths>> times;  ///< [series][column]
};

/// The stacked column chart, with a legend of the series when there are two or more.
std::string stacked_column_chart(const column_chart& chart);
