/*
 * Defines two records placed in linker sections of their own: a configuration block with
 * big-endian header words, and a signature record whose text is assembled at compile time. The
 * configuration block's own address comes from a relocation or, where none can write it, from a
 * static constructor at load.
 */
#include "nand/LmRecords.h"

#include <cstddef>
#include <cstdint>

#define LM_IDENTITY "5E09B7D1"
#define LM_CONFIG_TEXT                                                \
    "OSE_LM_IDENTITY=" LM_IDENTITY "\n"                               \
    "OSE_LM_STACK_SIZES=64,128,256,512,0x400,0x800,0x1000,0x2000\n" \
    "OSE_LM_SIGNAL_SIZES=8,16,32,64,128,0x100,0x400,0x1000\n"        \
    "OSE_LM_POOL_SIZE=0x8000\n"                                       \
    "OSE_LM_SUPERVISOR_MODE=YES\n"                                    \
    "OSE_LM_MAIN_NAME=" LM_IDENTITY "\n"                              \
    "OSE_LM_MAIN_STACK_SIZE=0x1000\n"                                 \
    "OSE_LM_MAIN_PRIORITY=20\n"

// The 1 taken off is the terminating NUL, which the length word in the record leaves out too.
static_assert(sizeof(LM_CONFIG_TEXT) - 1 == 270, "configuration text length");

__attribute__((section(".lmcon"), used)) LmConfiguration lm_configuration = {
    ToBe32(LM_CONFIG_MAGIC),
    ToBe32(sizeof(lm_configuration.text)),
    ToBe32(sizeof(LM_CONFIG_TEXT) - 1),
    {},
#if LM_SELF_ADDR_RELOCATED
    &lm_configuration,
#else
    {},
#endif
    {},
    "OSE load module",
    LM_CONFIG_TEXT,
};

#if !LM_SELF_ADDR_RELOCATED
namespace {
// No relocation writes a big-endian word on this build; the module does it on load.
struct SelfAddrAtLoad {
    // Keeps the low 32 bits of the address; 0x12345678 ends up in memory as the bytes 12 34 56 78.
    // Until this constructor has run, the field is zero.
    SelfAddrAtLoad() {
        lm_configuration.self = ToBe32(static_cast<u32>(reinterpret_cast<std::uintptr_t>(&lm_configuration)));
    }
} s_self_addr_at_load;
}  // namespace
#endif

namespace {

#if defined(__clang__)
#define LM_COMPILER "clang " __clang_version__
#elif defined(__GNUC__)
#define LM_COMPILER "GCC " __VERSION__
#else
#define LM_COMPILER "unknown"
#endif

// Filled by the build's signing step; the module never reads it.
#define LM_UNSIGNED_DIGEST "0000000000000000000000000000000000000000000000000000000000"
static_assert(sizeof(LM_UNSIGNED_DIGEST) - 1 == 58, "digest width");

struct SigWriter {
    AlgoSignature sig{};
    std::size_t n = 0;
    // Appends at n without a terminator, so successive calls join up; the zeroed record supplies
    // the end. During constant evaluation, a write past the text array fails the build.
    constexpr void Put(const char* s) {
        while (*s) sig.text[n++] = *s++;
    }
};

constexpr AlgoSignature MakeAlgoSignature() {
    SigWriter w;
    const char vendor[] = "Morvanta Corporation Algorithm";
    for (std::size_t i = 0; vendor[i]; ++i) w.sig.vendor[i] = vendor[i];
    // The compiler's date pads a one-digit day with a blank; the record wants "05".
    char date[] = __DATE__;
    // Index 4 is the tens digit of the day, after the three-letter month and a blank.
    if (date[4] == ' ') date[4] = '0';
    w.Put("OS=OSE 4.3.1\nCompiler=" LM_COMPILER "\nBuilddate=");
    w.Put(date);
    w.Put(" " __TIME__ "\nEncryption=1\nSignature=" LM_UNSIGNED_DIGEST);
    return w.sig;
}

}  // namespace

namespace {
// constinit forces the record to be complete in the image, with no start-up code filling it; used
// keeps it even if nothing refers to it.
__attribute__((section(".algo_sig"), used)) constinit const AlgoSignatureSection algo_sig_section = {MakeAlgoSignature(), {}};
}  // namespace
static_assert(sizeof algo_sig_section == ALGO_SIG_SECTION_BYTES, "signature section");

const AlgoSignature& algo_signature = algo_sig_section.record;
