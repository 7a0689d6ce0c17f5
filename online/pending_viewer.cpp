// Stand-in until the community-play context exists: remembers that one was asked for.
namespace
{
bool gAsked = false;
}

void EnsureCommunityPlayContext()
{
    gAsked = true;
}

bool CommunityPlayContextExists()
{
    return gAsked;
}
