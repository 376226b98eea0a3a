/*
 * Fetches a program's bytes for the disk set from the host runtime.
 */
#include "tools/mkdisks/mkd_program.h"

#include "platform/host/runtime/program_file.h"

std::string mkd_program_file(const std::string& program) { return pc::program_file_contents(program); }
