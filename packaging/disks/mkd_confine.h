#pragma once
// What the packaging reads and names stays where it belongs: every name of
// a description or a disk manifest is a relative path that stays below the
// folder it is taken in, and the package's files are read beneath their
// folder, through no link that leads out of it. Text of those inputs that
// reaches a message shows its control characters as '?'.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/formats/host_beneath.h"

// Why path is no relative path that stays below its folder ("" when it
// is one): empty, a leading separator, a drive, an empty, "." or ".."
// level, or a control character. Levels are separated by '\' or '/'.
std::string mkd_confined_path_problem(const std::string& path);

// Why name is no name DOS can hold as the tools that make the target's
// names have it (platform/common/names/dos_names.h), "" when it is: 8.3,
// DOS's name characters, no device, no "." or "..".
std::string mkd_dos_name_problem(const std::string& name);
// Why path is no relative path of such names below the target, with
// backslashes ("" when it is one); allow_dot lets it begin with ".\".
std::string mkd_dos_path_problem(const std::string& path, bool allow_dot);

// text with each control character (below 20h, and 7Fh) as '?', as the
// programs of the disks show names in their messages.
std::string mkd_printable(std::string text);

// A file given by name (a description, a manifest, a DOS program), read
// whole when it is a plain file of at most limit bytes; its size is
// checked before anything is read. False with "FILE: why".
bool mkd_read_file(const std::filesystem::path& file, uint64_t limit, std::string& bytes, std::string& error);

// Writes file (its folders made) with bytes, through no link at its name.
// False with "FILE: why".
bool mkd_write_file(const std::filesystem::path& file, const std::string& bytes, std::string& error);

// Whether path lies in dir or is dir, compared level by level (both
// canonical, or made alike by the caller).
bool mkd_within(const std::filesystem::path& path, const std::filesystem::path& dir);

// Reads exactly size bytes from fd into bytes, going on after a short read
// or an interrupted one. False when the file ends or fails first.
bool mkd_read_all(int fd, uint64_t size, std::string& bytes);
// Writes all of bytes to fd, going on after a short write or an
// interrupted one. False when it fails, errno saying why.
bool mkd_write_all(int fd, const std::string& bytes);

// A package's folder, whose files are read beneath it: a link inside that
// leads out of it is refused with its name.
class MkdFolder {
  public:
    // False with "FOLDER: why" when it is no folder that can be read.
    bool open(const std::filesystem::path& dir, std::string& error);
    const std::filesystem::path& path() const { return dir_; }
    // The size of the plain file at rel ('\' or '/' between its levels),
    // and the file open to be read. False with "FOLDER/REL: why".
    bool size_of(const std::string& rel, uint64_t& size, std::string& error);
    // The bytes of the file size_of found, checked again against size
    // (at most that many are read).
    bool read(uint64_t size, std::string& bytes, std::string& error);

  private:
    // Why rel cannot be opened beneath the folder: the link on its way
    // that leads out, or what the system says.
    std::string why_not(const std::string& rel, int error_number) const;

    std::filesystem::path dir_;
    std::filesystem::path canonical_;
    pc::UniqueFd fd_;
    pc::UniqueFd file_;  // the file size_of found
    std::string file_name_;
};
