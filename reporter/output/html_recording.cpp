#include "reporter/output/html_recording.h"

#include <cstring>
#include <type_traits>

#include "reporter/output/html_labels.h"
#include "reporter/output/html_page_builder.h"

// The calls are recorded compactly, since the parts made apart wait as recordings until
// their place comes: counts and days in 7-bit groups (the small ones in a byte), signed
// numbers folded to unsigned first, times in one word where they fit.

namespace {

// What each recorded call begins with.
enum class call : char {
  report_start,
  entry,
  overall_end,
  day_start,
  day_end,
  report_end,
  system_day,
  system_end,
  other_entry,
  latest_day_known
};

template <typename value>
void put(std::string& into, value v) {
  char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  into.append(bytes, sizeof v);
}

void put_byte(std::string& into, unsigned value) { into += static_cast<char>(value); }

// Seven bits a byte, the lowest first; the top bit says that more follow.
void put_count(std::string& into, std::uint64_t value) {
  char bytes[10];
  std::size_t length = 0;
  while (value >= 0x80) {
    bytes[length++] = static_cast<char>((value & 0x7f) | 0x80);
    value >>= 7;
  }
  bytes[length++] = static_cast<char>(value);
  into.append(bytes, length);
}

// A signed number with its sign in the lowest bit, so that small ones of either sign are short.
void put_signed(std::string& into, std::int64_t value) {
  put_count(into, (static_cast<std::uint64_t>(value) << 1) ^ (value < 0 ? ~std::uint64_t{0} : 0));
}

// A time that fits in 64 bits as a signed number after a byte 0; any other whole after a byte 1.
void put_time(std::string& into, hundredths time) {
  const auto narrow = static_cast<std::int64_t>(time.count);
  if (wide_integer(narrow) == time.count) {
    put_byte(into, 0);
    put_signed(into, narrow);
  } else {
    put_byte(into, 1);
    put(into, time);
  }
}

// A row's texts: the hash of its label (html_labels::key_of), whether it has arguments, the
// lengths, and each text with its zero byte, so that the page reads the lengths and the hash
// rather than works them out.
void put_texts(std::string& into, const char* program, const char* arguments) {
  const label_key key = html_labels::key_of(program, arguments);
  put(into, key.hash);
  put_byte(into, arguments != nullptr ? 1 : 0);
  put_count(into, key.program_length);
  into.append(program, key.program_length + 1);
  if (arguments != nullptr) {
    put_count(into, key.arguments_length);
    into.append(arguments, key.arguments_length + 1);
  }
}

// A row's run facts: a byte that says which are known and which are not zero, then those
// that are not zero, so that the rows of a log without facts take one byte for them.
void put_costs(std::string& into, const run_costs& costs) {
  const auto bit = [](bool set, int at) { return static_cast<unsigned>(set) << at; };
  const unsigned marks = bit(costs.failures_known, 0) | bit(costs.user_known, 1) |
                         bit(costs.system_known, 2) | bit(costs.rss_known, 3) |
                         bit(costs.failures != 0, 4) | bit(costs.user_hundredths != 0, 5) |
                         bit(costs.system_hundredths != 0, 6) | bit(costs.max_rss_kib != 0, 7);
  put_byte(into, marks);
  if (costs.failures != 0) put_count(into, costs.failures);
  if (costs.user_hundredths != 0) put_signed(into, costs.user_hundredths);
  if (costs.system_hundredths != 0) put_signed(into, costs.system_hundredths);
  if (costs.max_rss_kib != 0) put_count(into, costs.max_rss_kib);
}

void put_call(std::string& into, call what) { put_byte(into, static_cast<unsigned char>(what)); }

void put_kind(std::string& into, report_kind kind) { put_byte(into, static_cast<unsigned>(kind)); }

// Reads back what the put functions wrote, in the same order.
class reader {
 public:
  explicit reader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool done() const { return at_ >= end_; }

  template <typename value>
  value take() {
    value v;
    std::memcpy(&v, at_, sizeof v);
    at_ += sizeof v;
    return v;
  }

  unsigned take_byte() { return static_cast<unsigned char>(*at_++); }

  std::uint64_t take_count() {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
      const unsigned byte = take_byte();
      value |= std::uint64_t{byte & 0x7fu} << shift;
      if ((byte & 0x80u) == 0) return value;
    }
  }

  std::uint32_t take_count32() { return static_cast<std::uint32_t>(take_count()); }

  std::int64_t take_signed() {
    const std::uint64_t folded = take_count();
    return static_cast<std::int64_t>((folded >> 1) ^ (0 - (folded & 1)));
  }

  hundredths take_time() {
    if (take_byte() == 0) return hundredths{take_signed()};
    return take<hundredths>();
  }

  call take_call() { return static_cast<call>(take_byte()); }
  report_kind take_kind() { return static_cast<report_kind>(take_byte()); }

  run_costs take_costs() {
    const unsigned marks = take_byte();
    const auto set = [marks](int at) { return ((marks >> at) & 1u) != 0; };
    run_costs costs;
    costs.failures_known = set(0);
    costs.user_known = set(1);
    costs.system_known = set(2);
    costs.rss_known = set(3);
    if (set(4)) costs.failures = take_count32();
    if (set(5)) costs.user_hundredths = take_signed();
    if (set(6)) costs.system_hundredths = take_signed();
    if (set(7)) costs.max_rss_kib = take_count();
    return costs;
  }

