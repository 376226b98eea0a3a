/*
 * Joins up to four pieces into a caller's buffer.
 */
#include "install/inst_text.h"

bool inst_join(char* dst, size_t size, const char* a, const char* b, const char* c, const char* d) {
    size_t n = 0;
    const char* const pieces[] = {a, b, c, d};
    for (const char* piece : pieces) {
        for (; piece != nullptr && *piece != '\0'; ++piece) {
            // Leaves the last byte for the NUL; size must be at least 1.
            if (n + 1 >= size) {
                dst[n] = '\0';
                return false;
            }
            dst[n++] = *piece;
        }
    }
    dst[n] = '\0';
    return true;
}
