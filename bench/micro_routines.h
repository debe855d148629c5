#pragma once

#include <vector>

#include "bench/micro_inputs.h"
#include "bench/micro_timing.h"

/// Times the reader's hand-written scans (record_scanning.cpp, the line cut) against the
/// standard library's from_chars, strcspn and memchr.
void compare_scanning(const micro_inputs& inputs, std::vector<routine_comparison>& into);

/// Times the output's hand-written number text (number_text.cpp) against to_chars.
void compare_number_text(const micro_inputs& inputs, std::vector<routine_comparison>& into);
