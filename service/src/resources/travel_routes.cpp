// Travel routes imported from map share links. The real service expands a
// map provider's share link into the full track; this stand-in expands the
// links of a small fixture table the same way (start, end and via points, a
// track along them, distance and duration) and refuses every other link.
#include <algorithm>
#include <cmath>

#include "json_util.h"
#include "owned_records.h"
#include "resources.h"
#include "router.h"
#include "seed.h"
#include "text_limits.h"

namespace standin {
namespace {

// A named place in degrees of longitude and latitude.
struct Point {
  double lng;
  double lat;
  std::string name;
};

// One fixture: the normalised link that find_shared_route compares against, a mode that selects
// the speed in expand, and at least two points.
struct SharedRoute {
  const char* link;  // without scheme, query or trailing slash
  const char* mode;
  std::vector<Point> points;  // start, vias..., end
};

// Built once on first use; seed_demo_routes depends on the order of the first two entries.
const std::vector<SharedRoute>& shared_routes() {
  static const std::vector<SharedRoute> table = {
      {"surl.amap.com/2wXhLakeWalk",
       "walk",
       {{120.151646, 30.259016, "断桥残雪"},
        {120.145332, 30.255360, "平湖秋月"},
        {120.141512, 30.246105, "苏堤"},
        {120.148936, 30.231142, "雷峰塔"}}},
      {"surl.amap.com/5kQoParkRide",
       "cycle",
       {{116.391646, 39.992901, "奥林匹克森林公园南门"},
        {116.396568, 39.993021, "国家体育场"},
        {116.387062, 39.940102, "什刹海"}}},
      {"surl.amap.com/8pZrAirportDrive",
       "drive",
       {{116.378632, 39.865195, "北京南站"},
        {116.456012, 39.960412, "三元桥"},
        {116.614311, 40.052911, "首都国际机场T3航站楼"}}},
  };
  return table;
}

// "https://Host/path/?x=1" -> "host/path"
std::string link_key(const std::string& url) {
  std::string rest = url.substr(url.find("://") + 3);
  rest = rest.substr(0, rest.find_first_of("?#"));
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  const auto slash = rest.find('/');
  std::string host = rest.substr(0, slash);
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  return host + (slash == std::string::npos ? "" : rest.substr(slash));
}

bool is_http_link(const std::string& url) {
  std::string scheme = url.substr(0, std::min(url.size(), size_t{8}));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return (scheme.rfind("http://", 0) == 0 && url.size() > 7) || (scheme == "https://" && url.size() > 8);
}

// Haversine great-circle distance in metres on a sphere of the mean Earth radius.
double metres_between(const Point& a, const Point& b) {
  constexpr double kEarthRadius = 6371000.0;
  constexpr double kRad = M_PI / 180.0;
  const double dlat = (b.lat - a.lat) * kRad, dlng = (b.lng - a.lng) * kRad;
  const double h = std::pow(std::sin(dlat / 2), 2) +
                   std::cos(a.lat * kRad) * std::cos(b.lat * kRad) * std::pow(std::sin(dlng / 2), 2);
  return 2 * kEarthRadius * std::asin(std::sqrt(h));
}

// Six decimal places of a degree, about a tenth of a metre of latitude.
double round6(double v) { return std::round(v * 1e6) / 1e6; }

// polyline holds [lng, lat] pairs; keypoints holds start, end and vias objects.
struct Track {
  json polyline = json::array();
  json keypoints;
  double distance_m = 0;
  double duration_s = 0;
};

// A track point about every 50 m along the legs between the named points.
Track expand(const SharedRoute& route) {
  Track t;
  const auto& pts = route.points;
  // The polyline opens with the first point, and each leg adds only its interpolated points ending
  // on the leg's end point, so no point repeats at a joint.
  t.polyline.push_back({round6(pts.front().lng), round6(pts.front().lat)});
  for (size_t i = 1; i < pts.size(); ++i) {
    const double leg = metres_between(pts[i - 1], pts[i]);
    t.distance_m += leg;
    // ceil(leg / 50) steps, at least one. A 120 m leg gets 3 points at fractions 1/3, 2/3 and 1,
    // and a zero-length leg still adds its end point.
    const int steps = std::max(1, static_cast<int>(std::ceil(leg / 50.0)));
    for (int s = 1; s <= steps; ++s) {
      const double f = static_cast<double>(s) / steps;
      // Interpolates straight between the two points in degrees, not along the great circle.
      t.polyline.push_back({round6(pts[i - 1].lng + (pts[i].lng - pts[i - 1].lng) * f),
                            round6(pts[i - 1].lat + (pts[i].lat - pts[i - 1].lat) * f)});
    }
  }
  auto keypoint = [](const Point& p) { return json{{"lng", p.lng}, {"lat", p.lat}, {"name", p.name}}; };
  json vias = json::array();
  // Vias are the points strictly between the first and the last, so a two-point route has an empty
  // list.
  for (size_t i = 1; i + 1 < pts.size(); ++i) vias.push_back(keypoint(pts[i]));
  t.keypoints = {{"start", keypoint(pts.front())}, {"end", keypoint(pts.back())}, {"vias", vias}};
  // Speeds in metres per second; any mode other than walk or cycle gets the drive speed.
  const double metres_per_second = std::string(route.mode) == "walk"    ? 1.3
                                   : std::string(route.mode) == "cycle" ? 4.2
                                                                        : 11.0;
  // Distance is rounded before the duration is derived from it. For example, 2600 m walked at 1.3
  // m/s gives 2000 s.
  t.distance_m = std::round(t.distance_m);
  t.duration_s = std::round(t.distance_m / metres_per_second);
  return t;
}

// Linear search by normalised key; nullptr for any link not in the table.
const SharedRoute* find_shared_route(const std::string& url) {
  const std::string key = link_key(url);
  for (const auto& r : shared_routes())
    if (key == r.link) return &r;
  return nullptr;
}

int64_t insert_route(Connection& db, int64_t user_id, const SharedRoute& shared, const std::string& share_url,
                     std::optional<std::string> name, std::optional<std::string> description, Millis now) {
  const Track t = expand(shared);
  // With no name given, the default is "start → end", cut to 50 code points.
  if (!name) name = cut_code_points(shared.points.front().name + " → " + shared.points.back().name, 50);
  // Track and keypoints are stored as JSON text, which route_json parses back. created_at and
  // updated_at get the same instant.
  db.run("INSERT INTO travel_routes (user_id, name, description, mode, distance_m, duration_s, share_url, polyline, "
         "keypoints, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         user_id, name, description, shared.mode, t.distance_m, t.duration_s, share_url, t.polyline.dump(),
         t.keypoints.dump(), timestamp_text(now), timestamp_text(now));
  return db.last_insert_id();
}

// The trailing space lets callers append a WHERE clause. The column order fixes the indexes used
// in route_json.
const char* const kRouteSelect =
    "SELECT id, name, description, mode, distance_m, duration_s, created_at, share_url, polyline, keypoints "
    "FROM travel_routes ";

json route_json(Query& q) {
  return {{"id", id_json(q.i64(0))},
          {"name", q.text(1)},
          {"description", opt_json(q.opt_text(2))},
          {"mode", q.text(3)},
          {"distance_m", q.is_null(4) ? json(nullptr) : number_json(q.real(4))},
          {"duration_s", q.is_null(5) ? json(nullptr) : number_json(q.real(5))},
          {"created_at", q.text(6)},
          {"share_url", q.text(7)},
          {"polyline", json::parse(q.text(8))},
          {"keypoints", json::parse(q.text(9))}};
}

// Also filtering by user makes another user's route look the same as a missing one.
json load_route(Ctx& ctx, int64_t id) {
  Query q = ctx.db.query(std::string(kRouteSelect) + "WHERE id = ? AND user_id = ?", id, ctx.uid());
  if (!q.next()) not_found("路线");
  return route_json(q);
}

}  // namespace

// Seeds the first two fixtures, dated 3 days and 1 day before now (86400000 ms per day). The first
// gets the default name and a description, the second a given name and no description.
void seed_demo_routes(SeedContext& seed) {
  const auto& table = shared_routes();
  insert_route(seed.db, seed.user_id, table[0], "https://" + std::string(table[0].link), std::nullopt,
               std::string("春天的傍晚，沿湖慢慢走"), seed.now - 3 * 86400000LL);
  insert_route(seed.db, seed.user_id, table[1], "https://" + std::string(table[1].link), std::string("周末骑行"),
               std::nullopt, seed.now - 86400000LL);
}

void register_travel_routes_routes(Router& router) {
  router.get("/routes", [](Ctx& ctx) {
    json items = json::array();
    Query q =
        ctx.db.query(std::string(kRouteSelect) + "WHERE user_id = ? ORDER BY created_at DESC, id DESC", ctx.uid());
    while (q.next()) items.push_back(route_json(q));
    return ok({{"items", items}});
  });

  router.get("/routes/{id}", [](Ctx& ctx) { return ok(load_route(ctx, ctx.id_param("id", "路线"))); });

  router.post("/routes/import", [](Ctx& ctx) {
    BodyReader in(ctx.body());
    const std::string url = in.text("share_url", 2048);
    // The scheme check runs only while the reader reports no earlier error, so a bad share_url is
    // not reported twice.
    if (in.ok() && !is_http_link(url)) in.error("share_url", "只支持 http(s) 开头的分享链接");
    const auto name = in.opt_text("name", text_limits::routes::name);
    const auto description = in.opt_text("description", text_limits::routes::description);
    in.finish();
    const SharedRoute* shared = find_shared_route(url);
    // A valid http link that is not in the fixture table gets a separate 422. The stored share_url
    // is the link as sent, not its normalised key.
    if (!shared) throw ApiError(422, "无法解析这个分享链接，请粘贴高德地图「路线规划 → 分享」生成的链接");
    return created(load_route(ctx, insert_route(ctx.db, ctx.uid(), *shared, url, name, description, ctx.now())));
  });

  router.put("/routes/{id}", [](Ctx& ctx) {
    const int64_t id = ctx.id_param("id", "路线");
    // Loads first so a missing or foreign route is reported as not found before the body is
    // checked.
    load_route(ctx, id);
    BodyReader in(ctx.body());
    const std::string name = in.text("name", text_limits::routes::name);
    const auto description = in.opt_text("description", text_limits::routes::description);
    const std::string mode = in.one_of("mode", {"walk", "cycle", "drive"});
    in.finish();
    // Only name, description and mode change; distance, duration and track stay as imported even
    // when the mode changes. Ownership was already checked by load_route.
    ctx.db.run("UPDATE travel_routes SET name = ?, description = ?, mode = ?, updated_at = ? WHERE id = ?", name,
               description, mode, timestamp_text(ctx.now()), id);
    return ok(load_route(ctx, id));
  });

  router.del("/routes/{id}", [](Ctx& ctx) { return delete_owned_record(ctx, "travel_routes", "路线"); });

  // Defined by the client, never called: an empty list.
  router.get("/mountains", [](Ctx&) { return ok(json::array()); });
}

}  // namespace standin
