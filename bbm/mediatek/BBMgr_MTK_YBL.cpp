/*
 * Maps each socket's logical blocks onto good physical blocks and rebuilds the pages whose content
 * depends on that socket's bad blocks. Initialize reads and checks the parameters and selects the
 * blocks to program, and BadBlocksReadNotify then fills m_dwBlockMap through FMD4MapBlocks or
 * FMD5MapBlocks. BlockNumTranslate and PageDataGet work from those results, so they depend on a
 * completed scan. The FMD 4 path counts good blocks from a base, while the FMD 5 path follows
 * tables stored in the image and logs file-system replacements in m_remap. Bad parameters and
 * short images end in Refuse, and a problem with one device ends in FailSocket.
 */
#include "bbm/mediatek/BBMgr_MTK_YBL.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "bbm/BBSchemeGlue.h"

BBM_REGISTER_SCHEME(0xb2, "MTK YBL/RV4/DN7 Style", BBMgr_MTK_YBL);

namespace {

using mtk::kNotMapped;

const char kErrNoPartitions[] = "Image Error: Number of Partitions set to 0.";
const char kErrTooManyPartitions[] = "Image Error: Number of Partitions above 16.";
const char kErrPartitionAddress[] = "Partition Address exceeds device size.";
const char kErrUImage[] = "U-Image is not the last code image";
const char kErrBImage[] = "B-Image is not the last code image";
const char kErrUImageLow[] = "Image Error: a U-Image must stand on partition 3 or above.";
const char kErrNoFormat[] = "Image Error: Feature set selects no format.";
const char kErrFewPartitions[] = "Image Error: too few code partitions for the format.";
const char kErrFmd5FileSystem[] = "Image Error: FMD 5 has no file system in this format.";
const char kErrFmd5Partition0[] = "Image Error: FMD 5 partition 0 has no block.";
const char kErrMapOffset[] = "Image Error: Map Table Offset below one page.";
const char kErrFsArea[] = "File system area exceeds device size.";
const char kErrFsBlocks[] = "Image Error: more file system blocks than the regions hold.";
const char kErrExHeader[] = "Ex-Header exceeds its block.";
const char kErrRegion[] = "Image Error: FS region record out of range.";
const char kErrGroup[] = "Image Error: FS data block group out of range.";
const char kErrImage[] = "Image Error: image ends early.";
const char kErrMemory[] = "Not enough memory";

const u32 kRegionBlocks = 256;
// A region spans 256 physical blocks but counts as room for 244 data blocks at most. FMD4MapBlocks
// takes one off that number for each bad block in the region.
const u32 kRegionData = 244;
// The block table of a region follows directly behind this record, so FMD5MapBlocks uses the size
// as the table's offset too.
const u32 kRegionRecordBytes = 48;

// The top byte is widened before the shift, because shifting a byte of 0x80 or more by 24 would
// overflow a signed int.
u32 LE32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

// Swaps the two bytes of each 16-bit word in place. With an odd n the last byte stays where it is.
void SwapPairs(u8* b, u32 n) {
    for (u32 i = 0; i + 1 < n; i += 2) std::swap(b[i], b[i + 1]);
}

}  // namespace

BBMgr_MTK_YBL::BBMgr_MTK_YBL(BBM_SCHEME_CTOR_PARAMS) : BBMgr_Qualcomm(BBM_SCHEME_CTOR_ARGS) {
    Trace("BBMgr_MTK_YBL: ctor\n");
}

// For variants built on this class: file is the name given with ErrorRaise, and v306 switches the
// steps that differ, among them tracing, partition rotation and the way the Ex-Header is built.
BBMgr_MTK_YBL::BBMgr_MTK_YBL(BBM_SCHEME_CTOR_PARAMS, const char* file, bool v306)
    : BBMgr_Qualcomm(BBM_SCHEME_CTOR_ARGS), m_file(file), m_v306(v306) {}

// Stays silent when m_v306 is set. The text is cut at 511 characters, and it goes out through "%s"
// so that a percent sign in the finished text is not read as a format again.
void BBMgr_MTK_YBL::Trace(const char* format, ...) const {
    if (m_v306) return;
    char buf[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    DebugPrint("%s", buf);
}

// Buffers from HostAlloc go back through MemFree, those made with new[] through delete[]. A buffer
// that moves from one kind to the other must change here too.
BBMgr_MTK_YBL::~BBMgr_MTK_YBL() {
    Trace("BBMgr_MTK_YBL: dtor\n");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (m_dwBlockMap[s] != nullptr) m_flashapi_p->MemFree(m_dwBlockMap[s]);
        if (m_table_index[s] != nullptr) m_flashapi_p->MemFree(m_table_index[s]);
        if (m_remap[s] != nullptr) m_flashapi_p->MemFree(m_remap[s]);
        delete[] m_page[s];
        delete[] m_BadBlksInRegion[s];
        delete[] m_ex_header[s];
    }
    if (m_logical_remap_blk != nullptr) m_flashapi_p->MemFree(m_logical_remap_blk);
    delete[] m_pattern_data;
    delete[] m_ex_shared;
}

// Takes memory from the programmer's API and fills it with one byte value. The fill follows the
// null check directly, so this relies on Refuse not returning. A fill of 0xFF makes the u32 tables
// read as kNotMapped.
void* BBMgr_MTK_YBL::HostAlloc(u32 bytes, u8 fill) {
    void* p = m_flashapi_p->MemAlloc(bytes);
    if (p == nullptr) Refuse(__LINE__, kErrMemory);
    std::memset(p, fill, bytes);
    return p;
}

// Reads exactly count bytes or refuses with the caller's line number. The sum is formed in 64 bits
// because ImageBufGet takes a 32-bit offset, and a larger one would be cut to a wrong place in the
// image.
void BBMgr_MTK_YBL::ImageRead(u64 offset, u8* dst, u32 count, u16 line) {
    void* p = dst;
    if (offset + count > 0xFFFFFFFFull || m_flashapi_p->ImageBufGet(static_cast<u32>(offset), &p, count) != count)
        Refuse(line, kErrImage);
}

// On a 16-bit bus the bytes of each word are swapped before decoding: image bytes 12 34 56 78 give
// 0x56781234 there, and 0x78563412 on an 8-bit bus.
u32 BBMgr_MTK_YBL::ImageLE32(u64 offset, u16 line) {
    u8 b[4];
    ImageRead(offset, b, 4, line);
    if (m_bus_bits == 16) SwapPairs(b, 4);
    return LE32(b);
}

