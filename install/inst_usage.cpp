#include "install/inst_usage.h"

#include "install/inst_package.h"
#include "platform/console.h"

// The packager writes the whole usage, its lines joined by CR LF, into the
// manifest (pkg_texts.h): the installer only shows it.
void inst_print_usage() { out_puts(inst_package().usage); }
