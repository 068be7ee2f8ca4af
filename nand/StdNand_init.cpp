// Initialisation of the NAND algorithm from the job settings, and the streaming latch.
#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "hardware/NANDHardwareAPI.h"
#include "nand/StdNand.h"

u8 bDisable_TS = 0;

u16 default_BBmark_16bitsmallpage[DEFAULT_BBMARK_ENTRIES] = {2, 0, 0, 0, 0, 0, 15};

void StdNand::ResetForNewLoad() {
    bDisable_TS = 0;
    static const u16 initial[DEFAULT_BBMARK_ENTRIES] = {2, 0, 0, 0, 0, 0, 15};
    std::memcpy(default_BBmark_16bitsmallpage, initial, sizeof initial);
}

namespace {

const u32 FLAGA_READY_BIT_SHIFTED = 0x800000;
const u32 FLAGA_TWO_CMD_READ = 0x1 | 0x10;
const u32 FLAGB_BUSY_DELAY_SHIFT = 8;
const u32 FLAGC_FORCE_STD = 0x4;
const u32 FLAGC_MARK_00_BAD = 0x80;
const u32 FLAGC_SUBTRACT_STARTBLK = 0x1000;

const u16 FPGA_ERRB_A = 0xF116;
const u16 FPGA_ERRB_B = 0xF117;

// The special mark array describes 16-bit parts with small pages.
const int BBMARK_CODES = 32;
const u16 BBMARK_END = 15;

bool SmallPage16(u8 width, u32 mainWords) { return width == 16 && mainWords < 1024; }

// Recodes a compare code for the mark mask: OR codes 2/4/6, AND codes 1/3/5 by mask
// 0, FF00h, 00FFh.
u16 RecodeMark(u16 code, u32 mask) {
    int kind;
    switch (mask) {
        case 0x0000: kind = 0; break;
        case 0xFF00: kind = 1; break;
        case 0x00FF: kind = 2; break;
        default: return code;
    }
    if (code == 2 || code == 4 || code == 6) return static_cast<u16>(2 + 2 * kind);
    if (code == 1 || code == 3 || code == 5) return static_cast<u16>(1 + 2 * kind);
    return code;
}

}  // namespace

void StdNand::Initialize() {
    if (m_flashapi_p == nullptr) return;
    Debugf("*******StdNand was built at %s*******************\n", __TIME__);
    InitBuffers();
    InitHardware();
    InitMarkSettings();
    InitEngine();
    InitScheme();
    InitBitErrorSettings();
    InitJobSettings();
    InitVerifySettings();
    InitFreePageSettings();
    InitMarkStyle();
    InitDieInfo();
    InitSchemeHooks();
    InitReportSettings();
    InitStreamingLatch();
    InitExtraIDs();
}

void StdNand::InitBuffers() {
    if (m_PrimaryBadBlockInfo_p == nullptr) {
        m_PrimaryBadBlockInfo_p = static_cast<u8*>(m_flashapi_p->MemAlloc(m_DevBlocks));
        if (m_PrimaryBadBlockInfo_p == nullptr) ErrorRaise(553, __LINE__, "No enough memory m_PrimaryBadBlockInfo_p");
    }
    if (m_SecondaryBadBlockInfo_p == nullptr) {
        m_SecondaryBadBlockInfo_p = static_cast<u8*>(m_flashapi_p->MemAlloc(m_DevBlocks));
        if (m_SecondaryBadBlockInfo_p == nullptr)
            ErrorRaise(553, __LINE__, "No enough memory m_SecondaryBadBlockInfo_p");
    }
}

void StdNand::InitHardware() {
    QXAlgorithm::Initialize();
    if (m_nandapi_p == nullptr) m_nandapi_p = NANDHardwareAPI::CreateObj();
    if (m_nandapi_p->Initialize(m_flashapi_p, m_bLegacyPins != 0) != 0)
        ErrorRaise(552, __LINE__, "NandAPI initialize failed");
}

void StdNand::ReleaseHardware() {
    if (m_nandapi_p == nullptr) return;
    m_nandapi_p->DeleteObj();
    m_nandapi_p = nullptr;
}

