#include "sim/nand/NandGeometry.h"

namespace sim {

std::string NandGeometry::Problem() const {
    if (blocks == 0 || pages_per_block == 0 || main_bytes == 0) return "empty geometry";
    if (bus_width != 8 && bus_width != 16) return "bus width must be 8 or 16";
    if (PageBytes() % BusBytes() != 0) return "page size is not a whole number of bus words";
    if (column_cycles < 1 || column_cycles > 2 || row_cycles < 1 || row_cycles > 3) return "unsupported address cycles";
    if (u64(PageBytes() / BusBytes()) > (1ull << (8 * column_cycles))) return "column cycles cannot address the page";
    if (u64(Rows()) > (1ull << (8 * row_cycles)) || u64(OtpRows()) > (1ull << (8 * row_cycles)))
        return "row cycles cannot address every page";
    if (otp_pages != 0 && otp_protect_page >= otp_first_page) return "OTP protect page must lie below the OTP data pages";
    if (HasEcc()) {
        if (main_bytes % ecc_sector_bytes != 0) return "main area is not a whole number of ECC sectors";
        if (ecc_parity_bytes == 0 || ecc_parity_offset + EccSectors() * ecc_parity_bytes > spare_bytes)
            return "ECC parity does not fit the spare area";
    }
    return "";
}

}  // namespace sim
