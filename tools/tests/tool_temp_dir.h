/*
 * Creates a randomly named directory under the system's temporary folder on construction and
 * deletes it with its contents on destruction.
 */
#pragma once
// A host folder for one test, removed afterwards.
#include <filesystem>
#include <random>
#include <string>

class ToolTempDir {
  public:
    ToolTempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("tools-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ToolTempDir() {
        // With an error_code a failed removal is ignored; an exception leaving the destructor
        // would terminate the process.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Two copies would share one folder, and the first destroyed would delete it under the other.
    ToolTempDir(const ToolTempDir&) = delete;
    ToolTempDir& operator=(const ToolTempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};
