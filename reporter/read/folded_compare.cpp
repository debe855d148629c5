/*
 * Orders two strings byte by byte with ASCII capitals folded, giving -1, 0 or 1.
 */
#include "reporter/read/folded_compare.h"

#include <string>

int folded_compare(const char* a, const char* b) { return folded_compare(a, b, std::string::npos); }

int folded_compare(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char left = fold_byte(static_cast<unsigned char>(a[i]));
    const unsigned char right = fold_byte(static_cast<unsigned char>(b[i]));
    if (left != right) return left < right ? -1 : 1;
    // Both strings end here; a shorter one has already returned as less.
    if (left == 0) return 0;
  }
  return 0;
}
