/*
 * Builds two kinds of SVG chart as strings: horizontal bars and stacked columns. Both find the
 * greatest time to be drawn, let axis_for turn it into a rounded axis, and derive from the axis
 * top a scale in drawing units per second that places ticks and shapes alike. Small helpers append
 * elements to one output string in drawing order, so later elements lie over earlier ones. Labels
 * are cut and escaped by label_markup before they reach the helpers, which insert markup as it is.
 */
#include "reporter/output/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "reporter/output/export_text.h"
#include "reporter/output/number_text.h"

namespace {

// Must agree with the 1200 written out in the viewBox and width of open_svg.
constexpr double chart_width = 1200.0;
constexpr std::size_t longest_label = 44;  // characters of a label before it is cut

const char* const palette[] = {"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f",
                               "#edc948", "#b07aa1", "#ff9da7", "#9c755f"};
constexpr std::size_t palette_size = sizeof palette / sizeof palette[0];
const char other_colour[] = "#bab0ac";

// The scale of a time axis: its unit, the step between ticks in that unit, and its top in
// seconds.
struct time_axis {
  double unit = 1.0;
  const char* unit_name = "seconds";
  double step = 1.0;
  int ticks = 1;
  // Used as a divisor for the scale, so it must stay above zero; axis_for sees to that with a
  // positive step and at least one tick.
  double top() const { return step * ticks * unit; }
};

// Five or so ticks of 1, 2 or 5 times a power of ten, in the largest unit of which the
// greatest value holds at least two.
time_axis axis_for(double greatest) {
  // For 5400 seconds the unit is minutes and the span 90; a fifth of it is 18, which is 1.8 times
  // 10, so the step becomes 20. Five ticks then reach 100 minutes, and top() gives 6000 seconds.
  time_axis axis;
  if (greatest >= 7200.0) {
    axis.unit = 3600.0;
    axis.unit_name = "hours";
  } else if (greatest >= 120.0) {
    axis.unit = 60.0;
    axis.unit_name = "minutes";
  }
  // Zero has no finite logarithm, so an empty or unbounded chart gets a span of one unit instead:
  // steps of 0.2 up to 1.
  const double span = greatest > 0.0 && std::isfinite(greatest) ? greatest / axis.unit : 1.0;
  const double rough = span / 5.0;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  const double fraction = rough / power;
  axis.step = (fraction <= 1.0   ? 1.0
               : fraction <= 2.0 ? 2.0
               : fraction <= 5.0 ? 5.0
                                 : 10.0) *
              power;
  // The small subtraction keeps a quotient that rounding pushed just above a whole number from
  // adding an empty tick.
  axis.ticks = std::max(1, static_cast<int>(std::ceil(span / axis.step - 1e-9)));
  return axis;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string tick_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A label as page text, cut to longest_label characters with an ellipsis, escaped.
std::string label_markup(const std::string& label, std::size_t most = longest_label) {
  const std::string text = page_text(label.c_str());
  std::size_t characters = 0;
  std::size_t cut = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the limit is
    // in characters and the cut falls before the first byte of one. A label of exactly `most`
    // characters stays whole.
    if ((static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) continue;
    if (++characters > most) {
      cut = i;
      break;
    }
  }
  std::string out;
  // Escaping comes after the cut; the other way round, an entity such as &amp; could be split and
  // would count as several characters.
  append_escaped_markup(out, std::string_view(text).substr(0, cut));
  if (cut < text.size()) out += "\xe2\x80\xa6";
  return out;
}

void open_svg(std::string& out, double height, const std::string& title) {
  // Leaves the svg element open; the chart functions append the closing tag themselves.
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1200 " + number(height) +
         "\" width=\"1200\" height=\"" + number(height) +
         "\" font-family=\"system-ui, -apple-system, 'Segoe UI', Roboto, sans-serif\" "
         "font-size=\"13\" role=\"img\" aria-label=\"";
  append_escaped_markup(out, title);
  out += "\">\n<title>";
  append_escaped_markup(out, title);
  out += "</title>\n<text x=\"8\" y=\"24\" font-size=\"16\" font-weight=\"600\">";
  append_escaped_markup(out, title);
  out += "</text>\n";
}

// Both `markup` and `extra` go in unescaped: text from a log must have been through label_markup,
// and `extra` must start with a blank to stand apart from the attribute before it. y is the text's
// baseline.
void text_at(std::string& out, double x, double y, const char* anchor, const std::string& markup,
             const std::string& extra = "") {
  out += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor + "\"" +
         extra + ">" + markup + "</text>\n";
}

void line(std::string& out, double x1, double y1, double x2, double y2, const char* colour) {
  out += "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) +
         "\" y2=\"" + number(y2) + "\" stroke=\"" + colour + "\"/>\n";
}

// A rectangle; a tooltip when `tip` is not empty.
void rect(std::string& out, double x, double y, double width, double height, const char* fill,
          const std::string& tip = "") {
  // The tip is inserted as markup too, so it must already be escaped.
  out += "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(width) +
         "\" height=\"" + number(height) + "\" fill=\"" + fill + "\"";
  out += tip.empty() ? "/>\n" : "><title>" + tip + "</title></rect>\n";
}

// The seconds a bar or a segment is drawn for.
double drawn(hundredths time) { return time.count > 0 ? time.seconds() : 0.0; }

const char* series_colour(const column_chart& chart, std::size_t series) {
  const bool other = chart.last_series_is_other && series + 1 == chart.series.size();
  // Colours repeat after nine series: the tenth has that of the first. The grey is outside the
  // palette, so it stays distinct from them.
  return other ? other_colour : palette[series % palette_size];
}

// The legend in rows of three from (left, top), a swatch and a name for each series.
void append_legend(std::string& out, const column_chart& chart, double left, double top) {
  for (std::size_t s = 0; s < chart.series.size(); ++s) {
    // Series 4, for example, lands in the second column of the second row, at left + 370 and top +
    // 22.
    const double x = left + 370.0 * static_cast<double>(s % 3);
    const double y = top + 22.0 * static_cast<double>(s / 3);
    rect(out, x, y - 11.0, 14.0, 14.0, series_colour(chart, s));
    text_at(out, x + 20.0, y + 1.0, "start", label_markup(chart.series[s], 48));
  }
}

}  // namespace

std::string horizontal_bar_chart(const std::string& title, const std::vector<chart_bar>& bars) {
  const double left = 340.0, right = chart_width - 120.0, top = 44.0, row = 26.0;
  // At least one row is reserved so that "no runs" has a place. Three bars give a bottom of 122
  // and, with 52 units for tick labels and the unit name, a height of 174.
  const double bottom = top + row * static_cast<double>(std::max<std::size_t>(bars.size(), 1));
  std::string out;
  open_svg(out, bottom + 52.0, title);
  double greatest = 0.0;
  for (const chart_bar& bar : bars) greatest = std::max(greatest, drawn(bar.time));
  const time_axis axis = axis_for(greatest);
  const double scale = (right - left) / axis.top();
  for (int tick = 0; tick <= axis.ticks; ++tick) {
    // tick * step counts in the axis unit; multiplying by the unit turns it into seconds, which is
    // what scale expects.
    const double x = left + tick * axis.step * axis.unit * scale;
    line(out, x, top - 4.0, x, bottom, tick == 0 ? "#57606a" : "#e1e4e8");
    text_at(out, x, bottom + 18.0, "middle", tick_text(tick * axis.step));
  }
  text_at(out, (left + right) / 2.0, bottom + 40.0, "middle", axis.unit_name, " fill=\"#57606a\"");
  if (bars.empty()) text_at(out, left + 12.0, top + 17.0, "start", "no runs");
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const chart_bar& bar = bars[i];
    const double y = top + row * static_cast<double>(i);
    const std::string label = label_markup(bar.label);
    const std::string duration = format_duration(bar.time);
    const double width = drawn(bar.time) * scale;
    // The label was escaped above, so the tooltip and the visible text can share it.
    rect(out, left, y + 4.0, width, row - 8.0, bar.other ? other_colour : palette[0],
         label + " " + duration);
    text_at(out, left - 8.0, y + row / 2.0 + 4.5, "end", label);
    text_at(out, left + width + 6.0, y + row / 2.0 + 4.5, "start", duration);
  }
  out += "</svg>\n";
  return out;
}

