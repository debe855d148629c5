#include <cstdio>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "reporter/main_flow.h"

int main(int argc, char** argv) {
  try {
    return run_reporter(std::vector<std::string>(argv, argv + argc));
  } catch (const fatal_error& failure) {
    // What the reports printed before the failure comes out before its message.
    std::fflush(stdout);
    std::fputs(failure.what(), stderr);
    return failure.exit_code();
  }
}
