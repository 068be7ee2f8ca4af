// Construction and destruction of the NAND algorithm, its common set-up, the pool
// placement, and the small services every other part of the class uses.
#include "nand/StdNand.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "LM_Phapi.h"
#include "os.h"

// Builds and tears down the NAND algorithm object and gives the rest of the class its error, log,
// settings and sector look-up helpers. A constructor copies the caller's record, stores the sizes
// and sets start values; CtorInit then derives the bad-block mark, page size and work arrays from
// these, so the order is fixed. The CreateObj overloads only choose a constructor and place the
// object in a pool block. Host services go through m_flashapi_p, which may be null, and the code
// here has a path for that. The destructor gives buffers back by the route that matches their
// allocation.
const char* const StdNand::FILE_NAME = "..\\stdnand";

namespace {

// Adapters with the fixed legacy pin list.
const u32 kLegacyAdapters[] = {54,  55,  81,  84,  85,  94,  132, 154, 170, 292, 301,  327,
                               402, 426, 507, 646, 674, 698, 718, 734, 812, 899, 2125, 2174};
const u32 kAdapterQ317 = 54;
const u32 kPinSE_Q317 = 0xA9;
// Legacy pins for the obsolete record, which carries none.
const u32 kLegacyPinCE = 8, kLegacyPinWE = 0xA6, kLegacyPinRE = 0xA7, kLegacyPinALE = 0xA5, kLegacyPinCLE = 0xA4,
          kLegacyPinSE = 0xA9;

// Bit 15 of bbmark_cfg says that the low 15 bits hold an offset. 8000h therefore asks for offset
// 0, while a word with the bit clear leaves the choice to the bus width.
const u32 kBBMarkCfgExplicit = 0x8000;
const u32 kBBMarkCfgOffsetMask = 0x7FFF;
const u32 kResetBeforeProg = 0x1;  // flags_b
const u32 kResetBeforeRead = 0x4;  // flags_b

}  // namespace

// ---------------------------------------------------------------- constructors

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins* params,
                 NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, ALGO_TYPE_E type, u64 dieStart,
                 u64 dieImgStart, u64 dieEnd, u64 dieImgEnd, u64 wholeMax, bool use8BitBBMark)
    : FlashAlg64(parms, pins, nullptr, groups, parms64) {
    // Has to be set before CtorInit, which ORs the pool flag into it. The caller picks the type in
    // this form; the sector-table forms fix it.
    m_algo_type = type;
    CopyParams(*params);
    StoreSizes(dieStart, dieImgStart, dieEnd, dieImgEnd, wholeMax);
    StartValues(otp, dies, use8BitBBMark);
    CtorInit();
    CheckSEPin();
}

// Takes 32-bit limits, which widen without loss when StoreSizes puts them in the u64 fields.
StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                 NAND_OTP_Info* otp, NandDieInfo* dies, u32 dieStart, u32 dieImgStart, u32 dieEnd, u32 dieImgEnd,
                 u32 wholeMax, bool use8BitBBMark)
    : FlashAlg64(parms, pins, sectors, nullptr, nullptr) {
    m_algo_type = ALGO_TYPE_STDNAND_OLD;
    CopyParams(*params);
    StoreSizes(dieStart, dieImgStart, dieEnd, dieImgEnd, wholeMax);
    StartValues(otp, dies, use8BitBBMark);
    CtorInit();
    CheckSEPin();
}

// Delegates with a null die table. The target constructor does the whole set-up, so CtorInit must
// not be called again here: it would allocate a second pair of mark arrays and lose the first.
StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                 NAND_OTP_Info* otp, u32 dieStart, u32 dieImgStart, u32 dieEnd, u32 dieImgEnd, u32 wholeMax,
                 bool use8BitBBMark)
    : StdNand(parms, pins, sectors, params, otp, nullptr, dieStart, dieImgStart, dieEnd, dieImgEnd, wholeMax,
              use8BitBBMark) {}

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params, u32 dieStart,
                 u32 dieImgStart, u32 dieEnd, u32 dieImgEnd, u32 wholeMax, bool use8BitBBMark)
    : StdNand(parms, pins, sectors, params, nullptr, nullptr, dieStart, dieImgStart, dieEnd, dieImgEnd, wholeMax,
              use8BitBBMark) {}

