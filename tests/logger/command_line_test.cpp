/*
 * Runs parse_command_line over tables of argument lists and compares the action, terse flag,
 * command name and remaining arguments with the expected ones. The path test is a parameter, so
 * the two small predicates stand in for the host's file system. The first table must give the same
 * results under both predicates; the second holds the cases where the answer depends on them.
 */
#include "logger/command_line.h"

#include <gtest/gtest.h>

namespace {

using action = logger_request::action;

bool no_paths(const std::string&) { return false; }

// As on POSIX with a file /opt and nothing else at the root: a '/' further on, or /opt.
// The logger asks only about arguments that begin with '/'.
bool posix_paths(const std::string& argument) {
  // The search starts at index 1 to pass over the leading '/': "/usr/bin/env" matches at index 4,
  // while "/tidy" has no second '/' and stays a switch.
  return argument.size() > 1 && (argument.find('/', 1) != std::string::npos || argument == "/opt");
}

struct parse_case {
  std::vector<std::string> arguments;
  action what;
  bool terse;
  std::string command;
  std::vector<std::string> rest;
};

void expect_parsed(const parse_case& c, command_path_test paths) {
  // All rows share the four checks below, so the trace is what tells which argument list failed.
  SCOPED_TRACE(testing::PrintToString(c.arguments));
  const logger_request request = parse_command_line(c.arguments, paths);
  EXPECT_EQ(request.what, c.what);
  EXPECT_EQ(request.terse, c.terse);
  EXPECT_EQ(request.command_name, c.command);
  EXPECT_EQ(request.arguments, c.rest);
}

TEST(command_line, the_first_argument_decides) {
  // "on" and "off" count only as whole words, in either case, so -onx and -of give usage. A switch
  // that merely starts with t sets terse, as /tidy does, and whatever follows it is the command,
  // even "-x" or "--help".
  const parse_case cases[] = {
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
      {{"--help", "ls"}, action::help, false, "", {}},
      {{"--version"}, action::version, false, "", {}},
      // Only those two words are long options; the rest is read by the classic rule.
      {{"--HELP"}, action::usage, false, "", {}},
      {{"--versions"}, action::usage, false, "", {}},
      {{"-h"}, action::usage, false, "", {}},
      {{"-t", "--help"}, action::run, true, "--help", {}},
  };
  for (const parse_case& c : cases) expect_parsed(c, no_paths);
  for (const parse_case& c : cases) expect_parsed(c, posix_paths);
}

TEST(command_line, a_path_that_the_host_knows_is_the_command) {
  // In the last row "-t/x" holds a '/', so posix_paths would accept it; it is still a switch
  // because it begins with '-'.
  const parse_case cases[] = {
      {{"/tmp/tools/guard", "echo", "hi"}, action::run, false, "/tmp/tools/guard", {"echo", "hi"}},
      {{"/usr/bin/env", "true"}, action::run, false, "/usr/bin/env", {"true"}},
      {{"/opt"}, action::run, false, "/opt", {}},
      {{"/on/x"}, action::run, false, "/on/x", {}},
      {{"-t/x", "ls"}, action::run, true, "ls", {}},
  };
  for (const parse_case& c : cases) expect_parsed(c, posix_paths);
  // Where the host says no, the switch rule reads them as before.
  EXPECT_EQ(parse_command_line({"/tmp/tools/guard", "echo"}, no_paths).command_name, "echo");
  // Without a path match "/opt" is neither on, off nor a t switch, so it ends as usage.
  EXPECT_EQ(parse_command_line({"/opt"}, no_paths).what, action::usage);
}

}  // namespace
