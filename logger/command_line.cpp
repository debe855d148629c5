#include "logger/command_line.h"

namespace {

bool is_switch_char(char c) { return c == '-' || c == '/'; }

// True when the argument is -word or /word, the word compared without regard to case.
bool is_switch(const std::string& argument, const char* lower_word) {
  if (argument.empty() || !is_switch_char(argument[0])) return false;
  // Here i indexes the argument, one ahead of the word because of the switch character; for "-off"
  // it ends at 4, the argument's size, while "-offs" leaves a byte over and fails.
  std::size_t i = 1;
  for (; lower_word[i - 1] != '\0'; ++i) {
    if (i >= argument.size()) return false;
    char c = argument[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_word[i - 1]) return false;
  }
  return i == argument.size();
}

}  // namespace

logger_request parse_command_line(const std::vector<std::string>& arguments,
                                  command_path_test is_command_path) {
  logger_request request;
  if (arguments.empty()) return request;

  const std::string& first = arguments[0];
  if (first == "--help") {
    request.what = logger_request::action::help;
    return request;
  }
  if (first == "--version") {
    request.what = logger_request::action::version;
    return request;
  }
  if (first == "--alive") {
    request.what = logger_request::action::alive;
    return request;
  }
  // A path may begin with '/' too (POSIX: /usr/bin/env); the host tells which it is.
  const bool switch_like = is_switch_char(first[0]) && !(first[0] == '/' && is_command_path(first));
  if (switch_like && is_switch(first, "off")) {
    request.what = logger_request::action::power_off;
    return request;
  }
  if (switch_like && is_switch(first, "on")) {
    request.what = logger_request::action::power_on;
    return request;
  }

  std::size_t command_index = 0;
  if (switch_like) {
    if (first.size() < 2 || (first[1] != 't' && first[1] != 'T')) return request;
    request.terse = true;
    command_index = 1;
  }

  request.what = logger_request::action::run;
  if (command_index < arguments.size()) {
    request.command_name = arguments[command_index];
    request.arguments.assign(arguments.begin() + static_cast<long>(command_index) + 1,
                             arguments.end());
  }
  return request;
}
