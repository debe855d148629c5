/*
 * Checks the comparison that ignores the case of letters and the two tables built on it, one of
 * tasks (name and arguments) and one of programs (name alone). A test puts a run into run_ with
 * set_run, hands it to a table and compares the entries in index order with expected lines of
 * text. add_run appends new entries in order of arrival, while find_entry places a missing name by
 * folded order, so tests of positions first bring the entries into that order. The tests also fill
 * both tables to their limits and check what a full table still accepts.
 */
#include "reporter/count/tables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "reporter/exit_codes.h"
#include "reporter/log_checks.h"
#include "reporter/read/folded_compare.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tests depend on its sign alone and not on its
// size.
int sign(int value) { return (value > 0) - (value < 0); }

TEST(folded_compare, orders_bytes_with_capitals_as_small_letters) {
  struct folded_case {
    const char* a;
    const char* b;
    int order;
  };
  // The marks between "Z" (0x5A) and "a" (0x61) show which way letters fold: "_" is 0x5F, below
  // "a" but above "A", so "A_B" comes before "AAB" only when capitals become small letters. The
  // last two cases need bytes compared as unsigned, with 0xE9 above "z", and bytes outside ASCII
  // left unfolded.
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
    // The swapped call must give the opposite sign; a sort relies on that.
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
  // "REPORT.TXT" has 10 characters, so a limit of 10 hides the differing last digit and 11 shows
  // it. A limit longer than the strings must stop at their end, and a limit of 0 makes any two
  // strings equal.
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
  // The run as the master log reader would hand it on, of `elapsed` hundredths.
  void set_run(const char* name, const char* arguments, std::int64_t elapsed) {
    // Each call replaces the run before it, so a test must add or look up a run before setting the
    // next. line_ is a member, so it lasts as long as run_ does.
    run_ = parsed_run_of(name, arguments, elapsed, line_);
  }

  // Position of the name in the program table, as find_entry gives it for a run of it.
  int find_entry(const char* name) {
    // This overwrites run_ as well, which matters to a test that uses run_ after a lookup.
    set_run(name, "", 0);
    return programs_.find_entry(run_);
  }

  std::vector<std::string> task_lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < tasks_.size(); ++i) {
      char line[256];
      std::snprintf(line, sizeof line, "%s|%s|%u|%s", tasks_[i].program_name,
                    tasks_[i].argument_string, tasks_[i].run_count,
                    format_seconds(tasks_[i].active_time).c_str());
      lines.push_back(line);
    }
    return lines;
  }

  // Expects the call to end the reporter with the out-of-memory exit.
  template <typename call>
  static void expect_out_of_memory(call&& body) {
    // Both the message and the exit code must match.
    EXPECT_EQ(fatal_of(body),
              std::make_pair(std::string("WEXA: Out of Memory\n"), wexa_exit::out_of_memory));
  }

  run_line line_;
  parsed_run run_;
  // The tables are large; they live on the heap as the reporter keeps them.
  std::unique_ptr<task_table> task_holder_ = std::make_unique<task_table>();
  std::unique_ptr<program_table> program_holder_ = std::make_unique<program_table>();
  // The references are bound through the holders, so the holders must be declared first: members
  // are initialised in the order of their declaration.
  task_table& tasks_ = *task_holder_;
  program_table& programs_ = *program_holder_;
};

TEST_F(tables, runs_share_an_entry_by_folded_name_and_first_ten_argument_characters) {
  set_run("EDIT", "REPORT.TXT", 40000);
  tasks_.add_run(run_);
  set_run("CALC", "", 20000);
  tasks_.add_run(run_);
  set_run("edit", "report.txt", 20000);
  tasks_.add_run(run_);
  set_run("Edit", "Report.TXT.bak", 550);  // agrees in the first 10 characters
  tasks_.add_run(run_);
  set_run("EDIT", "REPORT.TX", 100);  // differs within them: shorter
  tasks_.add_run(run_);
  set_run("EDIT", "", 200);
  tasks_.add_run(run_);
  set_run("EDITOR", "REPORT.TXT", 300);
  tasks_.add_run(run_);
  // A negative time is taken off the sum: 20000 - 5000 hundredths leave CALC at 150.00 seconds.
  set_run("calc", "", -5000);
  tasks_.add_run(run_);

  // The first run gives an entry its spelling and place. EDIT with REPORT.TXT collects 40000 +
  // 20000 + 550 = 60550 hundredths, printed as 605.50.
  EXPECT_EQ(task_lines(), (std::vector<std::string>{"EDIT|REPORT.TXT|3|605.50", "CALC||2|150.00",
                                                    "EDIT|REPORT.TX|1|1.00", "EDIT||1|2.00",
                                                    "EDITOR|REPORT.TXT|1|3.00"}));

  // Arguments play no part here, so all five spellings of EDIT meet in one entry, while EDITOR
  // stays apart.
  for (const char* name : {"EDIT", "CALC", "edit", "Edit", "EDIT", "EDIT", "EDITOR", "calc"}) {
    set_run(name, "ignored", 100);
    programs_.add_run(run_);
  }
  EXPECT_EQ(program_lines(programs_),
            (std::vector<std::string>{"EDIT|5|5.00", "CALC|2|2.00", "EDITOR|1|1.00"}));
}

