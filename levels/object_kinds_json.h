// The object kinds and their fields as JSON, for the menu page's level editor (the build writes it
// into the page's data, see webmenu/CMakeLists.txt): the page's world model reads its kind names
// and its checks from it instead of keeping lists of its own.
//
//   {"kinds": [{"kind": 20, "name": "Pickup", "fields": [
//       {"name": "kind", "number": 1, "type": "int", "wire": "code", "bias": 1,
//        "check": {"low": 1, "high": 36}, "required": true, "older": 1, "physics2": false,
//        "look": false}, ...]}, ...]}
//
// Every kind 20-47 in number order; the fields in the order of the class's table, also those
// only the older form stores (number 0). "check" is {"low", "high"} or {"codes": [...]} and is
// there only for a checked field.
#pragma once

#include <string>

std::string ObjectKindsJson();
