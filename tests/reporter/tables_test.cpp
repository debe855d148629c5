#include "reporter/tables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "reporter/log_readers.h"

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

TEST(folded_compare, orders_bytes_with_capitals_as_small_letters) {
  struct folded_case {
    const char* a;
    const char* b;
    int order;
  };
  const folded_case cases[] = {
      {"EDIT", "edit", 0},
      {"Report.Txt", "rEPORT.tXT", 0},
      {"", "", 0},
      {"A_B", "AAB", -1},
      {"a_b", "AAB", -1},
      {"[", "a", -1},
      {"\\", "A", -1},
      {"]", "z", -1},
      {"^", "Z", -1},
      {"_", "b", -1},
      {"`", "B", -1},
      {"Z", "[", 1},
      {"@", "A", -1},
      {"{", "Z", 1},
      {"calc", "calculate", -1},
      {"edit2", "edit", 1},
      {"\xe9", "z", 1},
      {"\xc9", "\xe9", -1},
  };
  for (const folded_case& c : cases) {
    EXPECT_EQ(sign(folded_compare(c.a, c.b)), c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(folded_compare(c.b, c.a)), -c.order) << c.b << " vs " << c.a;
  }
}

TEST(folded_compare, limited_form_looks_at_the_first_n_bytes) {
  struct limited_case {
    const char* a;
    const char* b;
    std::size_t n;
    int order;
  };
  const limited_case cases[] = {
      {"REPORT.TXT1", "report.txt2", 10, 0},
      {"REPORT.TXT1", "report.txt2", 11, -1},
      {"abcdefghiX", "ABCDEFGHIy", 10, -1},
      {"ab", "ab", 10, 0},
      {"ab", "abc", 10, -1},
      {"abc", "abd", 2, 0},
      {"x", "y", 0, 0},
      {"A_B", "AAB", 10, -1},
  };
  for (const limited_case& c : cases) {
    EXPECT_EQ(sign(folded_compare(c.a, c.b, c.n)), c.order) << c.a << " vs " << c.b << " / " << c.n;
  }
}

class tables : public testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }

  static void reset() {
    free_task_table();
    free_program_table();
    reset_log_readers();
  }

  static void set_run(const char* name, const char* arguments, double elapsed) {
    std::snprintf(current_run.program_name, sizeof current_run.program_name, "%s", name);
    std::snprintf(current_run.argument_string, sizeof current_run.argument_string, "%s", arguments);
    current_run.elapsed = elapsed;
  }

  static std::vector<std::string> task_lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < task_count; ++i) {
      char line[256];
      std::snprintf(line, sizeof line, "%s|%s|%u|%.2f", task_table[i]->program_name,
                    task_table[i]->argument_string, task_table[i]->run_count,
                    task_table[i]->active_seconds);
      lines.push_back(line);
    }
    return lines;
  }

  static std::vector<std::string> program_lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < program_count; ++i) {
      char line[256];
      std::snprintf(line, sizeof line, "%s|%u|%.2f", program_table[i]->program_name,
                    program_table[i]->run_count, program_table[i]->active_seconds);
      lines.push_back(line);
    }
    return lines;
  }

  // Expects the call to end the reporter with the out-of-memory exit.
  template <typename call>
  static void expect_out_of_memory(call&& body) {
    try {
      body();
      ADD_FAILURE() << "no out-of-memory exit";
    } catch (const fatal_error& error) {
      EXPECT_STREQ(error.what(), "WEXA: Out of Memory\n");
      EXPECT_EQ(error.exit_code(), 2);
    }
  }
};

TEST_F(tables, runs_share_an_entry_by_folded_name_and_first_ten_argument_characters) {
  set_run("EDIT", "REPORT.TXT", 400.0);
  add_task_run();
  set_run("CALC", "", 200.0);
  add_task_run();
  set_run("edit", "report.txt", 200.0);
  add_task_run();
  set_run("Edit", "Report.TXT.bak", 5.5);  // agrees in the first 10 characters
  add_task_run();
  set_run("EDIT", "REPORT.TX", 1.0);  // differs within them: shorter
  add_task_run();
  set_run("EDIT", "", 2.0);
  add_task_run();
  set_run("EDITOR", "REPORT.TXT", 3.0);
  add_task_run();
  set_run("calc", "", -50.0);
  add_task_run();

  EXPECT_EQ(task_lines(), (std::vector<std::string>{"EDIT|REPORT.TXT|3|605.50", "CALC||2|150.00",
                                                    "EDIT|REPORT.TX|1|1.00", "EDIT||1|2.00",
                                                    "EDITOR|REPORT.TXT|1|3.00"}));

  for (const char* name : {"EDIT", "CALC", "edit", "Edit", "EDIT", "EDIT", "EDITOR", "calc"}) {
    set_run(name, "ignored", 1.0);
    add_program_run();
  }
  EXPECT_EQ(program_lines(),
            (std::vector<std::string>{"EDIT|5|5.00", "CALC|2|2.00", "EDITOR|1|1.00"}));
}

