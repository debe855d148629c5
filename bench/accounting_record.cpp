/*
 * Turns a generated run into a binary process-accounting record: both clock readings become
 * hundredths of a second since 1970, and their difference gives the elapsed time and, as fixed
 * fractions, the CPU times.
 */
#include "bench/accounting_record.h"

#include <algorithm>
#include <cstring>

#include "common/epoch_seconds.h"

namespace {

std::int64_t hundredths_since_1970(const clock_reading& r) {
  const std::int64_t days = days_from_civil(r.year, r.month, r.day);
  return ((days * 24 + r.hours) * 3600 + r.minutes * 60 + r.seconds) * 100 + r.hundredths;
}

}  // namespace

comp_t encode_comp(std::uint64_t value) {
  constexpr int mantissa_bits = 13;
  constexpr int exponent_bits = 3;
  constexpr std::uint64_t largest_mantissa = (1u << mantissa_bits) - 1;
  std::uint64_t exponent = 0;
  std::uint64_t round_up = 0;
  while (value > largest_mantissa) {
    // Only the highest bit dropped by the last shift decides the rounding, so each pass overwrites
    // the one before.
    round_up = value & (1u << (exponent_bits - 1));
    value >>= exponent_bits;
    ++exponent;
  }
  // Rounding can overflow the mantissa: 65535 becomes 8191 with exponent 1, rounds up to 8192, and
  // is shifted again to 1024 with exponent 2, which stands for 1024 * 64 = 65536.
  if (round_up != 0 && ++value > largest_mantissa) {
    value >>= exponent_bits;
    ++exponent;
  }
  return static_cast<comp_t>((exponent << mantissa_bits) + value);
}

acct_v3 accounting_record(const generated_run& run, std::string_view program_name,
                          std::uint32_t pid) {
  acct_v3 record;
  std::memset(&record, 0, sizeof record);
  record.ac_version = 3 | ACCT_BYTEORDER;
  record.ac_uid = 1000;
  record.ac_gid = 1000;
  record.ac_pid = pid;
  record.ac_ppid = 1;

  const std::int64_t start = hundredths_since_1970(run.start);
  // The end precedes the start when the clock was set back; a negative value would turn huge in
  // the unsigned casts below.
  const std::int64_t elapsed = std::max<std::int64_t>(0, hundredths_since_1970(run.end) - start);
  record.ac_btime = static_cast<std::uint32_t>(start / 100);
  record.ac_etime = static_cast<float>(elapsed);  // in ticks of 1/AHZ seconds
  record.ac_utime = encode_comp(static_cast<std::uint64_t>(elapsed) / 4);
  record.ac_stime = encode_comp(static_cast<std::uint64_t>(elapsed) / 20);
  record.ac_mem = encode_comp(2048 + static_cast<std::uint64_t>(pid % 4096));
  record.ac_minflt = encode_comp(100 + static_cast<std::uint64_t>(pid % 500));

  const std::size_t slash = program_name.rfind('/');
  if (slash != std::string_view::npos) program_name.remove_prefix(slash + 1);
  // The last byte is left out of the copy, so it keeps the zero from memset and ends the name.
  std::memcpy(record.ac_comm, program_name.data(),
              std::min(program_name.size(), sizeof record.ac_comm - 1));
  return record;
}
