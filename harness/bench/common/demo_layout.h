#pragma once
// What a demo installation does with the two disks, as the installer does
// it: the folders below the target, the program files copied from disk 1,
// and the archives unpacked, in its order. The installations that the
// benchmarks compare with the installer follow these lists.

namespace bench {

constexpr const char* kDemoFolders[] = {"vexa", "tolm", "rimu", "rimu/ossa", "rimu/tul"};

struct DemoCopy {
    const char* file;    // on disk 1
    const char* folder;  // below the target ("" the target itself)
};
constexpr DemoCopy kDemoCopies[] = {
    {"kaldrix.exe", ""}, {"molv.exe", ""}, {"sorni.exe", ""}, {"tunesys.exe", ""}, {"rimu.exe", "rimu"},
};

struct DemoUnpack {
    const char* disk;
    const char* archive;
    const char* folder;  // below the target
};
constexpr DemoUnpack kDemoArchives[] = {
    {"disk1", "vexa.xpd", "vexa"},         {"disk1", "tolm.xpd", "tolm"},         {"disk1", "quarn.xpd", ""},
    {"disk1", "rimu_a.xpd", "rimu/ossa"},  {"disk2", "vexa_g.xpd", "vexa"},       {"disk2", "sorni.xpd", ""},
    {"disk2", "rimu_bk.xpd", "rimu/ossa"}, {"disk2", "rimu_tul.xpd", "rimu/tul"},
};

}  // namespace bench