// Entry t of the block table, after one leading word. The offset is first counted in main data and
// then widened by one spare area per full main area passed. With 2048 + 64 byte pages and a map
// offset of 0, entry 510 lies at 2044, but entry 511 has o = 2048 and lies at 2112.
u32 BBMgr_MTK_YBL::GetBlkDataInFile(u32 t) {
    const u64 o = static_cast<u64>(m_map_offset) + 4 + 4ull * t;
    return ImageLE32(o + (o / m_mainarea_sz_bytes) * m_spare_sz_bytes, __LINE__);
}

void BBMgr_MTK_YBL::GetExtBlkData(u8* dst) {
    if (!mtk::ReadExHeader(m_flashapi_p, Inputs(0), m_pages_per_blk, m_ex_header0, m_ex_addr, dst))
        Refuse(__LINE__, kErrImage);
}

// Linear search of the socket's bad block list; an empty list gives false.
bool BBMgr_MTK_YBL::IsBad(int s, u32 block) const {
    for (u32 i = 0; i < m_bad_listed[s]; ++i)
        if (m_bad_list[s][i].block == block) return true;
    return false;
}

// Callers pass hi as the last block of the range, not the one behind it.
u32 BBMgr_MTK_YBL::BadBetween(int s, u32 lo, u32 hi) const { return mtk::BadBetween(m_bad_list[s], m_bad_listed[s], lo, hi); }

u32 BBMgr_MTK_YBL::Skip(int s, u32 i, u32 base) const { return mtk::SkipGood(m_bad_list[s], m_bad_listed[s], i, base); }

// Sets m_failed, which the mapping loops test to give up on this socket and which MapCheck
// receives. Callers collect the result in their stop flag.
bool BBMgr_MTK_YBL::FailSocket(int s, const char* text) {
    m_failed[s] = true;
    return mtk::FailSocket(m_flashapi_p, s, text);
}

// Gathers what the mtk page builders need for one socket. The block map and table index differ per
// socket, so a result for one socket must not be used to build another's page. table_index stays
// null unless Fmd5() holds, since Initialize allocates it just for that case.
mtk::FotaInputs BBMgr_MTK_YBL::Inputs(int s) const {
    mtk::FotaInputs in;
    in.geometry = {m_mainarea_sz_bytes, m_spare_sz_bytes, m_fmd};
    in.ecc_version = m_ecc;
    in.format = Format();
    in.bus16 = m_bus_bits == 16;
    in.parts = m_parts;
    in.num_parts = m_max_partitions;
    in.code_partitions = m_num_code_partitions;
    in.block_map = m_dwBlockMap[s];
    in.table_index = m_table_index[s];
    in.blocks = m_dev_blocks;
    in.v306 = m_v306;
    in.uimage = m_uimage;
    return in;
}

