#include "reporter/tables.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "reporter/entry_index.h"
#include "reporter/folded_key.h"
#include "reporter/log_readers.h"

task_entry* task_table[task_table_size];
std::int16_t task_count = 0;
program_entry* program_table[program_table_size];
std::int16_t program_count = 0;

namespace {

// Position of each entry of a table by its folded key, so that a run finds its entry without
// a scan. Keys are unique by the tables' invariants, so the entry found is the one a scan from
// position 0 would find. An index is good while it holds exactly one key per entry in use;
// whatever reorders or empties a table clears the index, and the next add rebuilds it.
entry_index task_index(task_table_size);
entry_index program_index(program_table_size);

// The folded key of the entry at each position, kept beside the table for the index.
task_key task_keys[task_table_size];
program_key program_keys[program_table_size];

task_key task_key_of(const char* program_name, const char* argument_string) {
  return make_task_key(program_name, argument_string, task_argument_match_length);
}

// The position of the entry with this key, or -1.
int find_task(const task_key& key, const char* program_name) {
  return task_index.find(key.hash(), [&](int i) {
    return task_keys[i] == key &&
           (!key.has_long_name() || folded_compare(task_table[i]->program_name, program_name) == 0);
  });
}

int find_program(const program_key& key, const char* program_name) {
  return program_index.find(key.hash(), [&](int i) {
    return program_keys[i] == key &&
           (!key.has_long_name() ||
            folded_compare(program_table[i]->program_name, program_name) == 0);
  });
}

void index_task(std::int16_t position, const task_key& key) {
  task_keys[position] = key;
  task_index.insert(key.hash(), position);
}

void index_program(std::int16_t position, const program_key& key) {
  program_keys[position] = key;
  program_index.insert(key.hash(), position);
}

void sync_task_index() {
  if (task_index.size() == static_cast<std::size_t>(task_count)) return;
  task_index.clear();
  for (std::int16_t i = 0; i < task_count; ++i) {
    index_task(i, task_key_of(task_table[i]->program_name, task_table[i]->argument_string));
  }
}

void sync_program_index() {
  if (program_index.size() == static_cast<std::size_t>(program_count)) return;
  program_index.clear();
  for (std::int16_t i = 0; i < program_count; ++i) {
    index_program(i, make_program_key(program_table[i]->program_name));
  }
}

char* copy_text(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

// A task entry with room for the longest name and argument string that a run record holds,
// so that one allocation serves the entry and both copies. Released blocks wait for the next
// entries: the daily task report empties and refills the table every day.
struct task_block {
  task_entry entry;
  char program_name[sizeof current_run.program_name];
  char argument_string[sizeof current_run.argument_string];
};
static_assert(std::is_standard_layout_v<task_block>, "an entry's address is its block's");

// Never more blocks than the table holds entries, so that releasing a block always finds a
// place; a plain array, which stays in place to the end of the program like the blocks.
task_block* spare_task_blocks[task_table_size];
int spare_task_block_count = 0;

void release(task_entry* entry) {
  spare_task_blocks[spare_task_block_count++] = reinterpret_cast<task_block*>(entry);
}

void release(program_entry* entry) {
  delete[] entry->program_name;
  delete entry;
}

// An entry with copies of the current run's program name and argument string. The record's
// buffers are copied whole, in a few wide moves; what follows a zero byte is never read.
task_entry* new_task_entry() {
  task_block* const block =
      spare_task_block_count > 0 ? spare_task_blocks[--spare_task_block_count] : new task_block;
  std::memcpy(block->program_name, current_run.program_name, sizeof block->program_name);
  std::memcpy(block->argument_string, current_run.argument_string, sizeof block->argument_string);
  block->entry = task_entry{block->program_name, block->argument_string, 0, 0.0};
  return &block->entry;
}

// The entry, then its name copy; nothing is kept when one fails.
program_entry* new_program_entry(const char* program_name) {
  program_entry* entry = new program_entry{nullptr, 0, 0.0};
  try {
    entry->program_name = copy_text(program_name);
  } catch (const std::bad_alloc&) {
    release(entry);
    throw;
  }
  return entry;
}

}  // namespace

void add_task_run() {
  try {
    sync_task_index();
    const task_key key = make_task_key_fixed(current_run.program_name, current_run.argument_string,
                                             task_argument_match_length);
    const int found = find_task(key, current_run.program_name);
    if (found >= 0) {
      task_entry& entry = *task_table[found];
      entry.run_count += 1;
      entry.active_seconds += current_run.elapsed;
      return;
    }
    if (task_count == task_table_size) out_of_memory_exit();
    task_entry* entry = new_task_entry();
    index_task(task_count, key);
    entry->run_count = 1;
    entry->active_seconds = current_run.elapsed;
    task_table[task_count] = entry;
    task_count += 1;
  } catch (const std::bad_alloc&) {
    out_of_memory_exit();
  }
}

namespace {

// Adds the current run record to the program table; false, with nothing added, when it needs
// a new entry and the table is full or memory runs out.
bool add_program_run_if_room() {
  try {
    sync_program_index();
    const program_key key = make_program_key_fixed(current_run.program_name);
    const int found = find_program(key, current_run.program_name);
    if (found >= 0) {
      program_entry& entry = *program_table[found];
      entry.run_count += 1;
      entry.active_seconds += current_run.elapsed;
      return true;
    }
    if (program_count == program_table_size) return false;
    program_entry* entry = new_program_entry(current_run.program_name);
    index_program(program_count, key);
    entry->run_count = 1;
    entry->active_seconds = current_run.elapsed;
    program_table[program_count] = entry;
    program_count += 1;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool programs_alongside_tasks = false;

void sort_task_table() {
  std::sort(task_table, task_table + task_count,
            [](const task_entry* a, const task_entry* b) { return compare_tasks(*a, *b) < 0; });
  task_index.clear();
}

void sort_program_table() {
  std::sort(
      program_table, program_table + program_count,
      [](const program_entry* a, const program_entry* b) { return compare_programs(*a, *b) < 0; });
  program_index.clear();
}

}  // namespace

void add_program_run() {
  if (!add_program_run_if_room()) out_of_memory_exit();
}

void build_programs_alongside_tasks(bool wanted) { programs_alongside_tasks = wanted; }

// The program table built alongside is the one that build_program_table would build from the
// same lines. Where that build would end the reporter (a full table, no memory), it is given
// up instead, so that build_program_table reads the log itself and ends the reporter at the
// same record, in its own place after the task reports.
void build_task_table() {
  if (task_count != 0) return;
  open_master_log();
  const bool programs_too = programs_alongside_tasks && program_count == 0;
  bool programs_fit = programs_too;
  while (read_run_record()) {
    add_task_run();
    if (programs_fit) programs_fit = add_program_run_if_room();
  }
  sort_task_table();
  if (programs_fit) {
    sort_program_table();
  } else if (programs_too) {
    free_program_table();
  }
  close_master_log();
}

void build_program_table() {
  if (program_count != 0) return;
  open_master_log();
  while (read_run_record()) add_program_run();
  sort_program_table();
  close_master_log();
}

int compare_tasks(const task_entry& a, const task_entry& b) {
  const int by_name = folded_compare(a.program_name, b.program_name);
  return by_name != 0 ? by_name : folded_compare(a.argument_string, b.argument_string);
}

int compare_programs(const program_entry& a, const program_entry& b) {
  return folded_compare(a.program_name, b.program_name);
}

// The index gives the position that the binary search would find; the search itself is
// needed only to place a name that the table does not hold.
int find_program_entry(const char* name) {
  sync_program_index();
  // The daily pass looks up the current run's name, whose fixed buffer gives its key fastest.
  const program_key key = name == current_run.program_name
                              ? make_program_key_fixed(current_run.program_name)
                              : make_program_key(name);
  const int found = find_program(key, name);
  if (found >= 0) return found;
  int low = 0;
  int high = program_count;
  while (low < high) {
    const int middle = (low + high) / 2;
    const int order = folded_compare(program_table[middle]->program_name, name);
    if (order == 0) return middle;
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // A name the build did not see (the log grew since): it gets its own entry in sorted place.
  if (program_count == program_table_size) out_of_memory_exit();
  program_entry* entry;
  try {
    entry = new_program_entry(name);
  } catch (const std::bad_alloc&) {
    out_of_memory_exit();
  }
  std::copy_backward(program_table + low, program_table + program_count,
                     program_table + program_count + 1);
  program_table[low] = entry;
  program_count += 1;
  program_index.clear();
  return low;
}

void clear_program_usage() {
  for (std::int16_t i = 0; i < program_count; ++i) {
    program_table[i]->run_count = 0;
    program_table[i]->active_seconds = 0.0;
  }
}

void free_task_table() {
  for (int i = task_count - 1; i >= 0; --i) {
    release(task_table[i]);
    task_table[i] = nullptr;
  }
  task_count = 0;
  task_index.clear();
}

void free_program_table() {
  for (int i = program_count - 1; i >= 0; --i) {
    release(program_table[i]);
    program_table[i] = nullptr;
  }
  program_count = 0;
  program_index.clear();
}

double task_table_seconds() {
  double total = 0.0;
  for (int i = 0; i < task_count; ++i) total += task_table[i]->active_seconds;
  return total;
}

double program_table_seconds() {
  double total = 0.0;
  for (int i = 0; i < program_count; ++i) total += program_table[i]->active_seconds;
  return total;
}
