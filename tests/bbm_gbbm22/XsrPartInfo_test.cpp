// XSR partition entries: the probe of the numbered partition settings, the count of entries,
// the byte-to-block conversion and the 16-byte entries.
#include <gtest/gtest.h>

#include "bbm/gbbm2/XsrPartInfo.h"
#include "sim/os/DebugConsole.h"
#include "support/SimEnv.h"
#include "tests/bbm_codes/CodeTestUtil.h"
#include "tests/bbm_table/TableTest.h"

namespace {

using bbmtest::SchemeGeometry;
using bbmtest::SchemeJob;
using codetest::Hex;
using testsupport::ExpectHostError;

// Start and length are in blocks when the format setting is 0 and in bytes when it is 1; the host
// receives the numbers as written here either way.
struct Partition {
    u32 id, attribute, start, length;
};

// Partition n + 1's four settings; of the partition after them only the first `partial`.
void SetPartitions(SchemeJob& job, const std::vector<Partition>& parts, int partial = 0) {
    // A non-zero `partial` adds one incomplete partition at the end. With four parts and partial
    // 2, "Partition 5 ID" and "Partition 5 Attribute" exist but "Partition 5 Start" does not, so
    // the probe has to stop inside a partition.
    for (size_t i = 0; i < parts.size() + (partial > 0 ? 1 : 0); ++i) {
        const std::string n = "Partition " + std::to_string(i + 1) + " ";
        const Partition p = i < parts.size() ? parts[i] : Partition{0xEE, 0xEE, 0xEE, 0xEE};
        const int fields = i < parts.size() ? 4 : partial;
        const char* names[4] = {"ID", "Attribute", "Start", "Length"};
        const u32 values[4] = {p.id, p.attribute, p.start, p.length};
        for (int f = 0; f < fields; ++f) job.host.SetValue(n + names[f], values[f]);
    }
}

// A scheme to read required settings through: 0x70 with no partition entry of its own.
void BuildHost(SchemeJob& job) {
    // With no entries asked for, Build succeeds without "Partition Table Format start size"; the
    // test of the absent setting relies on this.
    job.host.SetValue("NumOfPartEntry", 0);
    job.host.SetValue("Unlocked area: Start block", 1000);
    job.host.SetValue("RBA area: Start block", 1948);
    job.host.SetValue("RBA area: Number of blocks", 100);
    job.host.SetValue("UBA area: Start block", 0);
    job.host.SetValue("EPIAID", 0);
    job.host.SetValue("EPIASize", 0);
    job.host.SetData("EPIAInf1", std::vector<u8>(252, 0));
    job.host.SetData("EPIAInf2", std::vector<u8>(252, 0));
    job.host.SetWorkSpace(28 * job.Geometry().PageBytes());
    job.Build(0x70);
}

std::vector<Partition> Numbered(u32 n, u32 firstStart) {
    std::vector<Partition> v;
    // Partition i + 1 starts at block 40 * i; `firstStart` replaces only the first start. With
    // firstStart 40, partitions 1 and 2 both start at 40, and the table still takes them all.
    for (u32 i = 0; i < n; ++i) v.push_back({i + 1, 0x10 * (i + 1), i == 0 ? firstStart : 40 * i, 40});
    return v;
}

TEST(XsrPartInfo, ProbeCountsAndEntries) {
    struct Case {
        const char* what;
        std::vector<Partition> parts;
        int partial;  // settings of the next partition present
        u32 format;
        u32 read;
        // Can differ from `read`: a partition of Length 0 is counted but ends the count, so the
        // second row reads 3 and keeps 2. With nothing read there is still one entry, all zeros.
        u32 entries;
        std::vector<std::string> lines;
        const char* table;  // the first bytes of the staging table
    };
    const std::vector<Partition> three = {{1, 0x10, 0, 40}, {2, 0x20, 40, 160}, {3, 0x30, 200, 100}};
    const std::vector<Partition> shortSecond = {{1, 0x10, 0, 40}, {2, 0x20, 40, 0}, {3, 0x30, 200, 100}};
    // In the row of bytes, start and length are each divided by 131072 and rounded down: 262144
    // gives 2, 393216 gives 3, 262143 gives 1 and 131071 gives 0. That last Length of 0 does not
    // shorten the table, because the entries were counted by the probe, before the conversion. The
    // log lines show the unconverted values in hexadecimal.
    const Case cases[] = {
        {"Partition 4 ID absent", three, 0, 0, 3, 3,
         {"Partition info number is 3 \n", "Last partition info = 3, ID =    3, Attribute =   30, Start =   C8, m_Length =   64, \n"},
         "01 00 00 00 10 00 00 00 00 00 00 00 28 00 00 00 02 00 00 00 20 00 00 00 28 00 00 00 A0 00 00 00 "
         "03 00 00 00 30 00 00 00 C8 00 00 00 64 00 00 00"},
        {"partition 2 of Length 0", shortSecond, 0, 0, 3, 2,
         {"Partition info number is 3 \n", "Last partition info = 3, ID =    3, Attribute =   30, Start =   C8, m_Length =   64, \n"},
         "01 00 00 00 10 00 00 00 00 00 00 00 28 00 00 00 02 00 00 00 20 00 00 00 28 00 00 00 00 00 00 00"},
        {"partition 5 without Start", Numbered(4, 0), 2, 0, 4, 4,
         {"Partition info number is 4 \n", "Last partition info = 4, ID =    4, Attribute =   40, Start =   78, m_Length =   28, \n"},
         "01 00 00 00 10 00 00 00 00 00 00 00 28 00 00 00"},
        {"all 31", Numbered(31, 0), 0, 0, 31, 31, {}, "01 00 00 00 10 00 00 00 00 00 00 00 28 00 00 00"},
        {"partition 1 at 40, all 31", Numbered(31, 40), 0, 0, 31, 31, {}, "01 00 00 00 10 00 00 00 28 00 00 00 28 00 00 00"},
        {"none", {}, 0, 0, 0, 1,
         {"Partition info number is 0 \n", "Last partition info = 0, ID =    0, Attribute =    0, Start =    0, m_Length =    0, \n"},
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"bytes of 131072-byte blocks", {{1, 0x10, 0, 262144}, {2, 0x20, 262144, 393216}, {3, 0x30, 262143, 131071}}, 0, 1, 3, 3,
         {"Partition info number is 3 \n", "Last partition info = 3, ID =    3, Attribute =   30, Start = 3FFFF, m_Length = 1FFFF, \n"},
         "01 00 00 00 10 00 00 00 00 00 00 00 02 00 00 00 02 00 00 00 20 00 00 00 02 00 00 00 03 00 00 00 "
         "03 00 00 00 30 00 00 00 01 00 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemeJob job;  // this part: 64 pages of 2048 bytes
        BuildHost(job);
        SetPartitions(job, c.parts, c.partial);
        job.host.SetValue("Partition Table Format start size", c.format);
        // Building the scheme also talks to the host, so the log and the calls are emptied here;
        // the exact comparisons below then see only the probe and the staging.
        job.host.ClearEventLog();
        job.host.ClearCalls();
        XsrPartInfo p;
        p.Probe(job.host);
        EXPECT_EQ(p.m_read, c.read);
        EXPECT_EQ(p.m_partition_num, c.entries);
        EXPECT_EQ(job.host.EventLog(), c.lines);
        // The newline in the searched text keeps a count of 3 from matching 31.
        EXPECT_NE(sim::DebugConsole::Get().Text().find("m_partition_num = " + std::to_string(c.entries) + "\n"), std::string::npos);
        p.StageConverted(job.Scheme(), 131072, 1, "..\\XsrTest");
        EXPECT_EQ(p.TableBytes(), 16 * c.entries);
        const std::string table = c.table;
        // Only as many bytes are compared as the row lists, so the longer tables are checked by
        // their first entry alone.
        EXPECT_EQ(Hex(p.staging, codetest::Bytes(table).size()), table);
        // The format setting is read once per entry.
        EXPECT_EQ(job.host.CallsOf("SFValueGet").size() - (4 * c.read + c.partial + (c.read < 31 ? 1 : 0)), c.entries);
    }
}

TEST(XsrPartInfo, AllThirtyOneEntriesFill496Bytes) {
    SchemeJob job;
    BuildHost(job);
    SetPartitions(job, Numbered(31, 0));
    job.host.SetValue("Partition Table Format start size", 0);
    XsrPartInfo p;
    p.Probe(job.host);
    p.StageConverted(job.Scheme(), 131072, 1, "..\\XsrTest");
    EXPECT_EQ(p.TableBytes(), 496u);
    // The 31st entry lies at 30 * 16 = 480. Its fields are little-endian: ID 31 (1F), attribute
    // 0x10 * 31 = 0x1F0, start 40 * 30 = 1200 (0x4B0) and length 40 (0x28).
    EXPECT_EQ(Hex(p.staging + 480, 16), "1F 00 00 00 F0 01 00 00 B0 04 00 00 28 00 00 00");
}

TEST(XsrPartInfo, AbsentFormatSettingRaises553WhenTheTableIsBuilt) {
    SchemeJob job;
    BuildHost(job);
    SetPartitions(job, Numbered(2, 0));
    XsrPartInfo p;
    p.Probe(job.host);  // the probe itself asks nothing required
    // The format setting is needed only here, so the error comes from staging and carries the file
    // name passed to this call.
    const sim::HostError e = ExpectHostError([&] { p.StageConverted(job.Scheme(), 131072, 7, "..\\XsrTest"); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.text, "Missing parameter: Partition Table Format start size");
    EXPECT_EQ(e.file, "..\\XsrTest");
}

}  // namespace
