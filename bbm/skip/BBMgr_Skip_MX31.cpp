#include "bbm/skip/BBMgr_Skip_MX31.h"

#include "bbm/codes/BootAreaCodes.h"
#include "bbm/skip/KwfRecord.h"

static const char* const kFile = "BBMgr_Skip_MX31";

BBM_REGISTER_SCHEME(0x86, "Skip_MX31", BBMgr_Skip_MX31);

namespace {

const u32 kCopyPages = 8;
const u32 kCopyBytes = 16896;  // eight pages of 2112 bytes
const u32 kCodedSectors = 12;
const u32 kSpareCodeAt = 521;  // the spare code of sector bytes 512..514

}  // namespace

const BBMgr_BootAreaSkip::Layout BBMgr_Skip_MX31::kLayout = {kFile, kCopyBytes, kCopyPages, 16};

BBMgr_Skip_MX31::BBMgr_Skip_MX31(BBM_SCHEME_CTOR_PARAMS) : BBMgr_BootAreaSkip(BBM_SCHEME_CTOR_ARGS, kLayout) {
    u32 value = 0;
    if (m_flashapi_p->SFValueGet("Bad Block Marker Offset", &value) && value == 1) {
        if (m_main_words != 2048) ErrorRaise(553, __LINE__, kFile, "Invalid setting for \"BB Marker Offset\"");
        m_mark_offset = 48;
    }
}

BBMgr_Skip_MX31::~BBMgr_Skip_MX31() { DebugPrint("BBMgr_Skip_MX31: dtor\n"); }

void BBMgr_Skip_MX31::GeometryCheck() {
    // The copies have a fixed size: the pages served from them must fit.
    if (kCopyPages * m_pg_sz > kCopyBytes)
        ErrorRaise(553, __LINE__, kFile, "BBM Skip_MX31 only support device with page size up to 2112 bytes.");
}

void BBMgr_Skip_MX31::SignatureMissing(u32) { ErrorRaise(40, __LINE__, kFile, nullptr); }

void BBMgr_Skip_MX31::PatchCopy(int dut, u8* copy) {
    PatchRecordBlocks(dut, copy);
    const u32 stride = m_pg_sz / 4;
    for (u32 n = 0; n < kCodedSectors; ++n) {
        u8* sector = copy + n * stride;
        kwf::StoreSectorCode(sector);
        make_ecc_3byte(sector + kwf::kSectorData, sector + kSpareCodeAt);
    }
}
