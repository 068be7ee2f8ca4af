// An output file that is written whole or not at all: the bytes go to a temporary file in
// the target's folder, and Commit flushes it and renames it over the target. Until then
// the old file, if any, stays as it was; without Commit the temporary file is removed.
#pragma once
#include <fstream>
#include <stdexcept>
#include <string>

namespace sim {

class OutputFile {
public:
    explicit OutputFile(const std::string& path);  // std::runtime_error when it cannot be created
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::fstream& Stream() { return m_out; }
    // std::runtime_error on a write error; the target is then untouched.
    void Commit();
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::string m_temp;
    std::fstream m_out;
    bool m_done = false;
};

// Checks that a file can be created in the folder, creating the folder first if needed;
// std::runtime_error naming the folder when not.
void EnsureWritableFolder(const std::string& dir);

}  // namespace sim
