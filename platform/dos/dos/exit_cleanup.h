#pragma once
// What every way out of a program undoes: the vectors it changed, the text
// streams it left open.
namespace dosrt {

// Puts back each vector changed with dos_setvect and not yet put back.
void restore_vectors();
// Flushes and closes every open text stream.
void close_streams();

}  // namespace dosrt
