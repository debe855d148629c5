#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Checks of what the reporter writes in its other formats, written apart from the
// reporter's own code so that they do not share its mistakes.

/// True when the text is valid UTF-8: no stray or missing continuation byte, no overlong
/// form, no surrogate, nothing above U+10FFFF.
bool valid_utf8(std::string_view text);

/// The number of fields of each record of an RFC 4180 text whose records end in LF; none
/// when a quote stands inside an unquoted field, a quoted field is not closed or is followed
/// by anything but a comma or a line end, an unquoted field holds a CR, or the text does not
/// end with a line end.
std::optional<std::vector<std::size_t>> csv_field_counts(std::string_view text);

/// True when every line of the text is a JSON object on one line: it begins with '{', ends
/// with '}', is valid UTF-8 and holds no control byte; the text ends with a line end.
bool json_lines_shape(std::string_view text);

/// True when the text is a whole page: valid UTF-8 with no control byte but the line feed,
/// no C1 control (U+0080 to U+009F), and no U+FFFE or U+FFFF, which XML forbids; it begins
/// with the doctype and ends with "</html>\n".
bool whole_page(std::string_view text);

/// What --check printed: the lines it named in each log, and whether its summary line
/// agrees with them.
struct check_listing {
  bool well_formed = false;  ///< every line in its form, numbers rising, the summary agrees
  std::size_t master_lines = 0;
  std::size_t system_lines = 0;
};

/// Reads the output of --check.
check_listing read_check_output(std::string_view text);
