#pragma once

#include <string>

/// The log directory: the value of WEXO exactly as found, or else the answer to a question
/// on the console (one line of standard input).
std::string find_log_directory();
