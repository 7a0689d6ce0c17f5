#include "online/online_links.h"

#include "online/backend_plazzo.h"
#include "shell/zarn_shell_links.h"

namespace
{

class OnlineShellLink : public ShellOnlineLink
{
public:
    void StartBackend() override { StartBackendPlazzo(); }
};

OnlineShellLink gShellLink;

}  // namespace

void InstallOnlineLinks()
{
    InstallShellOnlineLink(&gShellLink);
}
