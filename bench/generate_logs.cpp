// bench_logs COUNT SEED DIRECTORY [DAYS]: writes a master log of COUNT run records, the
// matching system log and a process-accounting file of COUNT records into DIRECTORY. The runs
// are spread over the DAYS days that end on 31 December 2026, by default those from
// 1 January 1988.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/accounting_record.h"
#include "bench/workload.h"
#include "common/epoch_seconds.h"
#include "common/log_format.h"

namespace {

// A file written through a large buffer; ends the program when it cannot be written.
class output_file {
 public:
  explicit output_file(const std::string& path)
      : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) fail();
    // The buffer has to be set before the first write to the stream.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  }
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;
  // Closing flushes what the buffer still holds, so a full disk may show only here.
  ~output_file() {
    if (std::fclose(file_) != 0) fail();
  }

  void write(const void* data, std::size_t size) {
    if (std::fwrite(data, 1, size, file_) != size) fail();
    bytes_ += size;
  }
  // Only this method counts lines; raw records sent through write add bytes alone.
  void write_line(const std::string& line) {
    write(line.data(), line.size());
    write("\n", 1);
    ++lines_;
  }
  unsigned long long bytes() const { return bytes_; }
  unsigned long long lines() const { return lines_; }

 private:
  // perror reads errno, so nothing that may change errno can come between the failed call and this
  // one.
  [[noreturn]] void fail() {
    std::perror(path_.c_str());
    std::exit(1);
  }

  std::string path_;
  std::FILE* file_;
  unsigned long long bytes_ = 0;
  unsigned long long lines_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: bench_logs COUNT SEED DIRECTORY [DAYS]\n");
    return 1;
  }
  const std::uint64_t count = std::strtoull(argv[1], nullptr, 10);
  const std::uint64_t seed = std::strtoull(argv[2], nullptr, 10);
  const std::string directory = argv[3];
  const std::int64_t days = argc == 5 ? std::strtoll(argv[4], nullptr, 10) : usual_day_total;
  // The log's years count from 1900, so the first day lies no earlier than 1 January 1900.
  constexpr std::int64_t most_days = 46386;
  if (days < 1 || days > most_days) {
    std::fprintf(stderr, "bench_logs: DAYS must lie between 1 and %lld\n",
                 static_cast<long long>(most_days));
    return 1;
  }

  workload work(count, seed, days);
  output_file master(directory + "/" + std::string(reporter_master_log_name));
  output_file system(directory + "/" + std::string(system_log_name));
  output_file accounting(directory + "/pacct");

  unsigned long long days_with_runs = 0;
  std::uint32_t pid = 300;
  generated_day day;
  while (work.next_day(day)) {
    ++days_with_runs;
    system.write_line(format_power_record(power_kind::on, day.power_on));
    for (const generated_run& run : day.runs) {
      const std::string& name = work.program_names()[run.program];
      master.write_line(format_run_record(run.start, run.end, elapsed_seconds(run.end, run.start),
                                          name, work.argument_strings()[run.argument]));
      const acct_v3 record = accounting_record(run, name, pid);
      accounting.write(&record, sizeof record);
      pid = pid >= 4000000 ? 300 : pid + 1;
    }
    if (day.rebooted) system.write_line(format_power_record(power_kind::on, day.reboot));
    if (day.off_logged) system.write_line(format_power_record(power_kind::off, day.power_off));
  }
  std::printf("%llu run records (%llu bytes) on %llu days, %llu system log lines\n", master.lines(),
              master.bytes(), days_with_runs, system.lines());
  return 0;
}