// CheckSEPin is not run in this form, as the SE pin comes from the legacy constants, where it is
// A9h already.
StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParams* params, bool use8BitBBMark)
    : FlashAlg64(parms, pins, sectors, nullptr, nullptr) {
    m_algo_type = ALGO_TYPE_STDNAND_OLD;
    CopyGeometry(params->dev_blocks, params->img_blocks, params->pages_per_blk, params->blk_bad_max,
                 params->main_words, params->spare_words, params->ale_style, params->read_timeout,
                 params->reset_timeout);
    // The record carries no die or device limits, so all five are stored as 0.
    StoreSizes(0, 0, 0, 0, 0);
    StartValues(nullptr, nullptr, use8BitBBMark);
    // CE gets its legacy pin on every adapter; the other five pins are set only on adapters of the
    // legacy list.
    m_pinCE = kLegacyPinCE;
    CtorInit();
    // CtorInit works out m_bLegacyPins from the adapter number, so this test must follow it. On an
    // adapter outside the list, WE, RE, ALE, CLE and SE keep the 0 of their initialisers and error
    // 552 is raised.
    if (m_bLegacyPins) {
        m_pinWE = kLegacyPinWE;
        m_pinRE = kLegacyPinRE;
        m_pinALE = kLegacyPinALE;
        m_pinCLE = kLegacyPinCLE;
        m_pinSE = kLegacyPinSE;
    } else {
        ExcErrorMsg(552, __LINE__, FILE_NAME, "Obsolete ctor used; please use Parameterset with Pins");
    }
}

void StdNand::CopyGeometry(u32 devBlocks, u32 imgBlocks, u32 pagesPerBlk, u32 blkBadMax, u32 mainWords,
                           u32 spareWords, u32 aleStyle, u32 readTimeout, u32 resetTimeout) {
    m_DevBlocks = devBlocks;
    m_ImgBlocks = imgBlocks;
    m_PagesPerBlk = pagesPerBlk;
    m_BlkBadMax = blkBadMax;
    m_MainWords = mainWords;
    m_SpareWords = spareWords;
    m_AleStyle = aleStyle;
    m_read_timeout = readTimeout;
    m_reset_timeout = resetTimeout;
}

// Numbers are copied, but m_BBMName takes over the pointer alone: the string has to live as long
// as the object uses it.
void StdNand::CopyParams(const StdNandParamsPins& p) {
    CopyGeometry(p.dev_blocks, p.img_blocks, p.pages_per_blk, p.blk_bad_max, p.main_words, p.spare_words,
                 p.ale_style, p.read_timeout, p.reset_timeout);
    m_FirstSector = p.first_sector;
    m_WaitStates = p.wait_states;
    m_pinCE = p.pinCE;
    m_pinWE = p.pinWE;
    m_pinRE = p.pinRE;
    m_pinALE = p.pinALE;
    m_pinCLE = p.pinCLE;
    m_pinSE = p.pinSE;
    m_BBMName = p.bbm_name;
}

void StdNand::StoreSizes(u64 dieStart, u64 dieImgStart, u64 dieEnd, u64 dieImgEnd, u64 wholeMax) {
    m_DieStart = dieStart;
    m_DieImgStart = dieImgStart;
    m_DieEnd = dieEnd;
    m_DieImgEnd = dieImgEnd;
    m_WholeMax = wholeMax;
}

