/*
 * Checks that building the task table can fill the program table in the same pass, with the result
 * the program table's own build would give. Each test writes a log to a temporary directory,
 * builds from it and compares the program table by its printed lines. The cases where the table
 * must be left as it was, and reading on several threads, are covered too.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "reporter/count/table_builds.h"
#include "reporter/count/tables.h"
#include "reporter/exit_codes.h"
#include "reporter/log_checks.h"
#include "reporter/read/master_log_reader.h"
#include "reporter/read/period.h"
#include "support/temp_dir.h"

namespace {

class programs_alongside : public testing::Test {
 protected:
  // A master log of runs of the given programs, one a line, all on 4 January 1988.
  void write_log(const std::vector<std::string>& names) const {
    std::string text;
    for (const std::string& name : names) {
      // Each run takes 1.50 s, so a program's expected total is its number of runs times 1.50.
      text += "88 01 04 09:00:00.00 88 01 04 09:00:01.50 | 1.50 {[" + name + "]} {[x]}\n";
    }
    directory_.write("WEXO.UTG", text);
  }

  temp_dir directory_;
  // Declared after directory_, whose path it needs when it is constructed. The log itself is
  // written later, by the test.
  master_log_reader log_{directory_.file("WEXO.UTG")};
  std::unique_ptr<task_table> tasks_ = std::make_unique<task_table>();
  std::unique_ptr<program_table> programs_ = std::make_unique<program_table>();
};

TEST_F(programs_alongside, the_task_build_fills_the_program_table_that_a_program_build_would) {
  // EDIT and edit count as one program under the spelling met first, which leaves five entries.
  // A_B comes before AAB because the underscore sorts before a lower-case a, though after an
  // upper-case A.
  write_log({"wc", "EDIT", "calc", "edit", "A_B", "wc", "AAB"});
  std::vector<std::string> built_alone;
  {
    master_log_reader own_log(directory_.file("WEXO.UTG"));
    const auto alone = std::make_unique<program_table>();
    build_program_table(own_log, *alone);
    built_alone = program_lines(*alone);
  }

  build_task_table(log_, *tasks_, programs_.get());
  EXPECT_EQ(tasks_->size(), 5);
  std::filesystem::remove(directory_.file("WEXO.UTG"));  // the program build must not read it
  build_program_table(log_, *programs_);
  EXPECT_EQ(program_lines(*programs_), built_alone);
  EXPECT_EQ(program_lines(*programs_),
            (std::vector<std::string>{"A_B|1|1.50", "AAB|1|1.50", "calc|1|1.50", "EDIT|2|3.00",
                                      "wc|2|3.00"}));
}

TEST_F(programs_alongside, a_program_table_that_would_not_fit_is_left_to_its_own_build) {
  std::vector<std::string> names;
  // The loop includes program_table_size itself, so there is one distinct name more than the table
  // holds. The program table must then stay empty rather than half filled, so that its own build
  // reads the log and reports the error.
  for (int i = 0; i <= program_table_size; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%d", i);
    names.push_back(name);
  }
  write_log(names);
  build_task_table(log_, *tasks_, programs_.get());
  EXPECT_EQ(tasks_->size(), program_table_size + 1);
  EXPECT_EQ(programs_->size(), 0);
  EXPECT_EQ(fatal_of([&] { build_program_table(log_, *programs_); }),
            std::make_pair(std::string("WEXA: Out of Memory\n"), wexa_exit::out_of_memory));
}

TEST_F(programs_alongside, a_filled_program_table_is_kept) {
  write_log({"edit"});
  build_program_table(log_, *programs_);
  // The task table takes the two new programs, while the program table, no longer empty, is
  // neither cleared nor added to.
  write_log({"calc", "wc"});
  build_task_table(log_, *tasks_, programs_.get());
  EXPECT_EQ(tasks_->size(), 2);
  EXPECT_EQ(program_lines(*programs_), (std::vector<std::string>{"edit|1|1.50"}));
}

// A log read on threads fills the same program table alongside the task table as one read
// on the calling thread, for chunks of any size, also when runs outside the period pass by
// after the last one counted.
TEST_F(programs_alongside, the_table_filled_on_threads_is_the_table_of_one_thread) {
  std::string text;
  // Each month from January to October gets 600 lines, 25 a day, so the first 1800 fall in the
  // shorter period and 4200 follow it. The names repeat after 300 lines, which spreads the runs of
  // one program over many chunks.
  for (int i = 0; i < 6000; ++i) {
    char line[128];
    std::snprintf(line, sizeof line,
                  "88 %02d %02d 09:00:00.00 88 01 04 09:00:01.50 | %d.%02d {[p%d%s]} {[x]}\n",
                  1 + i / 600, 1 + i / 25 % 24, i % 97, i % 100, i * 7 % 300, i % 3 ? "" : "X");
    text += line;
  }
  directory_.write("WEXO.UTG", text);
  const report_period whole;
  const report_period first_months{civil_date{1988, 1, 1}, civil_date{1988, 3, 31}};
  for (const report_period* period : {&whole, &first_months}) {
    const auto table_on = [&](const reading_settings& settings) {
      master_log_reader reader(directory_.file("WEXO.UTG"), settings);
      // The period has to be selected before the build reads the log.
      reader.select(*period);
      const auto tasks = std::make_unique<task_table>();
      const auto programs = std::make_unique<program_table>();
      build_task_table(reader, *tasks, programs.get());
      return program_lines(*programs);
    };
    const std::vector<std::string> alone = table_on(on_threads(1, 1 << 17));
    // Guards against empty tables, which would compare equal for all settings.
    EXPECT_GE(alone.size(), 100u);
    for (const reading_settings& settings :
         {on_threads(2, 64), on_threads(3, 300), on_threads(8, 4096), on_threads(8, 1 << 17)}) {
      EXPECT_EQ(table_on(settings), alone)
          << settings.threads << " threads, chunks of " << settings.chunk_size;
    }
  }
}

}  // namespace
