// The credential store: named secrets (login tokens, passwords) kept by the desktop's Secret
// Service through libsecret, never in a file of the program.
//
// Every secret is stored under the application's schema with the attribute "name" holding its
// name. Whether a Secret Service is reachable is decided on the first use: the session bus
// named by DBUS_SESSION_BUS_ADDRESS must answer and the name "org.freedesktop.secrets" must have
// an owner (a bus that only could start one on demand does not count, so nothing is launched
// and nothing waits on a prompt). Every call to the service is bounded by a time-out.
//
// When no Secret Service is reachable the secrets live in this process's memory for the run
// only; the console says once that they will not be remembered. A secret is never written in
// the clear anywhere.
//
// Main thread or any one thread at a time; the calls are serialised by a lock of their own.
#pragma once

#include "engine/zarn_string.h"

namespace OS_Credentials
{

// The secret stored under the name; false (and out unchanged) when there is none.
bool Get(char const* name, String& out);
// Stores the secret under the name, replacing an earlier one; false when the store refused it.
bool Set(char const* name, char const* secret);
// Forgets the secret of that name; true when none is left under it.
bool Remove(char const* name);
// True when secrets outlive this run (a Secret Service answered); decides on first use.
bool IsPersistent();

// For tests: forget the decision and the in-memory secrets, so that the next call looks for a
// Secret Service again under the current environment. The time-out of one service call is
// given in milliseconds (5000 by default).
void ResetForTesting(int timeoutMs = 5000);

}  // namespace OS_Credentials
