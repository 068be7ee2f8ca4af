// Both schemes are registered under their ids, display names and file names.
#include <gtest/gtest.h>

#include <string>

#include "bbm/BadBlockMgr.h"

namespace {

TEST(RbaRegistry, EntriesCarryNamesAndFileNames) {
    struct Want {
        u32 id;
        const char* name;
        const char* file;
    };
    const Want wants[] = {{0x94, "GHT NAND Training", "..\\BBMgr_MTK_GHT"}, {0xde, "Dovrane RBA style", "..\\BBMgr_Dovrane_RBA"}};
    for (const Want& w : wants) {
        SCOPED_TRACE(w.name);
        int found = 0;
        for (int i = 0; i < BadBlockMgr::NumBBSchemesGet(); ++i) {
            BadBlockMgr::BBSchemeEntry e{};
            ASSERT_TRUE(BadBlockMgr::BBSchemeEntryGet(i, &e));
            if (e.id != w.id) continue;
            ++found;
            EXPECT_EQ(std::string(e.name), w.name);
            EXPECT_EQ(std::string(e.file_name), w.file);
        }
        EXPECT_EQ(found, 1);
    }
}

}  // namespace
