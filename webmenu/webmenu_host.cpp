// The null web menu host, the host functions and base64.
#include "webmenu/webmenu_host.h"

#include "platform/os_core.h"

namespace
{
// Sends the free WebMenu_* host calls through WebMenuHostInstalled, which picks the installed host
// or the static null host afresh at each call. The null host only keeps the open and visible
// flags; its Call and Snapshot park completions in mLater, and Pump runs them later. Page messages
// travel separately: Queue appends to mMessages and Poll takes from the front. The base64 pair
// touches no host state.
WebMenuHost gNullHost;
WebMenuHost* gHost = nullptr;

char const kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for '=' too, which is how the decoder refuses padding in a wrong place.
int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

void WebMenuHost::Open()
{
    if (mOpen) return;
    mOpen = true;
    mVisible = true;
    SetTextInput(false);
}

void WebMenuHost::Show(bool show)
{
    // Runs even before Open, while mVisible changes only once the host is open.
    SetTextInput(!show);
    if (mOpen) mVisible = show;
}

void WebMenuHost::Call(std::string const&, std::string const&, bool show)
{
    if (!mOpen) return;
    if (show) mLater.push_back([this] { Show(true); });
}

bool WebMenuHost::Poll(std::string& out)
{
    if (mMessages.empty()) return false;
    out = std::move(mMessages.front());
    mMessages.pop_front();
    return true;
}

void WebMenuHost::Snapshot(std::function<void(std::string const&)> done)
{
    if (!mOpen || !done) return;
    mLater.push_back([done = std::move(done)] { done(std::string()); });
}

void WebMenuHost::Pump()
{
    // Completions queued while these run wait for the next pump.
    std::vector<std::function<void()>> now;
    // The swap empties mLater first, so a completion that calls Call or Snapshot does not disturb
    // the loop over now.
    now.swap(mLater);
    for (auto& fn : now) fn();
}

void WebMenuHost::SetTextInput(bool on)
{
    WebMenu_SDLTextInput(on);
}

WebMenuHost& WebMenuHostInstalled()
{
    return gHost ? *gHost : gNullHost;
}

void InstallWebMenuHost(WebMenuHost* host)
{
    // A host must be replaced here before it is destroyed, since later calls go through this
    // pointer.
    gHost = host;
}

void WebMenu_Open()
{
    WebMenuHostInstalled().Open();
}

void WebMenu_Show(bool show)
{
    WebMenuHostInstalled().Show(show);
}

void WebMenu_Call(std::string const& fn, std::string const& argument, bool show)
{
    WebMenuHostInstalled().Call(fn, argument, show);
}

bool WebMenu_Poll(std::string* out)
{
    return out && WebMenuHostInstalled().Poll(*out);
}

void WebMenu_Snapshot(std::function<void(std::string const&)> done)
{
    WebMenuHostInstalled().Snapshot(std::move(done));
}

void WebMenu_Pump()
{
    WebMenuHostInstalled().Pump();
}

std::string WebMenu_Base64Encode(std::string const& bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 because size() - 2 would wrap around for fewer than two bytes.
    for (; i + 2 < bytes.size(); i += 3)
    {
        // The casts keep bytes above 127 from sign-extending over their neighbours. "Man" gives
        // the values 19, 22, 5, 46, so "TWFu".
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 |
                     (unsigned char)bytes[i + 2];
        out += kBase64Alphabet[v >> 18];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kBase64Alphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest == 1)
    {
        unsigned v = (unsigned char)bytes[i] << 16;
        out += kBase64Alphabet[v >> 18];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += "==";
    }
    else if (rest == 2)
    {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += kBase64Alphabet[v >> 18];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string WebMenu_Base64Decode(std::string const& text)
{
    // Whole groups of four only; "=" only at the end of the last group, at most two, and the
    // bits that padding drops must be zero (the one canonical form).
    if (text.size() % 4 != 0) return std::string();
    // Empty text also returns empty, so a caller can't tell it from a refusal.
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4)
    {
        bool last = i + 4 == text.size();
        int pad = 0;
        if (last)
        {
            // A '=' in third place without one in fourth leaves pad at 0, and Base64Value then
            // refuses it.
            if (text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        }
        int v[4];
        for (int k = 0; k < 4 - pad; ++k)
        {
            v[k] = Base64Value((unsigned char)text[i + k]);
            if (v[k] < 0) return std::string();
        }
        if (pad == 2)
        {
            // Two characters carry 12 bits for one byte. "TQ==" is "M"; "TR==" would give the same
            // byte with a leftover bit set, so it is refused.
            if (v[1] & 15) return std::string();
            out += (char)(v[0] << 2 | v[1] >> 4);
        }
        else if (pad == 1)
        {
            if (v[2] & 3) return std::string();
            out += (char)(v[0] << 2 | v[1] >> 4);
            out += (char)((v[1] & 15) << 4 | v[2] >> 2);
        }
        else
        {
            out += (char)(v[0] << 2 | v[1] >> 4);
            out += (char)((v[1] & 15) << 4 | v[2] >> 2);
            out += (char)((v[2] & 3) << 6 | v[3]);
        }
    }
    return out;
}
