#include "reporter/inert_text.h"

#include <cstring>

namespace {

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

// Whether the two bytes at `text` are a C1 control in UTF-8.
bool is_c1_pair(const unsigned char* text, std::size_t size) {
  return size >= 2 && text[0] == 0xc2 && text[1] >= 0x80 && text[1] <= 0x9f;
}

}  // namespace

void append_inert(std::string& out, const char* text, std::size_t size) {
  const std::size_t start = out.size();
  out.append(text, size);
  make_inert(out.data() + start, size);
}

void append_inert(std::string& out, const char* text) {
  append_inert(out, text, std::strlen(text));
}

// A byte 0x80 to 0x9f is a control only after 0xc2; alone it is part of another character
// or no UTF-8 at all, and stays.
void make_inert(char* text, std::size_t size) {
  auto* bytes = reinterpret_cast<unsigned char*>(text);
  for (std::size_t i = 0; i < size; ++i) {
    if (is_c1_pair(bytes + i, size - i)) {
      bytes[i] = ' ';
      bytes[++i] = ' ';
    } else if (is_control(bytes[i])) {
      bytes[i] = ' ';
    }
  }
}
