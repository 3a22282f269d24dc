// Travel routes: importing share links (known fixtures expand into full
// routes, anything else is refused), listing newest first, editing, deleting.
#include "contract.h"

namespace standin_test {
namespace {

class TravelRoutes : public ContractTest {
 protected:
  // Always sends the description as null. The name is null unless a caller gives one.
  Answer import(const json& url, const json& name = nullptr) {
    return user->post("/routes/import", {{"share_url", url}, {"name", name}, {"description", nullptr}});
  }
};

// Share links for which the service holds a stored route; any other link is refused.
const char* const kWalk = "https://surl.amap.com/2wXhLakeWalk";
const char* const kRide = "https://surl.amap.com/5kQoParkRide";

TEST_F(TravelRoutes, AKnownShareLinkExpandsIntoAFullRoute) {
  const Answer a = import(kWalk);
  ASSERT_EQ(a.status, 201) << a.text;
  const json& r = a.body;
  // With no name given, the route is named after its start and end points.
  EXPECT_EQ(r["name"], "断桥残雪 → 雷峰塔");  // named after its ends when left blank
  EXPECT_EQ(r["mode"], "walk");
  EXPECT_EQ(r["share_url"], kWalk);
  EXPECT_EQ(r["description"], nullptr);
  // The creation time comes from the fixed clock, written with milliseconds and a Z.
  EXPECT_EQ(r["created_at"], "2025-03-12T04:00:00.000Z");
  EXPECT_GT(r["distance_m"].get<double>(), 1000);
  EXPECT_GT(r["duration_s"].get<double>(), 0);
  ASSERT_GT(r["polyline"].size(), 20u);
  // Polyline points are [lng, lat] pairs. The first must equal the start keypoint and the last the
  // end keypoint.
  EXPECT_EQ(r["polyline"][0], json({r["keypoints"]["start"]["lng"], r["keypoints"]["start"]["lat"]}));
  EXPECT_EQ(r["polyline"].back(), json({r["keypoints"]["end"]["lng"], r["keypoints"]["end"]["lat"]}));
  EXPECT_EQ(r["keypoints"]["vias"].size(), 2u);
  EXPECT_EQ(user->get("/routes/" + r["id"].get<std::string>()).body, r);
  EXPECT_EQ(admin->get("/routes/" + r["id"].get<std::string>()).status, 404);  // someone else's

  // Scheme and host case, a trailing slash and a query do not matter.
  EXPECT_EQ(import("HTTP://SURL.AMAP.COM/5kQoParkRide/?from=share", "骑车").status, 201);
}

TEST_F(TravelRoutes, OtherLinksAreRefusedAndNothingIsStored) {
  // The flag marks a field error on share_url: non-http(s) schemes, a missing scheme, blanks and
  // non-strings. Well-formed http(s) links that match no stored route give a plain 422 with a text
  // detail instead.
  const std::vector<std::pair<json, bool>> cases = {
      {"https://surl.amap.com/unknown", false},  // unknown link: a plain 422 text
      {"https://example.invalid/2wXhLakeWalk", false},
      {"javascript:alert(1)//surl.amap.com/2wXhLakeWalk", true},  // not http(s): a field error
      {"file:///etc/passwd", true},
      {"surl.amap.com/2wXhLakeWalk", true},
      {"   ", true},
      {42, true},
  };
  for (const auto& [url, field_error] : cases) {
    SCOPED_TRACE(url.dump());
    const Answer a = import(url);
    if (field_error) {
      expect_invalid(a, "share_url");
    } else {
      EXPECT_EQ(a.status, 422);
      EXPECT_TRUE(a.body["detail"].is_string()) << a.text;
    }
  }
  EXPECT_TRUE(user->get("/routes").body["items"].empty());
}

TEST_F(TravelRoutes, ListNewestFirstEditAndDelete) {
  const std::string older = import(kWalk, "湖边").body["id"];
  // The clock moves forward a day so the second route has a later creation time and lists first.
  set_clock("2025-03-13T04:00:00Z");
  const std::string newer = import(kRide).body["id"];
  const Answer list = user->get("/routes");
  ASSERT_EQ(list.body["items"].size(), 2u);
  EXPECT_EQ(list.body["items"][0]["id"], newer);
  EXPECT_EQ(list.body["items"][1]["name"], "湖边");

  // PUT sets name, description and mode together. The refusals below cover a blank name, an
  // unknown mode and a 51-character name.
  const Answer saved =
      user->put("/routes/" + older, {{"name", "西湖夜走"}, {"description", "带上相机"}, {"mode", "cycle"}});
  ASSERT_EQ(saved.status, 200) << saved.text;
  EXPECT_EQ(saved.body["mode"], "cycle");
  EXPECT_EQ(saved.body["description"], "带上相机");
  expect_invalid(user->put("/routes/" + older, {{"name", " "}, {"description", nullptr}, {"mode", "walk"}}), "name");
  expect_invalid(user->put("/routes/" + older, {{"name", "x"}, {"description", nullptr}, {"mode", "fly"}}), "mode");
  expect_invalid(
      user->put("/routes/" + older, {{"name", std::string(51, 'x')}, {"description", nullptr}, {"mode", "walk"}}),
      "name");

  EXPECT_EQ(user->del("/routes/" + older).status, 204);
  // Deleting the same route again answers 404.
  EXPECT_EQ(user->del("/routes/" + older).status, 404);
  EXPECT_EQ(user->get("/routes").body["items"].size(), 1u);
}

TEST_F(TravelRoutes, MountainsAnswerAnEmptyList) {
  const Answer a = user->get("/mountains");
  EXPECT_EQ(a.status, 200);
  // This endpoint answers a bare empty array, not an object holding items.
  EXPECT_EQ(a.body, json::array());
}

}  // namespace
}  // namespace standin_test
