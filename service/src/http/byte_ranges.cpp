/*
 * Turns a Range field into at most one byte span of a file of known size. Each comma-separated
 * spec is parsed and clipped to the file, then the spans are sorted and merged. Malformed or too
 * many specs, no span inside the file, or a gap between spans give 416; an empty field, no '=',
 * another unit or any If-Range give 200.
 */
#include "byte_ranges.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace standin {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Digits only, and short enough for 64 bits.
std::optional<uint64_t> number(std::string_view s) {
  // Eighteen digits at most keep n below 10^18, so the multiply-add below cannot overflow 64 bits.
  if (s.empty() || s.size() > 18 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  uint64_t n = 0;
  for (const char c : s) n = n * 10 + static_cast<uint64_t>(c - '0');
  return n;
}

struct Span {
  uint64_t first, last;  // both included
};

// One "first-last", "first-" or "-suffix"; false when malformed. A
// well-formed range outside the file leaves `span` empty.
bool read_spec(std::string_view spec, uint64_t size, std::optional<Span>& span) {
  const size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return false;
  const std::string_view a = trim(spec.substr(0, dash)), b = trim(spec.substr(dash + 1));
  if (a.empty()) {
    const auto suffix = number(b);
    if (!suffix) return false;
    // Suffix 500 on a 300-byte file gives 0-299; a zero suffix or an empty file leaves span empty
    // though the spec is valid.
    if (*suffix > 0 && size > 0) span = Span{size - std::min(*suffix, size), size - 1};
    return true;
  }
  const auto first = number(a);
  // An open end reads as UINT64_MAX and is clipped to size-1 below.
  const auto last = b.empty() ? std::optional<uint64_t>(UINT64_MAX) : number(b);
  if (!first || !last || *last < *first) return false;
  if (*first < size) span = Span{*first, std::min(*last, size - 1)};
  return true;
}

}  // namespace

FilePart requested_part(std::string_view range, std::string_view if_range, uint64_t size) {
  range = trim(range);
  const size_t eq = range.find('=');
  if (range.empty() || !trim(if_range).empty() || eq == std::string_view::npos) return {};
  std::string unit(trim(range.substr(0, eq)));
  for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (unit != "bytes") return {};
  std::vector<Span> spans;
  size_t specs = 0;
  for (std::string_view rest = range.substr(eq + 1); !rest.empty();) {
    const size_t comma = rest.find(',');
    const std::string_view spec = trim(rest.substr(0, comma));
    rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
    if (spec.empty()) continue;
    std::optional<Span> span;
    if (++specs > kMaxRanges || !read_spec(spec, size, span)) return {416};
    if (span) spans.push_back(*span);
  }
  if (spans.empty()) return {416};
  std::sort(spans.begin(), spans.end(), [](const Span& x, const Span& y) { return x.first < y.first; });
  Span merged = spans.front();
  for (const Span& s : spans) {
    // Sorted by start, overlapping or touching spans merge: 0-9 and 10-19 give 0-19, but 0-9 and
    // 11-19 leave a gap and are refused.
    if (s.first > merged.last + 1) return {416};  // a second, separate range
    merged.last = std::max(merged.last, s.last);
  }
  return {206, merged.first, merged.last - merged.first + 1};
}

}  // namespace standin
