// A child for the logger's tests: prints where it was loaded from, the command line it got,
// its arguments as the C runtime split them and the value of WEXO, then exits with the code
// that PROBE_EXIT_CODE holds (0 when it is not set).
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  char module[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, module, sizeof module);
  std::printf("module=%s\n", module);
  std::printf("line=%s\n", GetCommandLineA());
  for (int i = 1; i < argc; ++i) std::printf("arg=%s\n", argv[i]);
  const char* directory = std::getenv("WEXO");
  std::printf("WEXO=%s\n", directory != nullptr ? directory : "(unset)");
  const char* code = std::getenv("PROBE_EXIT_CODE");
  return code != nullptr ? std::atoi(code) : 0;
}
