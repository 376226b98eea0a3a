#pragma once
// What a machine is built from: the settings of the environment (see
// settings/settings.h) or of a test.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/dos/dos_drive_config.h"

namespace pc {

struct MachineSettings {
    std::vector<DriveConfig> drives;
    std::string cwd;                 // "C:\\GAMES"; empty: root of C: when mapped
    bool mono = false;               // monochrome adapter
    uint32_t extended_kb = 15360;    // extended memory above 1 MB
    bool xms = true;                 // XMS driver loaded
    bool stdout_is_console = false;  // standard output is the screen
};

}  // namespace pc
