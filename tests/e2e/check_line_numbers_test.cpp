#include <gtest/gtest.h>

#include <string>

#include "e2e/reporter_support.h"

namespace {

// The check numbers the lines of the file, so that a number it prints is the one to delete:
// a long line read in pieces counts once, also when a zero byte inside it ends its text early.
TEST(check_line_numbers, a_long_line_counts_once_whatever_bytes_it_holds) {
  const std::string good =
      run_record("126 12 24 09:00:00.00", "126 12 24 09:00:01.00", "1.00", "cc", "main.c");
  for (const std::string& long_line :
       {std::string(500, 'y'), std::string("x") + '\0' + std::string(498, 'y'),
        std::string(383, 'y'), std::string(382, 'y') + '\0' + std::string(300, 'y')}) {
    SCOPED_TRACE(long_line.size());
    temp_dir logs;
    logs.write("WEXO.UTG", good + long_line + "\n" + good + "garbage\n" + good);
    logs.write("SYSUSAGE.UTG", "");
    const process_result result = run_wexa_in(logs, {"--check"});
    EXPECT_EQ(result.out,
              "WEXO.UTG:2: line longer than 382 characters\n"
              "WEXO.UTG:4: bad start reading\n"
              "WEXO.UTG: 5 lines, 2 invalid; SYSUSAGE.UTG: 0 lines, 0 invalid\n");
    EXPECT_EQ(result.exit_code, 3);
  }
}

}  // namespace
