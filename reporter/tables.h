#pragma once

#include <cstddef>
#include <cstdint>

#include "reporter/folded_compare.h"

/// Usage of one task: a program name together with its argument string.
struct task_entry {
  char* program_name;
  char* argument_string;
  std::uint32_t run_count;
  double active_seconds;
};

/// Usage of one program name.
struct program_entry {
  char* program_name;
  std::uint32_t run_count;
  double active_seconds;
};

inline constexpr int task_table_size = 8192;
inline constexpr int program_table_size = 4096;

/// Two runs are one task when their argument strings agree in this many first characters.
inline constexpr std::size_t task_argument_match_length = 10;

extern task_entry* task_table[task_table_size];
extern std::int16_t task_count;
extern program_entry* program_table[program_table_size];
extern std::int16_t program_count;

/// Adds the current run record to its task entry, or to a new one at the end of the table.
/// A new entry beyond the 8192nd, or a failed allocation, takes the out-of-memory exit.
void add_task_run();
/// Adds the current run record to its program entry, or to a new one at the end of the table.
/// A new entry beyond the 4096th, or a failed allocation, takes the out-of-memory exit.
void add_program_run();
/// Fills the empty task table from the whole master log and sorts it; a filled table is kept.
void build_task_table();
/// Fills the empty program table from the whole master log and sorts it; a filled table is kept.
void build_program_table();
/// When wanted, a task table build fills an empty program table from the same pass over the
/// master log, so that build_program_table finds it filled. A program table that would not
/// fit, or find no memory, is dropped again, and build_program_table reads the log itself.
void build_programs_alongside_tasks(bool wanted);
/// Orders tasks by program name, then by the whole argument string, both folded.
int compare_tasks(const task_entry& a, const task_entry& b);
/// Orders programs by folded program name.
int compare_programs(const program_entry& a, const program_entry& b);
/// Position of a program name in the sorted program table. A name the table does not hold
/// gets a new entry without usage at its sorted place, within the limit of 4096 entries.
int find_program_entry(const char* name);
/// Sets every program's run count and active seconds to zero.
void clear_program_usage();
/// Sum of the active seconds of the task table's entries, added in table order.
double task_table_seconds();
/// Sum of the active seconds of the program table's entries, added in table order.
double program_table_seconds();
/// Releases every task entry and leaves the table empty.
void free_task_table();
/// Releases every program entry and leaves the table empty.
void free_program_table();
