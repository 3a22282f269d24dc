// What the stand-in's handlers do with a request body's fields, shared by its
// two fuzz targets: every reader of BodyReader on a few field names, then the
// error body the router would write. Only the service's own errors may escape.
#pragma once
#include "errors.h"
#include "validation.h"

inline void read_like_a_handler(const standin::json& body) {
  using standin::json;
  try {
    standin::BodyReader in(body);
    for (const char* name : {"title", "label", "slug", "sort_order", "date", "color", "id", "x"}) {
      const auto field = [&](auto reader) {
        try {
          reader();
        } catch (const standin::ValidationError&) {
        }
      };
      field([&] { in.text(name, 30); });
      field([&] { in.opt_text(name, 100); });
      field([&] { in.integer(name, -1000000000, 1000000000); });
      field([&] { in.opt_integer(name, 0, 100); });
      field([&] { in.number(name, -1e9, 1e9); });
      field([&] { in.boolean(name); });
      field([&] { in.day(name); });
      field([&] { in.opt_day(name); });
      field([&] { in.one_of(name, {"a", "b"}); });
      field([&] { in.opt_color(name); });
      field([&] { in.opt_id(name); });
      field([&] { in.timestamp(name); });
    }
    in.finish();
  } catch (const standin::ValidationError& e) {
    (void)json{{"detail", e.detail()}}.dump();
  } catch (const standin::ApiError& e) {
    (void)json{{"detail", e.what()}}.dump();
  }
}
