// "BBM ICERA 4bit ECC": the ICERA header copies, boot-code copies and file-system partitions
// with a BCH code correcting 4 bit errors per 528-byte chunk (the last chunk 520 bytes, so it
// leaves out its own 8 code bytes), and the last block of boot copy 3 in header bytes 56-59.
#include "bbm/table/BBMgr_ICERA.h"

namespace {

constexpr IceraLayout kLayout = [] {
    IceraLayout l;
    l.file = "..\\BBMgr_ICERA_4bitECC";
    l.class_name = "BBMgr_ICERA_4bitECC";
    l.init_line = "BBMgr_ICERA_4bitECC::Initialize ()\n";
    l.tolerance_last = true;
    l.device_checks = false;
    l.last_boot_block = true;
    l.code = IceraLayout::kBch4;
    l.memory_error = 545;
    return l;
}();

}  // namespace

class BBMgr_ICERA_4bitECC : public BBMgr_ICERA {
public:
    explicit BBMgr_ICERA_4bitECC(BBM_SCHEME_CTOR_PARAMS) : BBMgr_ICERA(kLayout, BBM_SCHEME_CTOR_ARGS) {}
};

BBM_REGISTER_SCHEME(0xf0, "BBM ICERA 4bit ECC", BBMgr_ICERA_4bitECC);
