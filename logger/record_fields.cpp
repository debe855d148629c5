#include "logger/record_fields.h"

std::string record_field(std::string_view text, std::size_t limit) {
  std::string field(text.substr(0, limit));
  for (char& c : field) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = ' ';
  }
  return field;
}
