#pragma once
// Headless test harness: builds an emulated PC in a temporary folder, maps
// its drives, types keys, reads the screen, the speaker and standard output,
// runs programs to their end and injects faults into the machine.
//
// One Pc is the machine for the whole process while it lives; the platform
// contracts (console.h, dos.h, far.h, ...) act on it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/dos/dos_faults.h"
#include "platform/keys.h"

namespace pc::test {

struct Options {
    bool mono = false;               // monochrome adapter (0040:0063 = 0x3B4)
    uint32_t ext_kb = 15360;         // extended memory above 1 MB
    bool xms = true;                 // XMS driver loaded
    bool stdout_is_console = false;  // out_puts to the screen instead of captured bytes
    bool map_c = true;               // C: mapped to <root>/C, current drive C:\ at start
};

// How a program run ended.
struct RunResult {
    int exit_code = 0;          // dos_exit code, 254 after sys_reboot
    bool rebooted = false;      // sys_reboot was called
    bool keys_ran_out = false;  // it waited for a key after the script ended
    bool power_cut = false;     // the machine lost power (Pc::cut_power_after)
};

// One scripted input event, delivered when the program waits for a key.
struct Input {
    enum class Kind { key, ctrl_break, swap_disk } kind = Kind::key;
    uint16_t word = 0;  // BIOS key word (scan code * 256 + character) for Kind::key
    char drive = 'A';   // for Kind::swap_disk
};

// The BIOS key word that types ascii: printable ASCII with its scan code,
// Enter '\r', Esc 27, Backspace 8, Tab '\t' and the other control bytes as
// their Ctrl keys; throws for bytes no key types alone (127 and up). The
// named keys are those of platform/keys.h.
uint16_t key_of(char ascii);
Input key(uint16_t word);
Input ctrl_break();
Input swap_disk(char drive = 'A');
// Every character of text as a key.
std::vector<Input> text_keys(const std::string& text);

struct ToneEvent {
    uint16_t hz;  // 0 = speaker off
};

// Host file-system faults, counted over the DOS services of the machine.
using IoOp = dos::IoOp;

class Pc {
  public:
    explicit Pc(Options options = {});
    ~Pc();
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    // ---- drives
    std::filesystem::path root() const;                  // the temporary folder
    std::filesystem::path drive_dir(char letter) const;  // folder of the disk now in the drive
    // Maps letter to a new empty folder <root>/<letter> and returns it.
    std::filesystem::path add_drive(char letter);
    // Maps letter to a list of disks (floppy drives): the first is in the drive.
    void map_drive(char letter, const std::vector<std::filesystem::path>& disks);
    void swap_disk(char letter);                 // the next disk of the list, as Ctrl-F4
    void set_free_kb(char letter, uint32_t kb);  // free space the drive reports
    // Writes a host file into a mapped drive: dos_path like "C:\\CONFIG.SYS".
    void write_file(const std::string& dos_path, const std::string& bytes);
    std::string read_file(const std::string& dos_path) const;
    bool exists(const std::string& dos_path) const;
    std::filesystem::path host_path(const std::string& dos_path) const;  // as the machine resolves it
    void set_read_only(const std::string& dos_path, bool read_only);

    // ---- keyboard
    void push_keys(std::initializer_list<uint16_t> words);  // into the BIOS ring now
    void push_key(uint16_t word);
    // Events delivered one at a time whenever the program waits for a key
    // with the ring empty. When they run out, a wait ends the run
    // (RunResult::keys_ran_out).
    void script(const std::vector<Input>& inputs);
    void press_ctrl_break();  // raises INT 1Bh now

    // ---- screen
    uint16_t cell(int column, int row) const;  // 1-based screen coordinates
    uint8_t ch(int column, int row) const;
    uint8_t attr(int column, int row) const;
    std::string row_text(int row) const;   // 80 characters, code 0 as blank
    std::vector<uint16_t> screen() const;  // 2000 cells
    int cursor_column() const;             // 1-based
    int cursor_row() const;
    uint8_t cursor_start() const;  // scan lines
    uint8_t cursor_end() const;
    bool cursor_visible() const;
    uint8_t video_mode() const;

    // ---- output and sound
    std::string out() const;  // bytes written to standard output
    void clear_out();
    const std::vector<ToneEvent>& tones() const;  // speaker changes in order
    int beeps() const;                            // "\a" written to console or teletype
    int bells() const;  // bells the frontend sounded: one per "\a", one per sound of the speaker

    // ---- programs
    // Runs body as a program of the machine (its own vector record and
    // handles) until it returns (exit code 0) or ends through dos_exit or
    // sys_reboot.
    RunResult run(const std::function<void()>& body);
    RunResult run_main(int16_t (*program_main)());
    // The same with a command tail made of args (each after one blank).
    RunResult run_main(int16_t (*program_main)(), const std::vector<std::string>& args);
    // Adds a program to the machine's program table (process-wide) under
    // name, and writes a program file for it at dos_path when one is given,
    // so that dos_spawn can start it.
    void register_program(const std::string& name, int16_t (*program_main)(), const std::string& dos_path = {});

    // ---- faults
    // The n-th (1-based) DOS I/O operation of kind op from now fails.
    void fail_io(IoOp op, int nth);
    // Writes to the drive fail once it holds `bytes` more bytes (a full disk).
    void fill_disk_after(char letter, uint64_t bytes);
    // The machine loses power after `operations` more DOS I/O operations:
    // the run ends there (RunResult::power_cut), nothing more reaches the
    // disks until clear_faults.
    void cut_power_after(uint64_t operations);
    // The n-th heap_alloc from now returns null.
    void refuse_alloc(int nth);
    uint64_t io_count() const;  // DOS I/O operations so far
    void clear_faults();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The regular files below a host folder, as paths relative to it with '/'
// in upper case (as DOS names them), sorted; none when it does not exist.
std::vector<std::string> files_below(const std::filesystem::path& dir);

}  // namespace pc::test
