#include "logger/power_flow.h"

#include "common/fatal_error.h"
#include "logger/exit_codes.h"
#include "logger/messages.h"
#include "logger/power_state.h"

namespace {

constexpr char state_file_title[] = "state file";

}  // namespace

std::optional<clock_reading> unrecorded_off(const host::append_file& log,
                                            const std::optional<std::string>& directory,
                                            const clock_reading& now) {
  host::state_file state(host::new_log_mode::as_umask_allows);
  if (!state.reserve(alive_state_path(directory))) return std::nullopt;
  return crash_off_reading(log.tail(system_log_tail_size), state.read(alive_state_limit), now);
}

int record_alive(const std::optional<std::string>& directory) {
  host::report_failed_writes();
  const std::string path = alive_state_path(directory);
  host::state_file state(host::new_log_mode::as_umask_allows);
  if (!state.reserve(path)) {
    throw fatal_error(open_failure_message(state_file_title, path, state.failure()),
                      wexo_exit::failure);
  }
  switch (state.replace(alive_state_text(host::read_clock()))) {
    case host::replace_result::done: return wexo_exit::ok;
    case host::replace_result::not_opened:
      throw fatal_error(open_failure_message(state_file_title, path, state.failure()),
                        wexo_exit::failure);
    case host::replace_result::not_written: break;
  }
  throw fatal_error(write_failure_message(state_file_title, path, state.failure()),
                    wexo_exit::failure);
}
