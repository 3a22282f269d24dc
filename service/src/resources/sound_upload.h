#pragma once
// The multipart form of an ambient-sound upload: the audio file and the text
// parts, read and checked as the administration routes take them.
#include <httplib.h>

#include <initializer_list>
#include <string>

#include "validation.h"

namespace standin {

inline constexpr size_t kMaxAudioBytes = 20 * 1024 * 1024;
inline constexpr const char* kAudioTooLarge = "音频文件不能超过 20MB";
// An upload's body: the audio and the form's text parts around it.
inline constexpr size_t kSoundFormBytes = kMaxAudioBytes + 64 * 1024;

struct AudioFormat {
  const char* extension;
  const char* content_type;
  std::initializer_list<const char*> also_sent_as;  // other content types browsers send
};

struct Audio {
  const AudioFormat* format;
  std::string bytes;
};

// The `file` part of a multipart request: a non-empty mp3, wav, m4a or aac
// file of at most 20 MB. Throws the service's errors (422, 413).
Audio read_audio(const httplib::Request& req);

// The text parts of a multipart request as a JSON object for BodyReader; a
// `sort_order` that reads as a whole number becomes one.
json form_fields(const httplib::Request& req);

}  // namespace standin
