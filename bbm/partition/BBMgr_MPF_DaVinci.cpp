#include "bbm/partition/BBMgr_MPF_DaVinci.h"

namespace {
constexpr PartitionLayout kLayout = StrictMPFLayout("..\\BBMgr_MPF_DaVinci");
}

BBM_REGISTER_SCHEME(0x11c, "MPF - Davinci", BBMgr_MPF_DaVinci);

BBMgr_MPF_DaVinci::BBMgr_MPF_DaVinci(BBM_SCHEME_CTOR_PARAMS) : BBMgr_StrictMPF(kLayout, BBM_SCHEME_CTOR_ARGS) {}

BBMgr_MPF_DaVinci::~BBMgr_MPF_DaVinci() { DebugPrint("BBMgr_MPF_DaVinci: dtor\n"); }

void BBMgr_MPF_DaVinci::InitializeStep(InitStep step, u32 index) {
    if (step == kStarting) {
        m_kernel_block = 50;
        m_flashapi_p->SFValueGet("Kernel Block #", &m_kernel_block);
        m_debug_msgs = 1;
        m_flashapi_p->SFValueGet("Debug Messages in Eventlog", &m_debug_msgs);
        PostBuildLine("BBMgr_MPF_DaVinci was built on %s %s    Bbt-P?:%d dbg:%d", m_kernel_block);
    }
    BBMgr_StrictMPF::InitializeStep(step, index);
}

// A boot partition fails a socket only when none of its blocks is good there.
void BBMgr_MPF_DaVinci::CheckPartition(int s, u32 i) {
    if (i >= kBootPartitions) {
        BBMgr_StrictMPF::CheckPartition(s, i);
        return;
    }
    if (m_part_bad_count[s][i] >= m_part_size[i])
        FailSocket(s, "Not enough good blocks in partition %d on DUT%d \n", static_cast<int>(i),
                   static_cast<int>(SocketNumChange(s + 1)));
}

// The boot partitions map one to one, bad blocks included.
void BBMgr_MPF_DaVinci::WalkPartition(int s, u32 i, u32 firstLogical, u32 firstCandidate) {
    if (i >= kBootPartitions) {
        BBMgr_StrictMPF::WalkPartition(s, i, firstLogical, firstCandidate);
        return;
    }
    const u32 n = m_bad_listed[s];
    u32 k = 0;
    for (u32 L = firstLogical; L <= m_part_end[i]; ++L) {
        const u32 phys = firstCandidate + (L - firstLogical);
        while (k < n && ListedBlock(s, k) < phys) ++k;
        if (k < n && ListedBlock(s, k) == phys) {
            ++k;
            if (m_debug_msgs >= 2)
                Post("BB found & ignored for Skt: %d P: %d i:%d LogB:%5d Map2:%5d EndP:%5d", 4 - s, static_cast<int>(i),
                     static_cast<int>(k), static_cast<int>(L), static_cast<int>(phys), static_cast<int>(m_part_end[i]));
        }
        m_blk_map[s][L] = phys;
    }
}

// A socket is left out of a page exactly when the block the page goes to is bad there: in
// the boot partitions the bad blocks stay in place, elsewhere the map passes them by.
void BBMgr_MPF_DaVinci::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8* data[4], ImagePageInfo& window) {
    BBMgr_StrictMPF::PageDataGet(blk, page, mode, data, window);
    mode = DATA_MODE_GANG;
    if (blk == 1 && page == 0 && blk < m_kernel_block) CheckBootSignature(data[0]);
    if (blk >= m_dev_blocks) return;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        if (!Listed(s, m_blk_map[s][blk])) continue;
        mode = DATA_MODE_SET;
        data[s] = nullptr;
        if (m_debug_msgs != 0 && page == 0)
            Post("Device bad block igored DUT %x block#: %x", static_cast<unsigned>(4 - s), static_cast<unsigned>(blk));
    }
}

// One matching byte, or a zero byte, lets the page pass.
void BBMgr_MPF_DaVinci::CheckBootSignature(const u8* page) {
    const u8 b1 = page[1], b2 = page[2], b3 = page[3];
    if (b1 == 0 || b2 == 0 || b3 == 0 || b1 == 0xED || b2 == 0xAC || b3 == 0xA1) return;
    Post("Image does not have proper Signature- %2X %2X %2X %2X!", b1, b2, b3, page[4]);
    Raise(552, __LINE__, "Signature missing in image.");
}

void BBMgr_MPF_DaVinci::PrintMappedBlocks(int dut) {
    for (u32 k = 0; k < m_bad_listed[dut]; ++k) {
        const u32 b = m_bad_list[dut][k].block;
        if (m_blk_map[dut][b] != b)
            Post("SKT:%d, Blocks mapped %d --> %d", 4 - dut, static_cast<int>(b), static_cast<int>(m_blk_map[dut][b]));
        else if (m_debug_msgs >= 2)
            Post("SKT:%d, Blocks mapped %d --> Not used", 4 - dut, static_cast<int>(b));
    }
}