// The order matters: the format decides which parameters are read, the partitions give m_head and
// m_fsl, and the buffers and sector selection depend on both. Each range check stands before the
// first use of the value as an index or size.
void BBMgr_MTK_YBL::Initialize() {
    BBMgr_Qualcomm::Initialize();
    Trace("BBMgr_MTK_YBL: Initialize\n");
    FlashProgAPI* api = m_flashapi_p;
    const u32 dev = m_dev_blocks;
    api->SFValueGet("FMD Version", &m_fmd);
    api->SFValueGet("ECC Version", &m_ecc);
    api->SFValueGet("Feature set", &m_Feature);
    api->SFValueGet("Map Table Offset", &m_map_offset);
    Trace("m_Feature = 0x%4X\n", m_Feature);
    Trace("FMD Version = 0x%4X\n", m_fmd);
    const u32 format = Format();
    // Without a format nothing places the code area.
    if (format == 0) Refuse(__LINE__, kErrNoFormat);
    // The pattern page is read from the page directly before the map table, so a smaller offset
    // would make that subtraction wrap.
    if (!Fmd5() && m_map_offset < m_page_sz_bytes) Refuse(__LINE__, kErrMapOffset);

    m_fs = false;
    // Without a file system the code area may reach to the end of the device. m_fsl is the first
    // logical block behind the code area in either case.
    m_fsl = dev;
    if (format == 1) {
        // Both block numbers travel in one value, m_ex_header0 in the low 16 bits and m_ex_header1
        // in the high ones. 0x00020001 gives blocks 1 and 2.
        u32 v = m_ex_header0 | m_ex_header1 << 16;
        api->SFValueGet("Ex-Header Block", &v);
        m_ex_header0 = v & 0xFFFF;
        m_ex_header1 = v >> 16;
        api->SFValueGet("Ex-Header Addr", &m_ex_addr);
        Trace("m_ex_header0 = 0x%4X\n", m_ex_header0);
        Trace("m_ex_header1 = 0x%4X\n", m_ex_header1);
        Trace("m_ex_addr = 0x%4X\n", m_ex_addr);
        // The 128 bytes must lie in the block's main data.
        const u64 block_main = static_cast<u64>(m_mainarea_sz_bytes) * m_pages_per_blk;
        if (m_ex_header0 >= dev || m_ex_header1 >= dev || static_cast<u64>(m_ex_addr) + mtk::kExHeaderBytes > block_main)
            Refuse(__LINE__, kErrExHeader);
    } else {
        api->SFValueGet("FielSystem Start Block", &m_FS_Start_L);
        // kNotMapped as start block means that the image has no file system, and m_fs stays false.
        if (m_FS_Start_L != kNotMapped) {
            if (Fmd5()) Refuse(__LINE__, kErrFmd5FileSystem);
            if (m_FS_Start_L > dev) Refuse(__LINE__, kErrFsArea);
            m_fs = true;
            m_fsl = m_FS_Start_L;
            // The word at the map offset is the number of logical file-system blocks. The entries
            // read by FMD4MapBlocks start 4 bytes later.
            m_logical_blk_num = ImageLE32(m_map_offset, __LINE__);
            api->SFValueGet("FielSystem Start Physical Block", &m_FS_Start_P);
            api->SFValueGet("FileSystem Physical number of Blocks", &m_fs_phys_blocks);
            // Whole regions are counted and a remainder is dropped: 1000 physical blocks give 3
            // regions.
            m_region_num = static_cast<u16>(m_fs_phys_blocks / kRegionBlocks);
        }
    }

    api->SFValueGet("Max Partitions", &m_max_partitions);
    if (m_max_partitions == 0) Refuse(__LINE__, kErrNoPartitions);
    if (m_max_partitions > kMaxPartitions) Refuse(__LINE__, kErrTooManyPartitions);
    m_num_code_partitions = m_max_partitions;
    bool fs_found = false;
    for (u32 p = 0; p < m_max_partitions; ++p) {
        char name[48];
        mtk::Partition& part = m_parts[p];
        std::snprintf(name, sizeof name, "MTK Partition %d Start", static_cast<int>(p));
        api->SFValueGet(name, &part.start);
        std::snprintf(name, sizeof name, "MTK Partition %d Size", static_cast<int>(p));
        api->SFValueGet(name, &part.size);
        std::snprintf(name, sizeof name, "MTK Partition %d Attribute", static_cast<int>(p));
        api->SFValueGet(name, &part.attribute);
        std::snprintf(name, sizeof name, "MTK Partition %d Max Blks", static_cast<int>(p));
        api->SFValueGet(name, &part.max_blks);
        // The maps hold device blocks only: the whole partition must lie on the device.
        if (static_cast<u64>(part.start) + part.size > dev) Refuse(__LINE__, kErrPartitionAddress);
        // In format 1 the first partition with attribute bit 0x04 ends the code area. It and the
        // partitions behind it count as file system, whatever attributes the later ones have.
        if (format == 1 && !fs_found && (part.attribute & 0x04)) {
            fs_found = true;
            m_num_code_partitions = p;
            m_fs = true;
            m_fsl = part.start;
        }
        Trace("m_dwPartitionMaxblocks[%d] = %4X, MFlash = %X\n", static_cast<int>(p), part.max_blks,
                   part.attribute & 1);
    }
    // The blocks in front of partition 0 are left unprogrammed, and the mapping treats m_head as
    // logical position 0 of the code area.
    m_head = m_parts[0].start;
    m_num_fs_partitions = m_max_partitions - m_num_code_partitions;
    Trace("max_partitions = %d, m_num_code_partitions = %d, m_num_fs_partitions = %d\n",
               static_cast<int>(m_max_partitions), static_cast<int>(m_num_code_partitions),
               static_cast<int>(m_num_fs_partitions));
    const u32 k = m_num_code_partitions;
    // The code-area rules end their runs at partitions 2 (format 2) and 3, 4 (format 1).
    if ((format == 2 && k < 2) || (format == 1 && k < 4)) Refuse(__LINE__, kErrFewPartitions);
    // FMD5MapBlocks starts its table search from the mapped last block of partition 0, which does
    // not exist when the size is 0.
    if (Fmd5() && m_parts[0].size == 0) Refuse(__LINE__, kErrFmd5Partition0);
    if (m_fs && format != 1) {
        // Logically the data blocks are followed by one pattern block per region; physically each
        // region takes 256 blocks. Both extents must end on the device, and the 64-bit sums keep
        // large parameters from wrapping past the test.
        const u64 r = m_region_num;
        if (static_cast<u64>(m_fsl) + m_logical_blk_num + r > dev || static_cast<u64>(m_FS_Start_P) + kRegionBlocks * r > dev)
            Refuse(__LINE__, kErrFsArea);
        // BadBlocksReadNotify subtracts the logical count from this product to get its bad block
        // limit, so a larger count would wrap there.
        if (m_logical_blk_num > kRegionData * r) ErrorRaise(552, __LINE__, m_file, kErrFsBlocks);
    }

    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        // One entry per device block. The null checks in this loop keep the buffers when
        // Initialize runs again.
        if (m_dwBlockMap[s] == nullptr) m_dwBlockMap[s] = static_cast<u32*>(HostAlloc(dev * 4, 0xFF));
        if (m_page[s] == nullptr) {
            // Each socket has its own page buffer, as a built page can differ from device to
            // device.
            m_page[s] = new u8[m_page_sz_bytes];
            std::memset(m_page[s], 0xFF, m_page_sz_bytes);
        }
        if (Fmd5() && m_table_index[s] == nullptr) m_table_index[s] = static_cast<u32*>(HostAlloc(dev * 4, 0xFF));
    }
    if (!Fmd5() && m_pattern_data == nullptr) {
        Trace("Make m_pattern_data : %4X\n", m_map_offset);
        m_pattern_data = new u8[m_page_sz_bytes];
        std::memset(m_pattern_data, 0xFF, m_page_sz_bytes);
        ImageRead(m_map_offset - m_page_sz_bytes, m_pattern_data, m_page_sz_bytes, __LINE__);
    }

    for (u32 b = 0; b < m_head; ++b) {
        api->SectorSelectSet(1, b, 0);
        Trace("header_blk = %d does not programmed\n", static_cast<int>(b));
    }
    // V306 applies only after each code partition and once at the end.
    auto apply = [&] {
        if (!m_v306) api->SectorSelectApply();
    };
    apply();
    if (m_fs) {
        // Outside format 1 a file system with FMD 5 was refused above, so the records that
        // MakeFSData reads belong to format 1 partitions.
        if (Fmd5()) {
            Trace("Make MakeFSData\n");
            MakeFSData();
        } else {
            // Behind the logical data blocks comes one pattern block per region. These are
            // selected and the rest of the device is deselected.
            const u32 first = m_fsl + m_logical_blk_num;
            for (u32 r = 0; r < m_region_num; ++r) {
                api->SectorSelectSet(1, first + r, 1);
                Trace("pattern block %d programmed\n", static_cast<int>(first + r));
            }
            apply();
            for (u32 b = first + m_region_num; b < dev; ++b) api->SectorSelectSet(1, b, 0);
            apply();
        }
        Trace("Make m_dwReMapIndex\n");
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
            // FMD5MapBlocks stops at m_blk_bad_max records, so the buffer has one entry to spare.
            if (Fmd5() && m_remap[s] == nullptr)
                m_remap[s] = static_cast<mtk::RemapRecord*>(HostAlloc((m_blk_bad_max + 1) * sizeof(mtk::RemapRecord), 0xFF));
            if (!Fmd5() && m_BadBlksInRegion[s] == nullptr) m_BadBlksInRegion[s] = new u32[m_region_num + 1]();
        }
    }
    for (u32 p = 0; p < k; ++p) {
        const mtk::Partition& part = m_parts[p];
        // A partition of size 0 may start exactly at the device end and still pass the address
        // check. There is no block to select then.
        if (part.start < dev) api->SectorSelectSet(1, part.start, 1);
        Trace("m_dwPartitionStartBlock %d programmed\n", static_cast<int>(part.start));
        // The gap between the end of a partition and the start of the next is not programmed. For
        // the last code partition the gap reaches to the file system or the device end. With start
        // 10, size 4 and the next start at 20, blocks 14 to 19 are deselected.
        const u32 next = p + 1 < k ? m_parts[p + 1].start : m_fsl;
        for (u32 b = part.start + part.size; b < next && b < dev; ++b) api->SectorSelectSet(1, b, 0);
        Trace("part_end = %d ~ next_st = %d does not programmed\n", static_cast<int>(part.start + part.size),
                   static_cast<int>(next));
        api->SectorSelectApply();
    }
    if (m_v306) api->SectorSelectApply();
    if (format == 1 && m_v306) {
        if (m_ex_shared == nullptr) m_ex_shared = new u8[mtk::kExHeaderBytes];
        std::memset(m_ex_shared, 0xFF, mtk::kExHeaderBytes);
        // A U-Image may stand before a B-Image that ends the code area.
        const bool bimage = k > 0 && (m_parts[k - 1].attribute & mtk::kAttrBImage);
        // The last code partition is left out of the loop, since a B-Image or U-Image is allowed
        // there. Any earlier B-Image is refused, and an earlier U-Image passes only when a B-Image
        // ends the code area.
        for (u32 p = 0; p + 1 < k; ++p) {
            if (m_parts[p].attribute & mtk::kAttrBImage) Refuse(__LINE__, kErrBImage);
            if (!(m_parts[p].attribute & mtk::kAttrUImage)) continue;
            if (!bimage) Refuse(__LINE__, kErrUImage);
            // Below 3 it is no listed partition: the space and partition-table counts would
            // drop a listed partition or go below zero.
            if (p < 3) Refuse(__LINE__, kErrUImageLow);
            // The builders receive this index through Inputs.
            m_uimage = static_cast<int>(p);
        }
    } else if (format == 1) {
        for (auto& h : m_ex_header)
            if (h == nullptr) h = new u8[mtk::kExHeaderBytes]();
        for (u32 p = 0; p + 1 < k; ++p)
            if (m_parts[p].attribute & mtk::kAttrUImage) Refuse(__LINE__, kErrUImage);
    }
    Trace("end of BBMgr_MTK_YBL: Initialize\n");
}

