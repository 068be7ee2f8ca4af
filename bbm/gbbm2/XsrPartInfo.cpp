#include "bbm/gbbm2/XsrPartInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "os.h"

namespace {

const char* const kFields[4] = {"ID", "Attribute", "Start", "Length"};

void Put32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

}  // namespace

void XsrPartInfo::Probe(FlashProgAPI& api, bool everyRead) {
    u32* const fields[4] = {id, attribute, start, length};
    m_read = 0;
    bool complete = true;
    for (u32 i = 0; i < kMax && complete; ++i) {
        for (int f = 0; f < 4 && complete; ++f) {
            char name[40];
            std::snprintf(name, sizeof name, "Partition %u %s", static_cast<unsigned>(i + 1), kFields[f]);
            complete = api.SFValueGet(name, &fields[f][i]) != 0;
        }
        if (complete) m_read = i + 1;
    }
    if (!complete) {
        char line[200];
        std::snprintf(line, sizeof line, "Partition info number is %d \n", static_cast<int>(m_read));
        api.EvtLogPost(line);
        const u32 last = m_read == 0 ? 0 : m_read - 1;
        const bool any = m_read != 0;
        std::snprintf(line, sizeof line, "Last partition info = %d, ID = %4X, Attribute = %4X, Start = %4X, m_Length = %4X, \n",
                      static_cast<int>(m_read), any ? id[last] : 0u, any ? attribute[last] : 0u, any ? start[last] : 0u,
                      any ? length[last] : 0u);
        api.EvtLogPost(line);
    }
    u32 num = 1;
    for (u32 i = 0; i < m_read; ++i)
        if (start[i] != 0 && length[i] != 0) ++num;
    // No entry from a partition that was not read: a table of 31 at most.
    num = everyRead ? m_read : std::min(num, std::max<u32>(m_read, 1));
    if (m_read == 0) id[0] = attribute[0] = start[0] = length[0] = 0;
    m_partition_num = static_cast<u8>(num);
    char text[40];
    std::snprintf(text, sizeof text, "m_partition_num = %d\n", static_cast<int>(m_partition_num));
    OsDebugPuts(text);
}

void XsrPartInfo::ReadRequired(BadBlockMgr& scheme, u32 n, u16 line, const char* file) {
    u32* const fields[4] = {id, attribute, start, length};
    for (u32 i = 0; i < n && i < kMax; ++i)
        for (int f = 0; f < 4; ++f) {
            char name[40];
            std::snprintf(name, sizeof name, "Partition %u %s", static_cast<unsigned>(i + 1), kFields[f]);
            scheme.SFValueGetPrivate(name, &fields[f][i], line, file);
        }
    m_read = std::min(n, kMax);
    m_partition_num = static_cast<u8>(m_read);
}

void XsrPartInfo::StageConverted(BadBlockMgr& scheme, u32 blockBytes, u16 line, const char* file) {
    for (u32 j = 0; j < m_partition_num; ++j) {
        u32 format = 0;
        scheme.SFValueGetPrivate("Partition Table Format start size", &format, line, file);
        u8* e = staging + kEntryBytes * j;
        Put32(e, id[j]);
        Put32(e + 4, attribute[j]);
        Put32(e + 8, format == 0 ? start[j] : start[j] / blockBytes);
        Put32(e + 12, format == 0 ? length[j] : length[j] / blockBytes);
    }
}

void XsrPartInfo::StageAsGiven() {
    for (u32 j = 0; j < m_partition_num; ++j) {
        u8* e = staging + kEntryBytes * j;
        Put32(e, id[j]);
        Put32(e + 4, attribute[j]);
        Put32(e + 8, start[j]);
        Put32(e + 12, length[j]);
    }
}

void XsrPartInfo::XsrPartiWrite(u8* page, u32 version) const {
    std::memcpy(page, "XSRPARTI", 8);
    Put32(page + 8, version);
    Put32(page + 12, m_partition_num);
    std::memcpy(page + 16, staging, TableBytes());
}
