#include "reporter/count/tables.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "reporter/read/folded_compare.h"
#include "reporter/read/log_errors.h"

namespace {

task_key task_key_of(const char* program_name, const char* argument_string) {
  return make_task_key(program_name, argument_string, task_argument_match_length);
}

char* copy_text(const char* text, std::size_t length) {
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

// The entry, then its name copy; nothing is kept when one fails.
program_entry* new_program_entry(const char* program_name, std::size_t length) {
  program_entry* entry = new program_entry{nullptr, 0, {}, {}};
  try {
    entry->program_name = copy_text(program_name, length);
  } catch (const std::bad_alloc&) {
    delete entry;
    throw;
  }
  return entry;
}

void release(program_entry* entry) {
  delete[] entry->program_name;
  delete entry;
}

}  // namespace

int compare_tasks(const task_entry& a, const task_entry& b) {
  const int by_name = folded_compare(a.program_name, b.program_name);
  return by_name != 0 ? by_name : folded_compare(a.argument_string, b.argument_string);
}

int compare_programs(const program_entry& a, const program_entry& b) {
  return folded_compare(a.program_name, b.program_name);
}

// A task entry with room for the longest name and argument string that a run record holds,
// so that one allocation serves the entry and both copies.
struct task_table::block {
  task_entry entry;
  char program_name[kept_name_length + 1];
  char argument_string[kept_argument_length + 1];
};
static_assert(std::is_standard_layout_v<task_entry>);

// The index holds the position of each entry by its folded key. Keys are unique by the
// table's invariants, so the entry found is the one a scan from position 0 would find. The
// index is good while it holds exactly one key per entry; whatever reorders or empties the
// table clears it, and the next add rebuilds it.
task_table::task_table() : keys_(new task_key[task_table_size]) {}

task_table::~task_table() {
  clear();
  for (int i = 0; i < spare_count_; ++i) delete spare_blocks_[i];
}

int task_table::find(const task_key& key, std::uint32_t hash, const char* program_name) const {
  return index_.find(hash, [&](int i) {
    return keys_[i] == key &&
           (!key.has_long_name() || folded_compare(entries_[i]->program_name, program_name) == 0);
  });
}

void task_table::index(int position, const task_key& key, std::uint32_t hash) {
  keys_[position] = key;
  index_.insert(hash, static_cast<std::int16_t>(position));
}

void task_table::sync_index() {
  if (index_.size() == static_cast<std::size_t>(count_)) return;
  index_.clear();
  for (int i = 0; i < count_; ++i) {
    const task_key key = task_key_of(entries_[i]->program_name, entries_[i]->argument_string);
    index(i, key, key.hash());
  }
}

// An entry with copies of the run's program name and argument string.
task_entry* task_table::new_entry(const parsed_run& run) {
  block* const b = spare_count_ > 0 ? spare_blocks_[--spare_count_] : new block;
  copy_field(run.program_name, run.kept_program_name_length(), b->program_name);
  copy_field(run.argument_string, run.kept_argument_string_length(), b->argument_string);
  b->entry = task_entry{b->program_name, b->argument_string, 0, {}, {}};
  return &b->entry;
}

// An entry made for a run starts with no runs, and the run is then counted in it as in any.
template <typename make>
task_entry& task_table::entry_of(const task_key& key, std::uint32_t hash, const char* program_name,
                                 make&& new_entry) {
  sync_index();
  const int found = find(key, hash, program_name);
  if (found >= 0) return *entries_[found];
  if (count_ == task_table_size) throw_out_of_memory();
  task_entry* const entry = new_entry();
  index(count_, key, hash);
  entries_[count_++] = entry;
  return *entry;
}

// A parsed run's name is never longer than its key holds, so no name is compared.
void task_table::add_run(const parsed_run& run) {
  task_entry& entry =
      entry_of(run.keys.task, run.keys.task_hash, nullptr, [&] { return new_entry(run); });
  count_run(entry, run);
}

void task_table::add_usage(const run_keys& keys, const parsed_run& first, const usage_sum& usage) {
  task_entry& entry =
      entry_of(keys.task, keys.task_hash, nullptr, [&] { return new_entry(first); });
  add_sum(entry, usage);
}

void task_table::sort() {
  std::sort(entries_, entries_ + count_,
            [](const task_entry* a, const task_entry* b) { return compare_tasks(*a, *b) < 0; });
  index_.clear();
}

void task_table::clear() {
  for (int i = count_ - 1; i >= 0; --i) {
    spare_blocks_[spare_count_++] = reinterpret_cast<block*>(entries_[i]);
  }
  count_ = 0;
  index_.clear();
}

hundredths task_table::total_time() const {
  hundredths total;
  for (int i = 0; i < count_; ++i) total += entries_[i]->active_time;
  return total;
}

program_table::program_table() : keys_(new program_key[program_table_size]) {}

program_table::~program_table() { clear(); }

int program_table::find(const program_key& key, std::uint32_t hash,
                        const char* program_name) const {
  return index_.find(hash, [&](int i) {
    return keys_[i] == key &&
           (!key.has_long_name() || folded_compare(entries_[i]->program_name, program_name) == 0);
  });
}

void program_table::index(int position, const program_key& key, std::uint32_t hash) {
  keys_[position] = key;
  index_.insert(hash, static_cast<std::int16_t>(position));
}

void program_table::sync_index() {
  if (index_.size() == static_cast<std::size_t>(count_)) return;
  index_.clear();
  for (int i = 0; i < count_; ++i) {
    const program_key key = make_program_key(entries_[i]->program_name);
    index(i, key, key.hash());
  }
}

// A parsed run's name is never longer than its key holds, so the name is only copied.
template <typename count_usage>
bool program_table::try_add(const run_keys& keys, const parsed_run& run, count_usage&& count) {
  const program_key key = keys.program();
  try {
    sync_index();
    const int found = find(key, keys.program_hash, run.program_name);
    if (found >= 0) {
      count(*entries_[found]);
      return true;
    }
    if (count_ == program_table_size) return false;
    program_entry* const entry =
        new_program_entry(run.program_name, run.kept_program_name_length());
    index(count_, key, keys.program_hash);
    count(*entry);
    entries_[count_++] = entry;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool program_table::try_add_run(const parsed_run& run) {
  return try_add(run.keys, run, [&](program_entry& entry) { count_run(entry, run); });
}

bool program_table::try_add_usage(const run_keys& keys, const parsed_run& first,
                                  const usage_sum& usage) {
  return try_add(keys, first, [&](program_entry& entry) { add_sum(entry, usage); });
}

void program_table::add_run(const parsed_run& run) {
  if (!try_add_run(run)) throw_out_of_memory();
}

void program_table::sort() {
  std::sort(entries_, entries_ + count_, [](const program_entry* a, const program_entry* b) {
    return compare_programs(*a, *b) < 0;
  });
  index_.clear();
}

int program_table::find_entry(const parsed_run& run) {
  char name[kept_name_length + 1];
  copy_field(run.program_name, run.kept_program_name_length(), name);
  return find_entry(run.keys.program(), run.keys.program_hash, name,
                    run.kept_program_name_length());
}

void program_table::prepare_lookups() { sync_index(); }

// A parsed run's name is never longer than its key holds, so no name is compared.
int program_table::find_held(const parsed_run& run) const {
  return find(run.keys.program(), run.keys.program_hash, nullptr);
}

// The index gives the position that a binary search would find; the search itself is
// needed only to place a name that the table does not hold.
int program_table::find_entry(const program_key& key, std::uint32_t hash, const char* name,
                              std::size_t name_length) {
  sync_index();
  const int found = find(key, hash, name);
  if (found >= 0) return found;
  int low = 0;
  int high = count_;
  while (low < high) {
    const int middle = (low + high) / 2;
    const int order = folded_compare(entries_[middle]->program_name, name);
    if (order == 0) return middle;
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // A name the build did not see (the log grew since): it gets its own entry in sorted place.
  if (count_ == program_table_size) throw_out_of_memory();
  program_entry* const entry = new_program_entry(name, name_length);
  std::copy_backward(entries_ + low, entries_ + count_, entries_ + count_ + 1);
  entries_[low] = entry;
  count_ += 1;
  index_.clear();
  return low;
}

void program_table::clear_usage() {
  for (int i = 0; i < count_; ++i) {
    entries_[i]->run_count = 0;
    entries_[i]->active_time = hundredths{};
    entries_[i]->costs = run_costs{};
  }
}

void program_table::clear() {
  for (int i = count_ - 1; i >= 0; --i) release(entries_[i]);
  count_ = 0;
  index_.clear();
}

hundredths program_table::total_time() const {
  hundredths total;
  for (int i = 0; i < count_; ++i) total += entries_[i]->active_time;
  return total;
}
