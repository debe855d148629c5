#pragma once

#include <string>
#include <vector>

#include "bench/random_source.h"

/// Program names as users type them, most used first: a few hundred, with names that differ
/// only in letter case, commands given with their directories, and names longer than the
/// reporter keeps.
std::vector<std::string> make_program_names(random_source& random, std::size_t count);

/// Argument strings, most used first: a few hundred, the empty one first, none longer than
/// the 124 characters that the logger runs.
std::vector<std::string> make_argument_strings(random_source& random, std::size_t count);
