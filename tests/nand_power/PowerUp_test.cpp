// Power-up on four simulated DUTs: the bad-block scan, its hand-over to the scheme,
// the identity checks; power-down's second scan.
#include <gtest/gtest.h>

#include <map>

#include "support/nandsim/NandSimJob.h"

using nandsim::NandSimJob;
using sim::MisCompareRecord;

namespace {

using Records = std::vector<MisCompareRecord>;
const auto IDCHECK = AlgorithmTypes::DEV_OP_IDCHECK;
const auto READ = AlgorithmTypes::DEV_OP_READ;

std::vector<u32> ListedBlocks(NandSimJob& job, int dut) {
    BadBlockMgr* s = job.alg->m_bb_mgr_p;
    std::vector<u32> out;
    for (u32 i = 0; i < s->m_bad_listed[dut]; ++i) out.push_back(s->m_bad_list[dut][i].block);
    return out;
}

TEST(PowerUp, FactoryMarksGiveTheArrayTheSchemesListsAndTheSummaryLines) {
    NandSimJob job;
    struct Mark {
        int dut;
        u32 block, page;
        u8 value;
    } marks[] = {{0, 3, 0, 0x00}, {0, 100, 1, 0x00}, {1, 3, 1, 0x00}, {2, 2047, 0, 0x00}, {3, 7, 0, 0x00},
                 {3, 9, 1, 0xF0}};  // any value but FFh is a mark
    std::map<u32, u8> expected;
    for (const Mark& m : marks) {
        job.FactoryMark(m.dut, m.block, m.page, m.value);
        expected[m.block] |= static_cast<u8>(1u << m.dut);
    }
    // Not a mark: the byte after the mark column.
    std::vector<u8> page(NandSimJob::PAGE_BYTES, 0xFF);
    page[NandSimJob::MARK_COLUMN + 1] = 0;
    job.gang.Dut(1).Main().Program(50 * 64, page.data(), false);

    NANDSIM_OK(job.Create());
    NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));

    for (u32 b = 0; b < 2048; ++b) {
        const u8 want = expected.count(b) ? expected[b] : 0;
        ASSERT_EQ(job.alg->m_PrimaryBadBlockInfo_p[b], want) << "block " << b;
        for (int k = 0; k < 4; ++k) ASSERT_EQ(job.alg->IsBlockBad(k, b), ((want >> k) & 1) != 0);
    }
    EXPECT_EQ(ListedBlocks(job, 0), (std::vector<u32>{3, 100}));
    EXPECT_EQ(ListedBlocks(job, 1), (std::vector<u32>{3}));
    EXPECT_EQ(ListedBlocks(job, 2), (std::vector<u32>{2047}));
    EXPECT_EQ(ListedBlocks(job, 3), (std::vector<u32>{7, 9}));
    EXPECT_EQ(job.LogLines("Skt"), (std::vector<std::string>{"Skt4 bad blocks= < 2> 3, 100,", "Skt3 bad blocks= < 1> 3,",
                                                              "Skt2 bad blocks= < 1> 2047,", "Skt1 bad blocks= < 2> 7, 9,"}));
    EXPECT_TRUE(job.MisCompares().empty());
    EXPECT_EQ(job.env.host.BBScanMode(), 1);
}

