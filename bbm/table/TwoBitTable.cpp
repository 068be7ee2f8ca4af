#include "bbm/table/TwoBitTable.h"

#include <cstdio>
#include <cstring>

namespace bbm {

namespace {

const u8 kMainSignature[4] = {0x42, 0x62, 0x74, 0x30};
const u8 kMirrorSignature[4] = {0x31, 0x74, 0x62, 0x42};
const u8 kVersion = 0x01;

}  // namespace

u32 TwoBitTable::ByteOffset(u32 i) const {
    switch (m_layout->gaps) {
        case TwoBitLayout::kSubPageGaps: return i + 16 * (i / 512);
        case TwoBitLayout::kOneGapFrom512: return i < 512 ? i : i + 16;
        case TwoBitLayout::kNoGaps: break;
    }
    return i;
}

void TwoBitTable::PutSignature(u8* at, bool main) { std::memcpy(at, main ? kMainSignature : kMirrorSignature, 4); }

int TwoBitTable::SignatureKind(const u8* at) {
    if (std::memcmp(at, kMainSignature, 4) == 0) return 1;
    return std::memcmp(at, kMirrorSignature, 4) == 0 ? 2 : 0;
}

void TwoBitTable::WriteSignature(u8* page, bool main) const {
    u8* area = page + m_layout->signature_at;
    PutSignature(area, main);
    area[4] = kVersion;
    for (u32 k = 5; k < m_layout->signature_bytes; ++k) area[k] = 0xFF;
}

u32 TwoBitTable::MarkBad(u8* page, u32 b) const {
    const u32 at = ByteOffset(b / 4);
    page[at] = static_cast<u8>(page[at] & ~(3u << (2 * (b % 4))));
    return at;
}

bool TwoBitTable::HasMainSignature(const u8* page) const { return HasSignature(page, kMainSignature); }

bool TwoBitTable::HasSignature(const u8* page, const u8* signature) const {
    const u8* area = page + m_layout->signature_at;
    return std::memcmp(area, signature, 4) == 0 && area[4] == kVersion && (!m_layout->check_fill || area[5] == 0xFF);
}

bool TwoBitTable::HasMirrorSignature(const u8* page) const { return HasSignature(page, kMirrorSignature); }

void TwoBitTable::Begin(u8* info, u32 blocks) {
    m_found_index = -1;
    for (auto& b : m_found_block) b = 0;
    m_info = info;
    m_blocks = blocks;
    if (m_info != nullptr) std::memset(m_info, 0, m_blocks);
}

TwoBitTable::Decoded TwoBitTable::Decode(int dut, int index, u32 blk, const u8* page, u32 mainBytes,
                                         bool mirrorToo) {
    Decoded r;
    if (m_info == nullptr) return r;
    const bool mirror = (mirrorToo || (m_layout->accept_mirror && m_found_block[dut] == 0)) && HasMirrorSignature(page);
    if (!mirror && !HasMainSignature(page)) return r;
    r.table = true;
    r.self_byte = Accumulate(dut, blk, page, mainBytes);
    m_found_block[dut] = blk;
    m_found_index = index;
    return r;
}

int TwoBitTable::Accumulate(int dut, u32 blk, const u8* page, u32 mainBytes) {
    int self = -1;
    if (m_info == nullptr) return self;
    for (u32 j = 0; j < mainBytes && 4 * j < m_blocks; ++j) {
        const u8 v = page[ByteOffset(j)];
        if (v == 0xFF) continue;
        for (u32 p = 0; p < 4; ++p) {
            if ((v >> (2 * p)) & 3u) continue;
            const u32 b = 4 * j + p;
            if (b >= m_blocks) break;
            if (b == blk)
                self = static_cast<int>(j);
            else
                m_info[b] = static_cast<u8>(m_info[b] | (1u << dut));
        }
    }
    return self;
}

void TwoBitTable::Drop(int dut) {
    if (m_info == nullptr) return;
    for (u32 b = 0; b < m_blocks; ++b) m_info[b] = static_cast<u8>(m_info[b] & ~(1u << dut));
}

bool TwoBitTable::End(u8* array, u16 activeDuts, FlashProgAPI* api) const {
    if (array == nullptr || m_found_index == -1 || m_info == nullptr) return false;
    for (int d = 0; d < 4; ++d) {
        if (!(activeDuts & (1u << d)) || m_found_block[d] != 0) continue;
        char line[64];
        std::snprintf(line, sizeof line, "Fresh and Reprogram devices are mixed %x",
                      static_cast<unsigned>(m_found_index));
        api->EvtLogPost(line);
        api->MisCompare(AlgorithmTypes::DEV_OP_READ, static_cast<u8>(1u << d), 0x4242, 1);
    }
    std::memcpy(array, m_info, m_blocks);
    return true;
}

}  // namespace bbm