// Reads the record at the start of logical block b0. The word at byte 16 and the bytes from 32 on
// are not used. The values come straight from the image, so MakeFSData checks them before anything
// is mapped with them.
BBMgr_MTK_YBL::Region BBMgr_MTK_YBL::ReadRegion(u32 b0) {
    u8 rec[kRegionRecordBytes];
    ImageRead(static_cast<u64>(b0) * m_pages_per_blk * m_page_sz_bytes, rec, kRegionRecordBytes, __LINE__);
    if (m_bus_bits == 16) SwapPairs(rec, kRegionRecordBytes);
    return Region{b0, LE32(rec), LE32(rec + 4), LE32(rec + 8), LE32(rec + 12), LE32(rec + 20), LE32(rec + 24), LE32(rec + 28)};
}

// In format 1 each file-system partition is a disk of its own; otherwise the logical file-system
// blocks form a single one. MakeFSData and FMD5MapBlocks both walk this list, which keeps their
// region numbers equal.
std::vector<BBMgr_MTK_YBL::Disk> BBMgr_MTK_YBL::Disks() const {
    std::vector<Disk> disks;
    if (Format() == 1)
        for (u32 p = m_num_code_partitions; p < m_max_partitions; ++p) disks.push_back({m_parts[p].start, m_parts[p].size});
    else
        disks.push_back({m_fsl, m_logical_blk_num});
    return disks;
}

// Walks the chain of region records on each disk, selects the blocks to program and stores where
// each mapping table goes. It replaces m_region_num with the number of records found.
void BBMgr_MTK_YBL::MakeFSData() {
    FlashProgAPI* api = m_flashapi_p;
    Trace("BBMgr_MTK_YBL: MakeFSData\n");
    const std::vector<Disk> disks = Disks();
    Trace("disk_loop = %d\n", static_cast<int>(disks.size()));
    std::vector<Region> regions;
    for (const Disk& d : disks) {
        Trace("disk_start = %d, disk_num_blks = %d, \n", static_cast<int>(d.start), static_cast<int>(d.blocks));
        u64 off = 0;
        while (off < d.blocks) {
            const Region r = ReadRegion(static_cast<u32>(d.start + off));
            // A region consists of head blocks, one map block and its data blocks. With first 500,
            // head 2 and data 100 the map block is 502, the data lie in 503 to 602 and the next
            // record is read at 603. The span is at least 1, so the walk moves on even for an
            // empty record.
            const u64 span = static_cast<u64>(r.head) + r.data + 1;
            // Every record must index its own disk, eight groups, and a table whose slots
            // lie inside one page behind the data entries.
            const u32 main = m_mainarea_sz_bytes;
            // A mapping table holds 2 bytes per data block and ends in 16 bytes with eight 2-byte
            // slots. With a main area of 2048, a table of 2048 bytes takes up to 1016 data blocks.
            // One of 2056 is refused, because its slots would run from byte 2040 to 2055 and cross
            // a page.
            if (off + span > d.blocks || r.first + span > m_dev_blocks || regions.size() >= kMaxRegions ||
                r.groups > kMaxGroups || r.table_size < 16 || 2ull * r.data > r.table_size - 16 ||
                (r.table_size - 16) / main != (r.table_size - 1) / main)
                Refuse(__LINE__, kErrRegion);
            // The head blocks are not programmed. The map block behind them is, with table pages
            // that PageDataGet builds for each socket.
            for (u32 b = r.first; b < r.first + r.head; ++b) api->SectorSelectSet(1, b, 0);
            api->SectorSelectApply();
            api->SectorSelectSet(1, r.first + r.head, 1);
            api->SectorSelectApply();
            off += span;
            regions.push_back(r);
            Trace("logical_blk_idx = %d \n", static_cast<int>(off));
        }
    }
    m_region_num = static_cast<u16>(regions.size());
    Trace("m_region_num = %d \n", static_cast<int>(m_region_num));
    if (m_logical_remap_blk == nullptr && m_region_num > 0)
        m_logical_remap_blk = static_cast<RemapBlk*>(HostAlloc(m_region_num * sizeof(RemapBlk), 0xFF));
    // The index runs over the regions of all disks. FMD5MapBlocks counts in the same order and
    // writes that number into the remap records, which is how PageDataGet finds the records of a
    // table.
    for (u32 c = 0; c < m_region_num; ++c) {
        m_logical_remap_blk[c] = {regions[c].first + regions[c].head, regions[c].table_size};
        Trace("region_num = %d \n", static_cast<int>(c));
        Trace("m_logical_remap_blk[%d].log_blk_num = %d \n", static_cast<int>(c),
                   static_cast<int>(m_logical_remap_blk[c].log_blk_num));
        Trace("m_logical_remap_blk[%d].mapping_table_size = %d \n", static_cast<int>(c),
                   static_cast<int>(m_logical_remap_blk[c].mapping_table_size));
    }
}

