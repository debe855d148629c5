#include "reporter/output/html_spool.h"

#include "common/fatal_error.h"
#include "reporter/exit_codes.h"

namespace {

// The text held in memory before it goes to the file.
constexpr std::size_t pending_limit = 1 << 16;

}  // namespace

// tmpfile creates the file with O_EXCL and a private mode, and removes its name at once, so
// that no other user can plant or read it.
html_spool::html_spool() : file_(std::tmpfile()) {}

html_spool::~html_spool() {
  if (file_ != nullptr) std::fclose(file_);
}

void html_spool::settle() {
  if (file_ != nullptr && pending_.size() >= pending_limit) flush();
}

void html_spool::flush() {
  if (pending_.empty()) return;
  if (std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size()) {
    throw fatal_error("WEXA: Couldn't write the page's temporary file\n",
                      wexa_exit::output_failure);
  }
  file_used_ = true;
  pending_.clear();
}

template <typename consumer>
void html_spool::read_back(consumer take) {
  if (file_used_) {
    flush();
    std::rewind(file_);
    std::string piece(pending_limit, '\0');
    std::size_t count;
    while ((count = std::fread(piece.data(), 1, piece.size(), file_)) > 0)
      take(piece.data(), count);
    if (std::ferror(file_) != 0) {
      throw fatal_error("WEXA: Couldn't read the page's temporary file\n",
                        wexa_exit::output_failure);
    }
    std::fclose(file_);
    file_ = std::tmpfile();
    file_used_ = false;
  } else if (!pending_.empty()) {
    take(pending_.data(), pending_.size());
  }
  pending_.clear();
}

void html_spool::move_to(html_spool& into) {
  read_back([&](const char* data, std::size_t size) {
    into.text().append(data, size);
    into.settle();
  });
}

void html_spool::write_to(std::FILE* out) {
  read_back([&](const char* data, std::size_t size) { std::fwrite(data, 1, size, out); });
}