  // What put_texts wrote, into the entry's texts; the key of their label.
  label_key take_texts(report_entry& entry) {
    label_key key;
    key.hash = take<std::uint64_t>();
    const bool has_arguments = take_byte() != 0;
    key.program_length = take_count32();
    entry.program_name = at_;
    at_ += key.program_length + 1;
    entry.argument_string = nullptr;
    if (has_arguments) {
      key.arguments_length = take_count32();
      entry.argument_string = at_;
      at_ += key.arguments_length + 1;
    }
    return key;
  }

 private:
  const char* at_;
  const char* end_;
};

}  // namespace

void html_recording::report_start(report_kind kind) {
  put_call(into_, call::report_start);
  put_kind(into_, kind);
}

void html_recording::entry(report_kind kind, const report_entry& entry) {
  put_call(into_, call::entry);
  put_kind(into_, kind);
  put_texts(into_, entry.program_name, entry.argument_string);
  put_count(into_, entry.run_count);
  put_time(into_, entry.time);
  put(into_, entry.share);
  put_costs(into_, entry.costs);
}

void html_recording::other_entry(report_kind kind, const report_entry& sum,
                                 std::uint32_t left_out) {
  put_call(into_, call::other_entry);
  put_kind(into_, kind);
  put_count(into_, sum.run_count);
  put_time(into_, sum.time);
  put(into_, sum.share);
  put_costs(into_, sum.costs);
  put_count(into_, left_out);
}

void html_recording::overall_end(report_kind kind, hundredths total, bool any_run,
                                 std::uint32_t first_day, std::uint32_t last_day) {
  put_call(into_, call::overall_end);
  put_kind(into_, kind);
  put_time(into_, total);
  put_byte(into_, any_run ? 1 : 0);
  put_count(into_, first_day);
  put_count(into_, last_day);
}

void html_recording::latest_day_known(report_kind kind, std::uint32_t day) {
  put_call(into_, call::latest_day_known);
  put_kind(into_, kind);
  put_count(into_, day);
}

void html_recording::day_start(report_kind kind, std::uint32_t day) {
  put_call(into_, call::day_start);
  put_kind(into_, kind);
  put_count(into_, day);
}

void html_recording::day_end(report_kind kind, std::uint32_t day, hundredths total) {
  put_call(into_, call::day_end);
  put_kind(into_, kind);
  put_count(into_, day);
  put_time(into_, total);
}

void html_recording::report_end(report_kind kind) {
  put_call(into_, call::report_end);
  put_kind(into_, kind);
}

void html_recording::system_day(std::uint32_t day, hundredths on_time) {
  put_call(into_, call::system_day);
  put_count(into_, day);
  put_time(into_, on_time);
}

void html_recording::system_end(bool day_opened, std::uint32_t last_day, hundredths last_day_time,
                                hundredths total) {
  put_call(into_, call::system_end);
  put_byte(into_, day_opened ? 1 : 0);
  put_count(into_, last_day);
  put_time(into_, last_day_time);
  put_time(into_, total);
}

namespace {

// The page takes each row with the key of its label; any other output, the row alone.
template <typename output>
void replay_into(std::string_view recorded, output& out) {
  reader in(recorded);
  while (!in.done()) {
    switch (in.take_call()) {
      case call::report_start: out.report_start(in.take_kind()); break;
      case call::entry: {
        const report_kind kind = in.take_kind();
        report_entry entry;
        const label_key key = in.take_texts(entry);
        entry.run_count = in.take_count32();
        entry.time = in.take_time();
        entry.share = in.take<double>();
        entry.costs = in.take_costs();
        if constexpr (std::is_same_v<output, html_page_builder>) {
          out.keyed_entry(kind, entry, key);
        } else {
          out.entry(kind, entry);
        }
        break;
      }
      case call::other_entry: {
        const report_kind kind = in.take_kind();
        report_entry sum;
        sum.run_count = in.take_count32();
        sum.time = in.take_time();
        sum.share = in.take<double>();
        sum.costs = in.take_costs();
        out.other_entry(kind, sum, in.take_count32());
        break;
      }
      case call::overall_end: {
        const report_kind kind = in.take_kind();
        const hundredths total = in.take_time();
        const bool any_run = in.take_byte() != 0;
        const std::uint32_t first_day = in.take_count32();
        out.overall_end(kind, total, any_run, first_day, in.take_count32());
        break;
      }
      case call::latest_day_known: {
        const report_kind kind = in.take_kind();
        out.latest_day_known(kind, in.take_count32());
        break;
      }
      case call::day_start: {
        const report_kind kind = in.take_kind();
        out.day_start(kind, in.take_count32());
        break;
      }
      case call::day_end: {
        const report_kind kind = in.take_kind();
        const std::uint32_t day = in.take_count32();
        out.day_end(kind, day, in.take_time());
        break;
      }
      case call::report_end: out.report_end(in.take_kind()); break;
      case call::system_day: {
        const std::uint32_t day = in.take_count32();
        out.system_day(day, in.take_time());
        break;
      }
      case call::system_end: {
        const bool day_opened = in.take_byte() != 0;
        const std::uint32_t last_day = in.take_count32();
        const hundredths last_day_time = in.take_time();
        out.system_end(day_opened, last_day, last_day_time, in.take_time());
        break;
      }
    }
  }
}

}  // namespace

void replay_recording(std::string_view recorded, report_output& out) { replay_into(recorded, out); }

void replay_recording(std::string_view recorded, html_page_builder& page) {
  replay_into(recorded, page);
}
