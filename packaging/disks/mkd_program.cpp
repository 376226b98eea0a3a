/*
 * Returns what the platform's program-file formatter makes of the name, unchanged.
 */
#include "packaging/disks/mkd_program.h"

#include "platform/formats/program_file.h"

std::string mkd_program_file(const std::string& program) { return pc::program_file_contents(program); }
