#include "reporter/read/log_directory.h"

#include <cstdio>
#include <optional>

#include "common/fatal_error.h"
#include "common/host.h"
#include "common/log_format.h"
#include "reporter/exit_codes.h"

namespace {

// One line of standard input without its line end ("\n", or "\r\n" as text mode reads it);
// empty when the input ends first. A zero byte ends the answer as it would end a string, and
// nothing after it is read: standard input may be a device that never ends (/dev/zero). An
// answer longer than any path the host opens is refused once the limit is passed.
std::string read_answer() {
  const std::size_t limit = host::longest_path();
  std::string answer;
  bool at_zero = false;
  // Room for the limit and a carriage return before the line feed.
  while (answer.size() <= limit + 1) {
    const int byte = host::read_input_byte();
    if (byte == '\0') at_zero = true;
    if (byte < 0 || byte == '\0' || byte == '\n') break;
    answer += static_cast<char>(byte);
  }
  if (!at_zero && !answer.empty() && answer.back() == '\r') answer.pop_back();
  if (answer.size() > limit) {
    throw fatal_error("WEXA: answer too long\n", wexa_exit::answer_too_long);
  }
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
