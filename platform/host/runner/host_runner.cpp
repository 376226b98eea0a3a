#include "platform/host/runner/host_runner.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/formats/program_file.h"
#include "platform/host/frontend/headless.h"
#include "platform/host/console/standard_output.h"
#include "platform/host/dos/dos_machine.h"
#include "platform/host/machine/machine.h"
#include "platform/host/runtime/programs.h"
#include "platform/host/runtime/spawn.h"
#include "platform/host/settings/settings.h"

#if __has_include("platform/host/frontend/select.h")
#include "platform/host/frontend/select.h"
#define PC_HAS_HOST_FRONTEND 1
#endif

namespace pc {

namespace {

// Loops because write may take only part of the data; each pass goes on after the bytes already
// taken.
void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) return;  // standard output closed: the bytes are lost, as on DOS
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::unique_ptr<Frontend> host_frontend() {
#ifdef PC_HAS_HOST_FRONTEND
    return make_host_frontend();
#else
    return std::make_unique<HeadlessFrontend>();
#endif
}

// Detaches the frontend on every way out, so the host terminal is restored.
struct FrontendAttachment {
    Machine& machine;
    FrontendAttachment(Machine& m, Frontend& f) : machine(m) { machine.attach_frontend(f); }
    ~FrontendAttachment() { machine.detach_frontend(); }
    FrontendAttachment(const FrontendAttachment&) = delete;
    FrontendAttachment& operator=(const FrontendAttachment&) = delete;
};

int run_machine(const char* self, int argc, char** argv, int first_arg, ProgramEntry fixed_entry,
                const char* program_path) {
    // A write past the file-size limit (ulimit -f) is a failed write that
    // the program sees and reports, not the end of the process.
    std::signal(SIGXFSZ, SIG_IGN);
    MachineSettings settings;
    if (auto error = parse_settings([](const char* name) { return std::getenv(name); }, settings)) {
        std::fprintf(stderr, "%s: %s\n", self, error->c_str());
        return kSettingsErrorStatus;
    }

    std::vector<const char*> args(argv + first_arg, argv + argc);
    args.push_back(nullptr);
    const auto tail = build_command_tail(args.data());
    if (!tail) {
        std::fprintf(stderr, "%s: the arguments are longer than a command tail's %zu characters\n", self,
                     kMaxCommandTail);
        return kSettingsErrorStatus;
    }

    std::unique_ptr<Frontend> frontend;
    try {
        frontend = host_frontend();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", self, e.what());
        return kSettingsErrorStatus;
    }
    if (!frontend) return kSettingsErrorStatus;  // the frontend has said why
    // Standard output is the console when it is the terminal that shows the
    // screen; a scripted (headless) run shows no screen, so its lines go out
    // as bytes, as to a file.
    const bool screen_shown = dynamic_cast<HeadlessFrontend*>(frontend.get()) == nullptr;
    settings.stdout_is_console = screen_shown && ::isatty(STDOUT_FILENO) == 1;

    std::optional<Machine> machine;
    try {
        machine.emplace(settings);
    } catch (const std::invalid_argument& e) {
        if (!settings.cwd.empty())
            std::fprintf(stderr, "%s: PC_CWD or a drive setting: %s\n", self, e.what());
        else
            std::fprintf(stderr, "%s: drive settings: %s\n", self, e.what());
        return kSettingsErrorStatus;
    }
    machine->output().set_sink([](const char* data, std::size_t size) { write_all(STDOUT_FILENO, data, size); });

    ProgramEntry entry = fixed_entry;
    std::string started_file;  // the program file that runs, as a full DOS path
    if (!entry) {
        entry = program_of_file(program_path);
        const std::string path = program_path;
        std::string found = path;
        const bool has_extension = path.find('.', path.find_last_of("\\/:") + 1) != std::string::npos;
        for (const char* ext : {".COM", ".EXE"}) {
            if (entry || has_extension) break;
            found = path + ext;
            entry = program_of_file(found.c_str());
        }
        started_file = machine->dos().full_dos_path(found.c_str()).value_or("");
        if (!entry) {
            // A real DOS program (an MZ image, as on disks that
            // kaldrix-package makes) is not one of this machine's program
            // files: say so, and where it runs.
            const std::optional<std::string> head = machine->dos().read_head(found.c_str(), 2);
            if (head && is_mz_image(*head))
                std::fprintf(stderr,
                             "%s: %s is a real DOS program (an MZ image), which this emulated PC does not run: "
                             "try its disks in DOSBox-X, or in the browser page (kaldrix-web OUT; in the source "
                             "tree scripts/web.sh --package OUT)\n",
                             self, program_path);
            else
                std::fprintf(stderr, "%s: %s: no program file of this machine (bad command or file name)\n", self,
                             program_path);
            return kSettingsErrorStatus;
        }
    }

    int status = 0;
    try {
        FrontendAttachment attached(*machine, *frontend);
        status = machine->programs().run(entry, *tail, started_file);
    } catch (const MachineReboot&) {
        status = kRebootExitStatus;
    } catch (const KeysRanOut&) {
        std::fprintf(stderr, "%s: the key script ran out while the program waited for a key\n", self);
        status = kKeysRanOutStatus;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: machine error: %s\n", self, e.what());
        status = kMachineErrorStatus;
    }
    return status;
}

}  // namespace

int host_program_main(const char* program_name, ProgramEntry entry, int argc, char** argv) {
    return run_machine(program_name, argc, argv, 1, entry, nullptr);
}

int pcrun_main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "/?") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::printf(
            "usage: pcrun DOS-PATH [ARGUMENTS...]\n"
            "Runs the program file DOS-PATH of the emulated PC (.COM or .EXE may be left off)\n"
            "with ARGUMENTS as its command tail. The machine comes from the environment:\n"
            "PC_A ... PC_Z, PC_FREE_A ... PC_FREE_Z, PC_CWD, PC_DISPLAY, PC_MEMORY, PC_XMS,\n"
            "PC_KEYS, PC_KEYS_TEXT (see platform/host/README.md). The exit status is the program's.\n");
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: pcrun DOS-PATH [ARGUMENTS...]  (machine from PC_A ... PC_Z, PC_CWD, ...)\n");
        return kSettingsErrorStatus;
    }
    return run_machine("pcrun", argc, argv, 2, nullptr, argv[1]);
}

}  // namespace pc
