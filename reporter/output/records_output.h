#pragma once

#include <cstdio>
#include <string>

#include "common/run_facts.h"
#include "reporter/count/hundredths.h"
#include "reporter/output/utc_offsets.h"
#include "reporter/read/logged_reading.h"

/// Where --records puts the run records of the master log, one call for each.
class records_output {
 public:
  virtual ~records_output() = default;

  /// One run: its start and end readings as logged, its elapsed time (to the hundredth, as
  /// the reports count it), its program name and argument string as the log holds them, and
  /// its run facts (null: a record without them).
  virtual void record(const logged_reading& start, const logged_reading& end, hundredths time,
                      const char* program, const char* arguments, const run_facts* facts) = 0;
  /// After the last record.
  virtual void finish() {}
};

/// The program name and argument string as a records output writes them: to a terminal,
/// which obeys control bytes, with those bytes shown as blanks (inert_text.h); to a file or
/// a pipe as the log holds them.
class terminal_shown {
 public:
  explicit terminal_shown(std::FILE* out);
  /// Points both fields at the text to write, which stays valid until the next call.
  void fields(const char*& program, const char*& arguments);

 private:
  const char* text(const char* field, std::string& copy) const;
  bool to_terminal_;
  std::string program_copy_;
  std::string arguments_copy_;
};

/// The records as CSV (RFC 4180, lines ending in LF), the header line
/// start,end,seconds,program,arguments,exit_status,signal,user_seconds,system_seconds,
/// max_rss_kib first, a fact the record lacks an empty field; also the text form of --records.
class csv_records_output : public records_output {
 public:
  /// Writes the header at once, so that it stands even when reading the log fails.
  explicit csv_records_output(std::FILE* out);
  void record(const logged_reading& start, const logged_reading& end, hundredths time,
              const char* program, const char* arguments, const run_facts* facts) override;

 private:
  std::FILE* out_;
  terminal_shown shown_;
  utc_offsets offsets_;
  std::string line_;  ///< the row being written, its memory kept from row to row
};

/// The records as JSON Lines, one object with the keys of the CSV header each, a fact the
/// record lacks null.
class json_records_output : public records_output {
 public:
  explicit json_records_output(std::FILE* out) : out_(out), shown_(out) {}
  void record(const logged_reading& start, const logged_reading& end, hundredths time,
              const char* program, const char* arguments, const run_facts* facts) override;

 private:
  std::FILE* out_;
  terminal_shown shown_;
  utc_offsets offsets_;
  std::string line_;  ///< the row being written, its memory kept from row to row
};

/// The records as one HTML page holding one table; each row is written as it comes, and
/// finish ends the table and the page.
class html_records_output : public records_output {
 public:
  /// Writes the page up to the table's head, with the heading given.
  html_records_output(std::FILE* out, const std::string& heading);
  void record(const logged_reading& start, const logged_reading& end, hundredths time,
              const char* program, const char* arguments, const run_facts* facts) override;
  void finish() override;

 private:
  std::FILE* out_;
  terminal_shown shown_;
  utc_offsets offsets_;
  unsigned long count_ = 0;
};
