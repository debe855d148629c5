/*
 * Formats report pieces straight into a fixed buffer and passes it on in bulk. The piece methods
 * first secure space, flushing what was gathered if need be, then write at buffer_ + length_ and
 * advance length_. Flushing goes through put, which appends to the kept string if there is one and
 * otherwise writes to the file.
 */
#include "reporter/output/report_text.h"

#include <cstdio>
#include <cstring>

#include "common/inert_text.h"
#include "reporter/output/number_text.h"

// Gives the space asked for only if size is at most capacity, since all it can do is empty the
// buffer.
void report_text::make_room(std::size_t size) {
  if (capacity - length_ < size) write();
}

void report_text::append_large(const char* value, std::size_t size) {
  write();
  if (size > capacity) {
    put(value, size);
    return;
  }
  std::memcpy(buffer_, value, size);
  length_ = size;
}

// A field that is cut just inside a two-byte C1 control keeps the blank of its first byte.
void report_text::append_inert_field(const char* value, std::size_t size) {
  // A field longer than the buffer (none that a log gives) goes in pieces, each made inert.
  while (size > capacity) {
    append_inert_field(value, capacity);
    value += capacity;
    size -= capacity;
  }
  make_room(size);
  char* const at = buffer_ + length_;
  std::memcpy(at, value, size);
  make_inert(at, size);
  // make_inert sees just the copied bytes, so a 0xc2 at the cut would miss its partner. Hence
  // value[size] must be readable: the terminator or the first byte left out.
  const auto last = static_cast<unsigned char>(value[size > 0 ? size - 1 : 0]);
  const auto after = static_cast<unsigned char>(value[size]);
  if (size > 0 && last == 0xc2 && after >= 0x80 && after <= 0x9f) at[size - 1] = ' ';
  length_ += size;
}

report_text& report_text::field(const char* value) {
  append_inert_field(value, std::strlen(value));
  return *this;
}

report_text& report_text::field(const char* value, std::size_t limit) {
  append_inert_field(value, strnlen(value, limit));
  return *this;
}

report_text& report_text::padded(const char* value, std::size_t width) {
  const std::size_t size = std::strlen(value);
  append_inert_field(value, size);
  if (size < width) {
    make_room(width - size);
    std::memset(buffer_ + length_, ' ', width - size);
    length_ += width - size;
  }
  return *this;
}

report_text& report_text::count(unsigned long value) {
  // An unsigned long of 64 bits has at most 20 digits, so 24 bytes suffice.
  make_room(24);
  length_ = static_cast<std::size_t>(put_unsigned(buffer_ + length_, value) - buffer_);
  return *this;
}

report_text& report_text::times(std::uint32_t run_count) {
  return count(run_count).text(" time").field(plural_suffix(run_count));
}

report_text& report_text::duration(hundredths time) {
  make_room(longest_duration);
  length_ = static_cast<std::size_t>(put_duration(buffer_ + length_, time) - buffer_);
  return *this;
}

report_text& report_text::share(double value) {
  make_room(longest_fixed3 + 1);
  length_ = static_cast<std::size_t>(put_fixed3(buffer_ + length_, value) - buffer_);
  return *this;
}

void report_text::put(const char* bytes, std::size_t size) {
  if (kept_ != nullptr) {
    kept_->append(bytes, size);
  } else {
    std::fwrite(bytes, 1, size, file_);
  }
}

void report_text::write() {
  if (length_ != 0) put(buffer_, length_);
  length_ = 0;
}

void report_text::write_through(const char* bytes, std::size_t size) {
  // Flushing first keeps the foreign text behind what was gathered earlier.
  write();
  if (size != 0) put(bytes, size);
}
