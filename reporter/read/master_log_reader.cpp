#include "reporter/read/master_log_reader.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/host.h"
#include "reporter/count/calendar.h"
#include "reporter/read/log_errors.h"

namespace {

// Chunks planned ahead for a count of threads: enough that every thread has one to parse
// while the caller takes runs from others. A pass whose chunk work keeps what it makes of
// each chunk plans fewer, so that what it keeps stays small (bench/README.md).
std::size_t chunks_ahead(int threads, bool with_work) {
  const auto count = static_cast<std::size_t>(threads);
  return with_work ? 3 * count / 2 + 2 : 2 * count + 2;
}

// Parses the chunk, then does the pass's work on its runs, if it has any, on this thread.
void parse_and_work(std::FILE* file, log_chunk& chunk, const parse_rules& rules, chunk_work* work) {
  chunk_planner::parse(file, chunk, rules);
  if (work != nullptr) chunk.work_result = work->work(chunk.runs);
}

}  // namespace

master_log_reader::master_log_reader(std::string path)
    : master_log_reader(std::move(path), reading_settings_from_environment()) {}

master_log_reader::master_log_reader(std::string path, const reading_settings& settings)
    : path_(std::move(path)),
      settings_(settings),
      planner_(settings.chunk_size, settings.unfinished_line_pauses) {}

master_log_reader::~master_log_reader() { close(); }

void master_log_reader::select(const report_period& period) {
  const auto day_of = [](const civil_date& date) {
    return static_cast<std::int32_t>(day_number(static_cast<std::int16_t>(date.month),
                                                static_cast<std::int16_t>(date.day),
                                                static_cast<std::int16_t>(date.year - 1900)));
  };
  rules_.since_day = period.since ? day_of(*period.since) : INT32_MIN;
  rules_.until_day = period.until ? day_of(*period.until) : INT32_MAX;
}

std::size_t master_log_reader::chunks_at_once() const {
  return chunks_ahead(settings_.threads, true);
}

bool master_log_reader::reads_on_threads() const {
  if (settings_.threads <= 1) return false;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path_, error);
  return !error && size >= settings_.fewest_bytes_for_threads;
}

void master_log_reader::open(const pass_needs& needs, chunk_work* work) {
  close();
  host::read_file opened = host::open_for_reading(path_);
  if (opened.file == nullptr) throw_cannot_open(path_, opened.reason);
  file_ = opened.file;
  rules_.needs = needs;
  line_count_ = 0;
  skipped_lines_ = 0;
  open_line_skipped_ = false;
  pass_over_ = read_end_ = false;
  if (!ring_) ring_ = std::make_unique<chunk_ring>(planner_.capacity());
  // Threads start for the first log that is large enough, and stay for the later passes.
  pass_threaded_ = reads_on_threads();
  if (pass_threaded_ && !pool_) {
    pool_ =
        std::make_unique<work_pool>(settings_.threads - 1, chunks_ahead(settings_.threads, false));
  }
  pass_threaded_ = pass_threaded_ && pool_->thread_count() > 0;
  work_ = pass_threaded_ ? work : nullptr;
  planner_.restart(file_);

  // The first chunk is planned here, so that a file whose first read fails counts as not
  // opened.
  read_ahead();
  const log_chunk& planned = *in_flight_.front().chunk;
  if (planned.failed && planned.filled == 0 && planned.loaded) {
    const std::string reason = std::strerror(planned.error);
    close();
    throw_cannot_open(path_, reason);
  }
}

void master_log_reader::close() {
  // No job may use a chunk or the file after this: a parse that no thread has taken yet is
  // taken here and dropped, one under way is waited for.
  for (in_flight& flight : in_flight_) {
    if (!flight.chunk->take_parse(flight.ticket)) flight.parsed.wait();
    ring_->give_back(flight.chunk);
  }
  in_flight_.clear();
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  work_ = nullptr;
  pass_over_ = read_end_ = true;
  pending_failure_ = failure::none;
}

