/*
 * Checks that a simulated NAND device can be saved to dump files and loaded back. Fill puts known
 * contents on DUT 0 through the bus, and SaveDump writes the main array and the OTP pages to two
 * files in a folder of the test's own. One test loads that pair into DUT 2 and compares files,
 * page counts and bus reads. The other offers malformed files to DUT 0 and expects an error and
 * unchanged contents.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "sim_nand/GangBus.h"

using nandtest::GangBus;
using nandtest::Pattern;

namespace {

namespace fs = std::filesystem;

// A small part keeps the dump files small: 8 blocks x 4 pages of 64 + 16 bytes, 3 OTP pages.
sim::NandGeometry Small() {
    sim::NandGeometry g;
    g.blocks = 8;
    g.pages_per_block = 4;
    g.main_bytes = 64;
    g.spare_bytes = 16;
    g.otp_pages = 3;
    // The default parity layout needs 128 spare bytes and this part has 16, so the ECC sector size
    // is 0.
    g.ecc_sector_bytes = 0;
    return g;
}

class NandDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::ModelClock::Get().Reset();
        // The process id and the test name keep tests that run side by side out of each other's
        // folder.
        dir = fs::temp_directory_path() /
              ("nand_dump_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }
    // A file that cannot be opened gives an empty vector, so check the size before indexing the
    // result.
    static std::vector<u8> FileBytes(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::vector<u8>(std::istreambuf_iterator<char>(f), {});
    }
    static void WriteFile(const std::string& path, size_t bytes) {
        std::ofstream f(path, std::ios::binary);
        f << std::string(bytes, '\xFF');
    }
    // Puts some contents on DUT 0: two programmed pages, a factory mark and an OTP page.
    void Fill() {
        GangBus b(gang, 0x1);
        b.ProgramPage(1, Pattern(80, 1));
        // Row 14 is page 2 of block 3; its bytes start at 14 * 80 = 1120 in the dump.
        b.ProgramPage(4 * 3 + 2, Pattern(80, 2));
        gang.Dut(0).MarkFactoryBad(6);
        // Page address 3 ends up as the second 80 bytes of the OTP file, so the first data page
        // has address 2.
        b.Cmd(0xA0);
        b.PageAddr(3);
        b.Write(Pattern(80, 3));
        b.Cmd(0x10);
        b.BusyWait(1000);
    }

    fs::path dir;
    sim::NandGang gang{Small()};
};

TEST_F(NandDumpTest, SavedDumpLoadsBackUnchanged) {
    Fill();
    gang.Dut(0).SaveDump(Path("a.bin"), Path("a.otp"));
    const auto bytes = FileBytes(Path("a.bin"));
    ASSERT_EQ(bytes.size(), 8u * 4 * 80);
    EXPECT_EQ(std::vector<u8>(bytes.begin() + 80, bytes.begin() + 160), Pattern(80, 1));
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[6 * 4 * 80 + 64], 0x00);  // the mark: first spare byte of page 0 of block 6
    const auto otp = FileBytes(Path("a.otp"));
    ASSERT_EQ(otp.size(), 3u * 80);  // the OTP data pages, from the first one
    EXPECT_EQ(std::vector<u8>(otp.begin() + 80, otp.begin() + 160), Pattern(80, 3));

    gang.Dut(2).LoadDump(Path("a.bin"), Path("a.otp"));
    gang.Dut(2).SaveDump(Path("b.bin"), Path("b.otp"));
    EXPECT_EQ(FileBytes(Path("b.bin")), bytes);
    EXPECT_EQ(FileBytes(Path("b.otp")), otp);
    // The four are rows 1 and 14, the marked row 24 and the OTP page; unshared copies would raise
    // the count.
    EXPECT_EQ(gang.Pool().LivePages(), 4u);  // loaded pages share the originals
    EXPECT_EQ(gang.Dut(2).Main().Programs(1), 1u);
    EXPECT_TRUE(gang.Dut(2).Main().IsErased(0));

    GangBus b(gang, 0x4);
    EXPECT_EQ(b.ReadPage(14, 0, 80)[2], Pattern(80, 2));
}

TEST_F(NandDumpTest, MalformedDumpIsRefusedAndNothingChanges) {
    Fill();
    gang.Dut(0).SaveDump(Path("good.bin"), Path("good.otp"));
    // The sizes miss by one byte (2559 of 2560), by the spare bytes (8 * 4 * 64 = 2048) and by one
    // OTP page (160 of 240).
    WriteFile(Path("short.bin"), 8 * 4 * 80 - 1);
    WriteFile(Path("nospare.bin"), 8 * 4 * 64);
    WriteFile(Path("short.otp"), 2 * 80);
    fs::create_directories(Path("dir.bin"));
    struct Case {
        const char* main;
        const char* otp;
        const char* message;
    };
    const Case cases[] = {
        {"short.bin", "", "short.bin' has 2559 bytes, not the 2560 bytes of 8 blocks x 4 pages x 80 bytes"},
        {"nospare.bin", "", "(its pages have no spare bytes)"},
        {"missing.bin", "", "cannot read dump '"},
        {"dir.bin", "", "not a file"},
        {"good.bin", "short.otp", "OTP dump '"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.main);
        try {
            gang.Dut(0).LoadDump(Path(c.main), *c.otp ? Path(c.otp) : "");
            ADD_FAILURE() << "loaded";
        } catch (const sim::NandDumpError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // Saving again shows the contents after the refusal.
        gang.Dut(0).SaveDump(Path("after.bin"), Path("after.otp"));
        EXPECT_EQ(FileBytes(Path("after.bin")), FileBytes(Path("good.bin")));
        EXPECT_EQ(FileBytes(Path("after.otp")), FileBytes(Path("good.otp")));
    }
}

}  // namespace
