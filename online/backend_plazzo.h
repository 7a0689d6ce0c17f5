// The client of the level-sharing service: a REST API with JSON answers under one base
// address. It uploads a won run's recording, downloads a shared run (its facts, recording and
// level file), asks for a level's best times, and remembers the listing facts of the community
// levels that the menu page starts.
//
// Configured once at start-up by StartBackendPlazzo from "sandbox://backend.cfg" (lines
// "url=", "user=", "password=") and the environment (VZD_API_URL, VZD_API_USER,
// VZD_API_PASSWORD). A password found in backend.cfg moves into the platform's credential
// store and leaves the file (when the store keeps secrets between runs).
//
// Requests run on worker threads; every completion runs on the worker of its transfer, except
// failures that are known at once, which complete on the caller's thread before the call
// returns. Callers hand results to the main thread themselves.
//
// Safety: the service account (user and password, sent as URL userinfo on GET requests) and
// the login token (sent as a bearer token on uploads) only go to an https address, or to a
// plain http address on this machine (loopback); an answer with a status other than 2xx is a
// failure, so an error page never becomes a recording or a level. The account never appears
// in a console or log line.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/zarn_string.h"

struct BackendConfig
{
    std::string url;  // the API base without a trailing '/'; empty: the client is off
    std::string user;
    std::string password;
};

// One best time as the service lists it.
struct BackendHighscore
{
    std::string player;
    int ticks = 0;  // the level timer at the win, 50 ticks per second
    int deaths = 0;
    std::string run;  // the run's id
};

using BackendSendDone = std::function<void(int status, bool stored, std::string const& error)>;
using BackendDownloadDone =
    std::function<void(std::string const& error, std::string const& player, long long levelId,
                       std::string const& recording, std::string const& level)>;
using BackendHighscoresDone =
    std::function<void(bool ok, std::vector<BackendHighscore> const& highscores)>;
using BackendListing = std::vector<std::pair<std::string, std::string>>;
using BackendLevelDone = std::function<void(bool ok, std::string const& level)>;

// Reads the configuration; prints "Plazzo: levels from the backend at ..." when configured.
void StartBackendPlazzo();
bool IsBackendPlazzo();

// Uploads a won run's recording for a community level (multipart POST with the login token).
void BackendSendRun(long long levelId, std::string const& recording, BackendSendDone done);
// Downloads a shared run by its 36-character id: its facts, its recording and its level file.
void BackendDownloadRun(std::string const& runId, BackendDownloadDone done);
// Asks for a level's best times.
void BackendGetHighscores(long long levelId, BackendHighscoresDone done);
// Downloads the level file a shared run was played on ("/runs/<id>/level"); the run id is checked
// as BackendDownloadRun checks it. The bytes are handed on as the service sent them.
void BackendDownloadRunLevel(std::string const& runId, BackendLevelDone done);

// The names of the tags whose bits are set (bits 0-13), joined by ",".
std::string BackendTagNames(unsigned long long mask);
// Remembers (replaces) the listing facts of a community level; kept even while the client is off.
void BackendRememberLevel(int levelId, BackendListing const& pairs);
// The last remembered value of the key for the level; empty when unknown or the client is off.
String BackendPlazzoListing(int levelId, char const* key);

// Percent-encoding: letters, digits and - . _ ~ stay, every other byte becomes %XX.
std::string URLEncode(std::string const& text);
// True when the address may carry the account or the login token: https, or plain http (or no
// scheme, which means http) to a loopback host.
bool BackendAddressIsPrivate(std::string const& url);

// The name of the service password in the platform's credential store.
constexpr char kBackendPasswordSecret[] = "Backend.Password";

// For tests: the configuration in force, and a reset to the state before start-up.
BackendConfig const& BackendConfiguration();
void ResetBackendPlazzoForTesting();