TEST_F(tables, compare_tasks_orders_by_name_then_whole_argument_string) {
  task_entry calc{const_cast<char*>("CALC"), const_cast<char*>(""), 1, {}, {}};
  task_entry edit_empty{const_cast<char*>("edit"), const_cast<char*>(""), 1, {}, {}};
  task_entry edit_long{const_cast<char*>("EDIT"), const_cast<char*>("abcdefghijK"), 1, {}, {}};
  task_entry edit_short{const_cast<char*>("Edit"), const_cast<char*>("abcdefghi"), 1, {}, {}};
  task_entry a_b{const_cast<char*>("A_B"), const_cast<char*>("z"), 1, {}, {}};
  task_entry aab{const_cast<char*>("aab"), const_cast<char*>("a"), 1, {}, {}};
  // The name decides before the arguments: A_B comes first although its argument "z" is after "a".
  const std::vector<const task_entry*> ascending = {&a_b,        &aab,        &calc,
                                                    &edit_empty, &edit_short, &edit_long};
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      // Every pair is compared both ways and each entry with itself, where 0 is expected.
      const int expected = (i > j) - (i < j);
      EXPECT_EQ(sign(compare_tasks(*ascending[i], *ascending[j])), expected) << i << " " << j;
    }
  }
  program_entry upper{const_cast<char*>("AAB"), 1, {}, {}};
  program_entry underscore{const_cast<char*>("a_b"), 1, {}, {}};
  EXPECT_LT(compare_programs(underscore, upper), 0);
  EXPECT_GT(compare_programs(upper, underscore), 0);
}

TEST_F(tables, the_task_table_holds_8192_entries_and_the_next_new_task_is_out_of_memory) {
  char arguments[16];
  for (int i = 0; i < task_table_size; ++i) {
    // Five digits lie within the ten argument characters that tell tasks apart, so every number
    // makes a new entry, at the index equal to the number.
    std::snprintf(arguments, sizeof arguments, "%05d", i);
    set_run("prog", arguments, 100);
    tasks_.add_run(run_);
  }
  ASSERT_EQ(tasks_.size(), task_table_size);

  set_run("PROG", "08191", 200);  // an existing task still counts at the limit
  tasks_.add_run(run_);
  EXPECT_EQ(tasks_[8191].run_count, 2u);

  set_run("prog", "08192", 100);
  expect_out_of_memory([&] { tasks_.add_run(run_); });
  // The refused run must not have changed the size.
  EXPECT_EQ(tasks_.size(), task_table_size);

  tasks_.clear();
  EXPECT_EQ(tasks_.size(), 0);
  // run_ still holds the task that was refused when the table was full.
  tasks_.add_run(run_);  // the index went with the entries: the same task is new again
  EXPECT_EQ(task_lines(), (std::vector<std::string>{"prog|08192|1|1.00"}));
}

TEST_F(tables, the_program_table_holds_4096_entries_and_the_next_new_program_is_out_of_memory) {
  char name[16];
  for (int i = 0; i < program_table_size; ++i) {
    std::snprintf(name, sizeof name, "p%04d", i);
    set_run(name, "", 100);
    programs_.add_run(run_);
  }
  ASSERT_EQ(programs_.size(), program_table_size);

  set_run("P0000", "x", 100);
  programs_.add_run(run_);
  EXPECT_EQ(programs_[0].run_count, 2u);

  set_run("p4096", "", 100);
  expect_out_of_memory([&] { programs_.add_run(run_); });
  // A lookup of a missing name inserts it, so it fails on a full table just as adding does.
  expect_out_of_memory([&] { find_entry("zzz"); });
  EXPECT_EQ(programs_.size(), program_table_size);
  // The form that gives up instead: false for the new program, and it still counts an
  // existing one.
  EXPECT_FALSE(programs_.try_add_run(run_));
  EXPECT_EQ(programs_.size(), program_table_size);
  set_run("P0001", "", 100);
  EXPECT_TRUE(programs_.try_add_run(run_));
  EXPECT_EQ(programs_[1].run_count, 2u);
  // Names of held programs are still found in a full table; only an insertion fails.
  EXPECT_EQ(find_entry("p4095"), 4095);
}

