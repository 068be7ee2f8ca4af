// The EFS layouts: the image and the device split into a boot/code partition at the start of
// both and a file system that starts at one block in the image ("EFS: Image Start block")
// and at a possibly later block on the device ("EFS: Device Start block"). Each partition
// takes its own stretch of good blocks per socket, through a map rebuilt after every scan.
//
//   image:   | boot/code 0 .. boot-1 | gap boot .. imgFs-1 (no data) | file system imgFs .. |
//   device:  | boot/code + its bad blocks | padding .. devFs-1       | file system devFs .. |
//
// The padding (devFs - boot blocks) absorbs the boot/code partition's bad blocks. One engine
// serves the three registry entries; an EfsLayout says how an entry differs:
//   file                  error file name
//   fs_start_must_be_good a socket whose device FS start block is bad fails
//   limit                 what the padding must hold: the bad blocks up to the device FS
//                         start (kBadUpToFsStart) or every listed bad block (kAllListed)
//   gap_takes_blocks      the gap's image blocks continue the boot/code walk up to the
//                         device FS start (a gap block that would land at or past it is taken
//                         out of the erase selection and left unmapped); otherwise the gap is
//                         unmapped
//
// The file system walk stops at the device's end: a socket whose file system runs out of
// blocks fails, and its remaining image blocks stay unmapped.
#pragma once
#include "bbm/BBMgr_Qualcomm.h"

struct EfsLayout {
    enum Limit : u8 { kBadUpToFsStart, kAllListed };
    const char* file;
    bool fs_start_must_be_good;
    Limit limit;
    bool gap_takes_blocks;
};

class BBMgr_EfsEngine : public BBMgr_Qualcomm {
public:
    BBMgr_EfsEngine(const EfsLayout& layout, BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_EfsEngine() override;

    void Initialize() override;
    using BBMgr_Skip::BlockNumTranslate;
    // The socket maps; a gap block gives 0xFFFFFFFF.
    void BlockNumTranslate(u32 logical, u32 phys[4]) override;
    // The base checks, then the padding rules per socket; the maps are rebuilt unless the
    // host answered stop.
    bool BadBlocksReadNotify() override;
    // Rebuilds the four maps; true when the host answered stop for a socket that ran out of blocks.
    bool MapBlocks();

    static constexpr u32 kNotMapped = 0xFFFFFFFFu;

    u32 m_img_fs_start = 1023;
    u32 m_dev_fs_start = 1023;
    u32 m_fs_padding = 0;
    u32 m_boot_size = 900;
    const char* m_dev_fs_start_name = "EFS: Device Start block";
    const char* m_img_fs_start_name = "EFS: Image Start block";
    const char* m_boot_size_name = "EFS: Boot/Code Partition Size";
    u32* m_blk_map[4] = {nullptr, nullptr, nullptr, nullptr};
    const EfsLayout* m_layout;

private:
    // True when socket s breaks the padding rules; text gets its event-log line.
    bool SocketFault(int s, char* text, u32 size) const;
    // Maps socket s; false when its file system ran out of device blocks.
    bool MapSocket(int s, bool& deselected);
};

// "Qualcomm MSM6100 EFS style".
class BBMgr_QualcommEFS : public BBMgr_EfsEngine {
public:
    BBMgr_QualcommEFS(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_QualcommEFS() override;

protected:
    BBMgr_QualcommEFS(const EfsLayout& layout, BBM_SCHEME_CTOR_PARAMS) : BBMgr_EfsEngine(layout, BBM_SCHEME_CTOR_ARGS) {}
};

// "Qualcomm MSM6280 EFS style": every listed bad block must fit the padding.
class BBMgr_Qualcomm6280EFS : public BBMgr_QualcommEFS {
public:
    BBMgr_Qualcomm6280EFS(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_Qualcomm6280EFS() override;
};

// "Qualcomm MSM EFS Skip": the gap's image blocks are placed too.
class BBMgr_QualcommSkipEFS : public BBMgr_EfsEngine {
public:
    BBMgr_QualcommSkipEFS(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_QualcommSkipEFS() override;
};
