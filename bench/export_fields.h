#pragma once

#include <optional>
#include <string_view>
#include <vector>

// The fields of a CSV line and the members of a one-line JSON object, each as its raw text
// (quotes and escapes kept), so that two lines compare field by field as written.

/// A field with its column's name, or a member with its key (the key's text between quotes).
struct named_field {
  std::string_view name;
  std::string_view value;
};

/// The fields of a CSV line, split at the commas outside double quotes; nothing when a quote
/// is left open or a quoted field is followed by anything but a comma.
std::optional<std::vector<std::string_view>> split_csv_line(std::string_view line);

/// The members of a JSON object that fills the line, none of them an object or an array;
/// nothing for any other line.
std::optional<std::vector<named_field>> split_json_object(std::string_view line);
