#pragma once
// The handles a program has written through and not committed since, and
// what each way out and each program start does with them.
//
// DOS writes a file's size, date and clusters to the disk when a handle of
// it is closed, or committed (a copy of the handle made and closed). A file
// written and never closed has none of that on the disk after a restart;
// and a written file whose first close comes when a program ends is
// closed by DOS inside its terminate call, where some emulators cannot
// stamp the file's date. So every written file is committed or closed by
// the program itself before either can happen.
#include <cstdint>

namespace dosrt {

// The handle's file was written to (any write call that did not fail).
void note_written(int16_t handle);
// The handle was closed, or opened afresh: nothing of it to commit.
void note_fresh(int16_t handle);
// to now refers to what from refers to (a handle copy).
void note_copy(int16_t from, int16_t to);

// Before another program starts, which inherits the handles and whose end
// closes its copies: every written handle is committed and stays open.
void commit_written();
// Just before INT 21h 4Ch: standard output and error are committed, every
// other written handle is closed.
void settle_before_exit();
// Before a restart: standard output and error and every written handle are
// closed, then DOS writes all its buffers to the disks.
void close_before_restart();

}  // namespace dosrt
