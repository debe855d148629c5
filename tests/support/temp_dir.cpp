#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#if defined(_WIN32)
#include <process.h>

#include <chrono>
#else
#include <stdlib.h>
#endif

namespace {

#if defined(_WIN32)
// Windows has no mkdtemp: names are tried from the process id and the clock until one is
// new; creating the directory is the test, so two processes never share one.
std::string make_directory() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  const std::string prefix = "wexo-test-" + std::to_string(_getpid()) + "-";
  auto n =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int tries = 0; tries < 1000; ++tries, ++n) {
    const std::filesystem::path candidate = base / (prefix + std::to_string(n));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) return candidate.string();
  }
  throw std::runtime_error("cannot make a temporary directory");
}
#else
std::string make_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "wexo-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}
#endif

}  // namespace

temp_dir::temp_dir() : path_(make_directory()) {}

// A test may have taken the owner's rights on the directory away; they are given back so
// that everything in it can be removed.
temp_dir::~temp_dir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string temp_dir::file(const std::string& name) const { return path_ + "/" + name; }

std::string temp_dir::write(const std::string& name, const std::string& content) const {
  const std::string path = file(name);
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::optional<std::string> temp_dir::read(const std::string& name) const {
  std::ifstream stream(file(name), std::ios::binary);
  if (!stream) return std::nullopt;
  std::ostringstream content;
  content << stream.rdbuf();
  return content.str();
}
