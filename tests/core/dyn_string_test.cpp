/*
 * Exercises DynString from construction and growth to comparison, searching, splitting and number
 * conversion, often with a table of inputs and expected results. Two helpers convert DynString and
 * DynArray<DynString> to standard types, so that zero bytes inside a text take part in the
 * comparison. Such bytes survive copy construction and the constructor with a length, but end the
 * text in assignment and concatenation. Tests share no strings; the process locale, which one of
 * them changes, is put back there.
 */
#include "core/dyn_string.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <string>
#include <vector>

namespace dyn_string_test {

// Takes length() bytes, so "ab\0cd" comes back with all five, where EXPECT_STREQ on c_str() would
// see "ab".
std::string text(const DynString& s) {
    return {s.data() != nullptr ? s.data() : "", size_t(s.length())};
}

std::vector<std::string> fields(const DynArray<DynString>& a) {
    std::vector<std::string> out;
    for (const DynString& s : a)
        out.push_back(text(s));
    return out;
}

}  // namespace dyn_string_test

TEST(DynString, GrowthOneCharacterAtATime) {
    DynString s;
    std::vector<int> capacities;
    for (int i = 0; i < 2000; ++i) {
        s.append('x');
        if (capacities.empty() || capacities.back() != s.capacity()) {
            capacities.push_back(s.capacity());
        }
    }
    // The first append makes room for 128. Up to 1458 each growth adds half the capacity: 128 + 64
    // = 192, 972 + 486 = 1458. The 2000 characters then fit in 2184, which ends the list.
    EXPECT_EQ(capacities, (std::vector<int>{128, 192, 288, 432, 648, 972, 1458, 2184}));
    EXPECT_EQ(std::string(s.c_str()), std::string(2000, 'x'));
}

TEST(DynString, ZeroGrowthStepStillGrows) {
    DynString fromNothing("abc", 0);
    EXPECT_TRUE(fromNothing.isEmpty());
    DynString emptySub = DynString("abc").substring(3, 2);
    EXPECT_EQ(emptySub.growStep(), 0);
    // With a step of 0, growth that merely added the step would leave no room for the five
    // characters of "hello".
    for (DynString* s : {&fromNothing, &emptySub}) {
        s->append("hello");
        EXPECT_STREQ(s->c_str(), "hello");
    }
}

// A negative number of decimals counts as none, so (1.0, -3) gives "1". A value that rounds to
// zero keeps its sign: -0.004 becomes "-0.00".
TEST(DynString, Constructors) {
    struct Case {
        DynString s;
        const char* expected;
    };
    const Case cases[] = {
        {DynString(), ""},
        {DynString("abc"), "abc"},
        {DynString("abcdef", 3), "abc"},
        {DynString('q'), "q"},
        {DynString('\0'), ""},
        {DynString(-42), "-42"},
        {DynString(4294967296UL), "4294967296"},
        {DynString(2.5, 3), "2.500"},
        {DynString(2.5, 0), "2"},  // round half to even, as printf
        {DynString(-0.004, 2), "-0.00"},
        {DynString(1e20, 1), "100000000000000000000.0"},
        {DynString(1.0, -3), "1"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.s.c_str(), c.expected);
    const DynString bytes("abcdef", 3);
    EXPECT_EQ(bytes.capacity(), 3);
    EXPECT_EQ(bytes.growStep(), 3);
    // A text gets storage of its length only; appending still grows it by the default rule.
    DynString name("FaceInput");
    EXPECT_EQ(name.capacity(), 9);
    EXPECT_EQ(name.growStep(), DynString::kDefaultStep);
    name.append("Port");
    EXPECT_STREQ(name.c_str(), "FaceInputPort");
    EXPECT_GE(name.capacity(), 13);
}

TEST(DynString, NumbersIgnoreTheUserLocale) {
    // A locale with a decimal comma, when one is installed, must not reach formatted numbers.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C"}) {
        if (std::setlocale(LC_NUMERIC, name) == nullptr) continue;
        EXPECT_STREQ(DynString(1234.5, 2).c_str(), "1234.50") << name;
        EXPECT_DOUBLE_EQ(DynString("3.25").toDouble(), 3.25) << name;
    }
    // The locale belongs to the whole process, so later tests need it back. The name was copied
    // into a std::string because later setlocale calls may overwrite the text the first one
    // returned.
    std::setlocale(LC_NUMERIC, old.c_str());
}

TEST(DynString, LongTextsHaveNoViewLimit) {
    const std::string big(50000, 'k');
    DynString a(big.c_str());
    DynString b;
    b = a;
    const DynString c = a + b;
    EXPECT_EQ(b.length(), 50000);
    EXPECT_EQ(c.length(), 100000);
    EXPECT_EQ(std::string(c.c_str()), big + big);
}