TEST(PowerUp, ABlockGoingBadDuringTheJobIsInconsistentAtPowerDownWhileTheCheckIsOn) {
    for (bool check : {true, false}) {
        NandSimJob job;
        job.env.host.SetTakeFailedSocketsOut(false);
        job.env.host.SetValue("Check BB Marker In DataFile", check ? 1 : 0);
        job.gang.Dut(1).Faults().goes_bad_after[12] = 0;  // its next erase fails, its mark reads 00h
        NANDSIM_OK(job.Create());
        NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
        job.env.host.Select(0, 12, true);
        int result = -1;
        ASSERT_FALSE(job.Run([&] { result = job.alg->Erase(); }));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(job.MisCompares(), (Records{{AlgorithmTypes::DEV_OP_ERASE, 0x2, 12u << 12, 0xC0}}));

        job.env.host.ClearMisCompares();
        NANDSIM_OK(job.Run([&] { job.alg->PowerDown(); }));
        if (check) {
            EXPECT_EQ(job.LogLines("Inconsistent"),
                      (std::vector<std::string>{"Inconsistent Bad Block Info: Block 12 was 0x0, now it's 0x2\n"}));
            EXPECT_EQ(job.MisCompares(), (Records{{READ, 0x2, 0, 0}}));
        } else {
            EXPECT_TRUE(job.LogLines("Inconsistent").empty());
            EXPECT_TRUE(job.MisCompares().empty());
        }
        EXPECT_EQ(job.env.host.SupplyLevel('A'), 0);
    }
}

TEST(PowerUp, AMarkReadTimeOutReportsTheMarkAddressAndAStopFailsThePowerUp) {
    for (bool stop : {false, true}) {
        NandSimJob job;
        // Its page reads (100 us) outlast the read polls (about 29 us) of this block and the next.
        job.gang.Dut(1).Faults().busy_factor = 100;
        // The busy DUT would fail the next block's identity check before its mark read.
        job.env.host.SetValue("forcely close safety ID check", 1);
        if (stop) job.env.host.StopAtMisCompare(1);
        NANDSIM_OK(job.Create());
        auto err = job.Run([&] { job.alg->PowerUp(); });
        const Records got = job.MisCompares();
        ASSERT_FALSE(got.empty());
        // Block 0, page 0, plus the mark column.
        EXPECT_EQ(got[0], (MisCompareRecord{READ, 0x2, 0x800, 0}));
        if (stop) {
            // The block's other mark page is skipped; the scan goes on with block 1.
            ASSERT_GE(got.size(), 2u);
            EXPECT_EQ(got[1], (MisCompareRecord{READ, 0x2, (1u << 12) + 0x800, 0}));
            ASSERT_TRUE(err);
            EXPECT_EQ(err->code, 553u);
            EXPECT_EQ(err->text, "Unknown error calling BadBlockMemUpdate");
        } else {
            EXPECT_FALSE(err);
            EXPECT_EQ(got.size(), 1u);  // the socket left the job
            EXPECT_EQ(job.env.host.SocketState(3), 4);
        }
    }
}

TEST(PowerUp, ASchemeRuleFailureFailsItsSocketAndAStopRaisesTheBadBlockError) {
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop" : "go on");
        NandSimJob job;
        job.FactoryMark(2, 0, 0);  // block 0 may not be bad under "Skip Bad Blocks"
        if (stop) job.env.host.StopAtMisCompare(1);
        NANDSIM_OK(job.Create());
        auto err = job.Run([&] { job.alg->PowerUp(); });
        EXPECT_EQ(job.MisCompares(), (Records{{READ, 0x4, 0, 1}}));
        EXPECT_EQ(job.LogLines("Block 0"), (std::vector<std::string>{"Block 0 is bad on Skt2"}));
        if (stop) {
            ASSERT_TRUE(err);
            EXPECT_EQ(err->code, 553u);
            EXPECT_EQ(err->text, "unexpected number or position of bad blocks see eventlog");
        } else {
            EXPECT_FALSE(err) << err->code << " " << err->text;
        }
    }
}

