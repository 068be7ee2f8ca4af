#include "bbm/skip/BBMgr_Skip_PrivateArea.h"

#include "bbm/skip/SkipFamily.h"

BBM_REGISTER_SCHEME(0x6b, "Skip Bad Blocks within PrivateArea", BBMgr_Skip_PRA);

namespace {
constexpr bbm::SchemeFileNameText kFile = bbm::SchemeFileName(__FILE__);
}

BBMgr_Skip_PRA::~BBMgr_Skip_PRA() { DebugPrint("BBMgr_Skip_PRA: dtor\n"); }

// The area's blocks translate over the whole device; keeping the area within the device
// minus the most bad blocks leaves room for all of them.
void BBMgr_Skip_PRA::Initialize() {
    DebugPrint("BBMgr_Skip_PRA::Initialize ()\n");
    BadBlockMgr::Initialize();
    if (m_spare_words != bbm::kLargePageSpareWords) ErrorRaise(553, __LINE__, kFile.text, bbm::kErrLargePageOnly);
    m_pra_blocks = 33;
    if (!m_flashapi_p->SFValueGet("Blocks of Private Area", &m_pra_blocks))
        ErrorRaise(553, __LINE__, kFile.text, "Missed Special Feature 'Blocks of Private Area'");
    if (m_pra_blocks > m_dev_blocks - m_blk_bad_max)
        ErrorRaise(553, __LINE__, kFile.text, "the value of 'Blocks of Private Area' is over range!");
    DebugPrint("Blocks of Private Area=#%d\n", static_cast<int>(m_pra_blocks));
}

u32 BBMgr_Skip_PRA::NumBlocksProgGet() { return m_img_blocks < m_pra_blocks ? m_img_blocks : m_pra_blocks; }
