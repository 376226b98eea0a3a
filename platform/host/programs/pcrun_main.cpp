// pcrun DOS-PATH ARGS...: runs a program file of the machine.
#include "platform/host/runner/host_runner.h"
#include "platform/host/runtime/program_table.h"

int main(int argc, char** argv) {
    pc::register_builtin_programs();
    return pc::pcrun_main(argc, argv);
}
