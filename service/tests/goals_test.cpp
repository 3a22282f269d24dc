// Goals: the tree (cycle refusal, sub-goals promoted on delete), bodies by
// type, computed progress, and links resolved from the linked records.
#include "contract.h"

namespace standin_test {
namespace {

class Goals : public ContractTest {
 protected:
  // Posts a goal, expects 201 and returns its id as the string the service answers.
  std::string create_goal(const json& body) {
    const Answer a = user->post("/goals", body);
    EXPECT_EQ(a.status, 201) << a.text;
    return a.body["id"].get<std::string>();
  }
  // A rollup body with every optional member null; parent may be an id string or null for a root.
  std::string rollup(const std::string& title, const json& parent = nullptr) {
    return create_goal(
        {{"title", title}, {"note", nullptr}, {"goal_type", "rollup"}, {"color", nullptr}, {"parent_id", parent}});
  }
  json goal(const std::string& id) {
    const Answer a = user->get("/goals/" + id);
    EXPECT_EQ(a.status, 200) << a.text;
    return a.body;
  }
  // The number of goals in the list.
  size_t goal_count() { return user->get("/goals").body["items"].size(); }
};

TEST_F(Goals, ParentChangeRefusesSelfUnknownAndCycles) {
  const std::string a = rollup("A"), b = rollup("B", a), c = rollup("C", b);
  struct Case {
    std::string goal;
    json parent;
    int status;
  };
  // Cases run in order against the same three goals; the refused ones must leave A → B → C
  // unchanged for the two legal moves that follow.
  const std::vector<Case> cases = {
      {a, a, 422},        // itself
      {a, c, 422},        // below itself: A -> B -> C -> A
      {a, b, 422},        // its own child
      {b, "99999", 404},  // unknown
      {c, a, 200},        // a legal move up
      {c, nullptr, 200},  // to the root
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.goal + " under " + k.parent.dump());
    const Answer r = user->patch("/goals/" + k.goal + "/parent", {{"parent_id", k.parent}});
    EXPECT_EQ(r.status, k.status) << r.text;
    if (k.status != 200) {
      // Each refusal carries a non-empty detail.
      EXPECT_TRUE(r.body["detail"].is_string() && !r.body["detail"].get<std::string>().empty());
    }
  }
  EXPECT_EQ(goal(a)["parent_id"], nullptr);
  EXPECT_EQ(goal(b)["parent_id"], a);
  // C was moved under A and then to the root, so it ends with no parent.
  EXPECT_EQ(goal(c)["parent_id"], nullptr);
  // The full update refuses a cycle too.
  const Answer r =
      user->patch("/goals/" + a,
                  {{"title", "A"}, {"note", nullptr}, {"goal_type", "rollup"}, {"color", nullptr}, {"parent_id", b}});
  // A full update naming B as A's parent is refused like the parent route.
  EXPECT_EQ(r.status, 422) << r.text;
  EXPECT_EQ(goal(a)["parent_id"], nullptr);
}

TEST_F(Goals, AnotherUsersGoalIsNoParent) {
  const std::string foreign = admin->post("/goals", {{"title", "X"}, {"goal_type", "rollup"}}).body["id"];
  const std::string mine = rollup("Mine");
  // Another user's goal is answered as unknown (404), both as a parent and on its own.
  EXPECT_EQ(user->patch("/goals/" + mine + "/parent", {{"parent_id", foreign}}).status, 404);
  EXPECT_EQ(user->get("/goals/" + foreign).status, 404);
}

TEST_F(Goals, DeletingAGoalPromotesItsSubGoalsToRoots) {
  // A is the root, B its child, and C1 and C2 are B's children.
  const std::string a = rollup("A"), b = rollup("B", a), c1 = rollup("C1", b), c2 = rollup("C2", b);
  EXPECT_EQ(goal(b)["child_count"], 2);
  EXPECT_EQ(user->del("/goals/" + b).status, 204);
  EXPECT_EQ(user->get("/goals/" + b).status, 404);
  // The sub-goals survive as roots instead of taking B's parent.
  EXPECT_EQ(goal(c1)["parent_id"], nullptr);
  EXPECT_EQ(goal(c2)["parent_id"], nullptr);
  EXPECT_EQ(goal(a)["child_count"], 0);
  const Answer list = user->get("/goals");
  // A, C1 and C2 remain.
  EXPECT_EQ(list.body["total_count"], 3);
  // The list reports the local day the service's clock gives.
  EXPECT_EQ(list.body["today"], "2025-03-12");
}

TEST_F(Goals, BodiesAreCheckedByType) {
  const json base = {{"title", "读书"}, {"note", nullptr}, {"color", nullptr}, {"parent_id", nullptr}};
  // Copies the base body and lays the case's members over it.
  auto with = [&](json extra) {
    json b = base;
    b.update(extra);
    return b;
  };
  // Titles blank or over 100 characters, an unknown type, a color such as "red", a non-numeric
  // parent, a cumulative goal without unit or with target 0, a day that does not exist, an unknown
  // direction, a negative metric target, a milestone without deadline and a non-boolean lunar flag
  // are each refused on the field named.
  const std::vector<std::pair<json, std::string>> invalid_bodies = {
      {with({{"goal_type", "rollup"}, {"title", "  "}}), "title"},
      {with({{"goal_type", "rollup"}, {"title", std::string(101, 'x')}}), "title"},
      {with({{"goal_type", "someday"}}), "goal_type"},
      {with({{"goal_type", "rollup"}, {"color", "red"}}), "color"},
      {with({{"goal_type", "rollup"}, {"parent_id", "abc"}}), "parent_id"},
      {with({{"goal_type", "cumulative"}, {"target_value", 10}, {"start_date", nullptr}}), "unit"},
      {with({{"goal_type", "cumulative"}, {"unit", "km"}, {"target_value", 0}}), "target_value"},
      {with({{"goal_type", "cumulative"}, {"unit", "km"}, {"target_value", 5}, {"start_date", "2025-02-30"}}),
       "start_date"},
      {with({{"goal_type", "metric"}, {"unit", "kg"}, {"target_value", 60}, {"direction", "sideways"}}), "direction"},
      {with({{"goal_type", "metric"}, {"unit", "kg"}, {"target_value", -1}, {"direction", "down"}}), "target_value"},
      {with({{"goal_type", "milestone"}, {"deadline_is_lunar", false}}), "deadline"},
      {with({{"goal_type", "milestone"}, {"deadline", "2025-04-01"}, {"deadline_is_lunar", "yes"}}),
       "deadline_is_lunar"},
  };
  for (const auto& [body, field] : invalid_bodies) {
    SCOPED_TRACE(body.dump());
    expect_invalid(user->post("/goals", body), field);
  }
  // None of the refused bodies was stored.
  EXPECT_EQ(goal_count(), 0u);

  // Members of other types are not kept.
  const std::string id = create_goal(with({{"goal_type", "metric"},
                                           {"unit", "kg"},
                                           {"target_value", 60.5},
                                           {"direction", "down"},
                                           {"deadline", "2025-04-01"}}));
  const json g = goal(id);
  EXPECT_EQ(g["target_value"], 60.5);
  // A metric goal does not keep a deadline, although one was sent.
  EXPECT_EQ(g["deadline"], nullptr);
  ASSERT_EQ(user->patch("/goals/" + id, with({{"goal_type", "rollup"}})).status, 200);
  // Changing the type to rollup drops the metric's unit and direction.
  EXPECT_EQ(goal(id)["unit"], nullptr);
  EXPECT_EQ(goal(id)["direction"], nullptr);
}

TEST_F(Goals, RollupAndMilestoneProgress) {
  const std::string root = rollup("Root");
  auto milestone = [&](const std::string& deadline) {
    return create_goal({{"title", "M " + deadline},
                        {"note", nullptr},
                        {"goal_type", "milestone"},
                        {"color", nullptr},
                        {"parent_id", root},
                        {"deadline", deadline},
                        {"deadline_is_lunar", false}});
  };
  // One milestone before the default day, one on it and one after, all under the root.
  const std::string past = milestone("2025-03-01"), today = milestone("2025-03-12"), later = milestone("2025-03-22");
  // A deadline already passed counts as achieved.
  EXPECT_EQ(goal(past)["status"], "achieved");
  EXPECT_EQ(goal(today)["progress"]["display"], "就是今天");
  const json pending = goal(later);
  EXPECT_EQ(pending["status"], "active");
  // 2025-03-22 is 10 days after 2025-03-12.
  EXPECT_EQ(pending["progress"]["display"], "还有 10 天");
  EXPECT_EQ(pending["progress"]["ratio"], 0.0);  // created today

  json r = goal(root);
  EXPECT_EQ(r["child_count"], 3);
  // The past and today's milestones count; the later one does not yet.
  EXPECT_EQ(r["children_achieved"], 2);
  EXPECT_EQ(r["progress"]["display"], "2/3");
  // A rollup stays active until every child is achieved.
  EXPECT_EQ(r["status"], "active");
  // On the 22nd the third milestone is due too.
  set_clock("2025-03-22T04:00:00Z");
  r = goal(root);
  EXPECT_EQ(r["children_achieved"], 3);
  EXPECT_EQ(r["status"], "achieved");
  // With 3 of 3 achieved the ratio is 1.0 and the rollup is achieved.
  EXPECT_EQ(r["progress"], json({{"ratio", 1.0}, {"display", "3/3"}, {"achieved", true}}));
  // A rollup with no children is not achieved.
  EXPECT_EQ(goal(rollup("Empty"))["progress"]["achieved"], false);
}

TEST_F(Goals, LunarMilestoneIsAchievedOnEachLunarAnniversary) {
  // 2000-01-26 is the 20th day of the 12th lunar month; in lunar 2024 that is 2025-01-19.
  const std::string id = create_goal({{"title", "生日"},
                                      {"note", nullptr},
                                      {"goal_type", "milestone"},
                                      {"color", nullptr},
                                      {"parent_id", nullptr},
                                      {"deadline", "2000-01-26"},
                                      {"deadline_is_lunar", true}});
  struct Case {
    std::string day, display;
    bool achieved;
  };
  // Nine days before the lunar date, the day itself, and the day after, which counts 383 days to
  // the next lunar year's date rather than 365 to the same solar day.
  const std::vector<Case> cases = {
      {"2025-01-10", "还有 9 天", false}, {"2025-01-19", "就是今天", true}, {"2025-01-20", "还有 383 天", false}};
  for (const Case& c : cases) {
    // Each case runs under the day handed to on_day.
    SCOPED_TRACE(c.day);
    on_day(c.day, [&] {
      const json g = goal(id);
      EXPECT_EQ(g["progress"]["display"], c.display);
      EXPECT_EQ(g["status"], c.achieved ? "achieved" : "active");
    });
  }
}

TEST_F(Goals, CumulativeSumsContributingHabitsSinceStartAndMetricTakesTheLatestValue) {
  auto habit = [&](const std::string& name, const std::string& unit) {
    return create_habit({{"frequency_type", "daily"},
                         {"target_count", 1},
                         {"unit", unit},
                         {"days_of_week", nullptr},
                         {"interval_days", nullptr},
                         {"effective_from", "2025-03-01"}},
                        name, "fitness");
  };
  // Two distance habits and one weight habit, all in effect from 2025-03-01.
  const std::string run = habit("跑步", "km"), walk = habit("散步", "km"), scale = habit("称体重", "kg");
  // The run of 100 on the 9th falls before the goal's start day of the 10th.
  const std::vector<std::tuple<std::string, std::string, double>> check_ins = {
      {"2025-03-09", run, 100},  // before the start day
      {"2025-03-10", run, 5},   {"2025-03-10", walk, 7},  {"2025-03-10", scale, 72.5},
      {"2025-03-11", run, 6.5}, {"2025-03-11", scale, 71}};
  for (const auto& [day, id, value] : check_ins) check_in_on(day, id, value);
  const std::string distance = create_goal({{"title", "跑 20 km"},
                                            {"note", nullptr},
                                            {"goal_type", "cumulative"},
                                            {"color", nullptr},
                                            {"parent_id", nullptr},
                                            {"unit", "km"},
                                            {"target_value", 20},
                                            {"start_date", "2025-03-10"}});
  ASSERT_EQ(user->post("/goals/" + distance + "/links",
                       {{"entity_kind", "habit"}, {"entity_id", run}, {"role", "contributes"}})
                .status,
            201);
  // The walk is linked as related, so its 7 km must not count.
  ASSERT_EQ(
      user->post("/goals/" + distance + "/links", {{"entity_kind", "habit"}, {"entity_id", walk}, {"role", "related"}})
          .status,
      201);
  const json progress = goal(distance)["progress"];
  EXPECT_EQ(progress["display"], "11.5/20 km");  // 5 + 6.5: not the related walk, not before the start
  // 11.5 / 20 is 0.575.
  EXPECT_DOUBLE_EQ(progress["ratio"].get<double>(), 11.5 / 20);

  const std::string weight = create_goal({{"title", "体重"},
                                          {"note", nullptr},
                                          {"goal_type", "metric"},
                                          {"color", nullptr},
                                          {"parent_id", nullptr},
                                          {"unit", "kg"},
                                          {"target_value", 71},
                                          {"direction", "down"}});
  // Without a linked habit there is no value yet, shown as a dash.
  EXPECT_EQ(goal(weight)["progress"]["display"], "—/71 kg");
  // A link sent without a role still feeds the metric.
  ASSERT_EQ(user->post("/goals/" + weight + "/links", {{"entity_kind", "habit"}, {"entity_id", scale}}).status, 201);
  const json w = goal(weight);
  // The latest value, 71 on the 11th, replaces the 72.5 of the 10th; at 71 against a downward
  // target of 71 the goal is achieved.
  EXPECT_EQ(w["progress"]["display"], "71/71 kg");
  EXPECT_EQ(w["status"], "achieved");
}

TEST_F(Goals, LinksResolveTheirRecordsAndTurnMissingWhenTheRecordGoes) {
  const std::string g = rollup("G");
  const Answer plan = user->post("/plans", {{"title", "写提纲"},
                                            {"note", nullptr},
                                            {"plan_date", "2025-03-14"},
                                            {"importance", 2},
                                            {"urgency", 2},
                                            {"color", nullptr}});
  ASSERT_EQ(plan.status, 201) << plan.text;
  const std::string plan_id = plan.body["id"];
  const Answer countdown = user->post("/countdowns", {{"title", "答辩"},
                                                      {"icon", "🎓"},
                                                      {"color", nullptr},
                                                      {"note", nullptr},
                                                      {"target_date", "2025-06-01"},
                                                      {"repeat_yearly", false},
                                                      {"lunar", false},
                                                      {"remind_days", 7}});
  ASSERT_EQ(countdown.status, 201) << countdown.text;
  const std::string countdown_id = countdown.body["id"];

  // A plan link resolves the plan's title, done flag and date.
  const Answer plan_link = user->post("/goals/" + g + "/links", {{"entity_kind", "plan"}, {"entity_id", plan_id}});
  ASSERT_EQ(plan_link.status, 201) << plan_link.text;
  EXPECT_EQ(plan_link.body["title"], "写提纲");
  EXPECT_EQ(plan_link.body["entity_id"], plan_id);
  EXPECT_EQ(plan_link.body["entity_done"], false);
  EXPECT_EQ(plan_link.body["entity_date"], "2025-03-14");
  EXPECT_EQ(plan_link.body["missing"], false);
  const Answer cd_link =
      user->post("/goals/" + g + "/links",
                 {{"entity_kind", "countdown"}, {"entity_id", std::stoll(countdown_id)}, {"role", "related"}});
  ASSERT_EQ(cd_link.status, 201) << cd_link.text;
  // A countdown link also resolves the countdown's icon.
  EXPECT_EQ(cd_link.body["icon"], "🎓");

  // The same record twice, an unknown record, a bad kind or role.
  EXPECT_EQ(user->post("/goals/" + g + "/links", {{"entity_kind", "plan"}, {"entity_id", plan_id}}).status, 409);
  EXPECT_EQ(user->post("/goals/" + g + "/links", {{"entity_kind", "note"}, {"entity_id", "424242"}}).status, 404);
  expect_invalid(user->post("/goals/" + g + "/links", {{"entity_kind", "wish"}, {"entity_id", plan_id}}),
                 "entity_kind");
  // A link without entity_id is refused on that field.
  expect_invalid(user->post("/goals/" + g + "/links", {{"entity_kind", "plan"}}), "entity_id");
  expect_invalid(user->post("/goals/" + g + "/links",
                            {{"entity_kind", "countdown"}, {"entity_id", countdown_id}, {"role", "boss"}}),
                 "role");

  ASSERT_EQ(user->patch("/plans/" + plan_id, {{"done", true}}).status, 200);
  ASSERT_EQ(user->del("/countdowns/" + countdown_id).status, 204);
  // Links are read again after the plan was marked done and the countdown deleted.
  const json links = goal(g)["links"];
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0]["entity_done"], true);
  // The deleted countdown's link stays listed, marked missing, with an empty title.
  EXPECT_EQ(links[1]["missing"], true);
  EXPECT_EQ(links[1]["title"], "");

  EXPECT_EQ(user->del("/goals/" + g + "/links/" + links[1]["id"].get<std::string>()).status, 204);
  // The link is gone, so a second delete finds nothing (404).
  EXPECT_EQ(user->del("/goals/" + g + "/links/" + links[1]["id"].get<std::string>()).status, 404);
  EXPECT_EQ(goal(g)["links"].size(), 1u);
}

}  // namespace
}  // namespace standin_test
