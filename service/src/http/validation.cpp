/*
 * Turns request bodies and query strings into checked values, collecting every fault into one 422.
 * parse_json_body builds the JSON under limits on depth and value count. BodyReader and
 * QueryReader then read fields one at a time: a bad field adds an error with its location and
 * message and yields a fallback, and finish throws them all together, so callers read every field
 * before calling it. The UTF-8 helpers back the text rules: well-formedness, control characters,
 * length in code points and trimming of Unicode blanks.
 */
#include "validation.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace standin {
namespace {

std::string quoted(const std::string& name) { return "「" + name + "」"; }

// A float counts as an integer when whole and below 9e15, under 2^53 where every integer is exact:
// 3.0 passes, 3.5 and 1e16 do not.
bool is_integral(const json& v) {
  if (v.is_number_integer()) return true;
  if (!v.is_number_float()) return false;
  const double d = v.get<double>();
  return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15;
}

// Deeper than any body of this service: an array or object nested past it is
// refused before it is built (a body of brackets would otherwise build a value
// many times its own size).
constexpr size_t kMaxJsonDepth = 64;
// More values than any body of this service holds (its largest carry a few
// dozen): a body of many small ones would build a value of many times its
// own size, held by every worker that parses one.
constexpr size_t kMaxJsonValues = 10000;

// The library's own builder, counting the nesting and the values as it goes.
class BoundedBuilder : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  using Builder = nlohmann::detail::json_sax_dom_parser<json>;
  // true makes the builder throw on a syntax error, which parse_json_body catches. The hooks below
  // hide, not override, the base ones: sax_parse is a template given a BoundedBuilder*, so it
  // calls these; object keys go through the base key() and are not counted.
  explicit BoundedBuilder(json& result) : Builder(result, true) {}

  // A hook returning false makes sax_parse stop at once and return false. Arrays and objects count
  // as one value each as well.
  bool null() { return one_more() && Builder::null(); }
  bool boolean(bool v) { return one_more() && Builder::boolean(v); }
  bool number_integer(json::number_integer_t v) { return one_more() && Builder::number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return one_more() && Builder::number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) {
    return one_more() && Builder::number_float(v, s);
  }
  bool string(json::string_t& v) { return one_more() && Builder::string(v); }
  bool binary(json::binary_t& v) { return one_more() && Builder::binary(v); }
  bool start_object(std::size_t n) { return one_more() && deeper() && Builder::start_object(n); }
  bool start_array(std::size_t n) { return one_more() && deeper() && Builder::start_array(n); }
  bool end_object() { return shallower() && Builder::end_object(); }
  bool end_array() { return shallower() && Builder::end_array(); }
  bool too_deep() const { return too_deep_; }
  bool too_many() const { return too_many_; }

 private:
  bool one_more() {
    too_many_ = ++values_ > kMaxJsonValues;
    return !too_many_;
  }
  bool deeper() {
    // Example: the 65th nested '[' makes depth 65 > 64, so too_deep_ is set and the array is never
    // built.
    too_deep_ = ++depth_ > kMaxJsonDepth;
    return !too_deep_;
  }
  bool shallower() {
    --depth_;
    return true;
  }
  size_t depth_ = 0;
  size_t values_ = 0;
  bool too_deep_ = false;
  bool too_many_ = false;
};

}  // namespace

json ValidationError::detail() const {
  json list = json::array();
  for (const auto& e : errors) list.push_back({{"msg", e.msg}, {"loc", e.loc}, {"type", "value_error"}});
  return list;
}

// Accepts only well-formed UTF-8. The lead-byte table refuses C0, C1, F5 and above and stray
// continuation bytes; the narrowed second-byte ranges refuse overlong forms (E0 80–9F, F0 80–8F),
// surrogates (ED A0–BF) and values past U+10FFFF (F4 90 and above). Example: C3 A9 passes, ED A0
// 80 fails on its second byte.
bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // Lead byte: sequence length and the allowed range of the second byte.
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) len = 3, lo = 0xA0;
    else if (c == 0xED) len = 3, hi = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF) len = 3;
    else if (c == 0xF0) len = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else if (c == 0xF4) len = 4, hi = 0x8F;
    else return false;
    if (s.size() - i < len) return false;
    const auto second = static_cast<unsigned char>(s[i + 1]);
    if (second < lo || second > hi) return false;
    for (size_t k = 2; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

// Counts each byte that is not a continuation byte, so it is exact only on valid UTF-8: "你好" is 6
// bytes and 2 code points.
size_t code_points(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Returns at the lead byte of code point n+1: n = 0 gives "", and a string of n or fewer code
// points comes back whole. Example: "你好吗" with n = 2 stops at byte 6 and gives "你好".
std::string cut_code_points(std::string_view s, size_t n) {
  size_t seen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (seen == n) return std::string(s.substr(0, i));
      ++seen;
    }
  }
  return std::string(s);
}

