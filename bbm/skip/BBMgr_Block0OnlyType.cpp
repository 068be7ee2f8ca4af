#include "bbm/skip/BBMgr_Block0OnlyType.h"

BBM_REGISTER_SCHEME(0xd1, "Block 0 Only", BBMgr_Block0OnlyType);

namespace {
const int kProgramSelection = 1;
}

BBMgr_Block0OnlyType::BBMgr_Block0OnlyType(BBM_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BBM_SCHEME_CTOR_ARGS) {
    DebugPrint("BBMgr_Block0OnlyType: construct\n");
}

BBMgr_Block0OnlyType::~BBMgr_Block0OnlyType() { DebugPrint("BBMgr_Block0OnlyType: dtor\n"); }

void BBMgr_Block0OnlyType::Initialize() {
    BadBlockMgr::Initialize();
    m_flashapi_p->SectorSelectSet(kProgramSelection, 0, 1);
    for (u32 b = 1; b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(kProgramSelection, b, 0);
    m_flashapi_p->SectorSelectApply();
}

// Reads count the same block: the image's other blocks are never on the device.
u32 BBMgr_Block0OnlyType::NumBlocksProgGet() { return m_img_blocks < 1 ? m_img_blocks : 1; }
