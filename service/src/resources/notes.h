#pragma once
// Note records shared by the note routes, the day view and the demo data.
#include <string>
#include <string_view>

#include "db.h"
#include "json_util.h"

namespace standin {

// Words as the client counts them: every CJK ideograph, punctuation mark or
// symbol is one word, every other unbroken run of characters is one word.
int64_t word_count(std::string_view utf8);
// A title made from the body: its first non-blank line, at most 20 code points.
std::string derived_title(std::string_view content);

extern const char* const kNoteColumns;
json note_row_json(const Query& q);  // a row of kNoteColumns

}  // namespace standin
