// What the "vzd" scheme answers and where the menu page lives; free of the web view, so the
// answers are the same for every host and can be checked without one.
#pragma once

#include <string>

// One answer of the scheme: status 200 with the body (also an empty one) or 404 without;
// the content type is chosen by the path's suffix either way.
struct WebMenuSchemeAnswer
{
    int status = 404;
    std::string contentType;
    std::string body;
};

// The folder of the page's files: "WebMenu" in the program's data folder, or the folder named
// by VZD_WEBMENU_DIR when that is set (a page under development, and tests).
std::string WebMenuFilesFolder();

// The content type of a path by its suffix (case-sensitive, first match): ".png", ".ttf", ".js",
// ".css", ".html", else "application/octet-stream".
char const* WebMenuContentType(std::string const& path);

// Answers a request for the decoded path of a "vzd" address (the host part is not looked at):
// a path shorter than two characters is "/index.html"; a path holding ".." anywhere, a file
// that cannot be read, or anything that is not a regular file answers 404.
WebMenuSchemeAnswer WebMenuServe(std::string const& folder, std::string path);

// The page's address: "vzd://app/index.html" with the query items api, check, tour and still
// taken from VZD_WEBMENU_API, VZD_WEBMENU_CHECK, VZD_WEBMENU_TOUR ("1" gives an empty value)
// and VZD_WEBMENU_STILL (always empty), each only when its variable is set; no "?" without one.
std::string WebMenuPageAddress();

// The percent-encoding of a query item's name or value (unreserved characters kept).
std::string WebMenuQueryEncode(std::string const& text);
