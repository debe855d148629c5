/*
 * Cuts the text first, so make_inert works on the kept copy.
 */
#include "logger/record_fields.h"

#include "common/inert_text.h"

std::string record_field(std::string_view text, std::size_t limit) {
  std::string field(text.substr(0, limit));
  make_inert(field.data(), field.size());
  return field;
}
