#include "bbm/skip/BBMgr_Skip_with_Check_image_ECC.h"

BBM_REGISTER_SCHEME(0xfe, "Skip with Check image ECC", BBMgr_Skip_with_Check_image_ECC);

BBMgr_Skip_with_Check_image_ECC::~BBMgr_Skip_with_Check_image_ECC() {
    DebugPrint("BBMgr_Skip_with_Check_image_ECC: dtor\n");
}

// Block 0 is neither a failure nor part of the required-good area here.
bool BBMgr_Skip_with_Check_image_ECC::BadBlocksReadNotify() { return BadBlockRulesCheck(m_blk_bad_max, true); }
