#include "common/run_facts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

run_facts ended(std::uint32_t status, std::int64_t user, std::int64_t sys, std::uint64_t rss) {
  run_facts facts;
  facts.exit_status = status;
  facts.user_hundredths = user;
  facts.system_hundredths = sys;
  facts.max_rss_kib = rss;
  return facts;
}

TEST(run_facts, fields_are_written_in_their_order_with_the_seconds_as_hundredths) {
  EXPECT_EQ(format_run_facts_field(ended(0, 1, 0, 1724)),
            " {[exit=0 user=0.01 sys=0.00 rss=1724]}");
  run_facts killed = ended(0, 12345, 7, 65600);
  killed.exit_status.reset();
  killed.signal = 15;
  EXPECT_EQ(format_run_facts_field(killed), " {[signal=15 user=123.45 sys=0.07 rss=65600]}");
  EXPECT_EQ(format_run_facts_field(ended(4294967295u, 0, 0, 0)),
            " {[exit=4294967295 user=0.00 sys=0.00 rss=0]}");
}

TEST(run_facts, a_written_field_is_found_again_at_the_end_of_its_record) {
  const std::string head = "126 12 14 09:02:11.40 126 12 14 09:02:52.87 | 41.47 {[make]} {[";
  for (const run_facts& facts : {ended(0, 1, 0, 1724), ended(3, 99999, 12, 1)}) {
    const std::string record = head + "-j8]}" + format_run_facts_field(facts);
    const auto found = find_run_facts(record, head.size());
    ASSERT_TRUE(found.has_value()) << record;
    EXPECT_EQ(found->facts, facts);
    EXPECT_EQ(record.substr(found->field_begin, 3), " {[");
    EXPECT_EQ(found->field_begin, head.size() + 5);
  }
}

TEST(run_facts, records_without_a_sound_field_have_none) {
  const std::string head = "126 12 14 09:02:11.40 126 12 14 09:02:52.87 | 41.47 {[make]} {[";
  struct case_row {
    const char* tail;
    bool found;
  } const rows[] = {
      {"-j8]}", false},                                  // a classic record
      {"]}", false},                                     // no arguments
      {"exit=0]}", false},                               // the argument field itself
      {"a]} {[exit=0]}", true},                          // one fact alone
      {"a]} {[exit=0 future=yes]}", true},               // a key not known is passed over
      {"a]} {[exit=0 exit=1]}", false},                  // a key twice
      {"a]} {[exit=0 signal=9]}", false},                // both endings
      {"a]} {[exit=x]}", false},                         // a value out of form
      {"a]} {[user=1.5]}", false},                       // one digit of hundredths
      {"a]} {[exit=-1]}", false},                        // a sign
      {"a]} {[exit=0  user=0.00]}", false},              // two blanks
      {"a]} {[]}", false},                               // empty
      {"a]} {[exit=0]} ", false},                        // not at the end
      {"]} {[exit=0 user=0.00 sys=0.00 rss=1]}", true},  // empty arguments, then facts
      {"x]} {[exit=1]}]} {[exit=0 user=0.01]}", true},   // the last field is the one
  };
  for (const case_row& row : rows) {
    EXPECT_EQ(find_run_facts(head + row.tail, head.size()).has_value(), row.found) << row.tail;
  }
  const auto last = find_run_facts(head + rows[14].tail, head.size());
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->facts.exit_status, 0u);
  EXPECT_EQ(last->facts.user_hundredths, 1);
}

TEST(run_facts, failures_are_a_status_other_than_zero_or_a_signal) {
  run_facts facts;
  EXPECT_FALSE(facts.failed());
  facts.exit_status = 0;
  EXPECT_FALSE(facts.failed());
  facts.exit_status = 2;
  EXPECT_TRUE(facts.failed());
  facts.exit_status.reset();
  facts.signal = 2;
  EXPECT_TRUE(facts.failed());
}

}  // namespace
