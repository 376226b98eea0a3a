#pragma once
// pctest: a program of the machine that acts on the state a spawned child
// shares with its parent. Its command tail is a list of actions, done in
// order:
//   cd:X:\DIR   makes X: the current drive and DIR its current directory
//   hook15      points INT 15h at a handler that answers function 88h with
//               0 and leaves it there (the end of the program puts it back)
//   say:TEXT    writes TEXT to standard output
//   spawn:PATH  runs the program file PATH and writes its exit status
//   key         waits for a key and writes its character
//   exit:N      ends the program with exit status N
// Without exit it ends with status 0. An action it does not know: status 99.
#include <cstdint>

int16_t pctest_main();
