// The trace file: lines kept in a buffer, the whole buffer written to the file
// after every line.
#include "engine/zarn_trace.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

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
    if (mFileName.Len() == 0) return;
    std::string const path = ResolveDiagnosticPath(mFileName.c());
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::path const parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);

    // Written beside the file and renamed over it, so a crash mid-write leaves
    // the previous trace whole.
    std::string const temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return;
    size_t const length = static_cast<size_t>(mBuffer->GetLength());
    bool ok = length == 0 || std::fwrite(mBuffer->GetData(), 1, length, file) == length;
    ok = (std::fclose(file) == 0) && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
    }
}
