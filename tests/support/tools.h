#pragma once

// The programs that some tests read the reporter's output with (POSIX hosts only).

#include <unistd.h>

/// Whether the program at the path exists and may be run.
inline bool tool_available(const char* path) { return access(path, X_OK) == 0; }

inline constexpr char python_path[] = "/usr/bin/python3";
inline constexpr char sqlite_path[] = "/usr/bin/sqlite3";
inline constexpr char jq_path[] = "/usr/bin/jq";
