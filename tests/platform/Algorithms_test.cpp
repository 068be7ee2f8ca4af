/*
 * Exercises the algorithm base classes through small subclasses built on one shared pair of device
 * records. It covers constructor results, host registration, supply switching, the defaults of
 * operations a device leaves out, object layout and the destruction of heap and pool objects. One
 * table of defaults is run twice: with a host, where the error arrives as an exception, and
 * without one, where it is printed and the call returns. Host registration, pool and console are
 * shared static state, so tests that look at them start from a SimEnv. Destruction is measured
 * with static counters, which outlive the objects they count.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FlashAlg64.h"
#include "support/SimEnv.h"

using testsupport::ExpectHostError;
using testsupport::SimEnv;

namespace {

// Filled once by a lambda that runs at start-up: the record is zeroed first, then the few fields
// the tests read back are set. The sector count and the three supply values are repeated as
// literals in the expectations below, so change both together.
DEVPARMS g_parms = [] {
    DEVPARMS p{};
    p.num_sectors = 2078;
    p.supply_a = 330;
    p.supply_b = 800;
    p.supply_c = 300;
    return p;
}();
DEVPINS g_pins{};

std::string Console() { return sim::DebugConsole::Get().Text(); }

// Inherits the constructors and lifts m_bus_windows to public, so tests can read the array without
// an accessor.
struct PlainQX : QXAlgorithm {
    using QXAlgorithm::QXAlgorithm;
    using QXAlgorithm::m_bus_windows;
};

// Passes null for the sector table, which GetDevSectors() must hand back unchanged.
struct Flash : FlashAlg {
    Flash() : FlashAlg(&g_parms, &g_pins, nullptr) {}
};

struct Flash64 : FlashAlg64 {
    Flash64() : FlashAlg64(&g_parms, &g_pins, nullptr, nullptr, nullptr) {}
};

// ---- construction, host pointer, Initialize, power

TEST(Algorithm, ConstructorsSetTypesAndPrintTheirLine) {
    SimEnv env;
    PlainQX two(&g_parms, &g_pins);
    PlainQX four(&g_parms, &g_pins, AlgorithmTypes::ALGO_TYPE_4, PROG_API_TYPE_FLASHPROGAPI);
    Flash flash;
    // The first object is built without a type or API argument, so its row states the
    // constructor's defaults: type 1 and the plain API. The Flash row shows that FlashAlg picks
    // type 2 and the flash API by itself.
    const struct {
        QXAlgorithm* alg;
        u32 type;
        PROG_API_TYPE_E api;
    } cases[] = {{&two, 1, PROG_API_TYPE_PROGAPI}, {&four, 4, PROG_API_TYPE_FLASHPROGAPI}, {&flash, 2, PROG_API_TYPE_FLASHPROGAPI}};
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<u32>(c.alg->AlgoTypeGet()), c.type);
        EXPECT_EQ(c.alg->APITypeGet(), c.api);
        EXPECT_EQ(c.alg->GetDevParms(), &g_parms);
        EXPECT_EQ(c.alg->GetDevPins(), &g_pins);
    }
    for (u32 w : two.m_bus_windows) EXPECT_EQ(w, 0u);
    std::string once = "QXAlgorithm Constructed\n";
    // Three objects were built, and the FlashAlg one runs the root constructor too, so the line
    // appears exactly three times with nothing between.
    EXPECT_EQ(Console(), once + once + once);
    EXPECT_EQ(flash.GetNumSectors(), 2078u);
    EXPECT_EQ(flash.GetDevSectors(), nullptr);
}

TEST(Algorithm, ProgApiPtrSetRegistersTheHostOnlyForTheFlashApiType) {
    const struct {
        PROG_API_TYPE_E api;
        bool registered;
    } cases[] = {{PROG_API_TYPE_PROGAPI, false}, {PROG_API_TYPE_FLASHPROGAPI, true}};
    for (const auto& c : cases) {
        // The host pointer and the initialised flag are static, so each case gets its own SimEnv
        // rather than the state left by the case before.
        SimEnv env;
        PlainQX alg(&g_parms, &g_pins, AlgorithmTypes::ALGO_TYPE_QXALG, c.api);
        alg.ProgApiPtrSet(&env.host);
        EXPECT_EQ(LM_Phapi::m_flashapi_p, c.registered ? &env.host : nullptr) << c.api;
        EXPECT_EQ(LM_Phapi::m_initialized, c.registered ? 1 : 0) << c.api;
    }
}

TEST(Algorithm, InitializeFillsTheBusWindowsOnceAHostIsSet) {
    SimEnv env;
    PlainQX alg(&g_parms, &g_pins);
    // With no host set, Initialize() must return early: the windows keep their zeros and the log
    // line is absent.
    alg.Initialize();
    for (u32 w : alg.m_bus_windows) EXPECT_EQ(w, 0u);
    EXPECT_EQ(Console().find("QXAlgorithm Initialized\n"), std::string::npos);

    alg.ProgApiPtrSet(&env.host);
    alg.Initialize();
    const u32 b = env.host.BaseAddrGet(), g = env.host.GangSktBaseAddrGet();
    // Windows 0, 3 and 5 take the base address, 1, 2 and 4 the gang socket base, and 6 and 7 the
    // compare data and compare mask addresses. The order matters because the array is checked
    // index by index.
    const u32 expected[8] = {b, g, g, b, g, b, env.host.CompareDataAddrGet(), env.host.CompareMaskAddrGet()};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(alg.m_bus_windows[i], expected[i]) << i;
    EXPECT_NE(Console().find("QXAlgorithm Initialized\n"), std::string::npos);
}

TEST(Algorithm, RootPowerUpAndDownSwitchTheThreeSupplies) {
    SimEnv env;
    PlainQX alg(&g_parms, &g_pins);
    alg.ProgApiPtrSet(&env.host);
    // The levels come from supply_a, supply_b and supply_c of the device record, and PowerDown()
    // must bring the same three supplies back to 0.
    alg.PowerUp();
    EXPECT_EQ(env.host.SupplyLevel('A'), 330);
    EXPECT_EQ(env.host.SupplyLevel('B'), 800);
    EXPECT_EQ(env.host.SupplyLevel('C'), 300);
    alg.PowerDown();
    for (char s : {'A', 'B', 'C'}) EXPECT_EQ(env.host.SupplyLevel(s), 0) << s;
}

// ---- default operations

struct DefaultCase {
    const char* header;  // also the file name the error carries
    const char* decl;    // text that marks the operation's line in the header
    // Takes both objects so that one table can serve both classes; an entry uses one and ignores
    // the other. Results are widened to long, and void operations report 0.
    std::function<long(Flash&, Flash64&)> call;
    long result;  // what the default returns when the error call returns
};

// Zeroed record handed by reference to the image-paging calls, whose defaults are expected to fail
// whatever it holds.
ImagePageInfo g_info{};

// Builds the table used with and without a host. The decl text must pick out one line of the
// header: "Program()" with its closing bracket cannot match "Program(ImagePageInfo&)", while
// "Op1(" stops at the bracket so that the parameter list need not be repeated.
std::vector<DefaultCase> DefaultCases() {
    // Flash-table calls go through FlashAlg, image-paging calls through AlgImagePaging,
    // as the host holds them.
    auto fa = [](Flash& f) -> FlashAlg& { return f; };
    // Calling through the base reference also matters for name lookup: an overload such as
    // Program(ImagePageInfo&) declared in FlashAlg64 can hide the Program() it inherits, but
    // virtual dispatch from FlashAlg still reaches the right body.
    auto f64 = [](Flash64& f) -> FlashAlg& { return f; };
    auto ip = [](Flash64& f) -> AlgImagePaging& { return f; };
    std::vector<DefaultCase> t = {
        {"FlashAlg", "PowerUp()", [=](Flash& a, Flash64&) { fa(a).PowerUp(); return 0L; }, 0},
        {"FlashAlg", "PowerDown()", [=](Flash& a, Flash64&) { fa(a).PowerDown(); return 0L; }, 0},
        {"FlashAlg", "IDCheck()", [=](Flash& a, Flash64&) { return long(fa(a).IDCheck()); }, 0},
        {"FlashAlg", "BlankCheck()", [=](Flash& a, Flash64&) { return long(fa(a).BlankCheck()); }, 2},
        {"FlashAlg", "Erase()", [=](Flash& a, Flash64&) { return long(fa(a).Erase()); }, 2},
        {"FlashAlg", "Program()", [=](Flash& a, Flash64&) { return long(fa(a).Program()); }, 2},
        {"FlashAlg", "Protect()", [=](Flash& a, Flash64&) { return long(fa(a).Protect()); }, 2},
        {"FlashAlg", "Verify()", [=](Flash& a, Flash64&) { return long(fa(a).Verify()); }, 2},
        {"FlashAlg", "Read()", [=](Flash& a, Flash64&) { return long(fa(a).Read()); }, 2},
        {"FlashAlg", "Function1(", [=](Flash& a, Flash64&) { return long(fa(a).Function1(nullptr, 0)); }, 0},
        {"FlashAlg", "Function2(", [=](Flash& a, Flash64&) { return long(fa(a).Function2(nullptr, 0)); }, 0},
        {"FlashAlg", "Function3(", [=](Flash& a, Flash64&) { return long(fa(a).Function3(nullptr, 0)); }, 0},
        {"FlashAlg", "Op1(", [=](Flash& a, Flash64&) { return long(fa(a).Op1(nullptr, 0)); }, 0},
        {"FlashAlg", "Op2(", [=](Flash& a, Flash64&) { return long(fa(a).Op2(nullptr, 0)); }, 0},
        {"FlashAlg", "Op3(", [=](Flash& a, Flash64&) { return long(fa(a).Op3(nullptr, 0)); }, 0},
        {"FlashAlg", "EraseBlock(", [=](Flash& a, Flash64&) { return long(fa(a).EraseBlock(1)); }, 0},
        {"FlashAlg", "ProgramBlock(", [=](Flash& a, Flash64&) { return long(fa(a).ProgramBlock(1)); }, 0},
        {"FlashAlg", "ProtectBlock(", [=](Flash& a, Flash64&) { return long(fa(a).ProtectBlock(1)); }, 0},
        // FlashAlg64 keeps FlashAlg's Program (), Verify () and Read ().
        {"FlashAlg", "Program()", [=](Flash&, Flash64& b) { return long(f64(b).Program()); }, 2},
        {"FlashAlg", "Verify()", [=](Flash&, Flash64& b) { return long(f64(b).Verify()); }, 2},
        {"FlashAlg", "Read()", [=](Flash&, Flash64& b) { return long(f64(b).Read()); }, 2},
        {"FlashAlg64", "PowerUp()", [=](Flash&, Flash64& b) { f64(b).PowerUp(); return 0L; }, 0},
        {"FlashAlg64", "PowerDown()", [=](Flash&, Flash64& b) { f64(b).PowerDown(); return 0L; }, 0},
        {"FlashAlg64", "IDCheck()", [=](Flash&, Flash64& b) { return long(f64(b).IDCheck()); }, 0},
        {"FlashAlg64", "BlankCheck()", [=](Flash&, Flash64& b) { return long(f64(b).BlankCheck()); }, 2},
        {"FlashAlg64", "Erase()", [=](Flash&, Flash64& b) { return long(f64(b).Erase()); }, 2},
        {"FlashAlg64", "Protect()", [=](Flash&, Flash64& b) { return long(f64(b).Protect()); }, 2},
        {"FlashAlg64", "Function1(", [=](Flash&, Flash64& b) { return long(f64(b).Function1(nullptr, 0)); }, 0},
        {"FlashAlg64", "Function2(", [=](Flash&, Flash64& b) { return long(f64(b).Function2(nullptr, 0)); }, 0},
        {"FlashAlg64", "Function3(", [=](Flash&, Flash64& b) { return long(f64(b).Function3(nullptr, 0)); }, 0},
        {"FlashAlg64", "Op1(", [=](Flash&, Flash64& b) { return long(f64(b).Op1(nullptr, 0)); }, 0},
        {"FlashAlg64", "Op2(", [=](Flash&, Flash64& b) { return long(f64(b).Op2(nullptr, 0)); }, 0},
        {"FlashAlg64", "Op3(", [=](Flash&, Flash64& b) { return long(f64(b).Op3(nullptr, 0)); }, 0},
        {"FlashAlg64", "EraseBlock(", [=](Flash&, Flash64& b) { return long(f64(b).EraseBlock(1)); }, 0},
        {"FlashAlg64", "ProgramBlock(", [=](Flash&, Flash64& b) { return long(f64(b).ProgramBlock(1)); }, 0},
        {"FlashAlg64", "ProtectBlock(", [=](Flash&, Flash64& b) { return long(f64(b).ProtectBlock(1)); }, 0},
        {"FlashAlg64", "Program(ImagePageInfo&)", [=](Flash&, Flash64& b) { return long(ip(b).Program(g_info)); }, 2},
        {"FlashAlg64", "Verify(ImagePageInfo&)", [=](Flash&, Flash64& b) { return long(ip(b).Verify(g_info)); }, 2},
        {"FlashAlg64", "VerifySecProt()", [=](Flash&, Flash64& b) { return long(ip(b).VerifySecProt()); }, 2},
        {"FlashAlg64", "Read(ImagePageInfo&)", [=](Flash&, Flash64& b) { return long(ip(b).Read(g_info)); }, 2},
        {"FlashAlg64", "ReadSecProt()", [=](Flash&, Flash64& b) { return long(b.ReadSecProt()); }, 2},
    };
    return t;
}

// The line of the header that holds the operation's default.
int HeaderLine(const std::string& header, const std::string& decl) {
    // Falls back to the current directory when the variable is not set, so the tests then have to
    // be started from the source root.
    const char* src = std::getenv("NANDALG_SOURCE_DIR");
    std::ifstream in(std::string(src ? src : ".") + "/include/" + header + ".h");
    std::string line;
    int found = 0;
    for (int n = 1; std::getline(in, line); ++n) {
        // The leading space stops a short name from matching the tail of a longer one. Both texts
        // must be on the same line, because __LINE__ yields the line of the error call; a default
        // split over two lines would not be found.
        if (line.find(" " + decl) != std::string::npos && line.find("Unsupported(__LINE__") != std::string::npos) {
            // A second match fails the test, since the expected line would then be ambiguous.
            EXPECT_EQ(found, 0) << decl << " appears twice in " << header;
            found = n;
        }
    }
    EXPECT_NE(found, 0) << decl << " not found in " << header;
    return found;
}

TEST(AlgorithmDefaults, EachRaises33WithItsHeaderAndLineWithoutText) {
    SimEnv env;
    Flash flash;
    Flash64 flash64;
    // Both objects use the flash API type, so setting the pointer registers the host, and from
    // then on errors are raised instead of printed.
    flash.ProgApiPtrSet(&env.host);
    flash64.ProgApiPtrSet(&env.host);
    for (const auto& c : DefaultCases()) {
        // The return value is dropped, as the call is expected to leave by the exception and never
        // reach its return.
        auto e = ExpectHostError([&] { c.call(flash, flash64); });
        EXPECT_EQ(e.code, 33u) << c.header << " " << c.decl;
        EXPECT_EQ(e.file, c.header) << c.decl;
        // The line is looked up in the header at run time, so moving a default within its header
        // needs no change here.
        EXPECT_EQ(e.line, HeaderLine(c.header, c.decl)) << c.header << " " << c.decl;
        EXPECT_FALSE(e.has_text) << c.decl;
    }
}

// Runs the same table with no host registered. The error call then returns, so the code after it
// runs and the result column of the table applies: 2 for operations such as Erase(), 0 for those
// such as Op1().
TEST(AlgorithmDefaults, WithoutAHostTheyPrintAndReturnTheirResult) {
    SimEnv env;
    Flash flash;
    Flash64 flash64;
    for (const auto& c : DefaultCases()) {
        // Cleared for every entry, because the comparison below is with the whole console text and
        // not a search in it.
        sim::DebugConsole::Get().Clear();
        EXPECT_EQ(c.call(flash, flash64), c.result) << c.header << " " << c.decl;
        // No colon follows the line number, since these errors carry no text; the full string also
        // proves that only one line was printed.
        std::string line = "Error at " + std::string(c.header) + " line " + std::to_string(HeaderLine(c.header, c.decl)) + "\n";
        EXPECT_EQ(Console(), line);
    }
}

TEST(AlgorithmDefaults, IsSupportedAnswersImagePagingOnlyAndClearsOut) {
    SimEnv env;
    Flash64 alg;
    AlgImagePaging& ip = alg;
    // Query 0 is the one answered with true, with or without an out pointer. The row with 77 shows
    // that an unlisted value gets false rather than an error.
    const struct {
        u32 query;
        bool with_out;
        bool answer;
    } cases[] = {{0, true, true}, {0, false, true}, {1, false, false}, {2, true, false}, {77, true, false}};
    for (const auto& c : cases) {
        int dummy;
        // Starts out pointing at a real object, so that clearing it to null can be told from
        // leaving it alone. In the rows without an out argument it must still point at dummy.
        void* out = &dummy;
        bool r = ip.IsSupported(static_cast<AlgorithmTypes::ALG_SUPPORT_QUERY_E>(c.query), c.with_out ? &out : nullptr);
        EXPECT_EQ(r, c.answer) << c.query;
        EXPECT_EQ(out, c.with_out ? nullptr : static_cast<void*>(&dummy)) << c.query;
    }
}

TEST(AlgorithmDefaults, Alg64PartAnswersItsRecords) {
    DEVSECTORGROUPS groups[1] = {};
    DEVPARMS_64 p64{};
    // Passes real group and parameter records to the constructor, where Flash64 passes null, so
    // the getters can be checked for returning those same pointers.
    struct G : FlashAlg64 {
        G(DEVSECTORGROUPS* g, DEVPARMS_64* p) : FlashAlg64(&g_parms, &g_pins, nullptr, g, p) {}
    } alg(groups, &p64);
    // Reads through the Alg64 base to check that this part of the object was given the records.
    Alg64& a = alg;
    EXPECT_EQ(a.GetDevSectorGroups(), groups);
    EXPECT_EQ(a.GetDevParms64(), &p64);
}

// ---- layout and destruction

// A device algorithm stand-in: counts destruction and heap release; answers the low
// 16 bits of its type word, as a device algorithm does.
struct Probe64 : FlashAlg64 {
    // Static because they are read after the object is gone. Tests must reset them before
    // counting.
    static int dtors, deletes;
    explicit Probe64(u32 type) : FlashAlg64(&g_parms, &g_pins, nullptr, nullptr, nullptr) {
        // Stores the whole word, so a caller can include the pool bit: type 8 with that bit set is
        // kept in full, while AlgoTypeGet() below still answers 8.
        m_algo_type = static_cast<ALGO_TYPE_E>(type);
    }
    ~Probe64() override { ++dtors; }
    ALGO_TYPE_E AlgoTypeGet() override { return static_cast<ALGO_TYPE_E>(m_algo_type & 0xFFFF); }
    // The counting delete needs its own allocation functions beside it.
    static void* operator new(std::size_t n) { return ::operator new(n); }
    // An operator new declared in a class hides the global ones, so the pool form is repeated here
    // and passed on. Without it, new (ALIGNED_BUF) Probe64 would not compile.
    static void* operator new(std::size_t n, ALIGNED_BUF_E where) { return ::operator new(n, where); }
    // Plain placement form, hidden by the class overloads in the same way; it only returns the
    // address it is given.
    static void* operator new(std::size_t, void* at) { return at; }
    // Counts before releasing. The count goes up only on the heap path, which is how the tests
    // tell it from destruction in place.
    static void operator delete(void* p) {
        ++deletes;
        ::operator delete(p);
    }
};
int Probe64::dtors = 0;
int Probe64::deletes = 0;

// Counterpart for algorithms without the 64-bit parts. It counts deletes only, and its type word
// is read back through the inherited AlgoTypeGet().
struct ProbeFlash : FlashAlg {
    static int deletes;
    explicit ProbeFlash(u32 type) : FlashAlg(&g_parms, &g_pins, nullptr) { m_algo_type = static_cast<ALGO_TYPE_E>(type); }
    static void* operator new(std::size_t n) { return ::operator new(n); }
    static void operator delete(void* p) {
        ++deletes;
        ::operator delete(p);
    }
};
int ProbeFlash::deletes = 0;

TEST(AlgorithmLayout, FullObjectLiesTheImagePagingPartBeforeTheRoot) {
    Probe64 alg(8);
    QXAlgorithm* root = &alg;
    FlashAlg* flash = &alg;
    // Byte pointers let the distance between two base parts be taken by subtraction.
    auto at = [](const void* p) { return reinterpret_cast<const char*>(p); };
    // Converting a FlashAlg64 to its QXAlgorithm root therefore changes the address. Code that
    // holds only the root pointer must not treat it as the start of the memory block.
    EXPECT_EQ(at(root) - at(&alg), static_cast<std::ptrdiff_t>(sizeof(AlgImagePaging)));
    EXPECT_EQ(at(root), at(flash));
    EXPECT_EQ(at(static_cast<AlgImagePaging*>(&alg)), at(&alg));
    EXPECT_GT(at(static_cast<Alg64*>(&alg)), at(root));
}

class DestructTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.Register();
        // The counters survive from one test to the next, so each test starts them at zero.
        Probe64::dtors = Probe64::deletes = ProbeFlash::deletes = 0;
        sim::DebugConsole::Get().Clear();
    }
    SimEnv env;
    const u32 kPool = AlgorithmTypes::ALGO_TYPE_POOL_BIT;
};

TEST_F(DestructTest, PoolObjectIsDestroyedInPlaceAndReleasesExactlyOneBlock) {
    for (u32 type : {5u, 8u, 9u}) {
        // With this block beneath it, the object is the second one in the pool. A count of 1
        // afterwards shows that one block was released, neither none nor both.
        void* under = LM_Phapi::AlignedBufGet(64);  // an older block stays
        Probe64* obj = new (ALIGNED_BUF) Probe64(type | kPool);
        ASSERT_NE(obj, nullptr);
        ASSERT_EQ(LM_Phapi::AlignedBufCount(), 2);
        // Drops the constructor's line, so the check below can compare the whole console text.
        sim::DebugConsole::Get().Clear();
        QXAlgorithm::AlgorithmDestruct(obj);
        EXPECT_EQ(LM_Phapi::AlignedBufCount(), 1) << type;
        EXPECT_EQ(Probe64::dtors, 1) << type;
        // The destructor has run, but operator delete must not: pool memory did not come from the
        // heap.
        EXPECT_EQ(Probe64::deletes, 0) << type;
        EXPECT_EQ(Console(), "QXAlg Destruct: manual delete from LM_Phapi buffer\n") << type;
        // Returns the older block, so that the next type finds an empty pool and the count of 2
        // holds again.
        LM_Phapi::AlignedBufFree(under);
        Probe64::dtors = 0;
    }
}

TEST_F(DestructTest, HeapObjectsUseTheDeletingDestructor) {
    // Type 6 deletes from the heap whatever bit 31 says.
    for (u32 type : {5u, 8u, 9u, 6u, 6u | 0x80000000u}) {
        Probe64::dtors = Probe64::deletes = 0;
        // The argument is converted to the root pointer, which lies inside the allocated block.
        // Only a delete through the virtual destructor gives operator delete the true start of the
        // block.
        QXAlgorithm::AlgorithmDestruct(new Probe64(type));
        EXPECT_EQ(Probe64::dtors, 1) << std::hex << type;
        EXPECT_EQ(Probe64::deletes, 1) << std::hex << type;
    }
    // Types 3 and 4 are tested with objects derived from FlashAlg alone, whose root shares the
    // address of the FlashAlg part.
    for (u32 type : {3u, 4u}) {
        ProbeFlash::deletes = 0;
        QXAlgorithm::AlgorithmDestruct(new ProbeFlash(type));
        EXPECT_EQ(ProbeFlash::deletes, 1) << type;
    }
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
    EXPECT_EQ(Console().find("QXAlg Destruct"), std::string::npos);
}

TEST_F(DestructTest, OtherTypesAndNullAreLeftAlone) {
    QXAlgorithm::AlgorithmDestruct(nullptr);
    for (u32 type : {0u, 1u, 2u, 7u, 10u}) {
        Probe64 obj(type);
        // The object is on the stack and is destroyed at the end of every pass, so the count is
        // compared with its value just before the call and not with 0.
        int before = Probe64::dtors;
        QXAlgorithm::AlgorithmDestruct(&obj);
        EXPECT_EQ(Probe64::dtors, before) << type;
    }
    struct WholeWord : FlashAlg64 {  // answers the whole type word, bit 31 included
        WholeWord() : FlashAlg64(&g_parms, &g_pins, nullptr, nullptr, nullptr) {
            m_algo_type = static_cast<ALGO_TYPE_E>(8u | AlgorithmTypes::ALGO_TYPE_POOL_BIT);
        }
    } whole;
    // AlgoTypeGet() answers 8 with the pool bit still set, which equals none of the handled types,
    // so the object is left alone. This is why Probe64 masks the word to its low 16 bits.
    QXAlgorithm::AlgorithmDestruct(&whole);
    EXPECT_EQ(Probe64::deletes, 0);
    EXPECT_EQ(Console().find("QXAlg Destruct"), std::string::npos);
}

TEST_F(DestructTest, HostErrorsDoNotLeaveTheDestroyPath) {
    struct Raising : Probe64 {
        Raising() : Probe64(8) {}
        ALGO_TYPE_E AlgoTypeGet() override {
            // A host is registered by the fixture, so this raises; the return below only satisfies
            // the signature.
            ExcErrorMsg(32, 1, "Raising", nullptr);
            return ALGO_TYPE_STDNAND;
        }
    } obj;
    // The error is raised while the type is being read, before any destruction is chosen, so it
    // must be swallowed and the object left intact.
    EXPECT_NO_THROW(QXAlgorithm::AlgorithmDestruct(&obj));
    // Checked while obj is still in scope; its own destructor runs later and would make the count
    // 1.
    EXPECT_EQ(Probe64::dtors, 0);
}

TEST(AlgorithmPool, ThrowingConstructorGivesItsBlockBack) {
    SimEnv env;
    env.Register();
    struct Throws : FlashAlg64 {
        Throws() : FlashAlg64(&g_parms, &g_pins, nullptr, nullptr, nullptr) { throw std::runtime_error("ctor"); }
    };
    // When a constructor throws, the language calls the operator delete that matches the placement
    // form used. That call returns the block, so the count falls back to 0.
    EXPECT_THROW(new (ALIGNED_BUF) Throws(), std::runtime_error);
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
    EXPECT_THROW(AlignedBufCreate<Throws>(), std::runtime_error);
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
}

TEST(AlgorithmPool, RefusedBlockRunsNoConstructor) {
    SimEnv env;  // no host: the pool refusal is printed and answers null
    // Uses up every block, so both creation routes below meet a full pool.
    for (int i = 0; i < LM_Phapi::POOL_MAX_BLOCKS; ++i) ASSERT_NE(LM_Phapi::AlignedBufGet(8), nullptr);
    // The placement form has to throw: an ordinary operator new that returned null would let the
    // constructor run on a null address. AlignedBufCreate reports the same refusal by returning
    // null.
    EXPECT_THROW(new (ALIGNED_BUF) Probe64(8), std::bad_alloc);
    EXPECT_EQ(AlignedBufCreate<Probe64>(8), nullptr);
    EXPECT_EQ(Console().find("QXAlgorithm Constructed"), std::string::npos);
}

}  // namespace
