#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/run_facts.h"
#include "reporter/read/logged_reading.h"
#include "reporter/read/run_keys.h"

/// The longest program name and argument string that the tables keep of a run.
inline constexpr std::size_t kept_name_length = 15;
inline constexpr std::size_t kept_argument_length = 127;

/// What a pass reads of each run beyond its date, elapsed seconds, program name and keys.
struct pass_needs {
  bool task_keys = true;  ///< the argument string and the task key; else the program key alone
  bool readings = false;  ///< both readings whole; else only the start date is sure
  bool facts = false;     ///< the run facts after the argument field
  /// The name and argument string as the log holds them (find_whole_fields), for the
  /// records; else as the reports' rule cuts them.
  bool whole_fields = false;
};

/// A run record as the reader found it in its line: the one form of a run, for every pass.
/// The fields stay in the line and hold no zero byte: as the reports' rule ends them, and
/// not yet cut to what the tables keep (kept_..._length), or whole with
/// pass_needs::whole_fields. 16 bytes may be read from the start of each, and 15 past its
/// end. What the pass did not ask for (pass_needs) is not written and must not be read: the
/// argument string and the task key's other words in a program pass, the end reading
/// without readings.
struct parsed_run {
  run_keys keys;
  std::int64_t elapsed;  ///< in hundredths of a second
  const char* program_name;
  const char* argument_string;
  std::uint32_t program_name_length;
  std::uint32_t argument_length;
  std::uint32_t start_day;  ///< the day number of the start date
  logged_reading start_reading;
  logged_reading end_reading;
  /// The run facts of its record, kept in its batch: null for a classic record, for one whose
  /// facts field is damaged, or in a pass that did not ask for them (pass_needs::facts), so
  /// that a pass that does not read them does not pay for their room either.
  const run_facts* facts;

  /// The lengths of the fields cut to what the tables keep.
  std::size_t kept_program_name_length() const {
    return program_name_length < kept_name_length ? program_name_length : kept_name_length;
  }
  std::size_t kept_argument_string_length() const {
    return argument_length < kept_argument_length ? argument_length : kept_argument_length;
  }
  /// True when the run started on the same date as `other`, as the readings hold it: dates
  /// that differ in form are different days even where their day numbers agree.
  bool same_start_date(const parsed_run& other) const {
    return start_reading.day == other.start_reading.day &&
           start_reading.month == other.start_reading.month &&
           start_reading.year == other.start_reading.year;
  }
};

/// Copies a field of a parsed run into a buffer that holds it and ends it with a zero byte.
/// The copy goes in blocks of 16 bytes, which may read up to 15 bytes past the field and
/// write them into the buffer behind the zero byte.
template <std::size_t capacity>
void copy_field(const char* field, std::size_t length, char (&into)[capacity]) {
  static_assert(capacity % 16 == 0);
  for (std::size_t done = 0; done < length; done += 16) std::memcpy(into + done, field + done, 16);
  into[length] = '\0';
}

/// Day numbers of the runs' start dates. Runs come in long stretches of one day, so the last
/// date is remembered with its number.
class start_days {
 public:
  std::uint32_t of(const logged_reading& start) {
    if (!known_ || start.day != last_.day || start.month != last_.month ||
        start.year != last_.year) {
      remember(start);
    }
    return last_day_;
  }

 private:
  void remember(const logged_reading& start);

  logged_reading last_;
  std::uint32_t last_day_ = 0;
  bool known_ = false;
};
