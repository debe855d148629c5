#include <gtest/gtest.h>

#include "e2e/reporter_support.h"

namespace {

const std::string on = "on  126 12 24 08:00:00.00 \n";
const std::string off = "off 126 12 24 10:00:00.00 \n";
const std::string warning = ": on without off (a crash?)\n";
const std::string clean_master = "WEXO.UTG: 0 lines, 0 invalid; ";

TEST(check, an_on_that_another_on_follows_is_a_warning_on_its_line) {
  const struct {
    const char* name;
    std::string system;
    std::string out;
    int exit_code;
  } cases[] = {
      {"on, off, on: a whole period and one still open", on + off + on,
       clean_master + "SYSUSAGE.UTG: 3 lines, 0 invalid\n", 0},
      {"on, on, off", on + on + off,
       "SYSUSAGE.UTG:1" + warning + clean_master +
           "SYSUSAGE.UTG: 3 lines, 0 invalid, 1 on without off\n",
       0},
      {"three on in a row, then a repeated off", off + on + on + on + off + off,
       "SYSUSAGE.UTG:2" + warning + "SYSUSAGE.UTG:3" + warning + clean_master +
           "SYSUSAGE.UTG: 6 lines, 0 invalid, 2 on without off\n",
       0},
      // The second "on" is passed over unread by the reports, so its reading is not checked.
      {"an unread second on", on + "on  garbage\n",
       "SYSUSAGE.UTG:1" + warning + clean_master +
           "SYSUSAGE.UTG: 2 lines, 0 invalid, 1 on without off\n",
       0},
      {"an invalid line between", on + "x\n" + on + "on  126 12 25 08:00:00.00\r\n",
       "SYSUSAGE.UTG:2: begins with neither \"on \" nor \"off\"\nSYSUSAGE.UTG:3" + warning +
           clean_master + "SYSUSAGE.UTG: 4 lines, 1 invalid, 1 on without off\n",
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir logs;
    logs.write("WEXO.UTG", "");
    logs.write("SYSUSAGE.UTG", c.system);
    const process_result result = run_wexa_in(logs, {"--check"});
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, wexa_banner);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(logs.read("SYSUSAGE.UTG"), c.system);
  }
}

}  // namespace