// Decodes one sequence without checking it and moves i past it. A sequence cut by the end of s
// yields the bits read so far, and a stray continuation byte is returned as its own value.
char32_t next_code_point(std::string_view s, size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
  ++i;
  while (extra-- > 0 && i < s.size()) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

// Tab, LF and CR stay allowed, so text fields may hold line breaks.
bool is_control(char32_t c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F); }

bool has_control(std::string_view s) {
  for (size_t i = 0; i < s.size();)
    if (is_control(next_code_point(s, i))) return true;
  return false;
}

// ASCII whitespace and the Unicode spaces, among them the no-break space, the ideographic space
// U+3000 and U+FEFF.
bool is_blank(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// start is the offset of the first non-blank code point and end the offset just past the last one.
// When every code point is blank, start stays above end and the result is "".
std::string trim(std::string_view s) {
  size_t start = s.size(), end = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t at = i;
    if (is_blank(next_code_point(s, i))) continue;
    start = std::min(start, at);
    end = i;
  }
  return start < end ? std::string(s.substr(start, end - start)) : std::string();
}

json parse_json_body(const std::string& body) {
  if (body.empty()) invalid({"body"}, "请求体不能为空");
  json value;
  BoundedBuilder builder(value);
  try {
    // A syntax error throws and a passed limit returns false; both fall through to the checks
    // below, which tell a passed limit from plain bad JSON.
    if (json::sax_parse(body, &builder)) return value;
  } catch (const json::exception&) {
  }
  if (builder.too_deep()) invalid({"body"}, "请求体嵌套过深");
  if (builder.too_many()) invalid({"body"}, "请求体内容过多");
  invalid({"body"}, "请求体不是有效的 JSON");
}

// Only the listed parts are read, and missing ones are left out. Multipart content is raw bytes,
// unlike a parsed JSON string, so each part is checked before it enters the json value, whose dump
// fails on invalid UTF-8. The text is kept untrimmed.
json form_text_fields(const httplib::MultipartFormDataMap& parts, std::initializer_list<const char*> names) {
  json out = json::object();
  for (const char* name : names) {
    const auto it = parts.find(name);
    if (it == parts.end()) continue;
    if (!valid_utf8(it->second.content)) invalid({"body", name}, quoted(name) + "不是有效的 UTF-8 文本");
    out[name] = it->second.content;
  }
  return out;
}

BodyReader::BodyReader(const json& body) : body_(body) {
  // A body that is not an object fails at once instead of being collected, as no field could be
  // read from it.
  if (!body_.is_object()) invalid({"body"}, "请求体必须是 JSON 对象");
}

bool BodyReader::has(const std::string& name) const { return body_.contains(name); }
bool BodyReader::has_value(const std::string& name) const { return has(name) && !body_.at(name).is_null(); }

void BodyReader::error(const std::string& name, const std::string& msg) { errors_.push_back({{"body", name}, msg}); }

void BodyReader::finish() const {
  if (!errors_.empty()) throw ValidationError(errors_);
}

// The common entry of the readers: a missing or null field is an error only when required, and
// nullptr tells the caller to return its fallback.
const json* BodyReader::value(const std::string& name, bool required) {
  if (!has_value(name)) {
    if (required) error(name, quoted(name) + "不能为空");
    return nullptr;
  }
  return &body_.at(name);
}

std::string BodyReader::text(const std::string& name, size_t max) {
  if (!has_value(name)) {
    error(name, quoted(name) + "不能为空");
    return {};
  }
  const size_t before = errors_.size();
  // opt_text adds its own error for a wrong type, control characters or excess length. Nothing
  // returned with no new error means the value trimmed to empty, such as "   ", which a required
  // field refuses.
  auto v = opt_text(name, max);
  if (!v && errors_.size() == before) error(name, quoted(name) + "不能为空");
  return v.value_or(std::string());
}