TEST_F(tables, find_entry_finds_every_name_and_inserts_a_missing_one_in_order) {
  // The names are added in folded order because no sort is called here, and find_entry can only
  // insert in order among entries that are in order.
  for (const char* name : {"A_B", "AAB", "calc", "EDIT", "wc"}) {
    set_run(name, "", 1000);
    programs_.add_run(run_);
  }
  EXPECT_EQ(find_entry("a_b"), 0);
  EXPECT_EQ(find_entry("aab"), 1);
  EXPECT_EQ(find_entry("CALC"), 2);
  EXPECT_EQ(find_entry("edit"), 3);
  EXPECT_EQ(find_entry("WC"), 4);

  // Date goes in before EDIT, zip after the six entries then held, and "@" before them all, which
  // moves every later entry up by one.
  EXPECT_EQ(find_entry("Date"), 3);
  EXPECT_EQ(find_entry("zip"), 6);
  EXPECT_EQ(find_entry("@"), 0);
  EXPECT_EQ(program_lines(programs_),
            (std::vector<std::string>{"@|0|0.00", "A_B|1|10.00", "AAB|1|10.00", "calc|1|10.00",
                                      "Date|0|0.00", "EDIT|1|10.00", "wc|1|10.00", "zip|0|0.00"}));
  // Found at 4 rather than 3 because "@" was inserted in front, and found without a second entry
  // being made.
  EXPECT_EQ(find_entry("date"), 4);
  set_run("ZIP", "x", 100);
  EXPECT_EQ(programs_.find_entry(run_), 7);  // a run's name is found as the name alone

  // Adding after an insertion finds the entries at their new places.
  set_run("edit", "", 100);
  programs_.add_run(run_);
  set_run("DATE", "", 200);
  programs_.add_run(run_);
  EXPECT_EQ(programs_[5].run_count, 2u);
  // The lookup made this entry with no runs and no time, so its time is that of the one run added
  // since.
  EXPECT_EQ(programs_[4].active_time, hundredths{200});
  EXPECT_EQ(programs_.size(), 8);

  // Counts and times go back to zero, but names and places stay, unlike clear, which empties the
  // table.
  programs_.clear_usage();
  EXPECT_EQ(program_lines(programs_),
            (std::vector<std::string>{"@|0|0.00", "A_B|0|0.00", "AAB|0|0.00", "calc|0|0.00",
                                      "Date|0|0.00", "EDIT|0|0.00", "wc|0|0.00", "zip|0|0.00"}));
}

TEST_F(tables, find_entry_in_an_empty_table_makes_the_first_entry) {
  EXPECT_EQ(find_entry("edit"), 0);
  EXPECT_EQ(program_lines(programs_), (std::vector<std::string>{"edit|0|0.00"}));
}

// The longest fields a run keeps are copied whole into new entries, and a longer argument
// string as the reader cut it.
TEST_F(tables, entries_keep_the_longest_name_and_argument_string_whole) {
  const std::string name = "ABCDEFGHIJKLMNO";
  const std::string arguments = std::string(120, 'a') + "bcdefgh";
  // The arguments are 120 + 7 + 3 = 130 characters long, of which the first 127 are expected in
  // the entry.
  set_run(name.c_str(), (arguments + "ijk").c_str(), 100);
  tasks_.add_run(run_);
  programs_.add_run(run_);
  // The arguments agree with the entry's in their first ten characters once folded, so this run
  // joins it: 100 + 200 hundredths make 3.00 seconds.
  set_run("abcdefghijklmno", (std::string(10, 'A') + "x").c_str(), 200);
  tasks_.add_run(run_);
  programs_.add_run(run_);
  EXPECT_EQ(task_lines(), (std::vector<std::string>{name + "|" + arguments + "|2|3.00"}));
  EXPECT_EQ(program_lines(programs_), (std::vector<std::string>{name + "|2|3.00"}));
  EXPECT_EQ(find_entry("abcdefghijklmno"), 0);
}

TEST_F(tables, find_held_gives_the_sorted_position_of_a_held_name_and_minus_one_otherwise) {
  for (const char* name : {"wc", "EDIT", "A_B", "calc", "AAB"}) {
    set_run(name, "", 1000);
    programs_.add_run(run_);
  }
  // The names went in unsorted. Sorting comes before the lookups are prepared, since the positions
  // expected below are those of the sorted table.
  programs_.sort();
  programs_.prepare_lookups();
  struct held_case {
    const char* name;
    int position;
  };
  // A shorter or longer name is not a match: "edi" and "editor" both miss EDIT.
  const held_case cases[] = {{"a_b", 0}, {"aab", 1},   {"CALC", 2}, {"edit", 3},
                             {"WC", 4},  {"date", -1}, {"edi", -1}, {"editor", -1}};
  for (const held_case& c : cases) {
    set_run(c.name, "any", 100);
    EXPECT_EQ(programs_.find_held(run_), c.position) << c.name;
  }
  // The misses inserted nothing, unlike those of find_entry.
  EXPECT_EQ(program_lines(programs_),
            (std::vector<std::string>{"A_B|1|10.00", "AAB|1|10.00", "calc|1|10.00", "EDIT|1|10.00",
                                      "wc|1|10.00"}));
}

TEST_F(tables, clear_leaves_empty_tables) {
  // Clearing a table that has held nothing must work too.
  tasks_.clear();
  programs_.clear();
  EXPECT_EQ(tasks_.size(), 0);
  EXPECT_EQ(programs_.size(), 0);
  set_run("EDIT", "a", 100);
  tasks_.add_run(run_);
  programs_.add_run(run_);
  tasks_.clear();
  programs_.clear();
  EXPECT_EQ(tasks_.size(), 0);
  EXPECT_EQ(programs_.size(), 0);
}

}  // namespace
