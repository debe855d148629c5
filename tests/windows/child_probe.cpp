// A child for the logger's tests: prints where it was loaded from, the command line it got,
// its arguments as the C runtime split them and the value of WEXO; then keeps the processor
// busy for the milliseconds that PROBE_BUSY_MS holds and touches the MiB of memory that
// PROBE_MEMORY_MIB holds, page by page, and exits with the whole 32-bit code that
// PROBE_EXIT_CODE holds (0 when it is not set).
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

unsigned long number_from(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::strtoul(value, nullptr, 10) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  char module[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, module, sizeof module);
  std::printf("module=%s\n", module);
  std::printf("line=%s\n", GetCommandLineA());
  for (int i = 1; i < argc; ++i) std::printf("arg=%s\n", argv[i]);
  const char* directory = std::getenv("WEXO");
  std::printf("WEXO=%s\n", directory != nullptr ? directory : "(unset)");
  std::fflush(stdout);
  const ULONGLONG busy_until = GetTickCount64() + number_from("PROBE_BUSY_MS");
  volatile unsigned long spins = 0;
  while (GetTickCount64() < busy_until) spins = spins + 1;
  const std::size_t memory_size = static_cast<std::size_t>(number_from("PROBE_MEMORY_MIB")) << 20;
  if (memory_size > 0) {
    auto* const memory = static_cast<volatile char*>(
        VirtualAlloc(nullptr, memory_size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    for (std::size_t at = 0; memory != nullptr && at < memory_size; at += 4096) memory[at] = 1;
  }
  return static_cast<int>(number_from("PROBE_EXIT_CODE"));
}