void StdNand::InitMarkSettings() {
    bool present;
    u32 v = SettingGet("BB: max allowed", m_BlkBadMax, &present);
    if (present && v < m_DevBlocks) m_BlkBadMax = v;

    bool smallPage16 = SmallPage16(m_DataWidth, m_MainWords);
    u32 pos = SettingGet("BB: mark position", m_BadBlkmarkOffset, &present);
    if (present && pos < m_SpareWords) {
        m_BadBlkmarkOffset = pos;
        if (smallPage16 && pos < BBMARK_CODES) {
            for (int i = 0; i < BBMARK_CODES; ++i) default_BBmark_16bitsmallpage[i] = 0;
            default_BBmark_16bitsmallpage[BBMARK_CODES] = BBMARK_END;
            default_BBmark_16bitsmallpage[pos] = 2;
        }
    }

    m_BBMarkCompMask = m_CompMask;
    u32 mask = SettingGet("BB: mark mask", m_CompMask, &present);
    if (present && mask != 0xFFFF && m_DataWidth > 8 && !m_bUse8BitBadBlockMarking) {
        m_BBMarkCompMask = static_cast<u16>(mask);
        if (smallPage16)
            for (int i = 0; i < BBMARK_CODES; ++i)
                default_BBmark_16bitsmallpage[i] = RecodeMark(default_BBmark_16bitsmallpage[i], mask);
    }
    Debugf("m_BlkBadMax = #%d, m_BadBlkmarkOffset = #%d, m_BBMarkCompMask = 0x%X\n", m_BlkBadMax, m_BadBlkmarkOffset,
           m_BBMarkCompMask);
}

void StdNand::InitEngine() {

    u32 n = (m_devparms_p->flags_b >> FLAGB_BUSY_DELAY_SHIFT) & 0xF;
    m_uSdelayBusyPoll = n == 0 ? 0 : 50 * ((1u << n) - 1);
    Debugf("m_uSdelayBusyPoll = #%d(uS)\n", m_uSdelayBusyPoll);

    if (m_nandapi_p->SpeedUpInstalled()) {
        NAND_API_PARMS parms;
        InitAPIParams(parms);
        m_nandapi_p->SetFPGADefaults();
        m_nandapi_p->SM_InitNandParameters(&parms);
    }
    m_nandapi_p->InitPins(static_cast<PIN_NAME_E>(m_pinCE), static_cast<PIN_NAME_E>(m_pinWE),
                          static_cast<PIN_NAME_E>(m_pinRE), static_cast<PIN_NAME_E>(m_pinALE),
                          static_cast<PIN_NAME_E>(m_pinCLE));
}

void StdNand::InitAPIParams(NAND_API_PARMS& parms) {
    std::memset(&parms, 0, sizeof parms);
    parms.PageSize = m_PageWords;
    u32 cycles = 0, columnBytes = 0;
    if (!AddrLayoutGet(&cycles, &columnBytes)) ErrorRaise(552, __LINE__, "m_AleStyle invalid");
    parms.NumAddrBytes = cycles;
    parms.TwoByteReadCmd = (m_devparms_p->flags_a & FLAGA_TWO_CMD_READ) ? 1 : 0;
    parms.DataWidth = m_devparms_p->bus_width;
    parms.WaitStates = m_WaitStates;
    parms.uSdelayBusyPoll = m_uSdelayBusyPoll;
}

void StdNand::InitScheme() {
    BadBlockMgr::GetAllBBSchemes();
    if (m_bb_mgr_p == nullptr) {
        BadBlockMgr::BB_SCHEME_PARAMS p = {m_DevBlocks,
                                           m_ImgBlocks,
                                           m_PagesPerBlk,
                                           m_BlkBadMax,
                                           m_MainWords,
                                           m_SpareWords,
                                           m_flashapi_p,
                                           m_devparms_p->bus_width,
                                           static_cast<u32>(m_DieStart),
                                           static_cast<u32>(m_DieImgStart),
                                           static_cast<u32>(m_DieEnd),
                                           static_cast<u32>(m_DieImgEnd),
                                           static_cast<u32>(m_WholeMax)};
        m_bb_mgr_p = BadBlockMgr::Construct(&p, m_BBMName);
        if (m_bb_mgr_p != nullptr) {
            // The scheme stays for every later job: its kind decides the erase of bad blocks.
            m_BBHandlingType = SettingGet(BadBlockMgr::m_spec_func_BB_type, 1);
            u32 offset = m_bb_mgr_p->GetBadBlockMarkOffset();
            if (offset != 0) m_BadBlkmarkOffset = offset & 0xFF;
            m_bb_mgr_p->Initialize();
            m_bb_mgr_p->NewImageDataNotify();
            m_bInitialized = 1;
        }
    }
    if (!m_bInitialized) ErrorRaise(553, __LINE__, "Initialization failed");
    m_bCheckBBMarkInData = SettingGet("Check BB Marker In DataFile", 1) != 0 ? 1 : 0;
}

