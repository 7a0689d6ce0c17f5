#include "app/zarn_wordfilter.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/zarn_string_std.h"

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

// Word bytes by value, as std::isalnum says in the C locale the program runs in.
struct WordBytes
{
    WordBytes()
    {
        for (int b = 0; b < 256; b++) word[b] = std::isalnum(b) != 0;
    }
    bool word[256];
};

bool IsFilterWordByte(char b)
{
    static WordBytes const table;
    return table.word[static_cast<unsigned char>(b)];
}

// The filtered text as it grows, with where its last run of word bytes begins (a word that
// runs on into the unread text starts there).
struct FilterOutput
{
    std::string text;
    size_t runStart = 0;

    void Add(char const* bytes, size_t n)
    {
        for (size_t k = 0; k < n; k++)
        {
            text.push_back(bytes[k]);
            if (!IsFilterWordByte(bytes[k])) runStart = text.size();
        }
    }
    void Add(std::string const& bytes) { Add(bytes.data(), bytes.size()); }
    // Cuts the text back to the start of a run of word bytes.
    void CutTo(size_t at)
    {
        text.resize(at);
        runStart = at;
    }
};

// Whole words of the bad-whole-words list replaced; after a replacement the byte that ended
// the word is kept and not looked at again, as after a clean word.
std::string FilterWholeWords(std::string const& in, std::string const& with)
{
    FilterOutput out;
    out.text.reserve(in.size());
    size_t const n = in.size();
    size_t i = 0;
    while (i < n)
    {
        if (!IsFilterWordByte(in[i]))
        {
            out.Add(&in[i], 1);
            i++;
            continue;
        }
        size_t end = i;
        while (end < n && IsFilterWordByte(in[end])) end++;
        int const length = static_cast<int>(end - i);
        if (gWordFilter->badWholeWords.Exists(in.c_str() + i, length) == length)
        {
            gWasProfanity = true;
            out.Add(with);
        }
        else
        {
            out.Add(&in[i], end - i);
        }
        i = end;
        if (i < n) out.Add(&in[i++], 1);
    }
    return out.text;
}

// The longest word of a list (0 for an empty one).
int LongestWord(Dictionary& list)
{
    int longest = 0;
    for (int k = 0; k < list.mWords.GetCount(); k++)
        if (list.mWords[k]->Len() > longest) longest = list.mWords[k]->Len();
    return longest;
}

// Bad words replaced (the part, or with wholeWord the whole word around it) unless the whole
// word is a good word. The walk goes on right after a replacement: a fixed step past it could
// jump over a bad word that follows at once ("shitshit", or the next word when the replacement
// is shorter than the word it replaced); after a passed bad word it steps over the bad word
// and one byte more. The text read so far is the output; the word around a hit may begin in
// it (a replacement made of word bytes joins the word after it).
std::string FilterBadParts(std::string const& in, std::string const& with, bool wholeWord)
{
    FilterOutput out;
    out.text.reserve(in.size());
    size_t const n = in.size();
    int const longestGood = LongestWord(gWordFilter->goodWords);
    // The end of the run of word bytes that holds in[runFrom], kept while the walk is in it.
    size_t runFrom = 0, runEnd = 0;
    size_t i = 0;
    auto keep = [&](size_t count) {
        count = std::min(count, n - i);
        out.Add(&in[i], count);
        i += count;
    };
    while (i < n)
    {
        int const a = gWordFilter->badWords.Exists(in.c_str() + i, -1);
        if (a == 0)
        {
            keep(1);
            continue;
        }
        if (!IsFilterWordByte(in[i]))
        {
            keep(static_cast<size_t>(a) + 1);
            continue;
        }
        if (i < runFrom || i >= runEnd)
        {
            runFrom = runEnd = i;
            while (runEnd < n && IsFilterWordByte(in[runEnd])) runEnd++;
        }
        size_t const wordStart = out.runStart;
        size_t const wordLength = (out.text.size() - wordStart) + (runEnd - i);
        bool good = false;
        if (wordLength <= static_cast<size_t>(longestGood))
        {
            std::string word = out.text.substr(wordStart) + in.substr(i, runEnd - i);
            int const length = static_cast<int>(wordLength);
            good = gWordFilter->goodWords.Exists(word.c_str(), length) == length;
        }
        if (good)
        {
            keep(static_cast<size_t>(a) + 1);
            continue;
        }
        gWasProfanity = true;
        if (wholeWord)
        {
            out.CutTo(wordStart);
            i = runEnd;
        }
        else
        {
            i = std::min(n, i + static_cast<size_t>(a));
        }
        out.Add(with);
    }
    return out.text;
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
    std::string const with = ToStdString(replacement);
    bool const caseSensitive = text.IsCaseSensitive();

    // Each walk reads its text once and writes what it keeps into an output, so a text full of
    // hits costs no more than a clean one.
    std::string wholeWordsDone = FilterWholeWords(ToStdString(text), with);
    std::string done = FilterBadParts(wholeWordsDone, with, wholeWord);
    String result = FromStdString(done);
    result.SetCaseSensitive(caseSensitive);
    return result;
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
