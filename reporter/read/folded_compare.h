#pragma once

#include <cstddef>

/// The byte as the folded comparison counts it: capitals A to Z as small letters, every other
/// byte as its unsigned value.
inline unsigned char fold_byte(unsigned char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

/// Compares two strings without regard to the case of ASCII letters; the limited form
/// compares at most the first n characters.
int folded_compare(const char* a, const char* b);
int folded_compare(const char* a, const char* b, std::size_t n);