void StdNand::InitBitErrorSettings() {
    bool present;
    u32 page = SettingGet("Error bits allowed in one page", 0, &present);
    m_ErrorBitsAllowedInPage = page;
    m_PageErrorBitsAllowed = page;
    if (present) EvtLogf("Error bits allowed in one page=#%d", page);
    u32 chip = SettingGet("Error bits allowed per chip", 0);
    if (chip != 0) {
        m_ErrorBitsAllowedPerChip = chip;
        EvtLogf("Error bits allowed per chip=#%d", chip);
    }
    u16 version = m_nandapi_p->m_fpga_version;
    if (page > 14 && version != FPGA_ERRB_A && version != FPGA_ERRB_B)
        ErrorRaise(553, __LINE__, "Error bits allowed per page exceeds maximum of 14");
    if (page > 254) {
        if (m_nandapi_p->m_err_bits_per_sector == 0)
            ErrorRaise(553, __LINE__, "Error bits allowed per page exceeds maximum of 254");
        EvtLogf("We don't check SF <Error bits allowed in one page>");
    }
}

void StdNand::InitJobSettings() {
    m_bForceOTPBlankCheck = SettingGet("Force OTP Blank Check", 0) != 0 ? 1 : 0;
    if (m_bForceOTPBlankCheck) Debugf("Force OTP Blank Check Enabled \n");

    // A repeated Initialize keeps the scheme of the first: its kind stays in force.
    u32 type = SettingGet(BadBlockMgr::m_spec_func_BB_type, 1);
    if (type != m_BBHandlingType)
        EvtLogf("\"%s\" is now %d; the scheme of %d built for an earlier job stays in use", BadBlockMgr::m_spec_func_BB_type,
                type, m_BBHandlingType);
    if (m_BBHandlingType == 0) Debugf("Erase Bad Blocks will be allowed in EraseFullDevice as None BBM selected.\n");

    u32 fill00 = SettingGet("Fill00 to Initial BB", 0);
    if (fill00 != 0 && m_flashapi_p->JobTypeGet() != 1)
        ErrorRaise(553, __LINE__, "\"Fill00 to Initial BB\" can only be used in Program Job");
    m_bFill00InitialBB = fill00 != 0 ? 1 : 0;
    if (m_bFill00InitialBB)
        Debugf("For intial bad blocks, Fill main area of the pages which exist BB mark to 0x00\n");

    for (int k = 0; k < NUM_DUTS; ++k) m_pDutReadData[k] = regio::Reg16(m_flashapi_p->HWRegAddrGet(13 + k));
    u32 flagsA = m_devparms_p->flags_a;
    m_ReadyBit = (flagsA & FLAGA_READY_BIT_SHIFTED) ? static_cast<u16>(1u << ((flagsA >> 20) & 7)) : 0x40;
    Debugf("Ready Bit status is 0x%X\n", m_ReadyBit);
}

void StdNand::InitVerifySettings() {
    static const char* const kVerifyAfter = "Verify After Programming";
    static const char* const kVerifyLevel = "Verify Level";
    bool present;
    u32 after = SettingGet(kVerifyAfter, 0, &present);
    if (present) EvtLogf("%s=%d", kVerifyAfter, after);
    if (after > 1) ErrorRaisef(553, __LINE__, "Unexpected setting for %s", kVerifyAfter);
    m_bVerifyAfterProg = static_cast<u8>(after);

    u32 level = SettingGet(kVerifyLevel, 100, &present);
    if (present) EvtLogf("%s=%d", kVerifyLevel, level);
    switch (level) {
        case 10: m_VerifyLevelDiv = 10; break;
        case 25: m_VerifyLevelDiv = 4; break;
        case 50: m_VerifyLevelDiv = 2; break;
        case 100: m_VerifyLevelDiv = 1; break;
        default: ErrorRaisef(553, __LINE__, "Unexpected setting for %s", kVerifyLevel);
    }

    if (m_pMarkPageBuf == nullptr) {
        m_pMarkPageBuf = static_cast<u8*>(m_flashapi_p->MemAlloc(m_PageBytes));
        if (m_pMarkPageBuf == nullptr) ErrorRaise(553, __LINE__, "No enough memory m_pMarkPageBuf");
    }
    std::memset(m_pMarkPageBuf, 0xFF, m_PageBytes);
}

