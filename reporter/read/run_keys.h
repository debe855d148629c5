#pragma once

#include <cstddef>
#include <cstdint>

#include "reporter/read/folded_key.h"

/// Two runs are one task when their argument strings agree in this many first characters.
inline constexpr std::size_t task_argument_match_length = 10;

/// The keys under which the tables file a run, with their hashes, built once where the run
/// was read so that a table finds its entry without building them again.
struct run_keys {
  task_key task;  ///< its first two words are the program key
  std::uint32_t task_hash;
  std::uint32_t program_hash;

  program_key program() const { return program_key{{task.word[0], task.word[1]}}; }
};

/// The folded key of a program name of at most 15 characters that holds no zero byte and
/// stands where 16 bytes from its start may be read.
inline program_key fold_program_name(const char* program_name, std::size_t program_name_length) {
  using namespace folded_key_detail;
  const auto first = static_cast<unsigned>(program_name_length < 8 ? program_name_length : 8);
  const std::uint64_t name_first = before_zero(load_word(program_name), first);
  const std::uint64_t name_second =
      program_name_length <= 8 ? 0
                               : before_zero(load_word(program_name + 8),
                                             static_cast<unsigned>(program_name_length - 8));
  return program_key{{fold_word(name_first), fold_word(name_second)}};
}

/// The keys of a run whose program name (at most 15 characters) and argument string hold
/// no zero byte and stand where 16 bytes from the start of each may be read.
inline run_keys make_run_keys(const char* program_name, std::size_t program_name_length,
                              const char* argument_string, std::size_t argument_length) {
  using namespace folded_key_detail;
  const program_key program = fold_program_name(program_name, program_name_length);
  const std::size_t matched =
      argument_length < task_argument_match_length ? argument_length : task_argument_match_length;
  const std::uint64_t argument_first =
      before_zero(load_word(argument_string), static_cast<unsigned>(matched < 8 ? matched : 8));
  const std::uint64_t argument_second =
      matched <= 8
          ? 0
          : before_zero(load_word(argument_string + 8), static_cast<unsigned>(matched - 8));
  run_keys keys;
  keys.task = task_key{
      {program.word[0], program.word[1], fold_word(argument_first), fold_word(argument_second)}};
  keys.task_hash = keys.task.hash();
  keys.program_hash = program.hash();
  return keys;
}

/// The part of make_run_keys that the program table needs: the program's words of the task
/// key and the program hash. The rest of the keys is left as it was.
inline void make_program_keys(const char* program_name, std::size_t program_name_length,
                              run_keys& keys) {
  const program_key program = fold_program_name(program_name, program_name_length);
  keys.task.word[0] = program.word[0];
  keys.task.word[1] = program.word[1];
  keys.program_hash = program.hash();
}
