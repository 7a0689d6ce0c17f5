// The trace file: lines kept in a buffer, the whole buffer written to the file
// after every line.
#include "engine/zarn_trace.h"

#include <string>

Tracer::Tracer() : mBuffer(new IOBuffer) {}

Tracer::~Tracer()
{
    Commit();
    delete mBuffer;
}

void Tracer::OutFormatted(char const* format, String::FormatArgList args)
{
    String const line = Sprintf(format, args);
    OutText(line.c());
}

void Tracer::OutText(char const* text)
{
    if (mFileName.Len() == 0) mFileName = "sandbox://trace.txt";
    std::string line(text != nullptr ? text : "");
    if (line.size() > static_cast<size_t>(kMaxLineLength)) line.resize(kMaxLineLength);
    line += "\r\n";
    mBuffer->WriteRaw(line.data(), static_cast<int>(line.size()));
    Commit();
}

void Tracer::Commit()
{
    // Through IOBuffer::CommitFile like every other file the program writes: the platform
    // replaces it atomically, and under an automatic cloud location the trace is queued for
    // the cloud store too. A file that cannot be written is reported there; tracing goes on in
    // memory.
    if (mFileName.Len() == 0) return;
    mBuffer->CommitFile(mFileName.c());
}