std::optional<std::string> BodyReader::opt_text(const std::string& name, size_t max) {
  const json* v = value(name, false);
  if (!v) return std::nullopt;
  if (!v->is_string()) {
    error(name, quoted(name) + "必须是文本");
    return std::nullopt;
  }
  // Controls are checked before trimming, and max is counted in code points after it: "  abc  "
  // fits max 3.
  if (has_control(v->get_ref<const std::string&>())) {
    error(name, quoted(name) + "不能包含控制字符");
    return std::nullopt;
  }
  std::string t = trim(v->get<std::string>());
  if (code_points(t) > max) {
    error(name, quoted(name) + "最多 " + std::to_string(max) + " 个字");
    return std::nullopt;
  }
  if (t.empty()) return std::nullopt;
  return t;
}

int64_t BodyReader::integer(const std::string& name, int64_t min, int64_t max) {
  if (!has_value(name)) {
    error(name, quoted(name) + "不能为空");
    return min;
  }
  return opt_integer(name, min, max).value_or(min);
}

std::optional<int64_t> BodyReader::opt_integer(const std::string& name, int64_t min, int64_t max) {
  const json* v = value(name, false);
  if (!v) return std::nullopt;
  if (!is_integral(*v)) {
    error(name, quoted(name) + "必须是整数");
    return std::nullopt;
  }
  // Compared as a number first: a value beyond int64_t (1e19) has no integer conversion.
  const double d = v->get<double>();
  // With max = INT64_MAX, max as a double rounds up to 2^63, so it is d < 0x1p63 that keeps the
  // cast below in range.
  if (!(d >= static_cast<double>(min) && d <= static_cast<double>(max) && d < 0x1p63)) {
    error(name, quoted(name) + "应在 " + std::to_string(min) + " 到 " + std::to_string(max) + " 之间");
    return std::nullopt;
  }
  return static_cast<int64_t>(d);
}

double BodyReader::number(const std::string& name, double min, double max) {
  const json* v = value(name, true);
  if (!v) return min;
  if (!v->is_number() || !std::isfinite(v->get<double>())) {
    error(name, quoted(name) + "必须是数字");
    return min;
  }
  const double d = v->get<double>();
  if (d < min || d > max) {
    error(name, quoted(name) + "超出允许范围");
    return min;
  }
  return d;
}

bool BodyReader::boolean(const std::string& name) {
  const json* v = value(name, true);
  if (!v) return false;
  if (!v->is_boolean()) {
    error(name, quoted(name) + "必须是 true 或 false");
    return false;
  }
  return v->get<bool>();
}

Day BodyReader::day(const std::string& name) {
  if (!has_value(name)) {
    error(name, quoted(name) + "不能为空");
    return 0;
  }
  return opt_day(name).value_or(0);
}

std::optional<Day> BodyReader::opt_day(const std::string& name) {
  const json* v = value(name, false);
  if (!v) return std::nullopt;
  std::optional<Day> d;
  if (v->is_string()) d = parse_day(v->get<std::string>());
  if (!d) error(name, quoted(name) + "必须是有效日期（YYYY-MM-DD）");
  return d;
}

std::string BodyReader::one_of(const std::string& name, std::initializer_list<const char*> values) {
  const json* v = value(name, true);
  if (!v) return {};
  if (v->is_string())
    for (const char* allowed : values)
      if (v->get<std::string>() == allowed) return allowed;
  std::string list;
  for (const char* allowed : values) list += (list.empty() ? "" : "、") + std::string(allowed);
  error(name, quoted(name) + "只能是 " + list);
  return {};
}

std::optional<std::string> BodyReader::opt_color(const std::string& name) {
  const json* v = value(name, false);
  if (!v) return std::nullopt;
  // Seven bytes: '#' then six hex digits of either case. The value is returned as sent, case kept.
  bool good = v->is_string() && v->get<std::string>().size() == 7 && v->get<std::string>()[0] == '#';
  if (good)
    for (char c : v->get<std::string>().substr(1)) good = good && std::isxdigit(static_cast<unsigned char>(c));
  if (!good) {
    error(name, quoted(name) + "必须是 # 加六位十六进制的颜色");
    return std::nullopt;
  }
  return v->get<std::string>();
}

