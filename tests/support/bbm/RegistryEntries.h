// A family's entries in the scheme registry: each wanted id with its display name and file
// name, found among the registry's entries in the order given.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "bbm/BadBlockMgr.h"

namespace bbmtest {

struct RegistryEntry {
    u32 id;
    const char* name;
    const char* file;
};

inline void ExpectRegistryEntries(const std::vector<RegistryEntry>& want) {
    std::vector<BadBlockMgr::BBSchemeEntry> found;
    for (int i = 0; i < BadBlockMgr::NumBBSchemesGet(); ++i) {
        BadBlockMgr::BBSchemeEntry e;
        ASSERT_TRUE(BadBlockMgr::BBSchemeEntryGet(i, &e));
        for (const RegistryEntry& w : want)
            if (e.id == w.id) found.push_back(e);
    }
    ASSERT_EQ(found.size(), want.size());
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].id, want[i].id) << i;
        EXPECT_STREQ(found[i].name, want[i].name) << i;
        EXPECT_STREQ(found[i].file_name, want[i].file) << i;
    }
}

}  // namespace bbmtest
