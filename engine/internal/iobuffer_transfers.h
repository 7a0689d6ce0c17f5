// The engine's list of IOBuffers with an HTTP transfer in flight, as IOBuffer itself reaches it
// (engine/zarn_iobuffer_transfer.cpp keeps the list and its lock).
#pragma once

class IOBuffer;

// Takes a buffer that is marked in flight off the list, under the list's lock. The destructor,
// Reset and every source call it, so that a transfer still running never writes into a buffer
// that has been replaced or destroyed.
void LeaveTransferList(IOBuffer* buffer);
// The number of buffers on the list now.
int TransferListCount();
