// Raw dump files of a simulated NAND device: the layout NAND dump tools use, pages in
// order with their spare bytes, erased bytes FFh.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "sim/host/OutputFile.h"
#include "sim/nand/NandPart.h"

namespace sim {

namespace {

struct Area {
    const char* what;  // "dump" or "OTP dump"
    u32 first_row;
    u32 rows;
    std::string shape;  // what the rows are, for messages
};

Area MainArea(const NandGeometry& g) {
    return {"dump", 0, g.Rows(),
            std::to_string(g.blocks) + " blocks x " + std::to_string(g.pages_per_block) + " pages x " +
                std::to_string(g.PageBytes()) + " bytes"};
}

Area OtpArea(const NandGeometry& g) {
    return {"OTP dump", g.otp_first_page, g.otp_pages,
            std::to_string(g.otp_pages) + " OTP pages x " + std::to_string(g.PageBytes()) + " bytes"};
}

// Written beside the old file and renamed over it: a failed save leaves the old one whole
// (it may be the only copy of a device).
void SaveArea(const PageStore& store, const Area& a, const std::string& path) {
    try {
        OutputFile out(path);
        std::fstream& f = out.Stream();
        std::vector<u8> page(store.PageBytes());
        for (u32 r = a.first_row; r < a.first_row + a.rows && f; ++r) {
            store.Read(r, page.data());
            f.write(reinterpret_cast<const char*>(page.data()), static_cast<std::streamsize>(page.size()));
        }
        out.Commit();
    } catch (const std::runtime_error& e) {
        throw NandDumpError("cannot save " + std::string(a.what) + " '" + path + "': " + e.what());
    }
}

// Loads the file into a copy of the store; the device's own store is untouched until every
// file has been read.
PageStore LoadArea(const PageStore& current, const Area& a, const std::string& path, u32 main_bytes) {
    const std::string what = std::string(a.what) + " '" + path + "'";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw NandDumpError("cannot read " + what + ": not a file");
    const u64 size = std::filesystem::file_size(path, ec);
    const u64 expected = u64(a.rows) * current.PageBytes();
    if (ec || size != expected) {
        std::string msg = what + " has " + std::to_string(size) + " bytes, not the " + std::to_string(expected) +
                          " bytes of " + a.shape;
        if (size == u64(a.rows) * main_bytes) msg += " (its pages have no spare bytes)";
        throw NandDumpError(msg);
    }
    std::ifstream f(path, std::ios::binary);
    PageStore loaded(current);
    loaded.Erase(a.first_row, a.rows);
    std::vector<u8> page(current.PageBytes());
    for (u32 r = a.first_row; r < a.first_row + a.rows; ++r) {
        if (!f.read(reinterpret_cast<char*>(page.data()), static_cast<std::streamsize>(page.size())))
            throw NandDumpError("read error in " + what);
        if (std::any_of(page.begin(), page.end(), [](u8 b) { return b != 0xFF; })) loaded.Program(r, page.data());
    }
    return loaded;
}

}  // namespace

void NandPart::SaveDump(const std::string& path, const std::string& otp_path) const {
    SaveArea(m_main, MainArea(m_geo), path);
    if (!otp_path.empty()) SaveArea(m_otp, OtpArea(m_geo), otp_path);
}

void NandPart::LoadDump(const std::string& path, const std::string& otp_path) {
    PageStore main = LoadArea(m_main, MainArea(m_geo), path, m_geo.main_bytes);
    PageStore otp = otp_path.empty() ? m_otp : LoadArea(m_otp, OtpArea(m_geo), otp_path, m_geo.main_bytes);
    m_main = std::move(main);
    m_otp = std::move(otp);
}

}  // namespace sim