std::optional<int64_t> BodyReader::opt_id(const std::string& name) {
  const json* v = value(name, false);
  if (!v) return std::nullopt;
  // A positive JSON integer, or a string of 1 to 18 digits without a leading zero, which stoll
  // reads without overflow. Example: 42 and "42" pass; 0, -5, 4.0 and "042" do not.
  if (v->is_number_integer() && v->get<int64_t>() > 0) return v->get<int64_t>();
  if (v->is_string()) {
    const std::string s = v->get<std::string>();
    if (!s.empty() && s.size() < 19 && s.find_first_not_of("0123456789") == std::string::npos && s != "0" &&
        s[0] != '0')
      return std::stoll(s);
  }
  error(name, quoted(name) + "不是有效的编号");
  return std::nullopt;
}

Millis BodyReader::timestamp(const std::string& name) {
  const json* v = value(name, true);
  if (!v) return 0;
  std::optional<Millis> t;
  if (v->is_string()) t = parse_timestamp(v->get<std::string>());
  if (!t) error(name, quoted(name) + "必须是 ISO 8601 时间");
  return t.value_or(0);
}

std::optional<std::string> QueryReader::raw(const std::string& name) const {
  auto it = params_.find(name);
  if (it == params_.end()) return std::nullopt;
  return it->second;
}

void QueryReader::error(const std::string& name, const std::string& msg) { errors_.push_back({{"query", name}, msg}); }

void QueryReader::finish() const {
  if (!errors_.empty()) throw ValidationError(errors_);
}

std::optional<Day> QueryReader::opt_day(const std::string& name) {
  auto v = raw(name);
  if (!v || v->empty()) return std::nullopt;
  auto d = parse_day(*v);
  if (!d) error(name, quoted(name) + "必须是有效日期（YYYY-MM-DD）");
  return d;
}

std::optional<int64_t> QueryReader::opt_integer(const std::string& name, int64_t min, int64_t max) {
  auto v = raw(name);
  if (!v || v->empty()) return std::nullopt;
  // Only plain digits under 12 characters are read; anything else, any negative number included,
  // becomes min - 1 and is refused by the range test below.
  const bool digits = v->size() < 12 && v->find_first_not_of("0123456789") == std::string::npos;
  const int64_t n = digits ? std::stoll(*v) : min - 1;
  if (n < min || n > max) {
    error(name, quoted(name) + "应是 " + std::to_string(min) + " 到 " + std::to_string(max) + " 的整数");
    return std::nullopt;
  }
  return n;
}

std::optional<bool> QueryReader::opt_boolean(const std::string& name) {
  auto v = raw(name);
  if (!v || v->empty()) return std::nullopt;
  if (*v == "true" || *v == "1") return true;
  if (*v == "false" || *v == "0") return false;
  error(name, quoted(name) + "只能是 true 或 false");
  return std::nullopt;
}

std::optional<std::string> QueryReader::opt_one_of(const std::string& name, std::initializer_list<const char*> values) {
  auto v = raw(name);
  // Unlike the other query readers, an empty value is not treated as absent: it is checked against
  // the list like any other.
  if (!v) return std::nullopt;
  for (const char* allowed : values)
    if (*v == allowed) return *v;
  std::string list;
  for (const char* allowed : values) list += (list.empty() ? "" : "、") + std::string(allowed);
  error(name, quoted(name) + "只能是 " + list);
  return std::nullopt;
}

std::pair<Day, Day> read_day_window(QueryReader& q, Day today, Day max_days) {
  const auto start = q.opt_day("start");
  const auto end = q.opt_day("end");
  // Format errors in start and end are thrown here, before either bound is used.
  q.finish();
  // A missing bound is derived from the other so the window spans max_days, or today ± 30 when
  // neither is given. Example: max_days = 90 and start = day 100 alone give end = 189, exactly 90
  // days.
  const Day s = start.value_or(end ? *end - (max_days - 1) : today - 30);
  const Day e = end.value_or(start ? *start + (max_days - 1) : today + 30);
  if (s > e) invalid({"query", "end"}, "「end」不能早于「start」");
  if (e - s + 1 > max_days) invalid({"query", "end"}, "查询区间最长 " + std::to_string(max_days) + " 天，请分段查询");
  return {s, e};
}

}  // namespace standin
