/*
 * Wraps one emulated machine for tests: it lives on a temporary folder, takes its waiting keys
 * from a headless frontend and is inspected through DOS paths and 1-based screen coordinates. The
 * run methods end in State::run, which turns the exceptions that stop a program into fields of
 * RunResult. Heap faults and the program table are reached without the machine, so they are not
 * tied to its lifetime; the destructor clears the faults, while registered programs stay.
 */
#include "platform/host/testing/pc_harness.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "platform/host/bios/bios_data_area.h"
#include "platform/host/bios/keyboard_bios.h"
#include "platform/host/bios/video_bios.h"
#include "platform/host/console/speaker.h"
#include "platform/host/console/standard_output.h"
#include "platform/host/dos/dos_faults.h"
#include "platform/host/dos/dos_machine.h"
#include "platform/host/frontend/headless.h"
#include "platform/host/frontend/key_words.h"
#include "platform/host/heap/heap_faults.h"
#include "platform/host/testing/host_files.h"
#include "platform/host/machine/machine.h"
#include "platform/formats/dos_path_text.h"
#include "platform/formats/program_file.h"
#include "platform/host/runtime/program_table.h"
#include "platform/host/runtime/programs.h"
#include "platform/host/runtime/spawn.h"

namespace pc::test {

namespace fs = std::filesystem;

// The cast to uint8_t keeps bytes from 128 up from turning negative where char is signed.
uint16_t key_of(char ascii) {
    const std::optional<uint16_t> word = keys::key_of_ascii(static_cast<uint8_t>(ascii));
    if (!word) throw std::invalid_argument("no key of the keyboard types this character");
    return *word;
}

// The three makers fill the fields their kind does not use with the defaults of Input: word 0 and
// drive 'A'.
Input key(uint16_t word) { return Input{Input::Kind::key, word, 'A'}; }
Input ctrl_break() { return Input{Input::Kind::ctrl_break, 0, 'A'}; }
Input swap_disk(char drive) { return Input{Input::Kind::swap_disk, 0, drive}; }

// Only builds the list, so a character without a key throws before any event has reached a
// machine.
std::vector<Input> text_keys(const std::string& text) {
    std::vector<Input> inputs;
    for (char c : text) inputs.push_back(key(key_of(c)));
    return inputs;
}

// Members are destroyed in reverse order, which would take the frontend away before the machine.
// That is why the destructor of Pc detaches the frontend and resets the machine itself.
struct Pc::State {
    fs::path root;
    std::unique_ptr<Machine> machine;
    HeadlessFrontend frontend;
    // Storage behind the reference that Pc::tones returns; mutable because that method is const
    // and refills it.
    mutable std::vector<ToneEvent> tones;

    Dos& dos() { return machine->dos(); }
    const Dos& dos() const { return machine->dos(); }

    // Throws where the machine finds no host path, so a mistyped path in a test stops it at once.
    // Pc::exists asks the machine directly instead, because there the answer is simply false.
    fs::path resolve(const std::string& dos_path) const {
        auto host = machine->dos().resolve(dos_path.c_str());
        if (!host) throw std::invalid_argument("the machine cannot resolve " + dos_path);
        return *host;
    }

