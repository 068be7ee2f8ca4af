#include "sim/host/OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace sim {

namespace {

// A new empty file beside path, readable as a plainly created file would be.
std::string MakeTemp(const std::string& path) {
    std::string name = path + ".tmp-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) throw std::runtime_error("cannot create '" + name + "': " + std::strerror(errno));
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    return name;
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : m_path(path), m_temp(MakeTemp(path)) {
    m_out.open(m_temp, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    if (!m_out) {
        std::remove(m_temp.c_str());
        throw std::runtime_error("cannot write '" + m_temp + "'");
    }
}

OutputFile::~OutputFile() {
    if (m_done) return;
    m_out.close();
    std::remove(m_temp.c_str());
}

void OutputFile::Commit() {
    m_out.flush();
    const bool written = static_cast<bool>(m_out);
    m_out.close();
    if (!written || m_out.fail()) throw std::runtime_error("write error on '" + m_path + "'");
    if (std::rename(m_temp.c_str(), m_path.c_str()) != 0)
        throw std::runtime_error("cannot replace '" + m_path + "': " + std::strerror(errno));
    m_done = true;
}

void EnsureWritableFolder(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::runtime_error("cannot create the folder '" + dir + "': " + ec.message());
    std::string probe = dir + "/.nandprog-XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0) throw std::runtime_error("cannot write in the folder '" + dir + "': " + std::strerror(errno));
    close(fd);
    std::remove(probe.c_str());
}

}  // namespace sim
