/*
 * Single-flag calls turn the number into a word index and a one-bit mask, then reach the word
 * through Element; the list form parses items and passes them to that Set.
 */
#include "engine/zarn_superbits.h"

#include "engine/zarn_string.h"

namespace
{

int WordOf(short n)
{
    return n / 8;
}

unsigned int MaskOf(short n)
{
    // Flag 8 gives bit 7 (0x80) and flag 9 wraps to bit 0, both in word 1.
    return 1u << ((n - 1) & 7);
}

}  // namespace

void SuperBits::Set(short n)
{
    if (n == 0) return;
    Element(WordOf(n)) |= MaskOf(n);
}

void SuperBits::Unset(short n)
{
    if (n == 0) return;
    // Set first, then flip: the bit ends clear whatever it was.
    unsigned int& word = Element(WordOf(n));
    word |= MaskOf(n);
    word ^= MaskOf(n);
}

bool SuperBits::IsSet(short n)
{
    if (n == 0) return false;
    return (Element(WordOf(n)) & MaskOf(n)) != 0;
}

void SuperBits::Set(char const* list)
{
    String text(list ? list : "");
    for (String token = text.GetToken(',', false); token.Len() > 0;
         token = text.GetNextToken(',', false))
    {
        short n = static_cast<short>(TextToInt(token.c()));
        if (n != 0) Set(n);
    }
}
