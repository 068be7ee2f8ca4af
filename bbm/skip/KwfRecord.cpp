#include "bbm/skip/KwfRecord.h"

#include "bbm/codes/BootAreaCodes.h"

namespace kwf {

u32 SignatureMismatch(const u8* page) {
    u32 i = 0;
    while (i < sizeof kSignature && page[i] == kSignature[i]) ++i;
    return i;
}

void StoreSectorCode(u8* sector) { make_ecc_256word(sector, sector + kSectorCodeAt); }

}  // namespace kwf