// Runs after the bad blocks are read; true stops the operation. The per-socket flags are cleared
// first, then the limits are checked, and after that the maps are built and verified.
bool BBMgr_MTK_YBL::BadBlocksReadNotify() {
    Trace("BBMgr_MTK_YBL: BadBlocksReadNotify\n");
    if (BBMgr_Qualcomm::BadBlocksReadNotify()) return true;
    bool stop = false;
    const u32 r = m_region_num;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        m_failed[s] = false;
        char text[128];
        if (m_bad_listed[s] > m_blk_bad_max) {
            // Sockets are shown to the user in reverse: index 0 is DUT4 and index 3 is DUT1.
            std::snprintf(text, sizeof text, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                          static_cast<int>(m_bad_listed[s]), 4 - s, static_cast<int>(m_blk_bad_max));
            stop |= FailSocket(s, text);
        } else if (m_fs && Format() != 1) {
            const u32 c = BadBetween(s, m_FS_Start_P, m_FS_Start_P + m_fs_phys_blocks - 1);
            // Data capacity that the image leaves free. Two regions hold 488 blocks, so an image
            // with 480 logical blocks tolerates 8 bad blocks in the file-system area and fails at
            // 9.
            const u32 limit = kRegionData * r - m_logical_blk_num;
            if (m_fs_phys_blocks > 0 && c > limit) {
                std::snprintf(text, sizeof text, "Found too many bad blocks in FS area: %d, on DUT%d, max allowed is %d \n",
                              static_cast<int>(c), 4 - s, static_cast<int>(limit));
                stop |= FailSocket(s, text);
            }
        }
    }
    if (stop) return true;
    stop = Fmd5() ? FMD5MapBlocks() : FMD4MapBlocks();
    if (stop) return true;
    if (mtk::MapCheck(m_flashapi_p, m_dwBlockMap, m_dev_blocks, NumBlocksProgGet(), m_failed)) return true;
    // The Ex-Header is built from the finished block map, so this must stay behind the mapping.
    // With m_v306 set, ExHeaderOf does the work when a page is asked for.
    if (Format() == 1 && !m_v306) {
        u8 image[mtk::kExHeaderBytes];
        GetExtBlkData(image);
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) mtk::BuildExHeader(Inputs(s), image, m_ex_header0 == 0, m_ex_header[s]);
    }
    return false;
}

// dst must hold kExHeaderBytes. Without m_v306 this copies the header made by the last
// BadBlocksReadNotify.
void BBMgr_MTK_YBL::ExHeaderOf(int s, u8* dst) {
    if (!m_v306) {
        std::memcpy(dst, m_ex_header[s], mtk::kExHeaderBytes);
        return;
    }
    // V306 builds it on the spot from the image.
    u8 image[mtk::kExHeaderBytes];
    std::memset(image, 0xFF, sizeof image);
    GetExtBlkData(image);
    mtk::BuildExHeader(Inputs(s), image, m_ex_header0 == 0, dst);
}