TEST_F(tables, compare_tasks_orders_by_name_then_whole_argument_string) {
  task_entry calc{const_cast<char*>("CALC"), const_cast<char*>(""), 1, 0.0};
  task_entry edit_empty{const_cast<char*>("edit"), const_cast<char*>(""), 1, 0.0};
  task_entry edit_long{const_cast<char*>("EDIT"), const_cast<char*>("abcdefghijK"), 1, 0.0};
  task_entry edit_short{const_cast<char*>("Edit"), const_cast<char*>("abcdefghi"), 1, 0.0};
  task_entry a_b{const_cast<char*>("A_B"), const_cast<char*>("z"), 1, 0.0};
  task_entry aab{const_cast<char*>("aab"), const_cast<char*>("a"), 1, 0.0};
  const std::vector<const task_entry*> ascending = {&a_b,        &aab,        &calc,
                                                    &edit_empty, &edit_short, &edit_long};
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      const int expected = (i > j) - (i < j);
      EXPECT_EQ(sign(compare_tasks(*ascending[i], *ascending[j])), expected) << i << " " << j;
    }
  }
  program_entry upper{const_cast<char*>("AAB"), 1, 0.0};
  program_entry underscore{const_cast<char*>("a_b"), 1, 0.0};
  EXPECT_LT(compare_programs(underscore, upper), 0);
  EXPECT_GT(compare_programs(upper, underscore), 0);
}

TEST_F(tables, the_task_table_holds_8192_entries_and_the_next_new_task_is_out_of_memory) {
  char arguments[16];
  for (int i = 0; i < task_table_size; ++i) {
    std::snprintf(arguments, sizeof arguments, "%05d", i);
    set_run("prog", arguments, 1.0);
    add_task_run();
  }
  ASSERT_EQ(task_count, task_table_size);

  set_run("PROG", "08191", 2.0);  // an existing task still counts at the limit
  add_task_run();
  EXPECT_EQ(task_table[8191]->run_count, 2u);

  set_run("prog", "08192", 1.0);
  expect_out_of_memory([] { add_task_run(); });
  EXPECT_EQ(task_count, task_table_size);

  free_task_table();
  EXPECT_EQ(task_count, 0);
  add_task_run();  // the index went with the entries: the same task is new again
  EXPECT_EQ(task_lines(), (std::vector<std::string>{"prog|08192|1|1.00"}));
}

TEST_F(tables, the_program_table_holds_4096_entries_and_the_next_new_program_is_out_of_memory) {
  char name[16];
  for (int i = 0; i < program_table_size; ++i) {
    std::snprintf(name, sizeof name, "p%04d", i);
    set_run(name, "", 1.0);
    add_program_run();
  }
  ASSERT_EQ(program_count, program_table_size);

  set_run("P0000", "x", 1.0);
  add_program_run();
  EXPECT_EQ(program_table[0]->run_count, 2u);

  set_run("p4096", "", 1.0);
  expect_out_of_memory([] { add_program_run(); });
  expect_out_of_memory([] { find_program_entry("zzz"); });
  EXPECT_EQ(program_count, program_table_size);
  EXPECT_EQ(find_program_entry("p4095"), 4095);
}

TEST_F(tables, find_program_entry_finds_every_name_and_inserts_a_missing_one_in_order) {
  for (const char* name : {"A_B", "AAB", "calc", "EDIT", "wc"}) {
    set_run(name, "", 10.0);
    add_program_run();
  }
  EXPECT_EQ(find_program_entry("a_b"), 0);
  EXPECT_EQ(find_program_entry("aab"), 1);
  EXPECT_EQ(find_program_entry("CALC"), 2);
  EXPECT_EQ(find_program_entry("edit"), 3);
  EXPECT_EQ(find_program_entry("WC"), 4);

  EXPECT_EQ(find_program_entry("Date"), 3);
  EXPECT_EQ(find_program_entry("zip"), 6);
  EXPECT_EQ(find_program_entry("@"), 0);
  EXPECT_EQ(program_lines(),
            (std::vector<std::string>{"@|0|0.00", "A_B|1|10.00", "AAB|1|10.00", "calc|1|10.00",
                                      "Date|0|0.00", "EDIT|1|10.00", "wc|1|10.00", "zip|0|0.00"}));
  EXPECT_EQ(find_program_entry("date"), 4);

  // Adding after an insertion finds the entries at their new places.
  set_run("edit", "", 1.0);
  add_program_run();
  set_run("DATE", "", 2.0);
  add_program_run();
  EXPECT_EQ(program_table[5]->run_count, 2u);
  EXPECT_EQ(program_table[4]->active_seconds, 2.0);
  EXPECT_EQ(program_count, 8);

  clear_program_usage();
  EXPECT_EQ(program_lines(),
            (std::vector<std::string>{"@|0|0.00", "A_B|0|0.00", "AAB|0|0.00", "calc|0|0.00",
                                      "Date|0|0.00", "EDIT|0|0.00", "wc|0|0.00", "zip|0|0.00"}));
}

TEST_F(tables, find_program_entry_in_an_empty_table_makes_the_first_entry) {
  EXPECT_EQ(find_program_entry("edit"), 0);
  EXPECT_EQ(program_lines(), (std::vector<std::string>{"edit|0|0.00"}));
}

TEST_F(tables, frees_leave_empty_tables) {
  free_task_table();
  free_program_table();
  EXPECT_EQ(task_count, 0);
  EXPECT_EQ(program_count, 0);
  set_run("EDIT", "a", 1.0);
  add_task_run();
  add_program_run();
  free_task_table();
  free_program_table();
  EXPECT_EQ(task_count, 0);
  EXPECT_EQ(program_count, 0);
}

}  // namespace
