#pragma once
// Where the fields of the user backstore's shared ring lie: byte offsets and constants taken
// from the kernel's C header linux/target_core_user.h by tcmu_layout.c, since that header does
// not compile as C++.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct TcmuLayout {
    // struct tcmu_mailbox, from the start of the mapping
    size_t mailboxCmdrOff, mailboxCmdrSize, mailboxCmdHead, mailboxCmdTail;
    // struct tcmu_cmd_entry_hdr, from the start of an entry
    size_t hdrLenOp, hdrCmdId;
    uint32_t opMask, opPad, opCmd, opTmr;
    // struct tcmu_cmd_entry: the request, then the response that overlays it
    size_t reqIovCnt, reqCdbOff, reqIov, iovecSize, iovBase, iovLen;
    size_t rspScsiStatus, rspSenseBuffer, senseBufferSize;
    // struct tcmu_tmr_entry
    size_t tmrType, tmrCmdCnt, tmrCmdIds;
};

extern const struct TcmuLayout kTcmuLayout;

#ifdef __cplusplus
}
#endif
