// The null link to the level library and online services.
#include "webmenu/webmenu_links.h"

#include "engine/zarn_console.h"

namespace
{
// Supplies the failure answers used while no online layer is installed, and chooses between the
// installed link and this static one at each call.
WebMenuOnlineLink gNullOnline;
WebMenuOnlineLink* gOnline = nullptr;
}  // namespace

void WebMenuOnlineLink::WriteMyLevelFile(String const& name, std::string const&)
{
    gConsole.Out("Web menu: no level library: WriteMyLevelFile did not store the level");
}

String WebMenuOnlineLink::RenameMyLevelFile(String const&, String const&)
{
    // Any non-empty text means failure to the caller, so the page gets this as the command's
    // error.
    return String("THE LEVEL COULDN'T BE GIVEN ITS NEW NAME.");
}

String WebMenuOnlineLink::UpgradeMyLevel(String const&)
{
    return String("NO SUCH LEVEL.");
}

void WebMenuOnlineLink::KeepUndoHistory(String const&, std::string const&)
{
    gConsole.Out("Web menu: no level library: KeepUndoHistory did not store the history");
}

std::shared_ptr<WebMenuCommunityFetch> WebMenuOnlineLink::FetchCommunityLevel(long long id)
{
    auto fetch = std::make_shared<WebMenuCommunityFetch>();
    fetch->level = id;
    fetch->error = "the level-sharing service is not set up";
    // Stored after the other fields, as the reader expects; the record is complete before it is
    // returned, so nobody has to wait.
    fetch->done.store(true);
    return fetch;
}

WebMenuOnlineLink& WebMenuOnline()
{
    return gOnline ? *gOnline : gNullOnline;
}

void InstallWebMenuOnlineLink(WebMenuOnlineLink* link)
{
    gOnline = link;
}
