// Registration glue of a bad-block scheme: one line at namespace scope in the scheme's
// own source file registers it from a static initialiser.
//
// Writing a scheme
//
//   // bbm/<family>/BBMgr_Example.h
//   class BBMgr_Example : public BBMgr_Skip {
//   public:
//       using BBMgr_Skip::BBMgr_Skip;            // the 14 constructor arguments, passed on
//       void Initialize() override;              // call the base Initialize first
//       bool BadBlocksReadNotify() override;     // base checks first, then own maps
//       ~BBMgr_Example() override;               // DebugPrint("BBMgr_Example: dtor\n"), free own buffers
//   private:
//       u32* m_map[4] = {nullptr, nullptr, nullptr, nullptr};  // pool memory is not cleared
//   };
//
//   // bbm/<family>/BBMgr_Example.cpp
//   #include "bbm/BBSchemeGlue.h"
//   BBM_REGISTER_SCHEME(0x1234, "Example style", BBMgr_Example);
//
// A constructor of its own takes BBM_SCHEME_CTOR_PARAMS and passes BBM_SCHEME_CTOR_ARGS to
// its base. Only override what differs: every default lives in BadBlockMgr.h. An entry that
// reuses another scheme's class under its own id and name names that class. The source
// file's name becomes the entry's file name ("..\BBMgr_Example").
//
// Registration order does not depend on the link order: the registry orders entries by
// the fixed table of BBSchemeOrder.cpp (ids not in it come last).
#pragma once
#include <cstddef>

#include "bbm/BadBlockMgr.h"

namespace bbm {

struct SchemeFileNameText {
    char text[64];
};

// "..\" + the source file's base name without its extension.
constexpr SchemeFileNameText SchemeFileName(const char* path) {
    SchemeFileNameText r{};
    std::size_t len = 0;
    while (path[len] != '\0') ++len;
    std::size_t base = 0;
    for (std::size_t i = 0; i < len; ++i)
        if (path[i] == '/' || path[i] == '\\') base = i + 1;
    std::size_t end = len;
    for (std::size_t i = len; i > base; --i)
        if (path[i - 1] == '.') {
            end = i - 1;
            break;
        }
    r.text[0] = '.';
    r.text[1] = '.';
    r.text[2] = '\\';
    std::size_t n = 3;
    for (std::size_t i = base; i < end && n + 1 < sizeof r.text; ++i) r.text[n++] = path[i];
    r.text[n] = '\0';
    return r;
}

}  // namespace bbm

// The constructor parameters of every scheme, and the same values passed on to a base.
#define BBM_SCHEME_CTOR_PARAMS                                                                                   \
    u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 main_words, u32 spare_words,         \
        FlashProgAPI *api, u8 bus_bits, u32 die_start, u32 die_img_start, u32 die_end, u32 die_img_end, u32 whole_max, \
        u32 mark_offset
#define BBM_SCHEME_CTOR_ARGS                                                                                   \
    dev_blocks, img_blocks, pages_per_blk, blk_bad_max, main_words, spare_words, api, bus_bits, die_start,       \
        die_img_start, die_end, die_img_end, whole_max, mark_offset

// Registers Construct function fn under id and display name; the scheme's file name comes
// from source path (normally this file's own).
#define BBM_REGISTER_SCHEME_FN_AT(id, name, fn, source)                                                        \
    namespace {                                                                                                \
    const char* const _BBSchemeName = name;                                                                    \
    constexpr bbm::SchemeFileNameText _BBFileNameText = bbm::SchemeFileName(source);                           \
    const char* const _BBFileName = _BBFileNameText.text;                                                      \
    const u32 _BBUniqueID = id;                                                                                \
    const BadBlockMgr::ConstructFn _fpBBSchemeCtr = fn;                                                        \
    bool QueryBBScheme(BadBlockMgr::BB_SUPPORT_QUERY_E q, void** out) {                                        \
        return BadBlockMgr::BBSchemeQueryAnswer(q, out, _BBSchemeName, _BBUniqueID, _BBFileName, _fpBBSchemeCtr); \
    }                                                                                                          \
    [[maybe_unused]] const int _BBDummy = BadBlockMgr::AddBBScheme(&QueryBBScheme);                            \
    }                                                                                                          \
    static_assert(true, "")

#define BBM_REGISTER_SCHEME_FN(id, name, fn) BBM_REGISTER_SCHEME_FN_AT(id, name, fn, __FILE__)

// Registers Class, built with the job's parameters and mark offset 0.
#define BBM_REGISTER_SCHEME(id, name, Class) BBM_REGISTER_SCHEME_FN(id, name, (&BadBlockMgr::ConstructScheme<Class, 0>))

// Registers Class, built with the given bad-block mark offset.
#define BBM_REGISTER_SCHEME_MARK(id, name, Class, markOffset) \
    BBM_REGISTER_SCHEME_FN(id, name, (&BadBlockMgr::ConstructScheme<Class, markOffset>))
