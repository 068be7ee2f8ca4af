/*
 * Builds a job description in memory and runs nothing: DemoJob looks up the scheme's number by
 * name, describes an image whose bytes are computed on demand, and lists the operations and the
 * four sockets.
 */
#include "tools/nandprog/Demo.h"

#include <cstring>
#include <stdexcept>

#include "bbm/BadBlockMgr.h"

namespace nandprog {

namespace {

const char* const kScheme = "Skip Bad Blocks";
const u32 kImageBlocks = 2008;

u32 SchemeId(const char* name) {
    for (int i = 0; i < BadBlockMgr::NumBBSchemesGet(); ++i) {
        BadBlockMgr::BBSchemeEntry e;
        if (BadBlockMgr::BBSchemeEntryGet(i, &e) && std::strcmp(e.name, name) == 0) return e.id;
    }
    // Stops here instead of using a default id, so the job cannot run under another scheme.
    throw std::runtime_error(std::string("the registry holds no scheme \"") + name + "\"");
}

// Data bytes that differ from page to page and never look erased.
u8 PatternByte(u64 offset) {
    const u64 page = offset / sim::JobGeometry::DATA_BYTES;
    return static_cast<u8>((offset * 7 + page * 13 + (offset >> 8)) ^ 0x5A);
}

}  // namespace

sim::JobSpec DemoJob() {
    sim::JobSpec job_spec;
    job_spec.settings.emplace_back("Bad block handling type", SchemeId(kScheme));
    sim::JobImage image;
    image.layout = sim::ImageLayout::Data;
    image.size = u64(kImageBlocks) * sim::JobGeometry::PAGES_PER_BLOCK * sim::JobGeometry::DATA_BYTES;
    // PatternByte depends on the offset alone, so a range gives the same bytes whatever the size
    // and order of the reads: 5Ah at 0, 5Dh at 1.
    image.read = [](u64 offset, u8* dst, size_t n) {
        for (size_t i = 0; i < n; ++i) dst[i] = PatternByte(offset + i);
    };
    job_spec.image = image;
    job_spec.operations = {sim::JobOp::Erase, sim::JobOp::BlankCheck, sim::JobOp::Program, sim::JobOp::Verify};
    const std::vector<u32> bad[4] = {{7, 1000}, {33}, {512, 1500, 2047}, {90, 91}};
    for (int socket = 1; socket <= 4; ++socket) {
        sim::JobSocket s;
        s.socket = socket;
        s.bad_blocks = bad[socket - 1];
        job_spec.sockets.push_back(s);
    }
    return job_spec;
}

}  // namespace nandprog
