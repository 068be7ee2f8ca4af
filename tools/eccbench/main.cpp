// Throughput of each code, and the check bytes of one message for comparison with other coders.
//   eccbench               one line per code: "code NAME MBps X"
//   eccbench encode NAME   reads one message from standard input, prints its check bytes in hex
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bbm/codes/AddressParity.h"
#include "bbm/codes/BbtPageCode.h"
#include "bbm/codes/Bch12Gf14.h"
#include "bbm/codes/Bch18Gf14.h"
#include "bbm/codes/Bch4Gf14.h"
#include "bbm/codes/Bch4Gf13.h"
#include "bbm/codes/Bch8Gf13.h"
#include "bbm/codes/BchGf13Remainder.h"
#include "bbm/codes/BootAreaCodes.h"
#include "bbm/codes/BootRomBch.h"
#include "bbm/codes/Checksums.h"
#include "bbm/codes/Crc16.h"
#include "bbm/codes/Crc32.h"
#include "bbm/codes/DclEcc.h"
#include "bbm/codes/Ecc520.h"
#include "bbm/codes/EccGen.h"
#include "bbm/codes/EffsCodes.h"
#include "bbm/codes/Hamming.h"
#include "bbm/codes/MonahansEcc.h"
#include "bbm/codes/MtkEcc.h"
#include "bbm/codes/NfcSpareCode.h"
#include "bbm/codes/ReedSolomonCode.h"
#include "bbm/codes/RsSector528.h"
#include "bbm/codes/SmartMediaEcc.h"
#include "bbm/codes/StmEcc.h"
#include "bbm/codes/TableChunkCodes.h"

