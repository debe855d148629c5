#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text from a log shown so that a terminal or a browser obeys none of it: every control
// byte (0 to 31 and 127) and every byte of a C1 control in UTF-8 (C2 80 to C2 9F) is shown
// as one blank. Every other byte stays as it is, so the text keeps its length.

/// Appends the first `size` bytes of `text`, control bytes shown as blanks.
void append_inert(std::string& out, const char* text, std::size_t size);
/// Appends a text that ends with a zero byte, control bytes shown as blanks.
void append_inert(std::string& out, const char* text);

/// Shows the control bytes of the first `size` bytes of `text` as blanks, in place.
void make_inert(char* text, std::size_t size);

/// A message that names a word from outside: the prefix, then the word in double quotes with
/// its control bytes shown as blanks, then a line end ("WEXA: bad date \"x\"\n").
std::string quoted_message(const char* prefix, std::string_view word);
