#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// What a run record tells of how its command ended and what it cost, beyond its times.
/// A record of the classic form has none of these; a fact the record does not give is empty.
struct run_facts {
  std::optional<std::uint32_t> exit_status;       ///< the command's exit status
  std::optional<std::uint32_t> signal;            ///< the signal that ended it, in its place
  std::optional<std::int64_t> user_hundredths;    ///< user CPU time, cut to hundredths
  std::optional<std::int64_t> system_hundredths;  ///< system CPU time, cut to hundredths
  std::optional<std::uint64_t> max_rss_kib;       ///< peak resident memory in KiB

  /// Whether the run failed: it ended with a status other than 0 or by a signal.
  bool failed() const { return signal.has_value() || (exit_status && *exit_status != 0); }
  bool operator==(const run_facts&) const = default;
};

/// The run-facts field that follows a record's argument field, with the blank in front:
/// " {[exit=N user=S sys=S rss=K]}" (signal=N in place of exit=N), keys in that order, the
/// seconds as "%.2f" gives them. Facts that are empty are left out.
std::string format_run_facts_field(const run_facts& facts);

/// A run-facts field found at the end of a record.
struct found_run_facts {
  std::size_t field_begin = 0;  ///< where the field's blank in front of "{[" stands
  run_facts facts;
};

/// Finds the run-facts field of a record's text (its line end taken off) from the line's
/// end: the text must end in "]}", and the last " {[" at or after `not_before` (the first
/// byte of the argument string) opens the field. Its text must be one or more words
/// key=value, one blank apart; keys it does not know are passed over. Nothing is found
/// where there is no such field, or where it is damaged (a known key twice, exit and
/// signal both, a value out of form): such a record is read as the classic record it
/// begins with.
std::optional<found_run_facts> find_run_facts(std::string_view record, std::size_t not_before);
