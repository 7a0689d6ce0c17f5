// Packs pictures into texture pages: each picture is trimmed of its
// transparent border, placed on a page of at most 2048 x 2048 pixels (turned a
// quarter turn when that packs better) and described by the sprite record
// that cuts it out again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/common/asset_records.h"

namespace ArtPacker
{

struct Picture
{
    int width = 0;  // logical size: the canvas the picture was drawn on
    int height = 0;
    std::vector<uint8_t> rgba;  // width x height x 4, rows top to bottom
    std::vector<AssetRecords::AnchorPoint> points;
    bool allowRotation = true;
    bool mayBeEmpty = false;  // a glyph without ink (packed as one clear pixel)
    bool keepWhole = false;   // no trimming and no quarter turn: the piece is the whole canvas
    std::string label;        // for messages and the contact sheet
};

struct Page
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

struct Result
{
    std::vector<Page> pages;
    std::vector<AssetRecords::SpriteRecordFields> records;  // one per picture, same order
};

struct Options
{
    int maxPage = 2048;  // pages are square-limited to this side (see Pack for their sizes)
    int padding = 2;     // border around every piece: 1 edge-extruded pixel + clear pixels
};

// The bounding box of the pixels whose alpha is not 0. Answers false for a
// picture without any such pixel.
bool TrimBox(Picture const& p, int& x, int& y, int& w, int& h);

// Packs the pictures. A sheet that fits a square page of less than maxPage
// goes on the smallest such page with a power-of-two side, cut to the power-
// of-two width and height that hold what it uses; a larger one fills
// pages of maxPage, each as wide as the power of two that holds what it uses
// and only as high as the rows it uses (rounded up to a multiple of 4). Throws
// std::runtime_error for an empty picture (a sheet never holds one) or one
// larger than a page.
Result Pack(std::vector<Picture> const& pictures, Options const& options = Options());

}  // namespace ArtPacker
