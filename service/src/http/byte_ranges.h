#pragma once
// The part of a file a download asks for with its Range field. One range is
// served (overlapping or touching ones merged into it); several disjoint
// ranges, more than a handful of them, or none that lies in the file are
// refused, so that a small request can never ask for more than the file once.
#include <cstdint>
#include <string_view>

namespace standin {

// More ranges than this in one request are refused before any is looked at.
inline constexpr size_t kMaxRanges = 16;

struct FilePart {
  int status = 200;  // 200 the whole file, 206 the range below, 416 nothing
  uint64_t offset = 0;
  uint64_t length = 0;
};

// `range` and `if_range` are the request's fields ("" when absent). A Range
// in another unit than bytes is ignored; so is any with an If-Range, since no
// answer here carries a validator it could match.
FilePart requested_part(std::string_view range, std::string_view if_range, uint64_t size);

}  // namespace standin
