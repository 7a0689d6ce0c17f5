// The credential store on the desktop Secret Service (libsecret), with an in-memory fallback for
// runs where no service answers.
#include "platform/os_credentials.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "engine/zarn_console.h"
#include "engine/zarn_string_std.h"
#include "platform/os_core.h"
#include "platform/internal/os_library.h"

namespace
{

std::mutex gCredentialsLock;
// 0 not decided yet, 1 the Secret Service, -1 this run's memory.
int gMode = 0;
int gTimeoutMs = 5000;
bool gToldNotRemembered = false;
std::map<std::string, std::string> gMemory;

// libsecret and the GLib functions under it, loaded on the first use of the store
// (platform/internal/os_library.h): a run that never asks the keyring (a headless tool mode, whose
// secrets stay in memory) never loads them. Each function once, here.
#define BRINDLEMARK_SECRET_FUNCTIONS(X)       \
    X(g_cancellable_cancel)                   \
    X(g_cancellable_new)                      \
    X(g_dbus_connection_call_sync)            \
    X(g_dbus_connection_close_sync)           \
    X(g_dbus_connection_new_for_address_sync) \
    X(g_error_free)                           \
    X(g_object_unref)                         \
    X(g_variant_get)                          \
    X(g_variant_new)                          \
    X(g_variant_unref)                        \
    X(secret_password_clear_sync)             \
    X(secret_password_free)                   \
    X(secret_password_lookup_sync)            \
    X(secret_password_store_sync)

struct SecretFunctions
{
#define BRINDLEMARK_SECRET_FIELD(name) decltype(::name)* name = nullptr;
    BRINDLEMARK_SECRET_FUNCTIONS(BRINDLEMARK_SECRET_FIELD)
#undef BRINDLEMARK_SECRET_FIELD
};

SecretFunctions gSecret;

// Loads libsecret and finds the functions once; false when any is missing (the secrets then stay
// in memory).
bool LoadSecret()
{
    static bool const loaded = [] {
        static OS_Core::Private::LazyLibrary library("libsecret-1.so.0");
        bool ok = library.Load();
#define BRINDLEMARK_SECRET_FIND(name) ok = ok && library.Find(gSecret.name, #name);
        BRINDLEMARK_SECRET_FUNCTIONS(BRINDLEMARK_SECRET_FIND)
#undef BRINDLEMARK_SECRET_FIND
        return ok;
    }();
    return loaded;
}

SecretSchema const* Schema()
{
    static SecretSchema const schema = {
        "org.brindlemark.Credential",
        SECRET_SCHEMA_NONE,
        {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

// Runs a blocking call with a cancellable that a watchdog thread cancels once the time-out has
// passed, so no call to the bus can hang the program.
template <class Call>
void Bounded(Call call)
{
    GCancellable* cancellable = gSecret.g_cancellable_new();
    std::mutex m;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> hold(m);
        if (!done.wait_for(hold, std::chrono::milliseconds(gTimeoutMs), [&] { return finished; }))
            gSecret.g_cancellable_cancel(cancellable);
    });
    call(cancellable);
    {
        std::lock_guard<std::mutex> hold(m);
        finished = true;
    }
    done.notify_one();
    watchdog.join();
    gSecret.g_object_unref(cancellable);
}

// The session bus named in the environment answers and a Secret Service owns its name there.
// Nothing is launched: no bus is started for an unset address and no service is activated.
bool ServiceReachable()
{
    char const* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) return false;
    bool owned = false;
    Bounded([&](GCancellable* cancellable) {
        GError* error = nullptr;
        GDBusConnection* bus = gSecret.g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable, &error);
        if (!bus)
        {
            if (error) gSecret.g_error_free(error);
            return;
        }
        GVariant* reply = gSecret.g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", gSecret.g_variant_new("(s)", "org.freedesktop.secrets"),
            reinterpret_cast<GVariantType const*>("(b)"), G_DBUS_CALL_FLAGS_NONE, gTimeoutMs,
            cancellable, &error);
        if (reply)
        {
            gboolean has = FALSE;
            gSecret.g_variant_get(reply, "(b)", &has);
            owned = has != FALSE;
            gSecret.g_variant_unref(reply);
        }
        if (error) gSecret.g_error_free(error);
        gSecret.g_dbus_connection_close_sync(bus, nullptr, nullptr);
        gSecret.g_object_unref(bus);
    });
    return owned;
}

