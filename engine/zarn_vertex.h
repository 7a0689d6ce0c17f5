// Vertex records of the drawing layer.
//
//   Vertex2D    24 bytes  position x, y, z; packed colour 0xAABBGGRR; texture u, v
//   Vertex2DMT  32 bytes  position x, y, z; packed colour; two texture pairs u, v and u2, v2
//   Vertex2DN   32 bytes  position x, y, z; normal nx, ny, nz; texture u, v
//
// These are the exact memory layouts the renderer batches and the matrix transforms walk, so
// they stay plain records: these members in this order, no padding, no virtual operations.
// They read as zero when default-constructed.
#pragma once

#include <cstdint>

struct Vertex2D
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t color = 0;  // 0xAABBGGRR, compared as raw bits
    float u = 0.0f;
    float v = 0.0f;
};

struct Vertex2DMT
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t color = 0;  // 0xAABBGGRR, compared as raw bits
    float u = 0.0f;
    float v = 0.0f;
    float u2 = 0.0f;
    float v2 = 0.0f;
};

struct Vertex2DN
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float nx = 0.0f;
    float ny = 0.0f;
    float nz = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};

static_assert(sizeof(Vertex2D) == 24, "Vertex2D is the renderer's 24-byte vertex");
static_assert(sizeof(Vertex2DMT) == 32, "Vertex2DMT is the renderer's 32-byte vertex");
static_assert(sizeof(Vertex2DN) == 32, "Vertex2DN is the renderer's 32-byte vertex");
