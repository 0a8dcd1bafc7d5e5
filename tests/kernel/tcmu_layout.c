// The user backstore's ring layout (tcmu_layout.h), read off the kernel's own header.
#include "tcmu_layout.h"

#include <linux/target_core_user.h>

// Fills the one layout table with byte offsets from offsetof, sizes from sizeof and the kernel's
// opcode and sense-size constants, so C++ code can read and write ring bytes without including the
// kernel header. Nested designators such as req.iov_cnt and rsp.scsi_status measure from the start
// of the whole command entry, not of the union member. iovecSize gives the step between
// consecutive entries in the request's iov array.
const struct TcmuLayout kTcmuLayout = {
    .mailboxCmdrOff = offsetof(struct tcmu_mailbox, cmdr_off),
    .mailboxCmdrSize = offsetof(struct tcmu_mailbox, cmdr_size),
    .mailboxCmdHead = offsetof(struct tcmu_mailbox, cmd_head),
    .mailboxCmdTail = offsetof(struct tcmu_mailbox, cmd_tail),
    .hdrLenOp = offsetof(struct tcmu_cmd_entry_hdr, len_op),
    .hdrCmdId = offsetof(struct tcmu_cmd_entry_hdr, cmd_id),
    .opMask = TCMU_OP_MASK,
    .opPad = TCMU_OP_PAD,
    .opCmd = TCMU_OP_CMD,
    .opTmr = TCMU_OP_TMR,
    .reqIovCnt = offsetof(struct tcmu_cmd_entry, req.iov_cnt),
    .reqCdbOff = offsetof(struct tcmu_cmd_entry, req.cdb_off),
    .reqIov = offsetof(struct tcmu_cmd_entry, req.iov),
    .iovecSize = sizeof(struct iovec),
    .iovBase = offsetof(struct iovec, iov_base),
    .iovLen = offsetof(struct iovec, iov_len),
    .rspScsiStatus = offsetof(struct tcmu_cmd_entry, rsp.scsi_status),
    .rspSenseBuffer = offsetof(struct tcmu_cmd_entry, rsp.sense_buffer),
    .senseBufferSize = TCMU_SENSE_BUFFERSIZE,
    .tmrType = offsetof(struct tcmu_tmr_entry, tmr_type),
    .tmrCmdCnt = offsetof(struct tcmu_tmr_entry, cmd_cnt),
    .tmrCmdIds = offsetof(struct tcmu_tmr_entry, cmd_ids),
};
