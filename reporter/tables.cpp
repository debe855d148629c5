#include "reporter/tables.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "reporter/entry_index.h"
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

std::uint32_t task_hash(const char* program_name, const char* argument_string) {
  std::uint32_t hash = folded_hash(program_name, std::string::npos);
  hash = (hash ^ 0xffu) * 16777619u;  // a byte no folded name holds, so the name ends here
  return folded_hash(argument_string, task_argument_match_length, hash);
}

std::uint32_t program_hash(const char* program_name) {
  return folded_hash(program_name, std::string::npos);
}

int find_task(std::uint32_t hash, const char* program_name, const char* argument_string) {
  return task_index.find(hash, [=](int i) {
    return folded_compare(task_table[i]->program_name, program_name) == 0 &&
           folded_compare(task_table[i]->argument_string, argument_string,
                          task_argument_match_length) == 0;
  });
}

int find_program(std::uint32_t hash, const char* program_name) {
  return program_index.find(hash, [=](int i) {
    return folded_compare(program_table[i]->program_name, program_name) == 0;
  });
}

void sync_task_index() {
  if (task_index.size() == static_cast<std::size_t>(task_count)) return;
  task_index.clear();
  for (std::int16_t i = 0; i < task_count; ++i) {
    task_index.insert(task_hash(task_table[i]->program_name, task_table[i]->argument_string), i);
  }
}

void sync_program_index() {
  if (program_index.size() == static_cast<std::size_t>(program_count)) return;
  program_index.clear();
  for (std::int16_t i = 0; i < program_count; ++i) {
    program_index.insert(program_hash(program_table[i]->program_name), i);
  }
}

char* copy_text(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

void release(task_entry* entry) {
  delete[] entry->program_name;
  delete[] entry->argument_string;
  delete entry;
}

void release(program_entry* entry) {
  delete[] entry->program_name;
  delete entry;
}

// The entry, then its name copy, then its argument copy; nothing is kept when one fails.
task_entry* new_task_entry(const char* program_name, const char* argument_string) {
  task_entry* entry = new task_entry{nullptr, nullptr, 0, 0.0};
  try {
    entry->program_name = copy_text(program_name);
    entry->argument_string = copy_text(argument_string);
  } catch (const std::bad_alloc&) {
    release(entry);
    throw;
  }
  return entry;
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
    const std::uint32_t hash = task_hash(current_run.program_name, current_run.argument_string);
    const int found = find_task(hash, current_run.program_name, current_run.argument_string);
    if (found >= 0) {
      task_entry& entry = *task_table[found];
      entry.run_count += 1;
      entry.active_seconds += current_run.elapsed;
      return;
    }
    if (task_count == task_table_size) out_of_memory_exit();
    task_entry* entry = new_task_entry(current_run.program_name, current_run.argument_string);
    task_index.insert(hash, task_count);
    entry->run_count = 1;
    entry->active_seconds = current_run.elapsed;
    task_table[task_count] = entry;
    task_count += 1;
  } catch (const std::bad_alloc&) {
    out_of_memory_exit();
  }
}

void add_program_run() {
  try {
    sync_program_index();
    const std::uint32_t hash = program_hash(current_run.program_name);
    const int found = find_program(hash, current_run.program_name);
    if (found >= 0) {
      program_entry& entry = *program_table[found];
      entry.run_count += 1;
      entry.active_seconds += current_run.elapsed;
      return;
    }
    if (program_count == program_table_size) out_of_memory_exit();
    program_entry* entry = new_program_entry(current_run.program_name);
    program_index.insert(hash, program_count);
    entry->run_count = 1;
    entry->active_seconds = current_run.elapsed;
    program_table[program_count] = entry;
    program_count += 1;
  } catch (const std::bad_alloc&) {
    out_of_memory_exit();
  }
}

void build_task_table() {
  if (task_count != 0) return;
  open_master_log();
  while (read_run_record()) add_task_run();
  std::sort(task_table, task_table + task_count,
            [](const task_entry* a, const task_entry* b) { return compare_tasks(*a, *b) < 0; });
  task_index.clear();
  close_master_log();
}

void build_program_table() {
  if (program_count != 0) return;
  open_master_log();
  while (read_run_record()) add_program_run();
  std::sort(
      program_table, program_table + program_count,
      [](const program_entry* a, const program_entry* b) { return compare_programs(*a, *b) < 0; });
  program_index.clear();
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
  const int found = find_program(program_hash(name), name);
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
