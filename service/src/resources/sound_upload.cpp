/*
 * Checks the multipart parts of a sound upload. read_audio runs its checks in order: multipart
 * form, a `file` part, size at most kMaxAudioBytes, not empty, then a known format. form_fields
 * turns the text parts into JSON for BodyReader.
 */
#include "sound_upload.h"

#include <algorithm>
#include <regex>

#include "errors.h"

namespace standin {
namespace {

// Each entry gives an extension, its main content type and other types browsers send for it.
const AudioFormat kFormats[] = {
    {"mp3", "audio/mpeg", {"audio/mp3"}},
    {"wav", "audio/wav", {"audio/x-wav", "audio/wave", "audio/vnd.wave"}},
    {"m4a", "audio/mp4", {"audio/x-m4a", "audio/m4a"}},
    {"aac", "audio/aac", {"audio/x-aac", "audio/aacp"}},
};

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// By the uploaded file's extension, else by its content type.
const AudioFormat* format_of(const httplib::MultipartFormData& file) {
  // No dot gives an empty extension, so the content type decides. A known extension wins over the
  // content type: "song.MP3" sent as audio/wav is mp3.
  const auto dot = file.filename.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : lower(file.filename.substr(dot + 1));
  const std::string type = lower(file.content_type);
  for (const auto& f : kFormats)
    if (ext == f.extension) return &f;
  for (const auto& f : kFormats) {
    if (type == f.content_type) return &f;
    for (const char* other : f.also_sent_as)
      if (type == other) return &f;
  }
  return nullptr;
}

}  // namespace

Audio read_audio(const httplib::Request& req) {
  if (!req.is_multipart_form_data()) invalid({"body"}, "请以 multipart/form-data 上传");
  if (!req.has_file("file")) invalid({"body", "file"}, "请选择音频文件");
  const auto file = req.get_file_value("file");
  // The size check comes before the empty check, so an oversized file gets 413, not 422.
  if (file.content.size() > kMaxAudioBytes) throw ApiError(413, kAudioTooLarge);
  if (file.content.empty()) invalid({"body", "file"}, "音频文件是空的");
  const AudioFormat* format = format_of(file);
  if (!format) invalid({"body", "file"}, "只支持 mp3 / wav / m4a / aac 音频");
  return {format, file.content};
}

json form_fields(const httplib::Request& req) {
  json out = form_text_fields(req.files, {"slug", "label", "icon", "hint", "credit", "sort_order"});
  if (out.contains("sort_order")) {
    // A blank sort_order is removed. One that is not 1 to 9 digits with an optional minus stays a
    // string, so "12a" goes to BodyReader as text.
    const std::string text = trim(out["sort_order"].get<std::string>());
    static const std::regex whole(R"(-?\d{1,9})");
    if (text.empty()) out.erase("sort_order");
    else if (std::regex_match(text, whole)) out["sort_order"] = std::stoll(text);
  }
  return out;
}

}  // namespace standin
