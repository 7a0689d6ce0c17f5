// Shared by the geometry tests: vectors compared coordinate by coordinate within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include "engine/zarn_point.h"

inline void ExpectNear(Vector a, Vector b, float tol = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
