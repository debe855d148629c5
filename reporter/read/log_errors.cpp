/*
 * Joins each log-reading failure's text with its exit code in a fatal_error; the path messages
 * have builders of their own, which the throwing functions call too.
 */
#include "reporter/read/log_errors.h"

#include <cstdio>

#include "common/fatal_error.h"
#include "common/inert_text.h"
#include "reporter/exit_codes.h"

// A path comes from WEXO or the console, so a terminal would obey its control bytes.
std::string cannot_open_message(const std::string& path, const std::string& reason) {
  return quoted_message("WEXO: Couldn't open input file ", path) + "WEXA: " + reason + "\n";
}

std::string cannot_read_message(const std::string& path) {
  return quoted_message("WEXA: Couldn't read input file ", path);
}

void throw_cannot_open(const std::string& path, const std::string& reason) {
  throw fatal_error(cannot_open_message(path, reason), wexa_exit::cannot_open);
}

// Shares its exit code with a failed open, so only the message tells the two apart.
void throw_cannot_read(const std::string& path) {
  throw fatal_error(cannot_read_message(path), wexa_exit::cannot_open);
}

void throw_invalid_data(const char* log_name, std::uint32_t line_number) {
  // A ten-digit line number leaves 49 characters for log_name; with a longer name snprintf cuts
  // the message's end off.
  char message[96];
  std::snprintf(message, sizeof message, "WEXA: invalid data in %s around line %lu\n", log_name,
                static_cast<unsigned long>(line_number));
  throw fatal_error(message, wexa_exit::invalid_data);
}

void throw_out_of_memory() { throw fatal_error("WEXA: Out of Memory\n", wexa_exit::out_of_memory); }
