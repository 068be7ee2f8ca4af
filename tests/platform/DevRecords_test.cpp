/*
 * Pins down the memory layout of the device records, which are shared as raw bytes and must not
 * shift. Field offsets and byte order are checked on whatever machine builds the tests, while
 * total sizes, which depend on pointer width, are compiled in only for a 32-bit big-endian target.
 * Two byte-order switches at the top select what applies.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "DevRecords.h"

namespace {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
const bool kBigEndian = true;
#else
const bool kBigEndian = false;
#endif
// The programmer's controller: 32-bit, big-endian.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ && __SIZEOF_POINTER__ == 4
#define ON_CONTROLLER 1
#else
#define ON_CONTROLLER 0
#endif

// Compares a field with its bytes written most significant first, on either byte order. On a
// little-endian machine the index is mirrored: for {0x00, 0x2C}, n is 2, so 0x00 is expected at
// p[1] and 0x2C at p[0]. The list must be as long as the field is wide.
template <class T>
void ExpectBytes(const T& rec, size_t offset, std::initializer_list<u8> msb_first) {
    const u8* p = reinterpret_cast<const u8*>(&rec) + offset;
    size_t n = msb_first.size(), i = 0;
    for (u8 b : msb_first) {
        EXPECT_EQ(p[kBigEndian ? i : n - 1 - i], b) << "offset " << offset << " byte " << i;
        ++i;
    }
}

TEST(DevRecords, MultiByteFieldsLandInTheNativeByteOrder) {
    DEVPARMS parms{};
    parms.num_sectors = 0x0000081E;
    parms.mfr_id = 0x002C;
    parms.dev_size = 0x11C10A40;
    ExpectBytes(parms, offsetof(DEVPARMS, num_sectors), {0x00, 0x00, 0x08, 0x1E});
    ExpectBytes(parms, offsetof(DEVPARMS, mfr_id), {0x00, 0x2C});
    ExpectBytes(parms, offsetof(DEVPARMS, dev_size), {0x11, 0xC1, 0x0A, 0x40});
    // The start address is 64 bits wide, so eight bytes are listed although the upper four are
    // zero.
    DEVSECTORGROUPS g{0x11C00000ull, 0x8E0, 30};
    ExpectBytes(g, offsetof(DEVSECTORGROUPS, start), {0, 0, 0, 0, 0x11, 0xC0, 0x00, 0x00});
    if (kBigEndian) {
        // The host reads the record as the controller stores it: most significant byte first.
        const u8* p = reinterpret_cast<const u8*>(&parms) + 20;
        EXPECT_EQ(std::memcmp(p, "\x00\x00\x08\x1E", 4), 0);
    }
}

// Serves both tables below. The offset member holds the measured value, which in the size table is
// mostly a sizeof result.
struct Field {
    const char* name;
    size_t offset;
    size_t expected;
};

TEST(DevRecords, DevparmsFieldsSitAtTheirOffsets) {
    // A changed number here means that a field was added, removed, resized or realigned. For
    // pins[1] the offset is that of the array plus the size of one element, which fixes the
    // element size as well.
    const Field fields[] = {
        {"adapter_no", offsetof(DEVPARMS, adapter_no), 4},   {"mfr_id", offsetof(DEVPARMS, mfr_id), 10},
        {"dev_id", offsetof(DEVPARMS, dev_id), 12},          {"bus_width", offsetof(DEVPARMS, bus_width), 14},
        {"dev_size", offsetof(DEVPARMS, dev_size), 16},      {"num_sectors", offsetof(DEVPARMS, num_sectors), 20},
        {"supply_a", offsetof(DEVPARMS, supply_a), 26},      {"supply_b", offsetof(DEVPARMS, supply_b), 28},
        {"supply_c", offsetof(DEVPARMS, supply_c), 30},      {"erase_polls", offsetof(DEVPARMS, erase_polls), 36},
        {"prog_polls", offsetof(DEVPARMS, prog_polls), 40},  {"bbmark_cfg", offsetof(DEVPARMS, bbmark_cfg), 48},
        {"flags_a", offsetof(DEVPARMS, flags_a), 52},        {"flags_b", offsetof(DEVPARMS, flags_b), 56},
        {"flags_c", offsetof(DEVPARMS, flags_c), 60},        {"host_64", offsetof(DEVPARMS, host_64), 64},
        {"DEVPINS pins[1]", offsetof(DEVPINS, pins) + sizeof(DEVPINS::Pin), 8},
        {"DEVPARMS_64 host", offsetof(DEVPARMS_64, host), 8},
        {"NAND_OTP_Info entry_cmds", offsetof(NAND_OTP_Info, entry_cmds), 5},
        {"NAND_OTP_Info otp_flags", offsetof(NAND_OTP_Info, otp_flags), 19},
        {"NAND_OTP_Info host", offsetof(NAND_OTP_Info, host), 22},
    };
    for (const auto& f : fields) EXPECT_EQ(f.offset, f.expected) << f.name;
}

#if ON_CONTROLLER
// Built only for the controller, because pointers of 8 bytes would enlarge the records that hold
// them and move the fields behind them.
TEST(DevRecords, SizesOnTheController) {
    const Field sizes[] = {
        {"DEVPARMS", sizeof(DEVPARMS), 84},
        {"DEVPINS", sizeof(DEVPINS), 504},
        {"DEVPARMS_64", sizeof(DEVPARMS_64), 24},
        {"DEVSECTORS", sizeof(DEVSECTORS), 8},
        {"DEVSECTORGROUPS", sizeof(DEVSECTORGROUPS), 16},
        {"NAND_OTP_Sector", sizeof(NAND_OTP_Sector), 16},
        {"NandDieInfo", sizeof(NandDieInfo), 32},
        {"NAND_OTP_Info", sizeof(NAND_OTP_Info), 40},
        {"NAND_OTP_Info sectors_p", offsetof(NAND_OTP_Info, sectors_p), 36},
        {"StdNandParamsPins", sizeof(StdNandParamsPins), 72},
        {"StdNandParamsPins bbm_name", offsetof(StdNandParamsPins, bbm_name), 60},
        {"StdNandParamsPins first_sector", offsetof(StdNandParamsPins, first_sector), 64},
        {"StdNandParamsPins wait_states", offsetof(StdNandParamsPins, wait_states), 69},
    };
    for (const auto& s : sizes) EXPECT_EQ(s.offset, s.expected) << s.name;
}
#endif

}  // namespace
