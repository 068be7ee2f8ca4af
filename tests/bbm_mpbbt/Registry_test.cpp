// The registry entries of the two schemes: display name and file name per id.
#include <gtest/gtest.h>

#include <cstring>

#include "bbm/BadBlockMgr.h"

namespace {

TEST(MpBbtRegistry, EntriesCarryTheirNamesAndFileNames) {
    struct Entry {
        u32 id;
        const char* name;
        const char* file;
    };
    const Entry entries[] = {
        {0xae, "Fendrake NAND", "..\\BBMgr_Fendrake_NAND"},
        {0x12e, "MP BBT with 12BitECC", "..\\BBMgr_MP_BBT_with_12BitECC"},
    };
    for (const Entry& want : entries) {
        int found = 0;
        for (int i = 0; i < BadBlockMgr::NumBBSchemesGet(); ++i) {
            BadBlockMgr::BBSchemeEntry e{};
            ASSERT_TRUE(BadBlockMgr::BBSchemeEntryGet(i, &e));
            if (e.id != want.id) continue;
            ++found;
            EXPECT_STREQ(e.name, want.name);
            EXPECT_STREQ(e.file_name, want.file);
        }
        EXPECT_EQ(found, 1) << want.name;
    }
}

}  // namespace