std::string stacked_column_chart(const column_chart& chart) {
  const double left = 80.0, right = chart_width - 20.0, top = 44.0, bottom = 364.0;
  const std::size_t count = chart.columns.size();
  const bool legend = chart.series.size() > 1;
  // Rounds up to full rows of three: four series take two rows. The height below and append_legend
  // must agree on three per row and 22 units a row.
  const std::size_t legend_rows = legend ? (chart.series.size() + 2) / 3 : 0;
  std::string out;
  open_svg(out, bottom + 62.0 + 22.0 * static_cast<double>(legend_rows), chart.title);

  std::vector<double> totals(count, 0.0);
  for (const auto& values : chart.times) {
    // A series may have fewer values than there are columns; the missing ones count as zero here
    // and in the drawing loop.
    for (std::size_t c = 0; c < count && c < values.size(); ++c) totals[c] += drawn(values[c]);
  }
  const time_axis axis =
      axis_for(count == 0 ? 0.0 : *std::max_element(totals.begin(), totals.end()));
  const double scale = (bottom - top) / axis.top();
  for (int tick = 0; tick <= axis.ticks; ++tick) {
    // SVG's y grows downwards, so greater times are subtracted from the bottom.
    const double y = bottom - tick * axis.step * axis.unit * scale;
    line(out, left, y, right, y, tick == 0 ? "#57606a" : "#e1e4e8");
    text_at(out, left - 6.0, y + 4.5, "end", tick_text(tick * axis.step));
  }
  text_at(out, 18.0, (top + bottom) / 2.0, "middle", axis.unit_name,
          " fill=\"#57606a\" transform=\"rotate(-90 18 " + number((top + bottom) / 2.0) + ")\"");
  text_at(out, (left + right) / 2.0, bottom + 44.0, "middle", label_markup(chart.axis_title),
          " fill=\"#57606a\"");
  if (count == 0) text_at(out, left + 12.0, bottom - 12.0, "start", "no runs");

  // Columns, and a label under every step-th column so that the labels do not meet.
  const double slot = (right - left) / static_cast<double>(std::max<std::size_t>(count, 1));
  // Columns normally leave a fifth of their slot as a gap; in slots under 3 units they fill it, as
  // the gap would take too much of so little width.
  const double width = slot >= 3.0 ? slot * 0.8 : slot;
  std::size_t widest = 1;
  for (const std::string& label : chart.columns) widest = std::max(widest, label.size());
  // Estimates 7.2 units per byte of the longest label plus 14 of spacing. With 100 columns a slot
  // is 11 units, so ten-character labels need 86 units and every eighth column gets one.
  const auto step =
      static_cast<std::size_t>(std::ceil((7.2 * static_cast<double>(widest) + 14.0) / slot));
  for (std::size_t c = 0; c < count; ++c) {
    const double x = left + slot * static_cast<double>(c) + (slot - width) / 2.0;
    const std::string column = label_markup(chart.columns[c]);
    // Top edge of the stack so far; each segment moves it up by its own height before being drawn,
    // so the first series lies at the bottom.
    double y = bottom;
    for (std::size_t s = 0; s < chart.series.size() && s < chart.times.size(); ++s) {
      const hundredths time = c < chart.times[s].size() ? chart.times[s][c] : hundredths{};
      const double height = drawn(time) * scale;
      // Skipped segments leave y alone, so the next one sits directly on the last one drawn.
      if (height <= 0.0) continue;
      y -= height;
      std::string tip = column;
      // With a single series its name is left out of the tooltip, just as the legend is left out.
      if (legend) tip += " " + label_markup(chart.series[s]);
      rect(out, x, y, width, height, series_colour(chart, s), tip + " " + format_duration(time));
    }
    if (c % std::max<std::size_t>(step, 1) == 0) {
      line(out, x + width / 2.0, bottom, x + width / 2.0, bottom + 4.0, "#57606a");
      text_at(out, x + width / 2.0, bottom + 18.0, "middle", column);
    }
  }

  if (legend) append_legend(out, chart, left, bottom + 62.0);
  out += "</svg>\n";
  return out;
}
