#pragma once

#include <cstdio>
#include <string>

// Where the page is put together while the reports run: an anonymous temporary file, so that
// the page's size costs no memory, and nothing reaches standard output until the page is
// whole. Where no temporary file can be made, the text stays in memory.

/// Page text appended at the end and handed on whole.
class html_spool {
 public:
  html_spool();
  ~html_spool();
  html_spool(const html_spool&) = delete;
  html_spool& operator=(const html_spool&) = delete;

  /// The text not yet moved to the file: append to it, then call settle.
  std::string& text() { return pending_; }
  /// Moves the text appended so far to the file once there is enough of it.
  void settle();

  /// Appends all that this spool holds to `into` and leaves this one empty.
  void move_to(html_spool& into);
  /// Writes all that this spool holds to `out` and leaves this one empty; the caller checks
  /// `out` for errors.
  void write_to(std::FILE* out);

 private:
  // Moves the pending text to the file.
  void flush();
  // Calls `take` with each piece of the spool's text in order.
  template <typename consumer>
  void read_back(consumer take);

  std::FILE* file_;  // null: everything stays in pending_
  bool file_used_ = false;
  std::string pending_;
};
