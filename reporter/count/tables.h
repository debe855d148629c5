#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "reporter/count/entry_index.h"
#include "reporter/count/hundredths.h"
#include "reporter/count/run_costs.h"
#include "reporter/read/folded_key.h"
#include "reporter/read/parsed_run.h"
#include "reporter/read/run_keys.h"

/// Usage of one task: a program name together with its argument string.
struct task_entry {
  char* program_name;
  char* argument_string;
  std::uint32_t run_count;
  hundredths active_time;  ///< the sum of the runs' elapsed times
  run_costs costs;         ///< of the runs counted in a pass that read their facts
};

/// Usage of one program name.
struct program_entry {
  char* program_name;
  std::uint32_t run_count;
  hundredths active_time;  ///< the sum of the runs' elapsed times
  run_costs costs;         ///< of the runs counted in a pass that read their facts
};

/// Counts one run into a usage: a table's entry, or a usage_sum.
template <typename usage>
void count_run(usage& into, const parsed_run& run) {
  into.run_count += 1;
  into.active_time += run_time(run.elapsed);
  into.costs.add(run.facts);
}

/// The usage of several runs of one task or program, counted apart from a table and added
/// to its entry at once by add_sum: the same figures as counting the runs one by one.
struct usage_sum {
  std::uint32_t run_count = 0;
  hundredths active_time;
  run_costs costs;

  void add(const parsed_run& run) { count_run(*this, run); }
};

/// Adds a usage counted apart to a table's entry.
template <typename usage>
void add_sum(usage& into, const usage_sum& sum) {
  into.run_count += sum.run_count;
  into.active_time += sum.active_time;
  into.costs.add(sum.costs);
}

inline constexpr int task_table_size = 8192;
inline constexpr int program_table_size = 4096;

/// Orders tasks by program name, then by the whole argument string, both folded.
int compare_tasks(const task_entry& a, const task_entry& b);
/// Orders programs by folded program name.
int compare_programs(const program_entry& a, const program_entry& b);

/// The usage of each task, in the order of first appearance until sorted. Each entry is
/// found by its folded key through an index, as a scan from the first entry would find it.
class task_table {
 public:
  task_table();
  ~task_table();
  task_table(const task_table&) = delete;
  task_table& operator=(const task_table&) = delete;

  /// Adds a run, as the reader parsed it with its keys, to its task's entry, or to a new one
  /// at the end. A new entry beyond the 8192nd throws the out-of-memory fatal_error.
  void add_run(const parsed_run& run);
  /// Adds the usage of runs of one task, of which `first` with `keys` came first, as add_run
  /// would add them one by one.
  void add_usage(const run_keys& keys, const parsed_run& first, const usage_sum& usage);
  /// Sorts the entries by compare_tasks.
  void sort();
  /// Releases every entry and leaves the table empty.
  void clear();

  int size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const task_entry& operator[](int position) const { return *entries_[position]; }
  /// Sum of the entries' active times.
  hundredths total_time() const;

 private:
  struct block;
  int find(const task_key& key, std::uint32_t hash, const char* program_name) const;
  void index(int position, const task_key& key, std::uint32_t hash);
  void sync_index();
  // The entry of a run's key, found or made by `make`; throws when the table is full.
  template <typename make>
  task_entry& entry_of(const task_key& key, std::uint32_t hash, const char* program_name,
                       make&& new_entry);
  task_entry* new_entry(const parsed_run& run);

  task_entry* entries_[task_table_size];
  int count_ = 0;
  entry_index index_{task_table_size};
  std::unique_ptr<task_key[]> keys_;
  // Released blocks wait for the next entries: the daily task report empties and refills
  // the table every day. Never more than the table holds entries.
  block* spare_blocks_[task_table_size];
  int spare_count_ = 0;
};

/// The usage of each program name, in the order of first appearance until sorted.
class program_table {
 public:
  program_table();
  ~program_table();
  program_table(const program_table&) = delete;
  program_table& operator=(const program_table&) = delete;

  /// Adds a run, as the reader parsed it with its keys, to its program's entry, or to a new one
  /// at the end. A new entry beyond the 4096th throws the out-of-memory fatal_error.
  void add_run(const parsed_run& run);
  /// add_run, but false with nothing added when a new entry would not fit or memory runs
  /// out.
  bool try_add_run(const parsed_run& run);
  /// Adds the usage of runs of one program, of which `first` with `keys` came first, as try_add_run
  /// would add them one by one; false with nothing added where the first would fail.
  bool try_add_usage(const run_keys& keys, const parsed_run& first, const usage_sum& usage);
  /// Sorts the entries by compare_programs.
  void sort();
  /// Position of the run's program name in the sorted table. A name the table does not hold
  /// gets a new entry without usage at its sorted place, within the limit of 4096 entries.
  int find_entry(const parsed_run& run);
  /// Makes the table ready for find_held, which does not change it.
  void prepare_lookups();
  /// Position of the run's program name in the table, or -1 when the table does not hold
  /// it; the table must be sorted and not changed since prepare_lookups. Threads may look up
  /// at once.
  int find_held(const parsed_run& run) const;
  /// Sets every entry's run count, active time and costs to zero.
  void clear_usage();
  /// Releases every entry and leaves the table empty.
  void clear();

  int size() const { return count_; }
  bool empty() const { return count_ == 0; }
  program_entry& operator[](int position) { return *entries_[position]; }
  const program_entry& operator[](int position) const { return *entries_[position]; }
  /// Sum of the entries' active times.
  hundredths total_time() const;

 private:
  int find(const program_key& key, std::uint32_t hash, const char* program_name) const;
  // find_entry for the name of the given length, which ends in a zero byte.
  int find_entry(const program_key& key, std::uint32_t hash, const char* name,
                 std::size_t name_length);
  // Counts usage under the keys of a run by `count`; the run's name is copied for a new
  // entry.
  template <typename count_usage>
  bool try_add(const run_keys& keys, const parsed_run& run, count_usage&& count);
  void index(int position, const program_key& key, std::uint32_t hash);
  void sync_index();

  program_entry* entries_[program_table_size];
  int count_ = 0;
  entry_index index_{program_table_size};
  std::unique_ptr<program_key[]> keys_;
};
