#pragma once
// Base64 and URL query values: the String members are declared in
// engine/zarn_string.h; this header holds the shared alphabet.

#include "engine/zarn_string.h"

// The standard Base64 alphabet (RFC 4648, not the URL-safe one):
// "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/".
extern String gBase64Chars;