// Must precede CtorInit, which reads the data width and the 8-bit marking flag set here. The OTP
// and die records are kept as pointers to the caller's data; the destructor leaves the die table
// alone unless m_bOwnDieInfo is set.
void StdNand::StartValues(NAND_OTP_Info* otp, NandDieInfo* dies, bool use8BitBBMark) {
    m_bb_mgr_p = nullptr;
    m_nandapi_p = nullptr;
    m_pOtpInfo = otp;
    m_pDieInfo = dies;
    m_DataWidth = m_devparms_p->bus_width;
    m_VerifyLevelDiv = 1;
    m_bUse8BitBadBlockMarking = use8BitBBMark ? 1 : 0;
    m_bLegacyPins = 0;
    m_bInitialized = 0;
    m_bVerifyAfterProg = 0;
    m_bStdProgPassDone = 0;
    m_PrimaryBadBlockInfo_p = nullptr;
    m_SecondaryBadBlockInfo_p = nullptr;
}

// Adapter 54 alone is checked: SE on A9h passes, another pin raises error 552. The pin must have
// been stored by CopyParams before.
void StdNand::CheckSEPin() {
    if (m_devparms_p->adapter_no == kAdapterQ317 && m_pinSE != kPinSE_Q317)
        ExcErrorMsg(552, __LINE__, FILE_NAME, "m_pinSE must be A9 on adapter Q317");
}

// Works from the geometry, data width, marking flag and algorithm type already in the object, and
// runs once for each object because it allocates.
void StdNand::CtorInit() {
    OsDebugPuts("StdNand CtorInit\n");
    // The flag is added to the type that the constructor stored, so the type itself stays readable
    // beneath it.
    m_algo_type = static_cast<ALGO_TYPE_E>(m_algo_type | ALGO_TYPE_POOL_BIT);

    m_BBHandlingType = 0;
    m_bFill00InitialBB = 0;
    m_bNoSafetyIDCheck = 0;
    m_pPageFreeStatus = nullptr;
    m_pBlockLastFreeSpaceBgnPage = nullptr;
    m_pPreProgTable = nullptr;
    m_BBMarkStyle = 0;
    m_BBDetection = 0;
    m_ChipECCState = CHIP_ECC_UNKNOWN;

    const DEVPARMS& d = *m_devparms_p;
    // An explicit offset wins over the defaults by bus width. With 8005h the offset is 5 on either
    // bus; the mask is FF00h on an 8-bit bus and 0 on a 16-bit one.
    if (d.bbmark_cfg & kBBMarkCfgExplicit) {
        m_BadBlkmarkOffset = d.bbmark_cfg & kBBMarkCfgOffsetMask;
        m_CompMask = m_DataWidth == 8 ? 0xFF00 : 0;
    } else if (m_DataWidth == 8) {
        m_BadBlkmarkOffset = 5;
        m_CompMask = 0xFF00;
    } else if (m_DataWidth == 16 && m_bUse8BitBadBlockMarking) {
        // Reached only without an explicit offset. A 16-bit part uses offset 2 when 8-bit marking
        // was asked for and offset 0 when it was not.
        m_BadBlkmarkOffset = 2;
        m_CompMask = 0;
    } else {
        m_BadBlkmarkOffset = 0;
        m_CompMask = 0;
    }

    // The two bits are independent: flags_b of 5h turns on both resets, 4h only the one before
    // reading.
    m_bResetBeforeProg = (d.flags_b & kResetBeforeProg) ? 1 : 0;
    m_bResetBeforeRead = (d.flags_b & kResetBeforeRead) ? 1 : 0;

    m_bLegacyPins = 0;
    // Adapter 55 is in the list and gives 1; adapter 56 is not and leaves 0. The obsolete
    // constructor relies on this result.
    for (u32 a : kLegacyAdapters)
        if (d.adapter_no == a) m_bLegacyPins = 1;

    m_PrimaryBadBlockInfo_p = nullptr;
    m_SecondaryBadBlockInfo_p = nullptr;
    m_PageErrorBitsAllowed = 0;
    m_ErrorBitsAllowedInPage = 0;
    // The page budgets start at 0, but the chip budget starts very high. 0FFFFFFFh still fits the
    // signed 32-bit per-DUT counters of what is left.
    m_ErrorBitsAllowedPerChip = 0x0FFFFFFF;

    // The trailing parentheses zero the entries, so each DUT starts with a count of 0 and a null
    // list. The destructor frees both arrays with delete[].
    m_pNumBlocksToMark = new int[NUM_DUTS]();
    m_pBlocksToMark = new u32*[NUM_DUTS]();

    // Sizes count bus words. A 16-bit part with 1024 main and 32 spare words has 1056 words, times
    // 16 / 8 = 2, so 2112 bytes; on an 8-bit bus words and bytes are equal.
    m_PageWords = m_MainWords + m_SpareWords;
    m_PageBytes = m_PageWords * (m_DataWidth / 8);
    m_bReadDone = 0;
    m_pScanCopy = nullptr;
    m_uSdelayBusyPoll = 0;
    m_NumExtraIDs = 0;
}

