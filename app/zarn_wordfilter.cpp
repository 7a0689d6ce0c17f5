#include "app/zarn_wordfilter.h"

WordFilter* gWordFilter = nullptr;

namespace
{

bool gWasProfanity = false;

// A bad-words list counts as loaded once it holds a word.
bool HasWords(Dictionary const& list)
{
    return list.mWords.GetCount() > 0;
}

// The list holds exactly the `length` bytes of text at start.
bool HoldsExactly(Dictionary& list, String const& text, int start, int length)
{
    return list.Exists(text.c() + start, length) == length;
}

// The first whole word from p on that the bad-whole-words list holds: its start and length.
// Walks as the filter does, so that the two operations agree on what a whole word is.
template <class OnWord>
void WalkWholeWords(String& text, OnWord onBadWord)
{
    int p = 0;
    while (p < text.Len())
    {
        int start = 0;
        int length = 0;
        if (!text.GetWordStartingAtPosition(p, start, length))
        {
            p += 1;
            continue;
        }
        if (HoldsExactly(gWordFilter->badWholeWords, text, start, length))
        {
            int advance = 0;
            if (!onBadWord(start, length, advance)) return;
            p += advance;
        }
        else
        {
            p += length + 1;
        }
    }
}

// Walks the bad words of the text: for each position p where a bad word of length a begins,
// onBadWord(p, a) answers where the walk goes on (a negative answer stops it).
template <class OnBadWord>
void WalkBadParts(String& text, OnBadWord onBadWord)
{
    int p = 0;
    while (p >= 0 && p < text.Len())
    {
        int a = gWordFilter->badWords.Exists(text.c() + p, -1);
        p = a == 0 ? p + 1 : onBadWord(p, a);
    }
}

}  // namespace

void LoadFilter()
{
    // Dictionary::Load adds to what a list holds, so a reload starts from empty lists.
    delete gWordFilter;
    gWordFilter = new WordFilter;
    gWordFilter->badWords.Load(String("data://filter/badwords.txt"));
    gWordFilter->badWholeWords.Load(String("data://filter/badwholewords.txt"));
    gWordFilter->goodWords.Load(String("data://filter/goodwords.txt"));
}

bool WasProfanity()
{
    return gWasProfanity;
}

String ProfanityFilter(String text, String replacement, bool wholeWord)
{
    if (!gWordFilter) LoadFilter();
    gWasProfanity = false;
    if (text.IsUnset()) return text;
    int const replacementLength = replacement.IsUnset() ? 0 : replacement.Len();

    WalkWholeWords(text, [&](int start, int length, int& advance) {
        gWasProfanity = true;
        text.Delete(start, length);
        if (replacementLength > 0) text.Insert(replacement, start);
        advance = replacementLength + 1;
        return true;
    });

    WalkBadParts(text, [&](int p, int a) {
        int start = 0;
        int length = 0;
        if (!text.GetWordAtPosition(p, start, length) ||
            HoldsExactly(gWordFilter->goodWords, text, start, length))
            return p + a + 1;
        gWasProfanity = true;
        int at = wholeWord ? start : p;
        text.Delete(at, wholeWord ? length : a);
        if (replacementLength > 0) text.Insert(replacement, at);
        // Go on right after the replacement: a fixed step past it could jump over a
        // bad word that follows at once ("shitshit", or the next word when the
        // replacement is shorter than the word it replaced).
        return at + replacementLength;
    });
    return text;
}

bool IsProfanity(String text)
{
    if (!gWordFilter) LoadFilter();
    gWasProfanity = false;
    if (!HasWords(gWordFilter->badWords)) LoadFilter();
    if (text.IsUnset()) return false;

    WalkWholeWords(text, [](int, int, int&) {
        gWasProfanity = true;
        return false;
    });
    if (gWasProfanity) return true;

    WalkBadParts(text, [&](int p, int a) {
        // The part of the word from the bad word on, and the whole word, may each be a
        // good word; either lets the bad word pass (so a good word that holds a bad
        // word anywhere, "swank", passes here as it does in ProfanityFilter).
        int start = 0;
        int length = 0;
        int wordStart = 0;
        int wordLength = 0;
        if (text.GetWordStartingAtPosition(p, start, length) &&
            text.GetWordAtPosition(p, wordStart, wordLength))
        {
            String run = text.GetSubString(start, length);
            if (!gWordFilter->goodWords.Exists(run) &&
                !HoldsExactly(gWordFilter->goodWords, text, wordStart, wordLength))
            {
                gWasProfanity = true;
                return -1;
            }
        }
        return p + a + 1;
    });
    return gWasProfanity;
}
