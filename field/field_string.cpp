// The field editor's two string builders.
#include <cstring>

#include "field/field.h"
#include "platform/heap.h"

namespace {

// A new block of count bytes plus a NUL, count cut to 0 ... FIELD_MAX_STRING.
// Returns the block and the cut count, or null.
char* new_string(int16_t& count) {
    if (count < 0) count = 0;
    if (count > FIELD_MAX_STRING) count = FIELD_MAX_STRING;
    char* s = static_cast<char*>(heap_alloc(static_cast<size_t>(count) + 1));
    if (s != nullptr) s[count] = '\0';
    return s;
}

}  // namespace

char* field_repeat(int16_t count, char ch) {
    char* s = new_string(count);
    if (s != nullptr) memset(s, ch, static_cast<size_t>(count));
    return s;
}

char* field_substr(const char* text, int16_t start, int16_t count) {
    char* s = new_string(count);
    if (s != nullptr) memcpy(s, text + (start - 1), static_cast<size_t>(count));
    return s;
}
