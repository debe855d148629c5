#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "reporter/calendar.h"
#include "reporter/log_readers.h"
#include "reporter/tables.h"

namespace {

class programs_alongside : public testing::Test {
 protected:
  void SetUp() override {
    for (unsigned n = std::random_device{}();; ++n) {
      directory_ = std::filesystem::temp_directory_path() / ("wexa-alongside-" + std::to_string(n));
      if (std::filesystem::create_directory(directory_)) break;
    }
    master_log_path = (directory_ / "WEXO.UTG").string();
    build_days_before_month();
    reset();
  }
  void TearDown() override {
    reset();
    build_programs_alongside_tasks(false);
    std::filesystem::remove_all(directory_);
  }
  static void reset() {
    free_task_table();
    free_program_table();
    reset_log_readers();
  }

  // A master log of runs of the given programs, one a line, all on 4 January 1988.
  static void write_log(const std::vector<std::string>& names) {
    std::ofstream log(master_log_path);
    for (const std::string& name : names) {
      log << "88 01 04 09:00:00.00 88 01 04 09:00:01.50 | 1.50 {[" << name << "]} {[x]}\n";
    }
  }

  static std::vector<std::string> program_lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < program_count; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "%s|%u|%.2f", program_table[i]->program_name,
                    program_table[i]->run_count, program_table[i]->active_seconds);
      lines.push_back(line);
    }
    return lines;
  }

  std::filesystem::path directory_;
};

TEST_F(programs_alongside, the_task_build_fills_the_program_table_that_a_program_build_would) {
  write_log({"wc", "EDIT", "calc", "edit", "A_B", "wc", "AAB"});
  build_program_table();
  const std::vector<std::string> built_alone = program_lines();
  reset();

  build_programs_alongside_tasks(true);
  build_task_table();
  EXPECT_EQ(task_count, 5);
  std::filesystem::remove(master_log_path);  // the program build must not read it again
  build_program_table();
  EXPECT_EQ(program_lines(), built_alone);
  EXPECT_EQ(program_lines(), (std::vector<std::string>{"A_B|1|1.50", "AAB|1|1.50", "calc|1|1.50",
                                                       "EDIT|2|3.00", "wc|2|3.00"}));
}

TEST_F(programs_alongside, a_program_table_that_would_not_fit_is_left_to_its_own_build) {
  std::vector<std::string> names;
  for (int i = 0; i <= program_table_size; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%d", i);
    names.push_back(name);
  }
  write_log(names);
  build_programs_alongside_tasks(true);
  build_task_table();
  EXPECT_EQ(task_count, program_table_size + 1);
  EXPECT_EQ(program_count, 0);
  try {
    build_program_table();
    ADD_FAILURE() << "no out-of-memory exit";
  } catch (const fatal_error& error) {
    EXPECT_STREQ(error.what(), "WEXA: Out of Memory\n");
    EXPECT_EQ(error.exit_code(), 2);
  }
}

TEST_F(programs_alongside, a_filled_program_table_is_kept) {
  write_log({"edit"});
  build_program_table();
  write_log({"calc", "wc"});
  build_programs_alongside_tasks(true);
  build_task_table();
  EXPECT_EQ(task_count, 2);
  EXPECT_EQ(program_lines(), (std::vector<std::string>{"edit|1|1.50"}));
}

}  // namespace
