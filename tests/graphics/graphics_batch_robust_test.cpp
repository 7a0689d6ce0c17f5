// Random streams of primitives, state changes, stacks and clips through the batch: every draw
// the core receives stays inside the vertex array, every index points at one of the draw's own
// vertices, and the batch never holds more than its capacity.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics_recorder.h"

namespace
{

// Feeds long pseudo-random call sequences to the batch and checks its bookkeeping after each call,
// then checks the recorded draws at the end of each round. Each of the 20 rounds starts with a new
// Graphics and core, so stacks, clips and capacity do not carry over. The arguments deliberately
// include negative sizes, out-of-range colours, unbalanced pushes and pops, and meshes whose
// triangle and index counts disagree.
TEST(GraphicsBatchRobust, RandomStreamsKeepEveryDrawConsistent)
{
    // The fixed seed gives the same number sequence on each run, so a failing step can be
    // reproduced.
    std::mt19937 random(20261216);
    // n must be above 0, as the remainder by 0 is undefined.
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Gives -500 to 500 in steps of 0.5.
    auto value = [&random]() {
        return static_cast<float>(static_cast<int>(random() % 2001) - 1000) * 0.5f;
    };
    for (int round = 0; round < 20; round++)
    {
        RecordedGraphics rg;
        // Rounds 1, 5, 9, 13 and 17 ask for 64 to 263 vertices, which forces frequent flushes.
        if (round % 4 == 1) rg.g.RequestMaxVertices(64 + pick(200), -1);
        for (int step = 0; step < 3000; step++)
        {
            QuadT<ZarnPoint> q(ZarnPoint(value(), value()), ZarnPoint(value(), value()),
                               ZarnPoint(value(), value()), ZarnPoint(value(), value()));
            switch (pick(24))
            {
            case 0: rg.g.FillRect(value(), value(), value(), value()); break;
            case 1:
                rg.g.FillRectGradientBurst(value(), value(), value(), value(), Color(), Color(0.5f),
                                           value());
                break;
            case 2: rg.g.DrawTexturedQuad(q, q); break;
            case 3: rg.g.DrawLine(q[0], q[1], value()); break;
            case 4: rg.g.SetTexture(pick(5) - 1, pick(4) == 0); break;
            // Textures run from -1 (none) to 3, and one call in four forces the bind.
            case 5: rg.g.SetColor(value(), value(), value(), value()); break;
            case 6: rg.g.Clip(value(), value(), value(), value()); break;
            case 7: rg.g.PushClip(); break;
            case 8: rg.g.PopClip(); break;
            case 9: rg.g.PushTranslate(); break;
            case 10: rg.g.PopTranslate(); break;
            case 11: rg.g.Translate(value(), value()); break;
            case 12: rg.g.PushColor(); break;
            case 13: rg.g.PopColor(); break;
            case 14: rg.g.FreezeClip(value(), value(), value(), value()); break;
            case 15: rg.g.UnfreezeClip(); break;
            case 16: rg.g.RenderAdditive(); break;
            case 17: rg.g.RenderNormal(); break;
            case 18:
            {
                int n = pick(40);
                // n may be 0. The extra vertex keeps the array non-empty, and the index list stays
                // empty then because pick(0) is not allowed.
                std::vector<Vertex2D> mesh(static_cast<size_t>(n) + 1);
                std::vector<short> idx(n > 0 ? static_cast<size_t>(pick(30)) : 0u);
                for (short& i : idx) i = static_cast<short>(pick(n));
                // The triangle count, 0 to 11, is drawn independently of the index count.
                rg.g.DrawIndexedShape(pick(12), n, static_cast<int>(idx.size()), mesh.data(),
                                      idx.data());
                break;
            }
            case 19:
            {
                Vertex2D v[3];
                short i[3] = {0, 1, 2};
                rg.g.DrawIndexedShapeTranslated(1, 3, 3, v, i);
                break;
            }
            case 20: rg.g.UnloadTexture(pick(5) - 1); break;
            case 21: rg.g.ScaleView(value() * 0.01f, ZarnPoint(value(), value())); break;
            case 22:
                rg.g.EndRender();
                rg.g.BeginRender();
                break;
            default: rg.g.DrawCircle(q[0], value(), 1.0f); break;
            }
            ASSERT_LE(rg.g.mVertexCount, rg.g.mVertices.Size());
            // Primitives write through the cursor, so it must match the vertex count at all times.
            ASSERT_EQ(rg.g.mCursor, &rg.g.mVertices[0] + rg.g.mVertexCount);
        }
        // Flushes the last partial batch so that the loop below sees it too.
        rg.g.EndRender();
        for (const RecordedDraw& d : rg.core.draws)
        {
            if (d.kind != "indexed" || d.indices.empty()) continue;
            for (short i : d.indices)
            {
                // Indices are signed shorts, so one beyond 32767 would show up as negative.
                ASSERT_GE(i, 0);
                ASSERT_LT(static_cast<size_t>(i), d.vertices.size());
            }
        }
    }
}

}  // namespace
