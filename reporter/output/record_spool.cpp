/*
 * Keeps bytes in an anonymous temporary file that the first append asks for. The order of use is
 * appends, then reads to the end, then clear(), after which the object can be filled afresh.
 */
#include "reporter/output/record_spool.h"

#include <utility>

#include "common/fatal_error.h"
#include "reporter/exit_codes.h"

spool_file::~spool_file() {
  if (file_ != nullptr) std::fclose(file_);
}

// tmpfile creates the file with O_EXCL and a private mode, and removes its name at once.
bool spool_file::append(const void* data, std::size_t size) {
  if (!tried_) {
    // Set before the result is known, so a failed tmpfile is not tried again until clear().
    tried_ = true;
    file_ = std::tmpfile();
  }
  if (file_ == nullptr) return false;
  if (std::fwrite(data, 1, size, file_) != size) {
    throw fatal_error("WEXA: Couldn't write the page's temporary file\n",
                      wexa_exit::output_failure);
  }
  return true;
}

std::size_t spool_file::read_back(void* into, std::size_t size) {
  if (file_ == nullptr) return 0;
  if (!reading_) {
    reading_ = true;
    // C requires a repositioning between writing and reading one stream; this does it once, before
    // the first read.
    std::rewind(file_);
  }
  const std::size_t got = std::fread(into, 1, size, file_);
  if (got == 0 && std::ferror(file_) != 0) {
    throw fatal_error("WEXA: Couldn't read the page's temporary file\n", wexa_exit::output_failure);
  }
  return got;
}

void spool_file::read_back_whole(void* into, std::size_t size) {
  if (read_back(into, size) != size) {
    throw fatal_error("WEXA: Couldn't read the page's temporary file\n", wexa_exit::output_failure);
  }
}

// The flags describe the file, so they move with it.
void spool_file::swap(spool_file& other) noexcept {
  std::swap(file_, other.file_);
  std::swap(tried_, other.tried_);
  std::swap(reading_, other.reading_);
}

void spool_file::clear() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  tried_ = false;
  reading_ = false;
}