void StdNand::InitFreePageSettings() {
    m_bSkipFreePages = SettingGet("Skip Free Pages", 0) != 0 ? 1 : 0;
    m_bSkipLastFreeSpace = SettingGet("Skip Last Free Space", 0) != 0 ? 1 : 0;
    if (!m_bSkipFreePages && !m_bSkipLastFreeSpace) return;
    if (m_bSkipFreePages) Debugf("Within a block, Free Pages which is filled with all 0xFF will skip programming\n");
    if (m_bSkipLastFreeSpace)
        Debugf("Within a block, The last Free spaces which all pages are filled with all 0xFF will skip "
               "programming\n");
    u32 statusBytes = m_ImgBlocks * m_PagesPerBlk / 8;
    u32 tailBytes = m_ImgBlocks * 2;
    if (m_pPageFreeStatus == nullptr) {
        m_pPageFreeStatus = static_cast<u8*>(m_flashapi_p->MemAlloc(statusBytes));
        if (m_pPageFreeStatus == nullptr) ErrorRaise(553, __LINE__, "No enough space for m_pPageFreeStatus");
    }
    if (m_pBlockLastFreeSpaceBgnPage == nullptr) {
        m_pBlockLastFreeSpaceBgnPage = static_cast<u16*>(m_flashapi_p->MemAlloc(tailBytes));
        if (m_pBlockLastFreeSpaceBgnPage == nullptr)
            ErrorRaise(553, __LINE__, "No enough space for m_pBlockLastFreeSpaceBgnPage");
    }
    std::memset(m_pPageFreeStatus, 0, statusBytes);
    std::memset(m_pBlockLastFreeSpaceBgnPage, 0xFF, tailBytes);
}

void StdNand::InitMarkStyle() {
    m_BBMarkStyle = BadBlockMgr::BBMARK_DEFAULT;
    m_BBDetection = static_cast<int>(SettingGet("bad block detection", 0));
    if (m_BBDetection == 0) return;
    m_BBMarkStyle = m_bb_mgr_p->BB_QueryStyle();
    EvtLogf("WARNNING! Use BBM specified BB mark style, this should normally only be for RE-PROGRAMMING!\n");
    EvtLogf("Please NOT insert programmed chips and blank chips together!\n");
    switch (m_BBMarkStyle) {
        case BadBlockMgr::BBMARK_DEFAULT:
            EvtLogf("BBM Use BBMARK_DEFAULT BB mark style\n");
            if (m_devparms_p->flags_c & FLAGC_MARK_00_BAD)
                EvtLogf("value 0x00 of BB mark means bad block, otherwise good block\n");
            break;
        case BadBlockMgr::BBMARK_PAGECHECK: EvtLogf("BBM Use BBMARK_PAGECHECK BB mark style\n"); break;
        case BadBlockMgr::BBMARK_TABLE: EvtLogf("BBM Use BBMARK_TABLE BB mark style\n"); break;
        default: ErrorRaise(553, __LINE__, "Error: Unknown BB MARK STYLE");
    }
}

void StdNand::InitDieInfo() {
    if (m_pDieInfo == nullptr) {
        if (NumDies() > 1) ErrorRaise(553, __LINE__, "Error: No die info while die numbers > 1");
        m_pDieInfo = new NandDieInfo{m_devparms_p->dev_id, m_pinCE, 0, m_DevBlocks - 1, {0, 0, 0, 0}};
        m_bOwnDieInfo = 1;
    }
    const u32 flagsC = m_devparms_p->flags_c;
    Debugf("bad block detection is #%d\n", m_BBDetection);
    Debugf("StdNand::Initialize DieNumber = #%d\n", NumDies());
    if (flagsC & FLAGC_SUBTRACT_STARTBLK) Debugf("SUBTRACT_STARTBLK for die block translate = true\n");
    if (flagsC & FLAGC_FORCE_STD) Debugf("Force PQII to use std mode\n");
    if (m_PageBytes % 4 != 0) Debugf("Warnning, pagesize = #%dB not 4bytes aligned!\n", m_PageBytes);
}

