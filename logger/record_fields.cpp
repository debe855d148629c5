#include "logger/record_fields.h"

std::string record_field(std::string_view text, std::size_t limit) {
  std::string field(text.substr(0, limit));
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto byte = static_cast<unsigned char>(field[i]);
    if (byte < 0x20 || byte == 0x7f) {
      field[i] = ' ';
    } else if (byte == 0xc2 && i + 1 < field.size()) {
      const auto next = static_cast<unsigned char>(field[i + 1]);
      if (next >= 0x80 && next <= 0x9f) {
        field[i] = ' ';
        field[++i] = ' ';
      }
    }
  }
  return field;
}
