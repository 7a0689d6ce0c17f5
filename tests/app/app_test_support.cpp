/*
 * Keeps one shared log that the fakes and LogCPU write to through Note, and wraps each TestApp in
 * a clean start and end.
 */
#include "app_test_support.h"

namespace apptest
{

std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

void Note(std::string const& line)
{
    Log().push_back(line);
}

void DrainMessages()
{
    OS_Core::OS_MessageData message;
    if (!OS_Core::GetFirstOSMessage(&message)) return;
    while (OS_Core::GetNextOSMessage(&message))
    {
    }
}

// The messages and the log are emptied after the links are installed, so nothing noted during
// set-up appears in a test's record.
TestApp::TestApp()
{
    links.Install(*this, &platform, &graphics, &audio);
    DrainMessages();
    Log().clear();
}

TestApp::~TestApp()
{
    links.Remove();
    DrainMessages();
}

LogCPU::LogCPU(std::string n, float px, float py, float pw, float ph) : name(std::move(n))
{
    Resize(px, py, pw, ph);
}

LogCPU::~LogCPU()
{
    // The flag belongs to the test and must outlive this CPU.
    if (deleted) *deleted = true;
}

void LogCPU::Draw()
{
    ZarnPoint t = gAppPtr ? gAppPtr->Graphics().GetTranslate() : ZarnPoint();
    Note(name + ":draw " + std::to_string(static_cast<int>(t.x)) + "," +
         std::to_string(static_cast<int>(t.y)));
}

void LogCPU::Point(char const* hook, int x, int y)
{
    Note(name + ":" + hook + " " + std::to_string(x) + "," + std::to_string(y));
}

}  // namespace apptest
