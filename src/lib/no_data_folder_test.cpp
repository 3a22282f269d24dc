// Without HOME and XDG_DATA_HOME there is no application data folder: the
// application still starts, and only the commands that need the folder fail,
// each with its own error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "context/context.h"
#include "lib/command_dispatcher.h"
#include "lib/plugins.h"
#include "runtime/app.h"
#include "runtime/paths.h"

namespace orvane {
namespace {

using runtime::Answer;
using runtime::Invocation;
using runtime::json;

// Unsets a variable for the test's lifetime.
class WithoutVariable {
 public:
  explicit WithoutVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
    unsetenv(name);
  }
  ~WithoutVariable() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// The answer to one application command.
Answer answer_of(runtime::App& app, const std::string& command, json args) {
  auto answered = std::make_shared<std::promise<Answer>>();
  Invocation call{command,
                  std::move(args),
                  std::nullopt,
                  "main",
                  "main",
                  true,
                  runtime::Responder([answered](Answer a) { answered->set_value(std::move(a)); }),
                  {}};
  EXPECT_TRUE(command_dispatcher(app, call)) << command;
  return answered->get_future().get();
}

// Needs a display: tests/native runs it under Xvfb.
TEST(NoDataFolder, StartsAndTheCommandsThatNeedTheFolderSaySo) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  WithoutVariable home("HOME"), data("XDG_DATA_HOME");
  context::Context context = context::generate_context(context::embedded_assets());
  ASSERT_FALSE(runtime::app_data_dir(context.config.identifier));
  context.config.windows.clear();  // the plugins and commands are what is looked at

  runtime::Builder builder;
  builder.plugin(http_plugin()).invoke_handler(command_dispatcher);
  std::unique_ptr<runtime::App> built;
  ASSERT_NO_THROW(built = builder.build(std::move(context)));
  runtime::App& app = *built;

  const std::string unresolved = "resolve app_data_dir failed: unknown path";
  struct Row {
    const char* command;
    json args;
  };
  for (const Row& row : {Row{"widget_token_write", {{"token", "t"}}},
                         Row{"update_download", {{"url", "http://127.0.0.1:9/setup.exe"}}}}) {
    const Answer answer = answer_of(app, row.command, row.args);
    EXPECT_FALSE(answer.ok) << row.command;
    EXPECT_EQ(answer.error, unresolved) << row.command;
  }
}

}  // namespace
}  // namespace orvane
