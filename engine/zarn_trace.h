// The trace file: a diagnostic facility beside the console that writes
// formatted lines into a text file and rewrites the file after every line, so
// a trace survives a crash up to its last line. Independent of the console and
// of the game log. Meant for short traces: each line rewrites the whole file.
//
// The file name is a prefixed path ("sandbox://trace.txt" by default); the
// whole buffer is written with IOBuffer::CommitFile, so the platform replaces
// the file atomically (a crash mid-write leaves the previous trace whole) and,
// with the application's "AutoCloud" setting on, a trace under "sandbox://" is
// queued for the cloud store like any other save. A file that cannot be
// written is skipped; tracing goes on in memory.
//
// One thread at a time per tracer.
#pragma once

#include "engine/zarn_console.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_string.h"

class Tracer
{
public:
    static constexpr int kMaxLineLength = 2047;  // longer lines are cut

    Tracer();
    // Writes the file one last time (when it has a name), then frees the
    // buffer.
    ~Tracer();

    Tracer(Tracer const&) = delete;
    Tracer& operator=(Tracer const&) = delete;

    // Formats one line with the engine's formatter (the format is a literal),
    // appends it with CR LF and rewrites the trace file.
    template <class... Args>
    void Out(LiteralFormat format, Args const&... args);
    // The same for a ready text, never taken as a format.
    void OutText(char const* text);

    // The trace file; empty until set or until the first line, which sets
    // "sandbox://trace.txt".
    String const& GetFileName() const { return mFileName; }
    void SetFileName(char const* name) { mFileName = name; }

    // Every line written so far, each ending in CR LF.
    IOBuffer const& GetBuffer() const { return *mBuffer; }

private:
    void OutFormatted(char const* format, String::FormatArgList args);
    void Commit();

    IOBuffer* mBuffer;
    String mFileName;
};

template <class... Args>
void Tracer::Out(LiteralFormat format, Args const&... args)
{
    String::FormatArg const list[sizeof...(Args) + 1] = {String::FormatArg(args)...,
                                                         String::FormatArg()};
    OutFormatted(format.c(), String::FormatArgList(list, static_cast<int>(sizeof...(Args))));
}