// The variant adds no fields, so its constructors only forward; the set-up is wholly that of
// StdNand.
StdNand_MT29FOTP::StdNand_MT29FOTP(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups,
                                   StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies,
                                   DEVPARMS_64* parms64, ALGO_TYPE_E type, u64 dieStart, u64 dieImgStart,
                                   u64 dieEnd, u64 dieImgEnd, u64 wholeMax, bool use8BitBBMark)
    : StdNand(parms, pins, groups, params, otp, dies, parms64, type, dieStart, dieImgStart, dieEnd, dieImgEnd,
              wholeMax, use8BitBBMark) {}

StdNand_MT29FOTP::StdNand_MT29FOTP(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                                   NAND_OTP_Info* otp, NandDieInfo* dies, u32 dieStart, u32 dieImgStart,
                                   u32 dieEnd, u32 dieImgEnd, u32 wholeMax, bool use8BitBBMark)
    : StdNand(parms, pins, sectors, params, otp, dies, dieStart, dieImgStart, dieEnd, dieImgEnd, wholeMax,
              use8BitBBMark) {}

StdNand_MT29FOTP::StdNand_MT29FOTP(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                                   NAND_OTP_Info* otp, u32 dieStart, u32 dieImgStart, u32 dieEnd, u32 dieImgEnd,
                                   u32 wholeMax, bool use8BitBBMark)
    : StdNand(parms, pins, sectors, params, otp, dieStart, dieImgStart, dieEnd, dieImgEnd, wholeMax,
              use8BitBBMark) {}

// Nothing of its own to release: the StdNand destructor runs after it and does the work.
StdNand_MT29FOTP::~StdNand_MT29FOTP() = default;

// ---------------------------------------------------------------- pool placement

void* StdNand::operator new(std::size_t, void* where) { return where; }
// The language calls this form when a constructor throws during placement new. It frees nothing,
// as the storage was not obtained by operator new here.
void StdNand::operator delete(void*, void*) {}
// The placement form hides the global operator delete inside the class, and a virtual destructor
// needs a one-argument form it can find; this supplies it.
void StdNand::operator delete(void* p) { ::operator delete(p); }

// The type of the params pointer selects the form: StdNandParams leads to the obsolete
// constructor, StdNandParamsPins to the others.
StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParams* params,
                            bool use8BitBBMark) {
    return AlignedBufCreate<StdNand>(parms, pins, sectors, params, use8BitBBMark);
}

// The limits are 32-bit here and in the other sector-table overloads; a value above FFFFFFFFh
// needs the sector-group overload with its u64 arguments.
StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                            u32 dieStart, u32 dieImgStart, u32 dieEnd, u32 dieImgEnd, u32 wholeMax,
                            bool use8BitBBMark) {
    return AlignedBufCreate<StdNand>(parms, pins, sectors, params, dieStart, dieImgStart, dieEnd, dieImgEnd, wholeMax,
                               use8BitBBMark);
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                            NAND_OTP_Info* otp, u32 dieStart, u32 dieImgStart, u32 dieEnd, u32 dieImgEnd,
                            u32 wholeMax, bool use8BitBBMark) {
    return AlignedBufCreate<StdNand>(parms, pins, sectors, params, otp, dieStart, dieImgStart, dieEnd, dieImgEnd,
                               wholeMax, use8BitBBMark);
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                            NAND_OTP_Info* otp, NandDieInfo* dies, u32 dieStart, u32 dieImgStart, u32 dieEnd,
                            u32 dieImgEnd, u32 wholeMax, bool use8BitBBMark) {
    return AlignedBufCreate<StdNand>(parms, pins, sectors, params, otp, dies, dieStart, dieImgStart, dieEnd, dieImgEnd,
                               wholeMax, use8BitBBMark);
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins* params,
                            NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, ALGO_TYPE_E type,
                            u64 dieStart, u64 dieImgStart, u64 dieEnd, u64 dieImgEnd, u64 wholeMax,
                            bool use8BitBBMark) {
    return AlignedBufCreate<StdNand>(parms, pins, groups, params, otp, dies, parms64, type, dieStart, dieImgStart, dieEnd,
                               dieImgEnd, wholeMax, use8BitBBMark);
}

