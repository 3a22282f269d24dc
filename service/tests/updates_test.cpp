// The latest published application version and its installer links.
#include "contract.h"

namespace standin_test {
namespace {

class Updates : public ContractTest {};

TEST_F(Updates, NoneIs404) {
  // The shared service publishes no update, so it answers 404 with a text detail.
  const Answer a = user->get("/app/updates/latest");
  EXPECT_EQ(a.status, 404);
  EXPECT_TRUE(a.body["detail"].is_string());
}

TEST_F(Updates, PrePublishedVersionLinksToTheServicesOwnReleases) {
  // This test needs its own service instance with its own database, settings and releases folder.
  // The folder holds only a 5000-byte Windows installer.
  TempDir dir;
  std::filesystem::create_directories(dir.file("releases"));
  std::ofstream(dir.file("releases/Orvane_0.2.0_x64-setup.exe")) << std::string(5000, 'x');
  std::ofstream(dir.file("settings.json"))
      << json{{"demo_user", {{"password", kUserPassword}}},
              {"publish_update", {{"version", "0.2.0"}, {"notes", "修复若干问题"}}}}
             .dump();
  // Demo data is turned off, but the settings still give the demo user a password, which the
  // sign_in below relies on.
  ServiceProcess service(STANDIN_EXECUTABLE, {"--db", dir.file("db.sqlite3"), "--config", dir.file("settings.json"),
                                              "--releases", dir.file("releases"), "--no-demo"});
  service.start();
  ApiClient client(service.port());
  client.sign_in("demo", kUserPassword);
  const Answer a = client.get("/app/updates/latest");
  ASSERT_EQ(a.status, 200) << a.text;
  const std::string base = "http://127.0.0.1:" + std::to_string(service.port()) + "/releases/";
  // Both links are built from the service's own address plus "/releases/". The apk link is given
  // even though no such file exists, and fetching it answers 404.
  EXPECT_EQ(a.body, json({{"version", "0.2.0"},
                          {"notes", "修复若干问题"},
                          {"win_url", base + "Orvane_0.2.0_x64-setup.exe"},
                          {"apk_url", base + "orvane-0.2.0.apk"}}));
  const Answer file = client.get("/releases/Orvane_0.2.0_x64-setup.exe");
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.header("Content-Length"), "5000");
  EXPECT_EQ(client.get("/releases/orvane-0.2.0.apk").status, 404);
}

}  // namespace
}  // namespace standin_test
