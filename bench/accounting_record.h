#pragma once

#include <sys/acct.h>

#include <cstdint>
#include <string_view>

#include "bench/workload.h"

/// A number in the accounting file's 16-bit form: 13 bits of mantissa, 3 bits of base-8
/// exponent, rounded as the kernel rounds it.
comp_t encode_comp(std::uint64_t value);

/// The process-accounting record that the kernel would write for a run: its command name
/// (what follows the last '/', at most 15 characters), start time and elapsed time.
acct_v3 accounting_record(const generated_run& run, std::string_view program_name,
                          std::uint32_t pid);
