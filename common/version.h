#pragma once

/// The project's version as "MAJOR.MINOR.PATCH", set in the top-level CMakeLists.txt.
inline constexpr const char* project_version = WEXO_VERSION_TEXT;
