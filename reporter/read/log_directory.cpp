#include "reporter/read/log_directory.h"

#include <cstdio>
#include <optional>

#include "common/host.h"
#include "common/log_format.h"

namespace {

// One line of standard input without its line end ("\n", or "\r\n" as text mode reads it);
// empty when the input ends first. A zero byte ends the answer as it would end a string.
std::string read_answer() {
  std::string answer;
  bool ended = false;
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    if (c == '\0') ended = true;
    if (!ended) answer += static_cast<char>(c);
  }
  if (!ended && !answer.empty() && answer.back() == '\r') answer.pop_back();
  return answer;
}

}  // namespace

std::string find_log_directory() {
  const std::optional<std::string> value = host::find_environment(std::string(reporter_base_name));
  if (value) return *value;
  std::fputs("WEXO couldn't be found in the environment.\n", stderr);
  std::fputs("Enter the drive or directory where the WEXO files can be found: ", stderr);
  std::fflush(stderr);
  return read_answer();
}