TEST(Identity, MismatchesReportTheirByteAddress) {
    struct Case {
        const char* what;
        std::vector<u8> id;  // DUT 2's identity bytes
        u32 address;
        u16 value;
    } cases[] = {
        {"manufacturer", {0x2D, 0xDA, 0x90, 0x95}, 0, 0x2C},
        {"device", {0x2C, 0xDB, 0x90, 0x95}, 1, 0xDA},
        {"first extra", {0x2C, 0xDA, 0x91, 0x95}, 0xED00, 0x90},
        {"second extra", {0x2C, 0xDA, 0x90, 0x94}, 0xED01, 0x95},
    };
    for (const Case& c : cases) {
        NandSimJob job;
        job.env.host.SetValue("forcely close safety ID check", 1);
        job.env.host.SetValue("extra ID: check extra IDs", 2);
        job.env.host.SetValue("extra ID: 1th ID value", 0x90);
        job.env.host.SetValue("extra ID: 2th ID value", 0x95);
        for (int k = 0; k < 4; ++k) job.gang.Dut(k).SetExtraIdBytes({0x90, 0x95});
        job.gang.Dut(2).Faults().identity = c.id;
        NANDSIM_OK(job.Create());
        NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
        EXPECT_TRUE(job.MisCompares().empty()) << c.what << ": no identity loop at power-up";
        bool ok = false;
        ASSERT_FALSE(job.Run([&] { ok = job.alg->IDCheck(); }));
        EXPECT_TRUE(ok) << c.what << ": the host went on";
        EXPECT_EQ(job.MisCompares(), (Records{{IDCHECK, 0x4, c.address, c.value}})) << c.what;
    }
}

TEST(Identity, ThePowerUpLoopNamesTheFailingSocketsOnceAndSkipsExtraBytes) {
    NandSimJob job;
    job.env.host.SetValue("extra ID: check extra IDs", 1);
    job.env.host.SetValue("extra ID: 1th ID value", 0x77);  // the loop does not compare it
    for (int dut : {0, 3}) job.gang.Dut(dut).Faults().identity = std::vector<u8>{0x98, 0xDA};
    NANDSIM_OK(job.Create());
    NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
    EXPECT_EQ(job.MisCompares(), (Records{{IDCHECK, 0x9, 0, 0x2C}}));
    EXPECT_EQ(job.LogLines("StdNand::IDCheckLoop()"),
              (std::vector<std::string>{"StdNand::IDCheckLoop(): failed on socket(s): 1, 4, "}));
}

TEST(Identity, AFailureAnsweredWithStopDuringTheMarkScanFailsThePowerUp) {
    NandSimJob job;
    job.gang.Dut(2).Faults().identity = std::vector<u8>{0x98, 0xDA};
    job.env.host.StopAtMisCompare(1);
    NANDSIM_OK(job.Create());
    auto err = job.Run([&] { job.alg->PowerUp(); });
    ASSERT_TRUE(err);
    EXPECT_EQ(err->code, 553u);
    EXPECT_EQ(err->text, "Unknown error calling BadBlockMemUpdate");
    // The power-up loop's answer is not used; the scan's own check at block 0 ends it.
    EXPECT_EQ(job.MisCompares(), (Records{{IDCHECK, 0x4, 0, 0x2C}, {IDCHECK, 0x4, 0, 0x2C}}));
    EXPECT_EQ(job.LogLines("StdNand::BadBlockMemUpdate()"),
              (std::vector<std::string>{"StdNand::BadBlockMemUpdate(): ID read failed at blk=0 on socket(s): 2, "}));
}

TEST(Identity, AnEmptySocketFailsIdentityOnceAndNothingElse) {
    NandSimJob job;
    job.EmptySocket(2);
    job.FactoryMark(1, 5, 0);
    NANDSIM_OK(job.Create());
    NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
    EXPECT_EQ(job.MisCompares(), (Records{{IDCHECK, 0x4, 0, 0x2C}}));
    EXPECT_EQ(job.env.host.SocketState(2), 4);
    for (u32 b = 0; b < 2048; ++b) ASSERT_FALSE(job.alg->IsBlockBad(2, b)) << b;
    EXPECT_TRUE(job.alg->IsBlockBad(1, 5));
    EXPECT_EQ(job.LogLines("Skt2 bad blocks= "), (std::vector<std::string>{"Skt2 bad blocks= <disabled> "}));
    job.env.host.ClearMisCompares();
    NANDSIM_OK(job.Run([&] { job.alg->PowerDown(); }));
    EXPECT_TRUE(job.MisCompares().empty());
}

}  // namespace
