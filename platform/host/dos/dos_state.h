#pragma once
// What a Dos holds, shared by the files that implement its operations.
#include <map>
#include <memory>

#include "platform/host/dos/dos_drive_table.h"
#include "platform/host/dos/dos_faults.h"
#include "platform/host/dos/dos_handle_table.h"
#include "platform/common/text/text_buffer.h"
#include "platform/host/dos/dos_machine.h"

// A buffered text stream over one handle of the table.
struct TextStream {
    int16_t handle = -1;
    int owner = 0;
    bool writing = false;
    std::unique_ptr<char[]> storage;
    TextBuffer buffer;  // over storage
};

namespace pc {

struct Dos::Impl {
    dos::DriveTable drives;
    dos::HandleTable handles;
    dos::FaultPlan faults;
    std::map<TextStream*, std::unique_ptr<TextStream>> streams;

    // Opens the resolved path on the host and enters it in the table.
    // access: 0 read, 1 write, 2 read-write. Handle or -1.
    struct OpenRequest {
        int access = 0;
        bool create = false;          // make the file when missing
        bool truncate = false;        // empty an existing file
        bool exclusive = false;       // fail when it exists (with create)
        bool read_only = false;       // a file made gets the read-only attribute
        bool set_attributes = false;  // ... and so does an existing one (file_creat)
        bool stream = false;
    };
    int16_t open(const char* path, const OpenRequest& request);
    // A host descriptor for reading the existing regular file at path, or -1.
    int open_for_reading(const char* path);

    // Writes up to n bytes at the file's position, fewer when the drive is
    // full. The count written, or -1 when nothing could be written.
    long write(dos::OpenFile& file, const char* data, std::size_t n);
    // Reads up to n bytes. The count read (0 at the end) or -1.
    long read(dos::OpenFile& file, char* data, std::size_t n);
    // Takes the handle out of the table and closes its descriptor; false
    // when the host close failed.
    bool close_handle(int16_t handle);
    // A new entry for the file or device that handle refers to (a new
    // descriptor on the same open file), owned by the running program.
    bool duplicate(int16_t handle, dos::OpenFile& copy);

    TextStream* stream_of(TextStream* stream);  // null when it is no open stream
    bool flush(TextStream& stream);
    // The text buffer's port onto a stream's handle file (dos_text.cpp):
    // every buffer fill and flush is one counted read or write operation.
    struct StreamFile {
        Impl& dos;
        TextStream& stream;
    };
    static int32_t fill_stream(void* stream_file, char* data, uint16_t capacity);
    static bool drain_stream(void* stream_file, const char* data, uint16_t len);
    static const port::TextPort kStreamPort;
};

}  // namespace pc
