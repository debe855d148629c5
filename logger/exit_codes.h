#pragma once

/// The logger's own exit codes; after a run it ends with the command's exit code instead.
namespace wexo_exit {
inline constexpr int ok = 0;         ///< a power record written, --help, --version
inline constexpr int failure = 255;  ///< the usage text, and every failure
}  // namespace wexo_exit
