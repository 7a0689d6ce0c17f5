// Compares two PNG pictures: same size, and the mean difference of their colour bytes at most the
// tolerance (and no more than 2% of the pixels differing by more than 64 in any channel). Prints
// the figures; exit code 0 when alike, 1 when not, 2 when a picture can't be read.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstdlib>

namespace
{

SDL_Surface* Load(char const* path)
{
    SDL_Surface* raw = IMG_Load(path);
    if (!raw) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return rgba;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: png_compare EXPECTED ACTUAL TOLERANCE\n");
        return 2;
    }
    SDL_Surface* a = Load(argv[1]);
    SDL_Surface* b = Load(argv[2]);
    if (!a || !b)
    {
        std::printf("PNG can't read %s\n", !a ? argv[1] : argv[2]);
        return 2;
    }
    if (a->w != b->w || a->h != b->h)
    {
        std::printf("PNG sizes differ: %dx%d and %dx%d\n", a->w, a->h, b->w, b->h);
        return 1;
    }
    double sum = 0;
    long far = 0;
    long pixels = static_cast<long>(a->w) * a->h;
    for (int y = 0; y < a->h; y++)
    {
        auto* pa = static_cast<unsigned char*>(a->pixels) + y * a->pitch;
        auto* pb = static_cast<unsigned char*>(b->pixels) + y * b->pitch;
        for (int x = 0; x < a->w; x++)
        {
            int worst = 0;
            for (int k = 0; k < 3; k++)
            {
                int d = std::abs(int(pa[x * 4 + k]) - int(pb[x * 4 + k]));
                sum += d;
                if (d > worst) worst = d;
            }
            if (worst > 64) far += 1;
        }
    }
    double mean = sum / (3.0 * pixels);
    double tolerance = std::atof(argv[3]);
    bool alike = mean <= tolerance && far * 50 <= pixels;
    std::printf("PNG %dx%d, mean difference %.3f (tolerance %.3f), %ld pixels far off\n", a->w,
                a->h, mean, tolerance, far);
    return alike ? 0 : 1;
}
