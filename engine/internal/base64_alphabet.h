// The Base64 alphabet shared by the String members of engine/zarn_base64.cpp (Base64 and URL
// query values; declared in engine/zarn_string.h).
#pragma once

#include "engine/zarn_string.h"

// The standard Base64 alphabet (RFC 4648, not the URL-safe one):
// "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/".
extern String gBase64Chars;
