#pragma once

#include <string>

namespace host {

/// The system's own words for a Windows error code, its line end left out; "Windows error
/// N" where the system has none. For the Windows host files alone.
std::string windows_error_text(unsigned long error);

}  // namespace host
