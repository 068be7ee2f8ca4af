// The mark these schemes read: spare byte 48 (column 2096) on the NAND model, through the
// algorithm's own mark scan. A fresh device carries its factory marks at spare byte 0, so
// under these schemes its bad blocks pass unseen: the target's layout, kept as it is.
#include <gtest/gtest.h>

#include "support/nandsim/NandSimJob.h"

namespace {

using nandsim::NandSimJob;

TEST(WqBbtMarkScan, ReadsSpareByte48AndMissesFactoryMarksAtByte0) {
    for (u32 id : {0xe3u, 0x110u}) {
        SCOPED_TRACE(id);
        NandSimJob job;
        job.env.host.SetValue("Bad block handling type", id);
        job.env.host.SetValue("Hardware ECC", 0);
        for (int i = 1; i <= 16; ++i) {
            const std::string p = "QMP Partition " + std::to_string(i);
            const u32 start = i == 1 ? 0 : 0xFFFFFFFFu;
            job.env.host.SetValue(p + " Start", start);
            job.env.host.SetValue(p + " End", i == 1 ? 1999 : start);
            job.env.host.SetValue(p + " Length", i == 1 ? 1900 : start);
            job.env.host.SetValue(p + " Attribute", 0);
        }
        job.env.host.SetValue("bad block detection", 2);
        job.FactoryMark(1, 7, 0);  // spare byte 0: not looked at
        std::vector<u8> page(NandSimJob::PAGE_BYTES, 0xFF);
        page[2048 + 48] = 0x00;
        job.gang.Dut(2).Main().Program(9 * 64, page.data(), false);
        NANDSIM_OK(job.Create());
        EXPECT_EQ(job.LogLines("Bad block mark read at column"),
                  std::vector<std::string>{"Bad block mark read at column 2096\n"});
        NANDSIM_OK(job.Run([&] { job.alg->PowerUp(); }));
        EXPECT_FALSE(job.alg->IsBlockBad(1, 7));  // the factory bad block passes unseen
        EXPECT_TRUE(job.alg->IsBlockBad(2, 9));
        for (int k = 0; k < 4; ++k)
            for (u32 b = 0; b < 2048; ++b) {
                if (!(k == 2 && b == 9)) {
                    ASSERT_FALSE(job.alg->IsBlockBad(k, b)) << k << " " << b;
                }
            }
    }
}

}  // namespace