// Maps each socket by counting good blocks: first the code area in runs, then the partitions
// placed by a reserve, then the file system region by region. Entries not reached stay kNotMapped.
bool BBMgr_MTK_YBL::FMD4MapBlocks() {
    Trace("BBMgr_MTK_YBL: FMD4MapBlocks\n");
    bool stop = false;
    const u32 format = Format(), k_parts = m_num_code_partitions, h = m_head;
    const mtk::Partition* parts = m_parts;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u32* map = m_dwBlockMap[s];
        std::memset(map, 0xFF, m_dev_blocks * 4);
        u32 last = kNotMapped;
        // Maps a stretch of logical blocks by their distance from m_head, with extra moving the
        // stretch further up. last follows the physical block mapped most recently and is compared
        // with the file-system start later.
        auto run = [&](u32 from, u32 to, u32 extra) {
            for (u32 b = from; b < to && b < m_dev_blocks; ++b) last = map[b] = Skip(s, b - h + extra, 0);
        };
        // Finds the first partition from index from on that has a reserve, or k_parts if there is
        // none. Initialize refuses fewer than 2 code partitions in format 2 and 4 in format 1, so
        // the early return also equals k_parts and means that no partition is chained.
        auto first_reserve = [&](u32 from) {
            if (k_parts <= from) return from;
            for (u32 p = from; p < k_parts; ++p)
                if (parts[p].max_blks != 0) return p;
            return k_parts;
        };
        u32 chain = k_parts;
        if (format == 3) {
            run(h, m_fsl, 0);
        } else if (format == 2) {
            chain = first_reserve(2);
            run(h, chain == k_parts ? m_fsl : parts[chain].start, 0);
        } else {
            chain = first_reserve(4);
            const u32 end = chain == k_parts ? m_fsl : parts[chain].start;
            run(h, parts[3].start, 0);
            // Five good blocks stay free between partitions 2 and 3.
            run(parts[3].start, end, 5);
        }
        for (u32 p = chain; p < k_parts; ++p) {
            const mtk::Partition& prev = parts[p - 1];
            // The base of a chained partition depends on the one before it. With a reserve it is
            // that partition's first physical block plus max_blks: first block 102 and a reserve
            // of 10 give 112, however many bad blocks lie between. Without a reserve it is the
            // block right behind its last one.
            const u32 anchor = prev.max_blks == 0 ? map[prev.start + prev.size - 1] : map[prev.start];
            // Nothing to count from, so this partition stays unmapped as well.
            if (anchor == kNotMapped) continue;
            const u64 base = static_cast<u64>(anchor) + (prev.max_blks == 0 ? 1 : prev.max_blks);
            // The sum is formed in 64 bits and held below kNotMapped, so that a huge reserve
            // cannot wrap round to a low block.
            const u32 from = base >= kNotMapped ? kNotMapped - 1 : static_cast<u32>(base);
            for (u32 i = 0; i < parts[p].size; ++i) last = map[parts[p].start + i] = Skip(s, i, from);
        }
        if (!m_fs) continue;
        char text[128];
        if (format == 1) {
            // FMD 4 has no file-system layout for this format: no socket can be served.
            stop |= FailSocket(s, "Format 3 does not use FMD4x \n");
            continue;
        }
        // The regions are placed at fixed physical addresses. Code that bad blocks have pushed up
        // to m_FS_Start_P would share blocks with them.
        if (last != kNotMapped && last >= m_FS_Start_P) {
            std::snprintf(text, sizeof text, "FS Image start after %d, on DUT%d, currently %d \n",
                          static_cast<int>(m_FS_Start_P), 4 - s, static_cast<int>(last));
            stop |= FailSocket(s, text);
            continue;
        }
        Trace("m_FS_Start_L  = %d, m_logical_blk_num = %d, m_FS_Start_P  = %d\n", static_cast<int>(m_fsl),
                   static_cast<int>(m_logical_blk_num), static_cast<int>(m_FS_Start_P));
        const u32 regions = m_region_num;
        std::vector<u32> start(regions), offset(regions);
        u32 sum = 0;
        for (u32 r = 0; r < regions; ++r) {
            start[r] = m_FS_Start_P + kRegionBlocks * r;
            m_BadBlksInRegion[s][r] = BadBetween(s, start[r], start[r] + kRegionBlocks - 1);
            // offset[r] is the running total of data blocks up to and including region r. With 2
            // bad blocks in region 0 and none in region 1 the totals are 242 and 486.
            sum += kRegionData - m_BadBlksInRegion[s][r];
            offset[r] = sum;
            Trace("m_BadBlksInRegion[%d][%d] = %d\n", s, static_cast<int>(r), static_cast<int>(m_BadBlksInRegion[s][r]));
            Trace("logical_blk_Offset[%d] = %d\n", static_cast<int>(r), static_cast<int>(offset[r]));
            Trace("region_start[%d] = %d\n", static_cast<int>(r), static_cast<int>(start[r]));
        }
        u32 region = 0, count = 0;
        bool entered = false;
        for (u32 j = 0; j < m_logical_blk_num; ++j) {
            // The table entry selects the region: the first whose running total is above it. With
            // totals 242 and 486, entry 241 falls into region 0 and entry 242 into region 1.
            const u32 v = GetPhyBlkForFS(m_map_offset + 4, j);
            u32 g = 0;
            while (g < regions && offset[g] <= v) ++g;
            if (g >= regions) {
                if (m_failed[s]) break;  // already failed for its file-system area
                std::snprintf(text, sizeof text, "Pattern table entry %d has no region on DUT%d \n", static_cast<int>(j), 4 - s);
                stop |= FailSocket(s, text);
                break;
            }
            if (g > region) count = 0;
            region = g;
            entered = true;
            // The count rises before the lookup, so data start at index 1 of the region. Index 0
            // belongs to the pattern block, which is mapped below.
            ++count;
            map[m_fsl + j] = Skip(s, count, start[g]);
        }
        if (m_failed[s]) continue;
        for (u32 r = 0; r < regions; ++r) {
            // Same logical position as the pattern blocks selected in Initialize and tested in
            // PageDataGet: behind the data, one per region.
            const u32 logical = m_fsl + m_logical_blk_num + r;
            map[logical] = Skip(s, 0, start[r]);
            const char* kind = !entered || r > region ? "LAST " : r < region ? "No DATA " : "";
            Trace("%sMake Pattern blk for region%d : %d ==> %d\n", kind, static_cast<int>(r), static_cast<int>(logical),
                       static_cast<int>(map[logical]));
        }
    }
    return stop;
}

