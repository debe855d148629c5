#include "reporter/report/made_apart_spill.h"

#include "common/fatal_error.h"
#include "reporter/exit_codes.h"

made_apart_spill::~made_apart_spill() {
  if (file_ != nullptr) std::fclose(file_);
}

// tmpfile creates the file with O_EXCL and a private mode, and removes its name at once, so
// that no other user can plant or read it. A piece counts as put away once it is flushed;
// after a failed write the pieces before it stay good, and the rest stays in memory.
void made_apart_spill::settle() {
  if (file_refused_ || text_.size() < held_bytes) return;
  if (file_ == nullptr) file_ = std::tmpfile();
  if (file_ == nullptr || std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size() ||
      std::fflush(file_) != 0) {
    file_refused_ = true;
    return;
  }
  pieces_.push_back(text_.size());
  text_.clear();
}

void made_apart_spill::write_to(report_output& out) {
  if (!pieces_.empty()) {
    std::rewind(file_);
    std::string piece;
    for (const std::size_t size : pieces_) {
      piece.resize(size);
      if (std::fread(piece.data(), 1, size, file_) != size) {
        throw fatal_error("WEXA: Couldn't read the system report's temporary file\n",
                          wexa_exit::output_failure);
      }
      out.write_made_apart(piece);
    }
  }
  out.write_made_apart(text_);
}