void TellNotRemembered()
{
    if (gToldNotRemembered) return;
    gToldNotRemembered = true;
    gConsole.Out(
        "Credentials: no Secret Service is reachable; secrets are kept for this run only "
        "and will not be remembered");
}

// Under the lock.
void Decide()
{
    if (gMode != 0) return;
    // A run whose storage is kept in memory keeps its secrets there too, and asks no keyring.
    if (OS_Core::IsStorageInMemory())
    {
        gMode = -1;
        return;
    }
    gMode = LoadSecret() && ServiceReachable() ? 1 : -1;
}

// Under the lock: the service failed or could not be reached; the rest of the run keeps its
// secrets in memory.
void FallBackToMemory()
{
    gMode = -1;
    TellNotRemembered();
}

}  // namespace

namespace OS_Credentials
{

bool Get(char const* name, String& out)
{
    if (!name) return false;
    std::lock_guard<std::mutex> hold(gCredentialsLock);
    Decide();
    if (gMode < 0)
    {
        auto found = gMemory.find(name);
        if (found == gMemory.end()) return false;
        out = FromStdString(found->second);
        return true;
    }
    gchar* secret = nullptr;
    bool failed = false;
    Bounded([&](GCancellable* cancellable) {
        GError* error = nullptr;
        secret = gSecret.secret_password_lookup_sync(Schema(), cancellable, &error, "name", name,
                                                     nullptr);
        if (error)
        {
            failed = true;
            gSecret.g_error_free(error);
        }
    });
    if (failed) FallBackToMemory();
    if (!secret) return false;
    out = String(secret);
    gSecret.secret_password_free(secret);
    return true;
}

bool Set(char const* name, char const* secret)
{
    if (!name || !secret) return false;
    std::lock_guard<std::mutex> hold(gCredentialsLock);
    Decide();
    if (gMode > 0)
    {
        gboolean stored = FALSE;
        std::string label = std::string("Brindlemark: ") + name;
        Bounded([&](GCancellable* cancellable) {
            GError* error = nullptr;
            stored = gSecret.secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT,
                                                        label.c_str(), secret, cancellable, &error,
                                                        "name", name, nullptr);
            if (error) gSecret.g_error_free(error);
        });
        if (stored) return true;
        FallBackToMemory();
    }
    TellNotRemembered();
    gMemory[name] = secret;
    return true;
}

bool Remove(char const* name)
{
    if (!name) return false;
    std::lock_guard<std::mutex> hold(gCredentialsLock);
    Decide();
    gMemory.erase(name);
    if (gMode < 0) return true;
    bool failed = false;
    Bounded([&](GCancellable* cancellable) {
        GError* error = nullptr;
        gSecret.secret_password_clear_sync(Schema(), cancellable, &error, "name", name, nullptr);
        if (error)
        {
            failed = true;
            gSecret.g_error_free(error);
        }
    });
    return !failed;
}

bool IsPersistent()
{
    std::lock_guard<std::mutex> hold(gCredentialsLock);
    Decide();
    return gMode > 0;
}

void ResetForTesting(int timeoutMs)
{
    std::lock_guard<std::mutex> hold(gCredentialsLock);
    gMode = 0;
    gTimeoutMs = timeoutMs > 0 ? timeoutMs : 5000;
    gToldNotRemembered = false;
    // Overwrite the in-memory secrets before letting go of them.
    for (auto& [key, value] : gMemory) std::memset(value.data(), 0, value.size());
    gMemory.clear();
}

}  // namespace OS_Credentials