// Maps each socket along the block tables in the image. Partition 0 is placed by counting good
// blocks, the other code partitions take table entries in turn, and file-system blocks take the
// block named in their region's table or a reserve of the same group. m_table_index keeps the
// table position of each mapped code block.
bool BBMgr_MTK_YBL::FMD5MapBlocks() {
    Trace("BBMgr_MTK_YBL: FMD5MapBlocks\n");
    bool stop = false;
    const u32 h = m_head;
    const mtk::Partition* parts = m_parts;
    const u64 block_bytes = static_cast<u64>(m_pages_per_blk) * m_page_sz_bytes;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u32* map = m_dwBlockMap[s];
        u32* index = m_table_index[s];
        std::memset(map, 0xFF, m_dev_blocks * 4);
        std::memset(index, 0xFF, m_dev_blocks * 4);
        for (u32 b = h; b < h + parts[0].size; ++b) {
            map[b] = Skip(s, b - h, 0);
            Trace("m_dwBlockMap[%d][%d] = %d \n", s, static_cast<int>(b), static_cast<int>(map[b]));
        }
        // The table entry of partition 0's last block (an image that lacks it ends the read).
        const u32 last0 = map[h + parts[0].size - 1];
        u32 t = 0;
        while (GetBlkDataInFile(t) != last0) ++t;
        ++t;
        Trace("remap_idx = %d, m_dwPartitionStartBlock[1] = %d, fs_start_blk = %d \n", static_cast<int>(t),
                   static_cast<int>(parts[1].start), static_cast<int>(m_fsl));
        for (u32 p = 1; p < m_num_code_partitions; ++p) {
            const mtk::Partition& prev = parts[p - 1];
            // With a reserve the position is counted from the previous partition's first entry:
            // index 120 and max_blks 30 give 150. Partition 1 always goes on from the search
            // above, because no table index is stored for partition 0.
            if (p >= 2 && prev.max_blks != 0) t = index[prev.start] + prev.max_blks;
            const u32 after = p == 1 ? h + parts[0].size : prev.start + prev.size;
            // Five table entries are passed over where the previous partition ends at the start of
            // partition 3. They are counted whether good or bad.
            if (m_max_partitions > 3 && parts[3].start == after) t += 5;
            for (u32 b = parts[p].start; b < parts[p].start + parts[p].size; ++b) {
                while (IsBad(s, GetBlkDataInFile(t))) ++t;
                map[b] = GetBlkDataInFile(t);
                index[b] = t++;
            }
            // V306: the first block moves to the end, before the next start index is taken.
            if (m_v306 && (parts[p].attribute & mtk::kAttrRotate) && parts[p].size > 1) {
                const u32 first = parts[p].start, last = first + parts[p].size - 1;
                const u32 m0 = map[first], i0 = index[first];
                // Blocks 10, 11, 12 with indexes 20, 21, 22 become 11, 12, 10 with 21, 22, 20.
                // Both arrays must move together; a following partition that uses the reserve then
                // counts from 21.
                for (u32 b = first; b < last; ++b) {
                    map[b] = map[b + 1];
                    index[b] = index[b + 1];
                }
                map[last] = m0;
                index[last] = i0;
            }
        }
        if (!m_fs) continue;
        char text[128];
        // V306 resets the records at the scan (NewDevicesNotify) instead.
        if (!m_v306) {
            m_remap_count[s] = 0;
            std::memset(m_remap[s], 0xFF, (m_blk_bad_max + 1) * sizeof(mtk::RemapRecord));
        }
        // Region number over all disks, raised once per record as in MakeFSData.
        u32 c = 0;
        const std::vector<Disk> disks = Disks();
        for (size_t d = 0; d < disks.size() && !m_failed[s]; ++d) {
            for (u64 off = 0; off < disks[d].blocks && !m_failed[s]; ++c) {
                const Region rg = ReadRegion(static_cast<u32>(disks[d].start + off));
                const u64 table = rg.first * block_bytes + kRegionRecordBytes;
                // An entry holds the physical block above bit 8 and its group in the low byte:
                // 0x00012C03 is block 300 in group 3.
                auto entry = [&](u32 i) { return ImageLE32(table + 4ull * i, __LINE__); };
                Trace("Region.GroupNum = %d\n", static_cast<int>(rg.groups));
                Trace("PhysicalBlkNum = %d, DataBlknum = %d\n", static_cast<int>(rg.entries), static_cast<int>(rg.data));
                Trace("RvdBlkStartLogAddr = %d, RvdBlkStartAddr = %d\n", static_cast<int>(rg.rvd_log), static_cast<int>(rg.rvd_start));
                Trace("Region.DataBlknum = %d\n", static_cast<int>(rg.data));
                // One reserve cursor per group, kept for the whole region, so that a reserve entry
                // handed out once is not handed out again.
                u32 rvd[kMaxGroups];
                for (u32& v : rvd) v = rg.rvd_start;
                for (u32 j = 0; j < rg.data && !m_failed[s]; ++j) {
                    const u32 b = rg.first + rg.head + 1 + j;
                    const u32 e = entry(j);
                    map[b] = e >> 8;
                    const u32 g = e & 0xFF;
                    // A reserve block may be bad itself, so this repeats until a good one is
                    // found. Each replacement adds a record, including one that is replaced again.
                    while (IsBad(s, map[b])) {
                        // The group indexes rvd and must exist in the record. This also rules out
                        // a group count of zero before the division below.
                        if (g >= rg.groups) Refuse(__LINE__, kErrGroup);
                        while (rvd[g] < rg.entries && (entry(rvd[g]) & 0xFF) != g) ++rvd[g];
                        if (rvd[g] >= rg.entries) {
                            std::snprintf(text, sizeof text, "Found too many bad blocks on DUT%d, Can not allocate FS reserve block \n",
                                          4 - s);
                            stop |= FailSocket(s, text);
                            break;
                        }
                        if (m_remap_count[s] >= m_blk_bad_max) {
                            std::snprintf(text, sizeof text, "Found too many bad blocks on DUT%d, Can not record FS remap block \n",
                                          4 - s);
                            stop |= FailSocket(s, text);
                            break;
                        }
                        map[b] = entry(rvd[g]) >> 8;
                        // Row of the reserve entry within its group: with 8 groups, entry 251 is
                        // row 31. PageDataGet passes it on for the mapping table.
                        const u32 row = (rvd[g] / rg.groups) & 0xFFFF;
                        m_remap[s][m_remap_count[s]++] = mtk::RemapRecord{c, j, g, row};
                        ++rvd[g];
                    }
                    if (j == 0 && d == 0 && Format() != 1 && !m_failed[s] && map[b] < m_FS_Start_P) {
                        std::snprintf(text, sizeof text, "FS Image start after %d, on DUT%d, currently %d \n",
                                      static_cast<int>(m_FS_Start_P), 4 - s, static_cast<int>(map[b]));
                        stop |= FailSocket(s, text);
                        m_failed[s] = false;  // the mapping goes on
                    }
                }
                if (m_failed[s]) break;
                // The map block: the highest good group-0 entry above the reserve in use.
                u32 m = rg.entries - 1;
                for (;;) {
                    Trace("remap_idx = %d  RvdBlkIdx[0]  = %d \n", static_cast<int>(m), static_cast<int>(rvd[0]));
                    if (rvd[0] >= m || rg.entries == 0) {
                        std::snprintf(text, sizeof text, "Found too many bad blocks on DUT%d, Can not allocate FS remap block \n",
                                      4 - s);
                        stop |= FailSocket(s, text);
                        break;
                    }
                    const u32 e = entry(m--);
                    if (IsBad(s, e >> 8)) continue;
                    Trace("physical_blk = %d  \n", static_cast<int>(e >> 8));
                    if ((e & 0xFF) != 0) continue;
                    map[rg.first + rg.head] = e >> 8;
                    Trace("FS map block : m_dwBlockMap[%d][%d] = %d  \n", s, static_cast<int>(rg.first + rg.head),
                               static_cast<int>(e >> 8));
                    break;
                }
                off += static_cast<u64>(rg.head) + rg.data + 1;
            }
        }
    }
    return stop;
}

// Gives each socket a block that exists on the device. A logical block that is out of range,
// unmapped or asked for before the map is allocated goes to the last block, 2047 on a device with
// 2048; the trace reports this for socket 0.
void BBMgr_MTK_YBL::BlockNumTranslate(u32 logical, u32 phys[4]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        const u32 p = logical < m_dev_blocks && m_dwBlockMap[s] != nullptr ? m_dwBlockMap[s][logical] : kNotMapped;
        phys[s] = p == kNotMapped ? m_dev_blocks - 1 : p;
        if (p == kNotMapped && s == 0) Trace("unused %d blk has called\n", static_cast<int>(logical));
    }
}

