/*
 * A fixed-seed generator drives string building from the bottom up: random words go into level
 * objects, and level objects are appended to one array until the text nears 1 MiB. The generator
 * is passed by reference through the builders, so adding, removing or reordering a Next call
 * changes the rest of the document. JsonBenchDocument keeps the finished text and hands out a
 * reference to it.
 */
#pragma once
// The 1 MB JSON document of the JSON benchmark, shaped like the web menu's and the level-sharing
// service's traffic (level lists, settings, best-time tables); the reader's tests compare its
// results on the same document. Built once, the same on every run.

#include "engine/zarn_json.h"

#include <cstdint>
#include <string>

class JsonBenchRandom
{
public:
    uint32_t Next(uint32_t n)
    {
        // The step wraps modulo 2^64; the result is taken from the top 31 bits because the low
        // bits of such a generator repeat with short periods. n must not be 0, since it divides.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state_ >> 33) % n;
    }

private:
    uint64_t state_ = 42;
};

inline std::string JsonBenchWord(JsonBenchRandom& rng)
{
    static const char* const kSyllables[] = {"zib", "ble", "goo", "bot", "lor", "tek",
                                             "ra",  "mun", "spi", "ke",  "vor", "ax"};
    std::string w;
    const uint32_t n = 2 + rng.Next(3);
    for (uint32_t i = 0; i < n; ++i) w += kSyllables[rng.Next(12)];
    return w;
}

inline std::string JsonBenchLevel(JsonBenchRandom& rng, int index)
{
    std::string s = "{\"id\":" + std::to_string(1000 + index) + ",\"name\":";
    s += JsonQuote(JsonBenchWord(rng) + " " + JsonBenchWord(rng) +
                   (rng.Next(4) == 0 ? " caf\xC3\xA9" : ""));
    s += ",\"file\":" + JsonQuote("sandbox://EXTRALEVELS64/" + JsonBenchWord(rng) + ".zibble");
    s += ",\"author\":" + JsonQuote(JsonBenchWord(rng));
    s += ",\"published\":" + std::string(rng.Next(2) ? "true" : "false");
    // Tenths from 0.0 to 4.9, cut to four characters: a draw of 37 gives 3.7, printed as 3.700000
    // and kept as 3.70.
    s += ",\"stars\":" + std::to_string(rng.Next(50) / 10.0).substr(0, 4);
    s += ",\"tags\":[";
    const uint32_t tags = rng.Next(4);
    for (uint32_t t = 0; t < tags; ++t) s += (t ? "," : "") + JsonQuote(JsonBenchWord(rng));
    s += "],\"settings\":{\"music\":0.500000,\"sound\":0.750000,\"tagFilter\":\"goo,belts\","
         "\"noFlashes\":false,\"restartConfirm\":true,\"touch\":false,\"fullscreen\":null},";
    s += "\"wins\":[";
    const uint32_t wins = 1 + rng.Next(6);
    for (uint32_t w = 0; w < wins; ++w)
    {
        s += w ? "," : "";
        s += "{\"player\":" + JsonQuote(JsonBenchWord(rng)) +
             ",\"ticks\":" + std::to_string(1500 + rng.Next(90000)) +
             ",\"deaths\":" + std::to_string(rng.Next(9)) + ",\"run\":\"" +
             std::to_string(rng.Next(1000000)) + "-" + std::to_string(rng.Next(1000000)) +
             "\",\"time\":\"1:0" + std::to_string(rng.Next(10)) + "\"}";
    }
    s += "],\"message\":\"Won in \\u00e9tape " + std::to_string(index) +
         "\\nwith a \\\"perfect\\\" run\"}";
    return s;
}

inline const std::string& JsonBenchDocument()
{
    static const std::string doc = [] {
        JsonBenchRandom rng;
        std::string s = "{\"id\":17,\"result\":{\"count\":0,\"levels\":[";
        int i = 0;
        // The size is checked before a level is added, so the last one reaches or passes this
        // mark; the 1024 bytes held back are room for it and the closing brackets.
        while (s.size() < 1024 * 1024 - 1024)
        {
            s += i ? ",\n  " : "\n  ";
            s += JsonBenchLevel(rng, i);
            ++i;
        }
        s += "\n]}}";
        return s;
    }();
    return doc;
}
