#pragma once

#include <cstddef>
#include <cstdint>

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

extern task_entry* task_table[task_table_size];
extern std::int16_t task_count;
extern program_entry* program_table[program_table_size];
extern std::int16_t program_count;

/// Compares two strings without regard to the case of ASCII letters; the limited form
/// compares at most the first n characters.
int folded_compare(const char* a, const char* b);
int folded_compare(const char* a, const char* b, std::size_t n);

/// Adds the current run record to its task entry, or to a new one.
void add_task_run();
/// Adds the current run record to its program entry, or to a new one.
void add_program_run();
/// Fills the empty task table from the whole master log and sorts it.
void build_task_table();
/// Fills the empty program table from the whole master log and sorts it.
void build_program_table();
int compare_tasks(const task_entry& a, const task_entry& b);
int compare_programs(const program_entry& a, const program_entry& b);
/// Position of a program name in the sorted program table.
int find_program_entry(const char* name);
/// Sets every program's run count and active seconds to zero.
void clear_program_usage();
void free_task_table();
void free_program_table();
