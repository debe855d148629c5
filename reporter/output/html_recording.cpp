#include "reporter/output/html_recording.h"

#include <cstring>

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
  other_entry
};

template <typename value>
void put(std::string& into, value v) {
  char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  into.append(bytes, sizeof v);
}

// A text with its zero byte; a null text as one byte 1, any other after a byte 0.
void put_text(std::string& into, const char* text) {
  if (text == nullptr) {
    into += '\1';
    return;
  }
  into += '\0';
  into.append(text, std::strlen(text) + 1);
}

// A row's run facts: a byte that says which are known and which are not zero, then those
// that are not zero, so that the rows of a log without facts take one byte for them.
void put_costs(std::string& into, const run_costs& costs) {
  const auto bit = [](bool set, int at) { return static_cast<unsigned>(set) << at; };
  const unsigned marks = bit(costs.failures_known, 0) | bit(costs.user_known, 1) |
                         bit(costs.system_known, 2) | bit(costs.rss_known, 3) |
                         bit(costs.failures != 0, 4) | bit(costs.user_hundredths != 0, 5) |
                         bit(costs.system_hundredths != 0, 6) | bit(costs.max_rss_kib != 0, 7);
  into += static_cast<char>(marks);
  if (costs.failures != 0) put(into, costs.failures);
  if (costs.user_hundredths != 0) put(into, costs.user_hundredths);
  if (costs.system_hundredths != 0) put(into, costs.system_hundredths);
  if (costs.max_rss_kib != 0) put(into, costs.max_rss_kib);
}

// Reads back what put and put_text wrote, in the same order.
class reader {
 public:
  explicit reader(const std::string& text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool done() const { return at_ >= end_; }

  template <typename value>
  value take() {
    value v;
    std::memcpy(&v, at_, sizeof v);
    at_ += sizeof v;
    return v;
  }

  run_costs take_costs() {
    const auto marks = static_cast<unsigned char>(*at_++);
    const auto set = [marks](int at) { return ((marks >> at) & 1u) != 0; };
    run_costs costs;
    costs.failures_known = set(0);
    costs.user_known = set(1);
    costs.system_known = set(2);
    costs.rss_known = set(3);
    if (set(4)) costs.failures = take<std::uint32_t>();
    if (set(5)) costs.user_hundredths = take<std::int64_t>();
    if (set(6)) costs.system_hundredths = take<std::int64_t>();
    if (set(7)) costs.max_rss_kib = take<std::uint64_t>();
    return costs;
  }

  const char* take_text() {
    if (*at_++ == '\1') return nullptr;
    const char* text = at_;
    at_ += std::strlen(text) + 1;
    return text;
  }

 private:
  const char* at_;
  const char* end_;
};

}  // namespace

void html_recording::report_start(report_kind kind) {
  put(into_, call::report_start);
  put(into_, kind);
}

void html_recording::entry(report_kind kind, const report_entry& entry) {
  put(into_, call::entry);
  put(into_, kind);
  put_text(into_, entry.program_name);
  put_text(into_, entry.argument_string);
  put(into_, entry.run_count);
  put(into_, entry.time);
  put(into_, entry.share);
  put_costs(into_, entry.costs);
}

void html_recording::other_entry(report_kind kind, const report_entry& sum,
                                 std::uint32_t left_out) {
  put(into_, call::other_entry);
  put(into_, kind);
  put(into_, sum.run_count);
  put(into_, sum.time);
  put(into_, sum.share);
  put_costs(into_, sum.costs);
  put(into_, left_out);
}

void html_recording::overall_end(report_kind kind, hundredths total, bool any_run,
                                 std::uint32_t first_day, std::uint32_t last_day) {
  put(into_, call::overall_end);
  put(into_, kind);
  put(into_, total);
  put(into_, any_run);
  put(into_, first_day);
  put(into_, last_day);
}

void html_recording::day_start(report_kind kind, std::uint32_t day) {
  put(into_, call::day_start);
  put(into_, kind);
  put(into_, day);
}

void html_recording::day_end(report_kind kind, std::uint32_t day, hundredths total) {
  put(into_, call::day_end);
  put(into_, kind);
  put(into_, day);
  put(into_, total);
}

void html_recording::report_end(report_kind kind) {
  put(into_, call::report_end);
  put(into_, kind);
}

void html_recording::system_day(std::uint32_t day, hundredths on_time) {
  put(into_, call::system_day);
  put(into_, day);
  put(into_, on_time);
}

void html_recording::system_end(bool day_opened, std::uint32_t last_day, hundredths last_day_time,
                                hundredths total) {
  put(into_, call::system_end);
  put(into_, day_opened);
  put(into_, last_day);
  put(into_, last_day_time);
  put(into_, total);
}

void replay_recording(const std::string& recorded, report_output& out) {
  reader in(recorded);
  while (!in.done()) {
    switch (in.take<call>()) {
      case call::report_start: out.report_start(in.take<report_kind>()); break;
      case call::entry: {
        const auto kind = in.take<report_kind>();
        report_entry entry;
        entry.program_name = in.take_text();
        entry.argument_string = in.take_text();
        entry.run_count = in.take<std::uint32_t>();
        entry.time = in.take<hundredths>();
        entry.share = in.take<double>();
        entry.costs = in.take_costs();
        out.entry(kind, entry);
        break;
      }
      case call::other_entry: {
        const auto kind = in.take<report_kind>();
        report_entry sum;
        sum.run_count = in.take<std::uint32_t>();
        sum.time = in.take<hundredths>();
        sum.share = in.take<double>();
        sum.costs = in.take_costs();
        out.other_entry(kind, sum, in.take<std::uint32_t>());
        break;
      }
      case call::overall_end: {
        const auto kind = in.take<report_kind>();
        const auto total = in.take<hundredths>();
        const auto any_run = in.take<bool>();
        const auto first_day = in.take<std::uint32_t>();
        out.overall_end(kind, total, any_run, first_day, in.take<std::uint32_t>());
        break;
      }
      case call::day_start: {
        const auto kind = in.take<report_kind>();
        out.day_start(kind, in.take<std::uint32_t>());
        break;
      }
      case call::day_end: {
        const auto kind = in.take<report_kind>();
        const auto day = in.take<std::uint32_t>();
        out.day_end(kind, day, in.take<hundredths>());
        break;
      }
      case call::report_end: out.report_end(in.take<report_kind>()); break;
      case call::system_day: {
        const auto day = in.take<std::uint32_t>();
        out.system_day(day, in.take<hundredths>());
        break;
      }
      case call::system_end: {
        const auto day_opened = in.take<bool>();
        const auto last_day = in.take<std::uint32_t>();
        const auto last_day_time = in.take<hundredths>();
        out.system_end(day_opened, last_day, last_day_time, in.take<hundredths>());
        break;
      }
    }
  }
}