// The template argument names the derived class, so the derived constructor runs. These overloads
// hide those of StdNand, so a call through this class with a pins-only or obsolete argument list
// does not compile instead of quietly building the base class.
StdNand_MT29FOTP* StdNand_MT29FOTP::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors,
                                              StdNandParamsPins* params, NAND_OTP_Info* otp, u32 dieStart,
                                              u32 dieImgStart, u32 dieEnd, u32 dieImgEnd, u32 wholeMax,
                                              bool use8BitBBMark) {
    return AlignedBufCreate<StdNand_MT29FOTP>(parms, pins, sectors, params, otp, dieStart, dieImgStart, dieEnd,
                                        dieImgEnd, wholeMax, use8BitBBMark);
}

StdNand_MT29FOTP* StdNand_MT29FOTP::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors,
                                              StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies,
                                              u32 dieStart, u32 dieImgStart, u32 dieEnd, u32 dieImgEnd,
                                              u32 wholeMax, bool use8BitBBMark) {
    return AlignedBufCreate<StdNand_MT29FOTP>(parms, pins, sectors, params, otp, dies, dieStart, dieImgStart, dieEnd,
                                        dieImgEnd, wholeMax, use8BitBBMark);
}

StdNand_MT29FOTP* StdNand_MT29FOTP::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups,
                                              StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies,
                                              DEVPARMS_64* parms64, ALGO_TYPE_E type, u64 dieStart,
                                              u64 dieImgStart, u64 dieEnd, u64 dieImgEnd, u64 wholeMax,
                                              bool use8BitBBMark) {
    return AlignedBufCreate<StdNand_MT29FOTP>(parms, pins, groups, params, otp, dies, parms64, type, dieStart,
                                        dieImgStart, dieEnd, dieImgEnd, wholeMax, use8BitBBMark);
}

// Only the low 16 bits are answered; flags kept above bit 15 of m_algo_type do not reach the
// caller.
StdNand::ALGO_TYPE_E StdNand::AlgoTypeGet() { return static_cast<ALGO_TYPE_E>(m_algo_type & 0xFFFFu); }

// ---------------------------------------------------------------- host sectors

bool StdNand::SectorLocate(u32 sector, u64& start, u32& size) {
    // When the flat table exists it alone decides: a number past its end fails without a look at
    // the groups. On failure start and size are left as the caller had them.
    if (m_devsectors_p != nullptr) {
        if (sector >= m_devparms_p->num_sectors) return false;
        const DEVSECTORS& s = m_devsectors_p[sector];
        start = s.start;
        // The end address is inclusive, hence the + 1: start 20000h and end 3FFFFh give 20000h
        // bytes.
        size = s.end - s.start + 1;
        return true;
    }
    // Counts the sectors of the groups already passed. With groups of 4 and 8 sectors, sector 5
    // fails 5 < 4, then passes 5 < 12 with before = 4, so it is sector 1 of the second group.
    u32 before = 0;
    // The list has no length: an entry with a zero count or zero size ends it, and a null list
    // holds no sector.
    for (const DEVSECTORGROUPS* g = m_devsectorgroups_p; g != nullptr && g->sector_count != 0 && g->sector_size != 0;
         ++g) {
        if (sector < before + g->sector_count) {
            // The cast makes the product 64-bit. Sector 40000 of 20000h bytes lies 5,242,880,000
            // bytes into its group, which 32 bits cannot hold.
            start = g->start + static_cast<u64>(sector - before) * g->sector_size;
            size = g->sector_size;
            return true;
        }
        before += g->sector_count;
    }
    return false;
}

