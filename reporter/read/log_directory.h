#pragma once

#include <string>

/// The log directory: the value of WEXO exactly as found, or else the answer to a question
/// on the console (one line of standard input). An answer longer than the host's longest
/// path throws fatal_error.
std::string find_log_directory();
