#pragma once

#include <optional>
#include <string>

#include "common/clock_reading.h"
#include "common/host.h"

/// The reading at which `wexo -on` at `now` first writes an "off": the state file's, when the
/// system log (opened in `log`) ends in an "on" and the state file beside it holds a later
/// reading, the last moment the machine was known to be on before it went down unrecorded.
std::optional<clock_reading> unrecorded_off(const host::append_file& log,
                                            const std::optional<std::string>& directory,
                                            const clock_reading& now);

/// `wexo --alive`: replaces the state file beside the system log with the current reading.
/// Prints nothing and returns the exit code; a state file that cannot be made or written
/// throws fatal_error with the message.
int record_alive(const std::optional<std::string>& directory);
