// The JPEG export's output record, shared by the export and the encoder's byte callback.
#pragma once

class IOBuffer;

// The output record of the running JPEG export: where the next byte goes and how many came.
// The bytes land in the export's buffer, which grows when they reach its end.
struct JPGStruct
{
    unsigned char* mPosition = nullptr;
    int mCount = 0;
    IOBuffer* mBuffer = nullptr;  // holds the bytes; its length is the room so far
    bool mFailed = false;         // the buffer could not grow: the later bytes are dropped
};
// The record of the JPEG export that is running (one at a time per process).
extern JPGStruct* gJPGStruct;
// The JPEG encoder's output callback: stores one byte through gJPGStruct.
void JPGOut(unsigned char byte);