    // Any other exception passes through to the test. Running out of keys and a power cut both
    // give -1, so the flags tell them apart, not the exit code.
    RunResult run(const std::function<int16_t()>& entry, const std::string& tail) {
        RunResult result;
        try {
            result.exit_code = machine->programs().run(entry, tail);
        } catch (const MachineReboot&) {
            result.rebooted = true;
            result.exit_code = kRebootExitStatus;
        } catch (const KeysRanOut&) {
            result.keys_ran_out = true;
            result.exit_code = -1;
        } catch (const dos::PowerCut&) {
            result.power_cut = true;
            result.exit_code = -1;
        }
        return result;
    }
};

Pc::Pc(Options options) : state_(std::make_unique<State>()) {
    // Made before the try block: if this throws, there is no folder to remove yet.
    state_->root = make_temp_dir("pc-machine");
    try {
        MachineSettings settings;
        settings.mono = options.mono;
        settings.extended_kb = options.ext_kb;
        settings.xms = options.xms;
        settings.stdout_is_console = options.stdout_is_console;
        if (options.map_c) {
            const fs::path c = state_->root / "C";
            fs::create_directories(c);
            // One disk, and nullopt for the free space, so no fixed figure is set until
            // set_free_kb is called.
            settings.drives.push_back(DriveConfig{'C', {c}, std::nullopt});
            settings.cwd = "C:\\";
        }
        state_->machine = std::make_unique<Machine>(settings);
        state_->machine->attach_frontend(state_->frontend);
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the folder has to
        // be removed here.
        std::error_code ec;
        fs::remove_all(state_->root, ec);
        throw;
    }
}

Pc::~Pc() {
    // The order matters: the frontend is detached while the machine still exists, and the machine
    // is gone before its folder is deleted. A pending refuse_alloc would otherwise carry over into
    // the next test.
    state_->machine->detach_frontend();
    state_->machine.reset();
    heap_clear_faults();
    std::error_code ec;
    fs::remove_all(state_->root, ec);
}

// ---- drives

fs::path Pc::root() const { return state_->root; }

fs::path Pc::drive_dir(char letter) const {
    auto dir = state_->dos().drive_dir(letter);
    if (!dir) throw std::invalid_argument(std::string("drive not mapped: ") + letter);
    return *dir;
}

fs::path Pc::add_drive(char letter) {
    const fs::path dir = state_->root / std::string(1, letter);
    fs::create_directories(dir);
    state_->dos().map_drive(DriveConfig{letter, {dir}, std::nullopt});
    return dir;
}

void Pc::map_drive(char letter, const std::vector<fs::path>& disks) {
    state_->dos().map_drive(DriveConfig{letter, disks, std::nullopt});
}

void Pc::swap_disk(char letter) { state_->dos().swap_disk(letter); }

void Pc::set_free_kb(char letter, uint32_t kb) { state_->dos().set_free_kb(letter, kb); }

void Pc::write_file(const std::string& dos_path, const std::string& bytes) {
    // Make the directories on the way, as a disk prepared on the host has them.
    for (std::size_t sep = dos_path.find_first_of("\\/", 3); sep != std::string::npos;
         sep = dos_path.find_first_of("\\/", sep + 1)) {
        // The search starts at index 3 to pass over "C:\". For "C:\GAMES\SAVE\A.DAT" the
        // separators found are at 8 and 13, so C:\GAMES is made first and C:\GAMES\SAVE after it;
        // each prefix is resolved once its parent exists.
        const fs::path dir = state_->resolve(dos_path.substr(0, sep));
        if (!fs::is_directory(dir)) fs::create_directory(dir);
    }
    put_file(state_->resolve(dos_path), bytes);
}

std::string Pc::read_file(const std::string& dos_path) const {
    const fs::path file = state_->resolve(dos_path);
    // Needed because slurp returns "" for a missing file, which a test could not tell from an
    // empty one.
    if (!fs::is_regular_file(file)) throw std::runtime_error("no such file: " + dos_path);
    return slurp(file);
}

bool Pc::exists(const std::string& dos_path) const {
    auto host = state_->dos().resolve(dos_path.c_str());
    std::error_code ec;
    return host && fs::exists(*host, ec);
}

fs::path Pc::host_path(const std::string& dos_path) const { return state_->resolve(dos_path); }

void Pc::set_read_only(const std::string& dos_path, bool read_only) {
    // Changes the owner's write bit and leaves the other permission bits as they are.
    fs::permissions(state_->resolve(dos_path), fs::perms::owner_write,
                    read_only ? fs::perm_options::remove : fs::perm_options::add);
}

// ---- keyboard

void Pc::push_keys(std::initializer_list<uint16_t> words) {
    for (uint16_t w : words) push_key(w);
}

void Pc::push_key(uint16_t word) { keyboard::push(*state_->machine, word); }

void Pc::script(const std::vector<Input>& inputs) {
    std::vector<ScriptEvent> events;
    for (const Input& in : inputs) {
        ScriptEvent e;
        // Kinds are matched by name, and whatever is neither key nor ctrl_break becomes swap_disk;
        // a new Input kind needs its own branch here.
        e.kind = in.kind == Input::Kind::key          ? ScriptEvent::Kind::key
                 : in.kind == Input::Kind::ctrl_break ? ScriptEvent::Kind::ctrl_break
                                                      : ScriptEvent::Kind::swap_disk;
        e.word = in.word;
        e.drive = in.drive;
        events.push_back(e);
    }
    state_->frontend.add_events(events);
}

void Pc::press_ctrl_break() { state_->machine->ctrl_break(); }

// ---- screen

uint16_t Pc::cell(int column, int row) const {
    // Checked before the shift to the 0-based coordinates of read_cell, so column 0 throws instead
    // of becoming -1.
    if (column < 1 || column > video::kColumns || row < 1 || row > video::kRows)
        throw std::out_of_range("screen cell outside 80x25");
    return video::read_cell(*state_->machine, column - 1, row - 1);
}

// A cell has its character in the low byte and its attribute in the high byte: 0x1F4B is 'K' in
// attribute 0x1F.
uint8_t Pc::ch(int column, int row) const { return static_cast<uint8_t>(cell(column, row) & 0xFF); }
uint8_t Pc::attr(int column, int row) const { return static_cast<uint8_t>(cell(column, row) >> 8); }

std::string Pc::row_text(int row) const {
    std::string text;
    for (int col = 1; col <= video::kColumns; ++col) {
        const char c = static_cast<char>(ch(col, row));
        text += c == '\0' ? ' ' : c;
    }
    return text;
}

// Row by row, so the cell at (column, row) has index (row - 1) * 80 + column - 1; (1, 2) is at 80.
std::vector<uint16_t> Pc::screen() const {
    std::vector<uint16_t> cells;
    for (int row = 1; row <= video::kRows; ++row)
        for (int col = 1; col <= video::kColumns; ++col) cells.push_back(cell(col, row));
    return cells;
}

int Pc::cursor_column() const { return video::cursor_column(*state_->machine) + 1; }
int Pc::cursor_row() const { return video::cursor_row(*state_->machine) + 1; }
uint8_t Pc::cursor_start() const { return state_->machine->bda8(bda::kCursorStart); }
uint8_t Pc::cursor_end() const { return state_->machine->bda8(bda::kCursorEnd); }
bool Pc::cursor_visible() const { return video::cursor_visible(*state_->machine); }
uint8_t Pc::video_mode() const { return state_->machine->bda8(bda::kVideoMode); }

// ---- output and sound

std::string Pc::out() const { return state_->machine->output().captured(); }
void Pc::clear_out() { state_->machine->output().clear_captured(); }

const std::vector<ToneEvent>& Pc::tones() const {
    // The list is rebuilt on each call, and an earlier reference shows the new contents. Copy it
    // to compare two moments.
    state_->tones.clear();
    for (uint16_t hz : state_->machine->speaker().changes()) state_->tones.push_back(ToneEvent{hz});
    return state_->tones;
}

int Pc::beeps() const { return state_->machine->speaker().beeps(); }
int Pc::bells() const { return state_->frontend.beeps(); }

// ---- programs

RunResult Pc::run(const std::function<void()>& body) {
    // Capturing body by reference is enough, since the run is over before this method returns.
    return state_->run(
        [&body]() -> int16_t {
            body();
            return 0;
        },
        "");
}

RunResult Pc::run_main(int16_t (*program_main)()) { return state_->run(program_main, ""); }

RunResult Pc::run_main(int16_t (*program_main)(), const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    // The null pointer ends the list for build_command_tail. The pointers refer to the strings in
    // args, which outlive the call. {"a", "bc"} gives the tail " a bc", and the blanks count
    // towards the limit of 126.
    argv.push_back(nullptr);
    const auto tail = build_command_tail(argv.data());
    if (!tail) throw std::invalid_argument("arguments longer than a command tail");
    return state_->run(program_main, *tail);
}

void Pc::register_program(const std::string& name, int16_t (*program_main)(), const std::string& dos_path) {
    // The table entry and the file are made from the same name, which is how a spawned file leads
    // back to program_main. The file goes with this machine's folder, the entry stays in the
    // table.
    program_table_add(name, program_main);
    if (!dos_path.empty()) write_file(dos_path, program_file_contents(name));
}

// ---- faults

void Pc::fail_io(IoOp op, int nth) { state_->dos().fail_io(op, nth); }
void Pc::fill_disk_after(char letter, uint64_t bytes) { state_->dos().fill_disk_after(letter, bytes); }
void Pc::refuse_alloc(int nth) { heap_refuse_nth(nth); }
void Pc::cut_power_after(uint64_t operations) { state_->dos().cut_power_after(operations); }
uint64_t Pc::io_count() const { return state_->dos().io_count(); }

void Pc::clear_faults() {
    state_->dos().clear_faults();
    heap_clear_faults();
}

std::vector<std::string> files_below(const std::filesystem::path& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    // Without this test the iterator below would throw for a missing folder.
    if (!std::filesystem::exists(dir, ec)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        files.push_back(dos::dos_upper_text(std::filesystem::relative(entry.path(), dir).generic_string()));
    }
    // Directory iteration has no defined order, so sorting makes results comparable. It comes
    // after the change to upper case, which can alter the order.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace pc::test