namespace {

struct Code {
    const char* name;
    u32 message_bytes;
    u32 check_bytes;
    // The encoder is not told the sizes, so a row's numbers must match what its call reads and
    // writes: Throughput and Encode size their buffers from them.
    void (*encode)(const u8* message, u8* check);
};

// Pages of 16-bit words as the target reads them from memory: big-endian.
void Ozu6b(const u8* m, u8* check) {
    u16 words[256];
    // Bytes 12h 34h become the word 1234h whatever the byte order of the host, since the value is
    // built by shifts and not by a cast of the buffer.
    for (u32 i = 0; i < 256; ++i) words[i] = static_cast<u16>(m[2 * i] << 8 | m[2 * i + 1]);
    EccGen_OZU6B(words, check);
}

void ChunkRs(const u8* m, u8* check) {
    // Built on the first call and reused after that, so the constructor does not weigh on each
    // message; in a throughput run it falls within the first timed batch.
    static const ReedSolomonCode code;
    code.Encode(m, check);
}

// The value as the table pages store it: low byte first.
void Ecc1Bbt(const u8* m, u8* check) {
    u16 v = 0;
    NAND_m_Ecc1Calculate(m, &v, 256);
    check[0] = static_cast<u8>(v & 0xFF);
    check[1] = static_cast<u8>(v >> 8);
}

// Sums and CRCs as the pages store them: little-endian.
void StoreLittleEndian(u32 v, u8* out, u32 bytes) {
    // With v = 11223344h, two bytes give 44h 33h and four give 44h 33h 22h 11h; with fewer than
    // four the upper part is dropped. bytes must not exceed 4, because shifting a 32-bit value by
    // 32 or more is undefined.
    for (u32 i = 0; i < bytes; ++i) out[i] = static_cast<u8>(v >> (8 * i));
}

// The CRC over a page of the block-0 lists.
constexpr u32 kCrcBytes = 2048;

// One row per code of bbm/codes: name, message and check bytes, and the call that encodes
// one message (its check bytes in the order the code stores them).
const Code kCodes[] = {
    {"ecc512", 512, 3,
     [](const u8* m, u8* c) {
         // This coder leaves its result in the shared ecc_gen, not in a caller's buffer, so the
         // row copies it out before another call can replace it.
         EccGen3(m, false);
         std::memcpy(c, ecc_gen, 3);
     }},
    {"ecc512sm", 512, 3, [](const u8* m, u8* c) { EccGen_S(m, c); }},
    {"ecc512m", 512, 3, [](const u8* m, u8* c) { ECC_GenM(m, c); }},
    {"ecc512smr", 512, 3, [](const u8* m, u8* c) { EccGen_SRotated(m, c, 8); }},
    {"ecc512smp", 512, 4, [](const u8* m, u8* c) { EccGen_SParity(m, c); }},
    {"ecc512w", 512, 3,
     [](const u8* m, u8* c) {
         make_ecc_512(m);
         std::memcpy(c, ecc_gen, 3);
     }},
    {"ozu6b", 512, 16, Ozu6b},
    {"sm256", 256, 3, [](const u8* m, u8* c) { SmartMediaEcc21(m, &c[0], &c[1], &c[2]); }},
    {"crc16", kCrcBytes, 2, [](const u8* m, u8* c) { StoreLittleEndian(Crc16_4F4E(m, kCrcBytes), c, 2); }},
    {"bootrom", 2080, 30, CalBootRomEcc},
    {"bch8gf13", kBch8Gf13DataBytes, kBch8Gf13ParityBytes, Bch8Gf13Sector},
    {"bch12gf14", kBch12Gf14DataBytes + kBch12Gf14SpareBytes, kBch12Gf14ParityBytes,
     [](const u8* m, u8* c) { CalBch12Gf14Ecc(m, m + kBch12Gf14DataBytes, c); }},
    {"imx51bch8", 524, 14, ECC_Skip_MX51_14BYTE},
    {"ecc512byte", 512, 3, make_ecc_512byte},
    {"ecc3byte", 3, 2, make_ecc_3byte},
    {"nfcrs", kNfcSpareMessageBytes, kNfcSpareParityBytes, ImxNfcSpareCode},
    {"chunkrs", ReedSolomonCode::kDataBytes, ReedSolomonCode::kParityBytes, ChunkRs},
    {"ecc1bbt", 256, 2, Ecc1Bbt},
    {"bch1k", 1024, 32, Ecc_bch_1kIn_Out32Byte},
    {"bch4tbl", 512, 8, [](const u8* m, u8* c) { BCH_4bits_m13(m, c, 512, 8); }},
    {"bch4", 512, 7, [](const u8* m, u8* c) { Bch4Gf13Ecc(c, m, 512); }},
    {"bch4v310", 520, 7,
     [](const u8* m, u8* c) {
         // Scratch buffer with the 520 message bytes in front and the code's place at 520 to 526.
         // The coder gets one writable buffer for both, so the const message cannot be passed.
         u8 s[528] = {};
         std::memcpy(s, m, 520);
         make_ecc_512_4bit_v31(s);
         std::memcpy(c, s + 520, 7);
     }},
    {"encreg", 512, 7, [](const u8* m, u8* c) { enc_reg(512, m, c); }},
    {"imx51bch4", 520, 8, ECC_Skip_iMX51_8BYTE},
    {"bch8spare", 515, 13, [](const u8* m, u8* c) { Ecc_13B_BCH(m, c, 515); }},
    {"bch8chunk0", 522, 13, [](const u8* m, u8* c) { BCH_8bits_m13(m, 10, c, 0); }},
    {"dclecc", 512, 4, [](const u8* m, u8* c) { StoreLittleEndian(DclEccGenerate(m, 512), c, 4); }},
    {"crc32page", 2048, 4, [](const u8* m, u8* c) { StoreLittleEndian(calc_crc(m, 2048), c, 4); }},
    {"headcrc", 131068, 4, [](const u8* m, u8* c) { StoreLittleEndian(BlockHeadCrc(m, 32767), c, 4); }},
    {"stm512", 512, 3, [](const u8* m, u8* c) { stm_ecc_gen(m, c, ECC_SIZE_512, WordByteOrder::MsbFirst); }},
    {"stm512le", 512, 3, [](const u8* m, u8* c) { stm_ecc_gen(m, c, ECC_SIZE_512, WordByteOrder::LsbFirst); }},
    {"afm", 512, 1, [](const u8* m, u8* c) { c[0] = stm_afm_lp1617(m); }},
    {"hiffs512", 512, 3, [](const u8* m, u8* c) { codes::MakeECC(m, c); }},
    {"hiffs512w", 512, 3, [](const u8* m, u8* c) { codes::MakeECC(m, c, true); }},
    {"effscrc", 2040, 4, [](const u8* m, u8* c) { StoreLittleEndian(EffsCrc(m, 2040), c, 4); }},
    {"effsspare", 2048, 4, [](const u8* m, u8* c) { StoreLittleEndian(EffsSpareCode(m, 2048), c, 4); }},
    // The first 64 bytes of a header page; the sum covers bytes 4 .. 3Bh.
    {"sumi4", 64, 4, [](const u8* m, u8* c) { StoreLittleEndian(CalculateChecksumI4(m + 4, 56), c, 4); }},
    {"mphal528", 528, 2, [](const u8* m, u8* c) { StoreLittleEndian(mphalnand_ECCCalculate(m, 528), c, 2); }},
    {"icera528", 528, 8,
     [](const u8* m, u8* c) {
         u32 w[132], p[2];
         // 132 words of 4 bytes cover the 528, low byte first: 01h 02h 03h 04h gives 04030201h.
         // The top byte is cast to u32 before its shift because a u8 promotes to int, where 80h <<
         // 24 would reach the sign bit.
         for (u32 i = 0; i < 132; ++i) w[i] = m[4 * i] | m[4 * i + 1] << 8 | m[4 * i + 2] << 16 | static_cast<u32>(m[4 * i + 3]) << 24;
         CalculateParity(w, 528, p);
         StoreLittleEndian(p[0], c, 4);
         StoreLittleEndian(p[1], c + 4, 4);
     }},
    {"imx28sum", 508, 4, [](const u8* m, u8* c) { ComputeCheckSum_IMX28(m, c, 0, 508); }},
    {"fcb", 512, 512,
     [](const u8* m, u8* c) {
         for (u32 i = 0; i < 512; ++i) c[i] = FcbHammingParity(m[i]);
     }},
    {"monahans6b", 512, 6, [](const u8* m, u8* c) { ECC_Monahans_6BYTE(m, c, 1); }},
    {"monahans6bw", 512, 6, [](const u8* m, u8* c) { ECC_Monahans_6BYTE(m, c, 2); }},
    {"monahans2x3b", 512, 6, ECC_Monahans_2_3BByte},
    {"dovrane512", 512, 5,
     [](const u8* m, u8* c) {
         u32 code = 0;
         GenerateECCandCRC_512(m, &code, &c[4]);
         StoreLittleEndian(code, c, 4);
     }},
    {"chunk256", 256, 4,
     [](const u8* m, u8* c) {
         u16 odd = 0, even = 0;
         ChunkParity256(m, &odd, &even);
         // The odd half comes first, in check bytes 0 and 1, then the even half in 2 and 3.
         StoreLittleEndian(odd, c, 2);
         StoreLittleEndian(even, c + 2, 2);
     }},
    {"bch4gf14", kBch4Gf14MessageBytes, kBch4Gf14ParityBytes, nand_calculate_ecc_BRCM},
    {"rs528", kRsSector528DataBytes + kRsSector528CoveredSpareBytes, kRsSector528ParityBytes,
     [](const u8* m, u8* c) {
         u8 spare[kRsSector528SpareBytes];
         // The message is the data followed by the covered spare bytes. These go to the front of a
         // spare buffer, and the parity is then taken from right behind them, where the coder puts
         // it.
         std::memcpy(spare, m + kRsSector528DataBytes, kRsSector528CoveredSpareBytes);
         RsSector528Ecc(m, spare);
         std::memcpy(c, spare + kRsSector528CoveredSpareBytes, kRsSector528ParityBytes);
     }},
    {"bch12gf13", BCH12::kMessageBytes, BCH12::kParityBytes, BCH12::Encode},
    {"nandswecc", 512, 3, [](const u8* m, u8* c) { codes::NANDSwEccStore(codes::NANDCalcSwEcc(m, 512), c); }},
    {"hamming3bw", 512, 3, [](const u8* m, u8* c) { codes::Hamming3ByteWordCode(m, c, 2); }},
    // The sector and nine FFh; four zero bits follow inside k.
    {"bch4gf13r", 521, 7, [](const u8* m, u8* c) { BchGf13Remainder(m, c, 4224, 4172, 4, 521, 7); }},
    {"mtk512", 512, 4, GetECCVal},
    {"mtk256", 256, 3, [](const u8* m, u8* c) { make_ecc_256_ECC2(c, m); }},
    {"mtk8", 8, 2, [](const u8* m, u8* c) { make_ecc_8_ECC2(c, m); }},
    {"ecc520", kEcc520DataBytes, kEcc520ParityBytes, shm_gen_ecc520},
    {"checkword128", 128, 4,
     [](const u8* m, u8* c) {
         const u32 w = codes::tools_calculate_ecc(m, 128);  // stored high byte first
         for (u32 i = 0; i < 4; ++i) c[i] = static_cast<u8>(w >> (24 - 8 * i));
     }},
};

// Linear search by exact name, case included; null when no row matches, which the caller must
// test. The pointer refers to the static table and stays valid for the whole run.
const Code* Find(const char* name) {
    for (const Code& c : kCodes)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

// Encodes one message over and over for at least a quarter second and returns millions of message
// bytes per second; check bytes are not counted. 25,000,000 bytes in 0.25 s come out as 100.
double Throughput(const Code& c) {
    using Clock = std::chrono::steady_clock;
    std::vector<u8> message(c.message_bytes);
    // A fixed pattern, so each run starts from the same message: bytes 0, 1 and 2 are 07h, 8Ah and
    // 0Dh.
    for (u32 i = 0; i < message.size(); ++i) message[i] = static_cast<u8>(i * 131 + 7);
    std::vector<u8> check(c.check_bytes);
    u64 bytes = 0;
    const auto start = Clock::now();
    double seconds = 0;
    do {
        for (int i = 0; i < 64; ++i) {
            c.encode(message.data(), check.data());
            // The modulo keeps the index inside messages shorter than 64 bytes: with 3 bytes,
            // rounds 0, 3 and 6 change byte 0.
            message[i % c.message_bytes] ^= check[0];  // keep each round dependent on the last
        }
        // Must use the same 64 as the loop above; a 512-byte code adds 32,768 per batch.
        bytes += 64ull * c.message_bytes;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (seconds < 0.25);
    return static_cast<double>(bytes) / 1e6 / seconds;
}

// Returns the process exit code: 0 after printing, 2 for an unknown name or a wrong message
// length. Only the hex goes to standard output, so it can be compared directly.
int Encode(const char* name) {
    const Code* c = Find(name);
    if (!c) {
        std::fprintf(stderr, "eccbench: no code named %s; codes:", name);
        for (const Code& k : kCodes) std::fprintf(stderr, " %s", k.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    // One byte more than the message, so that too long an input shows: for a 512-byte code an
    // input of 600 bytes makes fread return 513, and a short one less than 512.
    std::vector<u8> message(c->message_bytes + 1);
    const std::size_t n = std::fread(message.data(), 1, message.size(), stdin);
    if (n != c->message_bytes) {
        std::fprintf(stderr, "eccbench: %s takes a message of exactly %u bytes\n", c->name,
                     static_cast<unsigned>(c->message_bytes));
        return 2;
    }
    std::vector<u8> check(c->check_bytes);
    c->encode(message.data(), check.data());
    for (u8 b : check) std::printf("%02X", b);
    std::printf("\n");
    return 0;
}

}  // namespace

// No argument times the whole table, encode NAME handles one message, and anything else is a usage
// error with exit code 2.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "encode") == 0) return Encode(argv[2]);
    if (argc != 1) {
        std::fprintf(stderr, "usage: eccbench [encode NAME]\n");
        return 2;
    }
    for (const Code& c : kCodes) std::printf("code %s MBps %.1f\n", c.name, Throughput(c));
    return 0;
}
