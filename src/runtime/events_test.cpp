/*
 * Tests that an event stays listened to until its last id is removed or its window is forgotten,
 * that ids keep growing, and which event names pass.
 */
#include "runtime/events.h"

#include <gtest/gtest.h>

using orvane::runtime::EventHub;
using orvane::runtime::valid_event_name;

TEST(Events, ListenersPerWindowUntilTheLastIsRemovedOrThePageGoes) {
  EventHub hub;
  const auto a = hub.listen("main", "focus-sync");
  const auto b = hub.listen("main", "focus-sync");
  hub.listen("focus-card", "focus-card:ready");
  EXPECT_NE(a, b);
  EXPECT_TRUE(hub.listens("main", "focus-sync"));
  EXPECT_FALSE(hub.listens("focus-card", "focus-sync"));

  hub.unlisten("main", "focus-sync", a);
  EXPECT_TRUE(hub.listens("main", "focus-sync"));
  // 999 was never handed out; b still listens afterwards.
  hub.unlisten("main", "focus-sync", 999);  // unknown ids change nothing
  hub.unlisten("main", "focus-sync", b);
  EXPECT_FALSE(hub.listens("main", "focus-sync"));

  hub.listen("main", "update-progress");
  hub.forget("main");  // reload or close
  EXPECT_FALSE(hub.listens("main", "update-progress"));
  EXPECT_TRUE(hub.listens("focus-card", "focus-card:ready"));
  // With ids 1 to 4 already given, this listen gets 5, greater than b's 2.
  EXPECT_GT(hub.listen("main", "update-progress"), b) << "ids are never reused";
}

TEST(Events, Names) {
  for (const char* good : {"update-progress", "focus-card:ready", "a/b_c", "x1"}) EXPECT_TRUE(valid_event_name(good));
  // The empty name fails on its own check, before any character is tested.
  for (const char* bad : {"", "with space", "semi;colon", "quote\"", "中文"}) EXPECT_FALSE(valid_event_name(bad));
}
