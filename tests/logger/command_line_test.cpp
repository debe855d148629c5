#include "logger/command_line.h"

#include <gtest/gtest.h>

namespace {

using action = logger_request::action;

TEST(command_line, the_first_argument_decides) {
  const struct {
    std::vector<std::string> arguments;
    action what;
    bool terse;
    std::string command;
    std::vector<std::string> rest;
  } cases[] = {
      {{}, action::usage, false, "", {}},
      {{"-off"}, action::power_off, false, "", {}},
      {{"/OFF", "x"}, action::power_off, false, "", {}},
      {{"-On", "ls"}, action::power_on, false, "", {}},
      {{"-onx"}, action::usage, false, "", {}},
      {{"-of"}, action::usage, false, "", {}},
      {{"-t", "ls", "-l"}, action::run, true, "ls", {"-l"}},
      {{"/T", "ls"}, action::run, true, "ls", {}},
      {{"/tidy", "ls"}, action::run, true, "ls", {}},
      {{"-t"}, action::run, true, "", {}},
      {{"-t", "-x"}, action::run, true, "-x", {}},
      {{"-x", "ls"}, action::usage, false, "", {}},
      {{"-"}, action::usage, false, "", {}},
      {{"/"}, action::usage, false, "", {}},
      {{"ls", "-t", "a b"}, action::run, false, "ls", {"-t", "a b"}},
      {{""}, action::run, false, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const logger_request request = parse_command_line(c.arguments);
    EXPECT_EQ(request.what, c.what);
    EXPECT_EQ(request.terse, c.terse);
    EXPECT_EQ(request.command_name, c.command);
    EXPECT_EQ(request.arguments, c.rest);
  }
}

}  // namespace
