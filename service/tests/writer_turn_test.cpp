// Writers take their turns in the order they asked for them.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "db.h"

namespace {

using namespace std::chrono_literals;

TEST(WriterTurn, WaitingWritersAreServedFirstComeFirstServed) {
  standin::WriterTurn turn;
  ASSERT_TRUE(turn.take(24h));
  std::mutex order_mutex;
  std::vector<int> order;
  std::vector<std::thread> writers;
  for (int i = 0; i < 8; ++i) {
    writers.emplace_back([&, i] {
      ASSERT_TRUE(turn.take(24h));
      {
        std::lock_guard lock(order_mutex);
        order.push_back(i);
      }
      turn.give_back();
    });
    while (turn.waiting() < static_cast<size_t>(i + 1)) std::this_thread::yield();  // in line before the next comes
  }
  turn.give_back();
  for (auto& w : writers) w.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(WriterTurn, AWriterThatGivesUpLeavesTheLineToTheOneBehind) {
  standin::WriterTurn turn;
  ASSERT_TRUE(turn.take(24h));
  EXPECT_FALSE(turn.take(1ms));  // gives up while the turn is held
  std::thread behind([&] {
    EXPECT_TRUE(turn.take(24h));
    turn.give_back();
  });
  while (turn.waiting() < 1) std::this_thread::yield();
  turn.give_back();
  behind.join();
  EXPECT_EQ(turn.waiting(), 0u);
}

}  // namespace
