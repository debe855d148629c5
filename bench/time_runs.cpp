// bench_time [-n SAMPLES] [-b BATCH] [-w WARM-UPS] -- COMMAND [ARGUMENTS]: runs the command
// WARM-UPS times (default 1) to warm up, then SAMPLES times BATCH runs, each with standard
// input, output and error on /dev/null. Prints "median_seconds peak_rss_kib exit_code": the median
// of the samples' wall time per run, the largest resident set of any run, and the first non-zero
// exit code (0 when every run succeeded).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

extern char** environ;

namespace {

struct run_result {
  int exit_code = 0;
  long peak_rss_kib = 0;
};

run_result run_once(char** command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int error = posix_spawnp(&child, command[0], &actions, nullptr, command, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    std::fprintf(stderr, "bench_time: %s: %s\n", command[0], std::strerror(error));
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  run_result result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.peak_rss_kib = usage.ru_maxrss;
  return result;
}

double now_seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  int samples = 5;
  int batch = 1;
  int warm_ups = 1;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc) {
      samples = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "-b") == 0 && i + 1 < argc) {
      batch = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "-w") == 0 && i + 1 < argc) {
      warm_ups = std::atoi(argv[++i]);
    } else {
      break;
    }
  }
  if (i >= argc - 1 || std::strcmp(argv[i], "--") != 0 || samples < 1 || batch < 1 ||
      warm_ups < 0) {
    std::fprintf(
        stderr, "usage: bench_time [-n SAMPLES] [-b BATCH] [-w WARM-UPS] -- COMMAND [ARGUMENTS]\n");
    return 1;
  }
  char** command = argv + i + 1;

  run_result worst;
  for (int w = 0; w < warm_ups; ++w) {
    const run_result result = run_once(command);
    worst.peak_rss_kib = std::max(worst.peak_rss_kib, result.peak_rss_kib);
    if (worst.exit_code == 0) worst.exit_code = result.exit_code;
  }
  std::vector<double> times;
  for (int s = 0; s < samples; ++s) {
    const double begin = now_seconds();
    for (int b = 0; b < batch; ++b) {
      const run_result result = run_once(command);
      worst.peak_rss_kib = std::max(worst.peak_rss_kib, result.peak_rss_kib);
      if (worst.exit_code == 0) worst.exit_code = result.exit_code;
    }
    times.push_back((now_seconds() - begin) / batch);
  }
  std::sort(times.begin(), times.end());
  const std::size_t middle = times.size() / 2;
  const double median =
      times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
  std::printf("%.6f %ld %d\n", median, worst.peak_rss_kib, worst.exit_code);
  return 0;
}