void StdNand::InitSchemeHooks() {

    if (m_bb_mgr_p->BBMDisturbBlankCheck())
        Debugf("BBMDisturbBlankCheck return true, Please note it might not work properly while multi-die "
               "supportted!\n");
    u32 preProg = m_bb_mgr_p->GetNumBlocksPreProg();
    if (preProg > 0) {
        if (m_pPreProgTable != nullptr) m_flashapi_p->MemFree(m_pPreProgTable);
        m_pPreProgTable = static_cast<u8*>(m_flashapi_p->MemAlloc(preProg + 5));
        if (m_pPreProgTable == nullptr) ErrorRaise(553, __LINE__, "No enough memory m_pPreProgTable");
        std::memset(m_pPreProgTable, 0, preProg + 5);
        Debugf("#%d blocks needs to be pre-programmed!\n", preProg);
    }
}

void StdNand::InitReportSettings() {
    EvtLogf("While an addressed error report, The address is formatted as:\n");
    EvtLogf("BITS[31~12] == block index, BITS[11 ~ 0] == page index with in the block\n");

    m_bNoSafetyIDCheck = SettingGet("forcely close safety ID check", 0) != 0 ? 1 : 0;
    if (m_bNoSafetyIDCheck)
        EvtLogf("safety ID check(what is designed to make sure the chip is properly working while detect BB) had "
                "been forcely closed, NOT recommend!\n");
    m_bHardwareECC = SettingGet("Hardware ECC", 0) == 1 ? 1 : 0;
}

void StdNand::InitStreamingLatch() {
    auto disable = [this](const char* why) {
        EvtLogf("%s", why);
        bDisable_TS = 1;
    };
    if (m_bSkipFreePages || m_bSkipLastFreeSpace) disable("Disable TS as Skip Free Pages enabled.\n");
    u32 blocks = m_bb_mgr_p->NumBlocksProgGet();
    for (u32 b = 0; b < blocks; ++b) {
        if (m_flashapi_p->SectorSelectGet(1, b + m_FirstSector) && QueryExpOnChipECCState(static_cast<int>(b))) {
            disable("Disable TS as On-Chip ECC enabled.\n");
            break;
        }
    }
    if (NumDies() > 1) disable("Disable TS as Multi-Dies not supported yet\n");
    if (SettingGet("Disable Turbo-Surge", 0) != 0) disable("Disable TS as special feature disabled it\n");
    if (IsSupported(ALG_SUPPORT_TS, nullptr)) {
        EvtLogf("WARNNING: Turbo-Surge can't fully support checking BB mark within data file\n");
        EvtLogf("Turbo-Surge can be disabled via speical feature [Disable Turbo-Surge]\n");
    }
}

bool StdNand::IsSupported(ALG_SUPPORT_QUERY_E query, void** out) {
    if (out != nullptr) *out = nullptr;
    if (query == ALG_SUPPORT_IMAGE_PAGING) return true;
    if (query != ALG_SUPPORT_TS) return false;
    if (m_nandapi_p == nullptr) {
        ErrorRaise(552, __LINE__, nullptr);
        return false;
    }
    return m_nandapi_p->IsTSSupported() && !bDisable_TS;
}

void StdNand::InitExtraIDs() {
    m_NumExtraIDs = 0;
    bool present;
    u32 count = SettingGet("extra ID: check extra IDs", 0, &present);
    if (count >= 1 && count <= MAX_EXTRA_IDS) m_NumExtraIDs = static_cast<int>(count);
    if (!present) return;
    char line[32 + MAX_EXTRA_IDS * 8];
    int len = std::snprintf(line, sizeof line, "check #%d extra IDs: ", m_NumExtraIDs);
    for (int i = 1; i <= m_NumExtraIDs; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "extra ID: %dth ID value", i);
        m_ExtraIDs[i - 1] = static_cast<u16>(SettingGet(name, 0xFFFF));
        len += std::snprintf(line + len, sizeof line - len, "_0x%X", m_ExtraIDs[i - 1]);
    }
    if (m_NumExtraIDs > 0) m_flashapi_p->EvtLogPost(line);
}