TEST(DynString, ViewsBelongToTheirString) {
    const DynString a("first");
    const DynString b("second");
    // Both views are held at once: if c_str() used one shared buffer, the second call would change
    // what va reads.
    const char* va = a.c_str();
    const char* vb = b.c_str();
    EXPECT_STREQ(va, "first");
    EXPECT_STREQ(vb, "second");
    EXPECT_STREQ(DynString().c_str(), "");
}

// A text that is the start of another sorts before it. "\xC8x" sorts before "a", as it does with
// signed bytes: 0xC8 is -56 and 'a' is 97.
TEST(DynString, CompareAndEquality) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"ab", "abc", -1}, {"abc", "ab", 1}, {"b", "a", 1}, {"\xC8x", "a", -1},
        {"abc", "abc", 0}, {"", "", 0},      {"", "a", -1}, {"a", "", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DynString(c.a).compare(DynString(c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(DynString(c.a) == DynString(c.b), c.expected == 0);
        // Against a text, as against a string made of it.
        EXPECT_EQ(DynString(c.a) == c.b, c.expected == 0) << c.a << " vs " << c.b;
    }
    EXPECT_TRUE(DynString() == static_cast<const char*>(nullptr));
    EXPECT_FALSE(DynString("a") == static_cast<const char*>(nullptr));
    // The lengths, 3 and 1, decide here, although both texts read "a" up to the zero byte.
    EXPECT_FALSE(DynString("a\0x", 3) == "a");
    EXPECT_EQ(DynString("ABC").compareNoCase("abc"), 0);
    EXPECT_EQ(DynString("ABD").compareNoCase("abc"), 1);
    // Equal length, texts agreeing up to a zero byte present in both.
    EXPECT_TRUE(DynString("a\0x", 3) == DynString("a\0y", 3));
    EXPECT_FALSE(DynString("a\0x", 3) == DynString("abx", 3));
}

TEST(DynString, CaseSearchAndEnds) {
    DynString s("Hello, Wörld");
    s.toUpper();
    EXPECT_STREQ(s.c_str(), "HELLO, WöRLD");  // multi-byte characters untouched
    s.toLower();
    EXPECT_STREQ(s.c_str(), "hello, wörld");
    EXPECT_EQ(s.indexOf('l'), 2);
    // Positions count bytes: the ö takes 8 and 9 in UTF-8, so the last l is at 11, not 10.
    EXPECT_EQ(s.lastIndexOf('l'), 11);
    EXPECT_EQ(s.indexOf('z'), -1);
    EXPECT_EQ(s.lastIndexOf('z'), -1);
    EXPECT_TRUE(s.endsWith("rld"));
    EXPECT_TRUE(s.endsWith(""));
    EXPECT_FALSE(s.endsWith("xrld"));
    // A suffix longer than the text must be refused before any bytes are compared.
    EXPECT_FALSE(DynString("ld").endsWith("rld"));
}

TEST(DynString, AssignmentAndConcatenationStopAtZeroBytes) {
    const DynString withZero("ab\0cd", 5);
    EXPECT_EQ(withZero.length(), 5);
    const DynString copy(withZero);  // copy construction keeps every byte
    EXPECT_EQ(dyn_string_test::text(copy), std::string("ab\0cd", 5));
    DynString s("long old text");
    s = withZero;
    EXPECT_EQ(dyn_string_test::text(s), "ab");
    EXPECT_EQ(dyn_string_test::text(DynString("x") + withZero), "xab");
    EXPECT_EQ(dyn_string_test::text(DynString("x") + "yz"), "xyz");
    const DynString& self = s;
    s = self;
    EXPECT_EQ(dyn_string_test::text(s), "ab");
}

// Six doublings give 8 * 2^6 = 512 characters, so the last copy starts at 504. The source lies in
// the storage being replaced, so it must be read before that storage goes.
TEST(DynString, AppendingFromItsOwnStorage) {
    DynString s("abcdefgh");
    for (int i = 0; i < 6; ++i)
        s.append(s.c_str());  // forces growth while reading itself
    EXPECT_EQ(s.length(), 8 * 64);
    EXPECT_EQ(dyn_string_test::text(s).substr(504), "abcdefgh");
    // Source and destination overlap, three characters apart.
    s = s.c_str() + 3;
    EXPECT_EQ(dyn_string_test::text(s).substr(0, 5), "defgh");
}

// The end index is included, and -1 stands for the last character. Bounds outside the text are
// pulled in: (-5, 1) gives indexes 0 and 1, "ab", and (4, 100) gives 4 and 5, "ef".
TEST(DynString, Substring) {
    struct Case {
        int from, to;
        const char* expected;
    };
    const Case cases[] = {{2, -1, "cdef"},  {-5, 1, "ab"}, {4, 100, "ef"},
                          {0, 5, "abcdef"}, {3, 2, ""},    {6, -1, ""}};
    for (const Case& c : cases) {
        const DynString sub = DynString("abcdef").substring(c.from, c.to);
        EXPECT_STREQ(sub.c_str(), c.expected) << c.from << "," << c.to;
        EXPECT_EQ(sub.growStep(), sub.length());
    }
    EXPECT_STREQ(DynString().substring(0, 5).c_str(), "");
}

TEST(DynString, Reverse) {
    DynString s("abc");
    s.reverse();
    EXPECT_EQ(dyn_string_test::text(s), "cba");
    DynString z("a\0b", 3);
    // The zero byte is dropped, leaving a length of 2.
    z.reverse();
    EXPECT_EQ(dyn_string_test::text(z), "ba");
    DynString e;
    e.reverse();
    EXPECT_TRUE(e.isEmpty());
}

// Runs of spaces, tabs and newlines separate once and leave no empty fields at the ends; a
// carriage return stays in its word. The "stale" entry shows that old contents of the array are
// replaced.
TEST(DynString, SplitWhitespace) {
    struct Case {
        const char* in;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a  b\tc\r", {"a", "b", "c\r"}},
        {"  lead\n\ntrail  ", {"lead", "trail"}},
        {"", {}},
        {" \t\n", {}},
    };
    DynArray<DynString> out(0, 10);
    out.append("stale");
    for (const Case& c : cases) {
        EXPECT_EQ(DynString(c.in).splitWhitespace(out), int(c.expected.size())) << c.in;
        EXPECT_EQ(dyn_string_test::fields(out), c.expected) << c.in;
    }
}

// Each character of delims separates by itself, and n separators give n + 1 fields. An empty text
// therefore yields one empty field, where splitWhitespace yields none.
TEST(DynString, Split) {
    struct Case {
        const char* in;
        const char* delims;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a,,b", ",", {"a", "", "b"}},    {"a,", ",", {"a", ""}},
        {",b", ",", {"", "b"}},           {"", ",", {""}},
        {"a;b,c", ",;", {"a", "b", "c"}}, {"abc", "", {"abc"}},
    };
    DynArray<DynString> out;
    for (const Case& c : cases) {
        EXPECT_EQ(DynString(c.in).split(out, c.delims), int(c.expected.size())) << c.in;
        EXPECT_EQ(dyn_string_test::fields(out), c.expected) << c.in;
    }
}

TEST(DynString, CopyTo) {
    const DynString s("abcdef");
    char buf[4] = {'x', 'x', 'x', 'x'};
    // The size counts the terminator, so 4 leaves room for three characters.
    s.copyTo(buf, 4);
    EXPECT_STREQ(buf, "abc");
    s.copyTo(buf, 1);
    EXPECT_STREQ(buf, "");
    s.copyTo(buf, 0);  // no room even for the terminator: untouched
    EXPECT_STREQ(buf, "");
}

// The longest number at the start counts and the rest is ignored: "1e" gives 1, and "0x" gives the
// 0 before the x. In the last check 254 spaces leave room for just the 1 of "12".
TEST(DynString, ToDouble) {
    struct Case {
        const char* in;
        double expected;
    };
    const Case cases[] = {
        {"3.25", 3.25}, {"  -1.5e2xyz", -150.0}, {"+.5", 0.5},   {"abc", 0.0},
        {"", 0.0},      {"0x10", 16.0},          {"0x", 0.0},    {"1e", 1.0},
        {"+-2", 0.0},   {"1e-400", 0.0},         {"\t\n7", 7.0}, {"-0x1p-2", -0.25},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DynString(c.in).toDouble(), c.expected) << c.in;
    EXPECT_EQ(DynString("1e400").toDouble(), HUGE_VAL);
    EXPECT_EQ(DynString("-1e400").toDouble(), -HUGE_VAL);
    EXPECT_TRUE(std::isnan(DynString("nan").toDouble()));
    EXPECT_EQ(DynString("-Infinity").toDouble(), -HUGE_VAL);
    // Only the first 255 characters count.
    EXPECT_DOUBLE_EQ(DynString((std::string(254, ' ') + "12").c_str()).toDouble(), 1.0);
}

// Values beyond the range of int are held at its limits, and a fraction is cut off, not rounded.
TEST(DynString, ToInt) {
    struct Case {
        const char* in;
        int expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"  -17abc", -17},
        {"+8", 8},
        {"x1", 0},
        {"", 0},
        {"3.9", 3},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DynString(c.in).toInt(), c.expected) << c.in;
    // The literal is in two parts because "\034" would be read as one octal escape. Parsing ends
    // at the zero byte, before the 34.
    EXPECT_EQ(DynString("12\0"
                        "34",
                        5)
                  .toInt(),
              12);
}
