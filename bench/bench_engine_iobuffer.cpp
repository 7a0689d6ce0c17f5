// Writing and reading back a stream of 10^6 mixed values (int, float and short
// text in turn), the shape of saves and recordings, with IOBuffer; and, side by
// side, appending exactly the same bytes to a std::vector<char>. The write loop
// should stay within 3x of the vector's.
//
//   build/bench/bench_engine_iobuffer
//
// Compare BM_IOBufferWriteMixed with BM_VectorAppendMixed (and with
// BM_VectorAppendMixedReserved, the vector's best case).
#include "engine/zarn_iobuffer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kValues = 1000000;

char const* const kTexts[] = {"jump", "robot", "zibble", "goo", "key", "door", "belt", "lazor"};

struct Texts
{
    String s[8];
    Texts()
    {
        for (int i = 0; i < 8; ++i) s[i] = kTexts[i];
    }
};

void WriteMixed(IOBuffer& b, Texts const& texts)
{
    for (int i = 0; i < kValues; ++i)
    {
        switch (i % 3)
        {
        case 0: b.WriteInt(i); break;
        case 1: b.WriteFloat(i * 0.25f); break;
        default: b.WriteString(texts.s[i & 7]); break;
        }
    }
}

void Append(std::vector<char>& v, void const* p, size_t n)
{
    auto const* c = static_cast<char const*>(p);
    v.insert(v.end(), c, c + n);
}

void AppendMixed(std::vector<char>& v)
{
    for (int i = 0; i < kValues; ++i)
    {
        switch (i % 3)
        {
        case 0: Append(v, &i, 4); break;
        case 1:
        {
            float f = i * 0.25f;
            Append(v, &f, 4);
            break;
        }
        default:
        {
            char const* text = kTexts[i & 7];
            int n = static_cast<int>(std::strlen(text)) + 1;
            Append(v, &n, 4);
            Append(v, text, n);
            break;
        }
        }
    }
}
}  // namespace

static void BM_IOBufferWriteMixed(benchmark::State& state)
{
    Texts texts;
    for (auto _ : state)
    {
        IOBuffer b;
        WriteMixed(b, texts);
        benchmark::DoNotOptimize(b.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_IOBufferWriteMixed)->Unit(benchmark::kMillisecond);

static void BM_VectorAppendMixed(benchmark::State& state)
{
    // Same bytes as the IOBuffer writer produces; checked once.
    {
        Texts texts;
        IOBuffer b;
        WriteMixed(b, texts);
        std::vector<char> v;
        AppendMixed(v);
        if (v.size() != static_cast<size_t>(b.GetLength()) ||
            std::memcmp(v.data(), b.GetData(), v.size()) != 0)
        {
            state.SkipWithError("the vector's bytes differ from the buffer's");
            return;
        }
    }
    for (auto _ : state)
    {
        std::vector<char> v;
        AppendMixed(v);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_VectorAppendMixed)->Unit(benchmark::kMillisecond);

// The vector's best case: its whole size reserved before the first append.
static void BM_VectorAppendMixedReserved(benchmark::State& state)
{
    size_t size;
    {
        std::vector<char> v;
        AppendMixed(v);
        size = v.size();
    }
    for (auto _ : state)
    {
        std::vector<char> v;
        v.reserve(size);
        AppendMixed(v);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_VectorAppendMixedReserved)->Unit(benchmark::kMillisecond);

static void BM_IOBufferReadMixed(benchmark::State& state)
{
    Texts texts;
    IOBuffer b;
    WriteMixed(b, texts);
    for (auto _ : state)
    {
        b.SeekBeginning();
        long long sum = 0;
        float fsum = 0;
        for (int i = 0; i < kValues; ++i)
        {
            switch (i % 3)
            {
            case 0: sum += b.ReadInt(); break;
            case 1: fsum += b.ReadFloat(); break;
            default: sum += b.ReadString().Len(); break;
            }
        }
        if (b.IsError() || !b.IsAtEnd()) state.SkipWithError("read back failed");
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(fsum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_IOBufferReadMixed)->Unit(benchmark::kMillisecond);

// A recording of 200,000 updates, each a tick number, the action bits and the
// robot's position, written value by value into one buffer.
static void BM_IOBufferRecording200k(benchmark::State& state)
{
    for (auto _ : state)
    {
        IOBuffer b;
        for (int tick = 0; tick < 200000; ++tick)
        {
            b.WriteInt(tick);
            b.WriteUChar(static_cast<unsigned char>(tick & 0xFF));
            b.WriteFloat(tick * 0.5f);
            b.WriteFloat(tick * -0.25f);
        }
        benchmark::DoNotOptimize(b.GetData());
    }
    state.SetItemsProcessed(state.iterations() * 200000);
}
BENCHMARK(BM_IOBufferRecording200k)->Unit(benchmark::kMillisecond);