// The blocks left when a device has the maximum number of bad ones: 2048 blocks with 40 allowed
// give 2008. MapCheck receives the same number.
u32 BBMgr_MTK_YBL::NumBlocksProgGet() { return m_dev_blocks - m_blk_bad_max; }

// Fetches the image page through the base class and, for pages that describe the layout, replaces
// it with one built per socket. The returned pointers lead to m_page, so their content lasts until
// the next page is built.
void BBMgr_MTK_YBL::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BBMgr_Qualcomm::PageDataGet(blk, page, mode, data, window);
    mode = DATA_MODE_GANG;
    // Taken before set() redirects data[0] to a built page, because the builders start from the
    // image page.
    const u8* image = data[0];
    const u32 format = Format();
    const mtk::Partition* parts = m_parts;
    auto set = [&]() {
        mode = DATA_MODE_SET;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_page[s];
    };
    // Block-list pages of the listed partition starting at blk.
    auto lists = [&]() {
        for (u32 p = 0; p < m_num_code_partitions; ++p) {
            if (parts[p].start != blk || !mtk::IsListed(Inputs(0), p)) continue;
            bool built = false;
            for (int s = 0; s < MAX_SOCKET_NUM; ++s) built = mtk::BuildBlockListPage(Inputs(s), image, m_page[s], p, page);
            if (built) set();
            return;
        }
    };
    // Tested first, so the boot page wins even if another special page is assigned to the same
    // block.
    if (blk == m_head && page == 0) {
        Trace("blk == 0 &&  page_num == 0\n");
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
            u8 header[mtk::kExHeaderBytes];
            if (format == 1) ExHeaderOf(s, header);
            mtk::BuildBootPage(Inputs(s), image, m_page[s], format == 1 ? header : nullptr);
        }
        set();
    } else if (blk < m_fsl) {
        // A missing partition gives kNotMapped, which the block number does not match here because
        // it is below m_fsl.
        const u32 s1 = m_max_partitions > 1 ? parts[1].start : kNotMapped;
        const u32 s2 = m_max_partitions > 2 ? parts[2].start : kNotMapped;
        if (format == 3) {
            // Format 3 keeps its partition table in the last page of partition 1's first block,
            // while the other formats keep it in page 2 of their list block.
            if (blk == s1 && page == m_pages_per_blk - 1) {
                for (int s = 0; s < MAX_SOCKET_NUM; ++s) mtk::BuildPartitionTablePage(Inputs(s), image, m_page[s]);
                set();
            } else {
                lists();
            }
        } else if (format == 1 && (blk == m_ex_header0 || blk == m_ex_header1)) {
            bool built = false;
            for (int s = 0; s < MAX_SOCKET_NUM; ++s)
                built = m_v306 ? mtk::BuildExHeaderPageInPlace(Inputs(s), image, m_page[s], page, m_ex_addr, m_ex_header0 == 0,
                                                               m_ex_shared)
                               : mtk::BuildExHeaderPage(Inputs(s), image, m_page[s], page, m_ex_addr, m_ex_header[s]);
            if (built) set();
        } else if (blk == (format == 2 ? s1 : s2) && page < 3) {
            for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
                const mtk::FotaInputs in = Inputs(s);
                if (page == 0)
                    mtk::BuildListHeaderPage(in, image, m_page[s]);
                else if (page == 1)
                    mtk::BuildSpacePage(in, image, m_page[s]);
                else
                    mtk::BuildPartitionTablePage(in, image, m_page[s]);
            }
            set();
        } else {
            lists();
        }
    } else if (format == 1) {
        for (u32 c = 0; c < m_region_num && m_logical_remap_blk != nullptr; ++c) {
            const RemapBlk& rb = m_logical_remap_blk[c];
            // Pages behind the end of the mapping table are passed on as they are in the image. A
            // table of 2048 bytes with a main area of 2048 takes page 0 alone.
            if (rb.log_blk_num != blk || static_cast<u64>(page) * m_mainarea_sz_bytes >= rb.mapping_table_size) continue;
            Trace("block_num = %d page_num = %d is m_logical_remap_blk[%d].log_blk_num\n", static_cast<int>(blk),
                       static_cast<int>(page), static_cast<int>(c));
            for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
                // Each socket has its own replacements, so the table is built from the records
                // filled for it during the scan.
                const std::vector<mtk::RemapRecord> records(m_remap[s], m_remap[s] + m_remap_count[s]);
                mtk::BuildMappingTablePage(Inputs(s), image, m_page[s], page, rb.mapping_table_size, c, records);
                const u64 lo = static_cast<u64>(page) * m_mainarea_sz_bytes, hi = lo + m_mainarea_sz_bytes;
                for (const mtk::RemapRecord& r : records) {
                    if (r.region != c) continue;
                    if (lo <= 2ull * r.index && 2ull * r.index < hi)
                        Trace("skt = %d, page_num = %d, remap_data_idx = %d, page_data_p = 0x%X%X\n", s,
                                   static_cast<int>(page), static_cast<int>(2 * r.index - lo), r.row & 0xFF, r.row >> 8 & 0xFF);
                    // The traces follow both places a record touches. In a table of 2048 bytes, a
                    // record with index 5, group 2 and row 3 belongs to byte 10 with value 3 and
                    // to slot byte 2032 + 4 = 2036 with value 4.
                    const u64 slots = rb.mapping_table_size - 16;
                    if (lo <= slots && slots < hi)
                        Trace("skt = %d, page_num = %d, remap_data_idx = %d, page_data_p = 0x%X%X\n", s,
                                   static_cast<int>(page), static_cast<int>(slots - lo + 2 * r.group), (r.row + 1) & 0xFF,
                                   (r.row + 1) >> 8 & 0xFF);
                }
            }
            set();
            break;
        }
    } else if (m_fs && page == 0 && m_BadBlksInRegion[0] != nullptr && blk >= m_fsl + m_logical_blk_num &&
               blk < m_fsl + m_logical_blk_num + m_region_num) {
        // Region number of this pattern block; the bad block count of the same region, taken at
        // the scan, goes into its page 0.
        const u32 r = blk - m_fsl - m_logical_blk_num;
        for (int s = 0; s < MAX_SOCKET_NUM; ++s)
            mtk::BuildPatternPage(Inputs(s), m_pattern_data, m_page[s], m_BadBlksInRegion[s][r]);
        set();
    }
    // Must stay last, since the branches above may have changed both mode and data.
    mtk::DropUnmapped(m_dwBlockMap, blk, m_dev_blocks, mode, data);
}
