#include <cstdio>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "logger/run_flow.h"

int main(int argc, char** argv) {
  try {
    const int code = run_logger(std::vector<std::string>(argv, argv + argc));
    std::fflush(stdout);
    return code;
  } catch (const fatal_error& failure) {
    std::fflush(stdout);
    std::fputs(failure.what(), stderr);
    return failure.exit_code();
  }
}
