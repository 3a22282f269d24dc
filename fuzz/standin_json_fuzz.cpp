// The stand-in's JSON bodies: any request body becomes a value or a 422, and
// the error body can always be written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "standin_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  standin::json value;
  try {
    value = standin::parse_json_body(body);
  } catch (const standin::ValidationError& e) {
    (void)standin::json{{"detail", e.detail()}}.dump();
    return 0;
  }
  read_like_a_handler(value);
  return 0;
}