void master_log_reader::read_ahead() {
  const std::size_t most = pass_threaded_ ? chunks_ahead(settings_.threads, work_ != nullptr) : 1;
  while (!read_end_ && in_flight_.size() < most) {
    log_chunk* chunk = ring_->take(most);
    // Batches held elsewhere take every chunk: one more is made rather than wait for them.
    if (chunk == nullptr && in_flight_.empty()) chunk = ring_->make();
    if (chunk == nullptr) return;
    planner_.plan(*chunk, !pass_threaded_);
    read_end_ = chunk->last;
    start_parse(*chunk);
  }
}

void master_log_reader::start_parse(log_chunk& chunk) {
  const std::uint64_t ticket = ++tickets_;
  chunk.parse_ticket.store(ticket);
  std::FILE* const file = file_;
  const parse_rules rules = rules_;
  log_chunk* const at = &chunk;
  chunk_work* const work = work_;
  chunk.work_result = nullptr;
  std::future<void> parsed;
  if (pass_threaded_) {
    parsed = pool_->submit(std::packaged_task<void()>([file, at, ticket, rules, work] {
      if (at->take_parse(ticket)) parse_and_work(file, *at, rules, work);
    }));
  }
  in_flight_.push_back({&chunk, ticket, std::move(parsed)});
}

// A parse that no thread has begun is done here rather than waited for, so that the caller
// never waits for a thread the system does not run.
void master_log_reader::finish_parse(in_flight& flight) {
  if (flight.chunk->take_parse(flight.ticket)) {
    parse_and_work(file_, *flight.chunk, rules_, work_);
  } else {
    flight.parsed.get();
  }
}

void master_log_reader::fail(failure what) {
  pass_over_ = true;
  pending_failure_ = failure::none;
  if (what == failure::invalid_line) throw_invalid_data("WEXO.UTG", ++line_count_);
  throw_cannot_read(path_);
}

// A line of the file that goes on from one chunk into the next counts once, in the chunk
// where its first invalid piece stands.
void master_log_reader::count_skipped_lines(const log_chunk& chunk) {
  std::uint32_t found = chunk.invalid_lines;
  if (chunk.carried_line_invalid && open_line_skipped_) --found;
  skipped_lines_ += found;
  open_line_skipped_ = chunk.ends_in_line &&
                       (chunk.open_line_invalid || (chunk.within_one_line && open_line_skipped_));
  if (skipped_lines_ > most_skipped_lines_) most_skipped_lines_ = skipped_lines_;
}

// The next chunk of the pass, planned and taken out of the flights, its parse not yet
// waited for; null once the pass is over.
master_log_reader::in_flight* master_log_reader::take_planned(in_flight& into) {
  if (pass_over_) return nullptr;
  read_ahead();
  if (in_flight_.empty()) {
    pass_over_ = true;
    return nullptr;
  }
  into = std::move(in_flight_.front());
  in_flight_.pop_front();
  return &into;
}

// A chunk parsed counts for the lines and days of the pass; its failure, if any, comes once
// its runs are handed out.
master_log_reader::failure master_log_reader::account(const log_chunk& chunk) {
  line_count_ += chunk.lines;
  count_skipped_lines(chunk);
  first_day_ = min_day(first_day_, chunk.first_day);
  last_day_ = max_day(last_day_, chunk.last_day);
  if (chunk.last) pass_over_ = true;
  return chunk.invalid  ? failure::invalid_line
         : chunk.failed ? failure::read_failed
                        : failure::none;
}

bool master_log_reader::next(run_batch& batch) {
  batch = run_batch{};
  if (pending_failure_ != failure::none) fail(pending_failure_);
  in_flight flight;
  while (take_planned(flight) != nullptr) {
    try {
      finish_parse(flight);
    } catch (...) {
      ring_->give_back(flight.chunk);
      throw;
    }
    log_chunk& chunk = *flight.chunk;
    const std::uint32_t first_line = line_count_ + 1;
    const failure found = account(chunk);
    // The runs before a failure are handed out first; the failure comes with the next call.
    if (!chunk.runs.empty()) {
      batch = run_batch(*ring_, chunk, first_line);
      pending_failure_ = found;
      return true;
    }
    ring_->give_back(&chunk);
    if (found != failure::none) fail(found);
  }
  return false;
}

void master_log_reader::give_back_and_end(log_chunk* chunk) {
  ring_->give_back(chunk);
  pass_over_ = true;
}
