#include "lib/command_dispatcher.h"

namespace orvane {

bool command_dispatcher(runtime::App&, runtime::Invocation& call) {
  if (call.command == "platform_os") {
    call.responder.resolve("windows");
    return true;
  }
  return false;
}

}  // namespace orvane