// ---------------------------------------------------------------- errors, lines, settings

void StdNand::ErrorRaise(u32 code, u16 line, const char* text) {
    // The host is told first. ExcErrorMsg is reached when there is no host, or should
    // ExceptionThrow return.
    if (m_flashapi_p != nullptr) m_flashapi_p->ExceptionThrow(code, line, FILE_NAME, text);
    ExcErrorMsg(code, line, FILE_NAME, text);
}

void StdNand::ErrorRaisef(u32 code, u16 line, const char* format, ...) {
    char text[256];
    va_list ap;
    // The text is finished and va_end done before ErrorRaise, which may leave by an exception. A
    // message longer than 255 characters is cut, not overrun.
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    ErrorRaise(code, line, text);
}

// Needs neither an object nor a host, so it works at any stage. Text past 511 characters is
// dropped.
void StdNand::Debugf(const char* format, ...) {
    char text[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    OsDebugPuts(text);
}

void StdNand::EvtLogf(const char* format, ...) {
    char text[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    // Without a host the line is discarded, with no fallback to the debug console.
    if (m_flashapi_p != nullptr) m_flashapi_p->EvtLogPost(text);
}

u32 StdNand::SettingGet(const char* name, u32 def, bool* present) {
    u32 value = def;
    int found = m_flashapi_p != nullptr ? m_flashapi_p->SFValueGet(name, &value) : 0;
    // The found flag decides, not the value: a setting of 0 is returned as 0, and present lets the
    // caller tell a stored value equal to the default from a missing one.
    if (present != nullptr) *present = found != 0;
    return found ? value : def;
}

// ---------------------------------------------------------------- destruction

StdNand::~StdNand() {
    OsDebugPuts("StdNand dtor\n");
    // A host error must not leave a destructor; the host is not there to catch it.
    try {
        // Comes first, while the scheme and buffers still exist. If a step in this block throws,
        // control goes to the handler and the steps after it are not run.
        ReleaseHardware();
        if (m_bb_mgr_p != nullptr) {
            m_bb_mgr_p->DeleteObj();
            m_bb_mgr_p = nullptr;
        }
        // Taken once and captured by value for the lambda below. Passing the pointer by reference
        // lets it clear the field itself, for u8 and u16 buffers alike; a null buffer is never
        // handed to MemFree.
        FlashProgAPI* api = m_flashapi_p;
        auto hostFree = [api](auto*& p) {
            if (p != nullptr && api != nullptr) api->MemFree(p);
            p = nullptr;
        };
        hostFree(m_PrimaryBadBlockInfo_p);
        hostFree(m_SecondaryBadBlockInfo_p);
        // Only forgotten, not freed: the record was handed in by the caller.
        m_pOtpInfo = nullptr;
        hostFree(m_pMarkPageBuf);
        // Frees the array of list pointers only, not the lists that its entries point to.
        delete[] m_pBlocksToMark;
        m_pBlocksToMark = nullptr;
        delete[] m_pNumBlocksToMark;
        m_pNumBlocksToMark = nullptr;
        hostFree(m_pPageFreeStatus);
        hostFree(m_pBlockLastFreeSpaceBgnPage);
        hostFree(m_pPreProgTable);
        // Comes from new[], unlike the host buffers above, so it must not go through MemFree.
        delete[] m_pScanCopy;
        m_pScanCopy = nullptr;
        // A die table passed to the constructor belongs to the caller; only one that Initialize
        // built is deleted.
        if (m_bOwnDieInfo) delete m_pDieInfo;
        m_pDieInfo = nullptr;
    } catch (...) {
        // The error ends here, since an exception leaving a destructor would call std::terminate.
        OsDebugPuts("StdNand dtor: error raised while releasing\n");
    }
}
