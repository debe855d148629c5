#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/reporter_support.h"

// The daily task section of the page is the same whether an earlier report read the log
// first (its latest day known ahead, each block settled as it ends) or the section's own
// pass holds the latest days back: on one thread and on several, for logs longer than the
// 366 days shown day by day, as long, in a period, and cut with --top.

namespace {

using environment = std::map<std::string, std::optional<std::string>>;

const environment thread_settings[] = {
    {{"WEXA_THREADS", "1"}},
    {{"WEXA_THREADS", "4"}, {"WEXA_TEST_CHUNK_BYTES", "4096"}},
};

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `count` days from the date given, each with 20 to 39 runs of tasks whose names differ in
// case and whose times vary from day to day.
std::string log_of_days(int year, int month, int day, int count) {
  static const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::string log;
  unsigned seed = 1988;
  for (int i = 0; i < count; ++i) {
    char date[48];
    std::snprintf(date, sizeof date, "%d %02d %02d", year - 1900, month, day);
    const int runs = 20 + (i * 7) % 20;
    for (int r = 0; r < runs; ++r) {
      seed = seed * 1103515245u + 12345u;
      const unsigned hundredths = (seed >> 8) % 500000;
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%u.%02u", hundredths / 100, hundredths % 100);
      const char* program = r % 3 == 0 ? "cc" : r % 3 == 1 ? "CC" : "ed";
      log += run_record(std::string(date) + " 09:00:00.00", std::string(date) + " 17:00:00.00",
                        seconds, program, "f" + std::to_string((r * 5 + i) % 31) + ".c");
    }
    const int length = month == 2 && leap(year) ? 29 : month_days[month - 1];
    if (++day > length) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  return log;
}

std::string daily_task_section(const std::string& page) {
  const std::size_t start = page.find("<section id=\"daily-tasks\">");
  if (start == std::string::npos) return "";
  return page.substr(start, page.find("</section>", start) - start);
}

TEST(page_days, the_daily_section_is_the_same_with_the_latest_day_known_ahead) {
  struct shape {
    const char* name;
    std::string log;
    std::vector<std::string> options;
    const char* month_block;  // a month block the section shows, or null for none
  };
  const shape shapes[] = {
      {"500 days", log_of_days(2025, 1, 1, 500), {}, "2025-03, March"},
      {"366 days", log_of_days(2025, 1, 1, 366), {}, nullptr},
      {"367 days", log_of_days(2025, 1, 1, 367), {}, "2025-01, January"},
      {"a period",
       log_of_days(2024, 1, 1, 900),
       {"--since", "2024-03-15", "--until", "2025-05-02"},
       "2024-04, April"},
      {"--top 3", log_of_days(2025, 1, 1, 500), {"--top", "3"}, "2025-02, February"},
  };
  for (const shape& s : shapes) {
    SCOPED_TRACE(s.name);
    temp_dir logs;
    logs.write("WEXO.UTG", s.log);
    std::string first_section;
    for (const environment& settings : thread_settings) {
      SCOPED_TRACE(settings.at("WEXA_THREADS").value_or("") + " threads");
      for (const std::vector<std::string>& reports :
           {std::vector<std::string>{"/DT"}, std::vector<std::string>{"/OT", "/DT"}}) {
        std::vector<std::string> arguments = reports;
        arguments.push_back("--format=html");
        arguments.insert(arguments.end(), s.options.begin(), s.options.end());
        const process_result result = run_wexa_in(logs, arguments, settings);
        ASSERT_EQ(result.exit_code, 0) << result.err;
        const std::string section = daily_task_section(result.out);
        ASSERT_FALSE(section.empty());
        if (first_section.empty()) first_section = section;
        EXPECT_TRUE(section == first_section) << reports.size() << " reports";
      }
    }
    EXPECT_EQ(first_section.find(std::string(">") + (s.month_block ? s.month_block : "") +
                                 "</th>") != std::string::npos,
              s.month_block != nullptr);
  }
}

}  // namespace
