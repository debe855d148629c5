#include "reporter/output/record_spool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct numbered {
  std::uint64_t number;
  std::uint32_t check;
};

numbered record_number(std::uint64_t n) { return {n, static_cast<std::uint32_t>(n * 2654435761u)}; }

// Many records, far more than stay in memory, come back in their order, each once.
TEST(record_spool, records_put_away_come_back_in_their_order) {
  for (const std::uint64_t count : {0ull, 1ull, 4095ull, 4096ull, 300001ull}) {
    record_spool<numbered> spool;
    for (std::uint64_t n = 0; n < count; ++n) spool.put(record_number(n));
    std::uint64_t next = 0;
    bool in_order = true;
    spool.take_all([&](const numbered& r) {
      in_order = in_order && r.number == next && r.check == record_number(next).check;
      ++next;
    });
    EXPECT_TRUE(in_order) << count;
    EXPECT_EQ(next, count);
    // Taken, the spool is empty and serves again.
    spool.put(record_number(7));
    std::vector<std::uint64_t> again;
    spool.take_all([&](const numbered& r) { again.push_back(r.number); });
    EXPECT_EQ(again, std::vector<std::uint64_t>{7});
  }
}

// A queue that holds many records at once, taken as others come, in bursts and steadily,
// keeps them first in first out through its files.
TEST(record_queue, holds_its_records_first_in_first_out) {
  struct pattern {
    const char* name;
    std::uint64_t held;   // records pushed before the first pop
    std::uint64_t burst;  // records pushed, then as many popped, after that
    std::uint64_t total;
  };
  for (const pattern p :
       {pattern{"small", 10, 3, 1000}, pattern{"steady", 250000, 1, 600000},
        pattern{"bursts", 200000, 70000, 900000}, pattern{"all then none", 500000, 0, 500000}}) {
    SCOPED_TRACE(p.name);
    record_queue<numbered> queue;
    EXPECT_TRUE(queue.empty());
    std::uint64_t pushed = 0;
    std::uint64_t popped = 0;
    bool in_order = true;
    auto pop = [&] {
      const numbered r = queue.pop();
      in_order = in_order && r.number == popped && r.check == record_number(popped).check;
      ++popped;
    };
    while (pushed < p.held) queue.push(record_number(pushed++));
    while (pushed < p.total && p.burst != 0) {
      for (std::uint64_t i = 0; i < p.burst && pushed < p.total; ++i) {
        queue.push(record_number(pushed++));
      }
      for (std::uint64_t i = 0; i < p.burst; ++i) pop();
    }
    while (!queue.empty()) pop();
    EXPECT_TRUE(in_order);
    EXPECT_EQ(popped, pushed);
  }
}

}  // namespace
