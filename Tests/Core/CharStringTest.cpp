/*
 * Checks the character string class: its buffer sizes, edits, searches, comparisons, number
 * reading and formatting. The buffer's size counts the terminating NUL, while the length does not,
 * and a string without a buffer still reads as "". Many expectations concern capacity, because
 * several calls take a flag that decides whether spare room is given back. Arguments that point
 * into the string's own buffer are covered too, as an edit may move or overwrite that memory while
 * it is still being read.
 */
#include "Zentu/Core/CharString.h"

#include <gtest/gtest.h>

#include "Support/DecimalCommaLocale.h"

#include <clocale>
#include <cstring>
#include <string>

using Zentu::Core::CCharString;

namespace {

TEST(CharString, NullAndEmptyStringsReadAsEmptyText)
{
  // A null source leaves the string without a buffer, so data is null and capacity is zero, yet
  // reading and comparing treat it as "".
  const CCharString null(nullptr);
  EXPECT_STREQ("", null.GetString());
  EXPECT_EQ(0, null.GetLength());
  EXPECT_EQ(nullptr, null.GetBuffer().GetData());
  EXPECT_EQ(0, null.GetBuffer().GetCapacity());
  EXPECT_TRUE(null.Equals(""));
  EXPECT_TRUE(null.Equals(nullptr));

  CCharString empty;
  empty.Assign("");
  // Assigning "" does create a buffer, whose one byte is the NUL. Size 0 and size 1 therefore both
  // mean length 0.
  EXPECT_EQ(1, empty.GetBuffer().GetSize());
  EXPECT_EQ(0, empty.GetLength());

  CCharString unfilled;
  // Appending an empty string still gives an unfilled one its terminator.
  unfilled.AppendString(CCharString());
  EXPECT_EQ(1, unfilled.GetBuffer().GetSize());
  EXPECT_STREQ("", unfilled.GetString());

  // A copy of an empty string has size 1.
  const CCharString copy(null);
  EXPECT_EQ(1, copy.GetBuffer().GetSize());
}

TEST(CharString, CopyGetsCapacityForItsOwnSize)
{
  CCharString source("abc");
  source.Reserve(100);
  const CCharString copy(source);
  EXPECT_STREQ("abc", copy.GetString());
  // The copy is sized for three characters and the NUL. The source's larger reserve is not passed
  // on.
  EXPECT_EQ(4, copy.GetBuffer().GetCapacity());
  CCharString target("x");
  source.CopyTo(target);
  EXPECT_STREQ("abc", target.GetString());
  EXPECT_NE(source.GetString(), target.GetString());
}

TEST(CharString, AttachDetachDuplicate)
{
  CCharString text("old");
  // The string takes over this buffer, so it has to come from new[], matching the delete[] used
  // for the detached pointer below.
  char* raw = new char[6];
  std::strcpy(raw, "hello");
  text.Attach(raw);
  EXPECT_STREQ("hello", text.GetString());
  // Attach finds the size from the text itself: five characters and the NUL.
  EXPECT_EQ(6, text.GetBuffer().GetSize());
  EXPECT_EQ(6, text.GetBuffer().GetCapacity());

  // Duplicate returns a separate buffer that the caller must delete, and leaves the string as it
  // was.
  char* dup = text.Duplicate();
  EXPECT_STREQ("hello", dup);
  EXPECT_NE(dup, text.GetString());
  delete[] dup;

  char* detached = text.Detach();
  // Detach hands back the same pointer that was attached. Ownership returns to the caller and the
  // string is left without a buffer.
  EXPECT_EQ(raw, detached);
  EXPECT_STREQ("", text.GetString());
  EXPECT_EQ(0, text.GetBuffer().GetCapacity());
  delete[] detached;

  text.Attach(nullptr);
  EXPECT_EQ(nullptr, text.Detach());
  // Even a string without a buffer duplicates to a real one-byte allocation, which must be deleted
  // too.
  char* emptyDup = CCharString().Duplicate();
  EXPECT_STREQ("", emptyDup);
  delete[] emptyDup;
}

TEST(CharString, AppendVariants)
{
  CCharString text("ab");
  text.Append("cd");
  text.Append(nullptr);
  text.Append("");
  text.AppendString(CCharString("ef"));
  // Only the given count is appended, so the two X characters are left out.
  text.AppendChars("ghXX", 2);
  EXPECT_STREQ("abcdefgh", text.GetString());
  EXPECT_EQ(8, text.GetLength());

  // Bytes after an embedded NUL are kept in the buffer but the text stops there.
  CCharString withNul;
  withNul.AppendChars("a\0b", 3);
  // Three given bytes plus the terminator.
  EXPECT_EQ(4, withNul.GetBuffer().GetSize());
  EXPECT_STREQ("a", withNul.GetString());
}

// One row of the edit table. The edit is a plain function pointer, which a lambda without captures
// converts to.
struct EditCase
{
  // Becomes part of the test's name, so it must be unique in the table and, as GoogleTest
  // requires, free of spaces and punctuation.
  const char* name;
  std::string (*edit)();
  const char* expected;
};

// Applies one edit to a fresh string and returns the text as a std::string, because the buffer is
// gone once this function returns.
std::string Run(const char* start, void (*op)(CCharString&))
{
  CCharString text(start);
  op(text);
  return text.GetString();
}

// Out-of-range positions are handled differently by each operation: Insert ignores them, Truncate
// treats a negative length as zero, and AssignSubString cuts its end to the text. Its bounds are
// inclusive, so 1 to 3 of "hello" is "ell", and reversed bounds clear the target's old "x".
// ToLower changes ASCII letters only and leaves the byte C9 as it is.
const EditCase kEdits[] = {
    {"InsertFront", [] { return Run("ab", [](CCharString& s) { s.Insert("XY", 0); }); }, "XYab"},
    {"InsertEnd", [] { return Run("ab", [](CCharString& s) { s.Insert("XY", 2); }); }, "abXY"},
    {"InsertMiddle", [] { return Run("ab", [](CCharString& s) { s.Insert("XY", 1); }); }, "aXYb"},
    {"InsertPastEnd", [] { return Run("ab", [](CCharString& s) { s.Insert("XY", 3); }); }, "ab"},
    {"InsertNegative", [] { return Run("ab", [](CCharString& s) { s.Insert("XY", -1); }); }, "ab"},
    {"InsertNull", [] { return Run("ab", [](CCharString& s) { s.Insert(nullptr, 0); }); }, "ab"},
    {"TruncateShorter", [] { return Run("abc", [](CCharString& s) { s.Truncate(1); }); }, "a"},
    {"TruncateLonger", [] { return Run("abc", [](CCharString& s) { s.Truncate(5); }); }, "abc"},
    {"TruncateSame", [] { return Run("abc", [](CCharString& s) { s.Truncate(3); }); }, "abc"},
    {"TruncateNegative", [] { return Run("abc", [](CCharString& s) { s.Truncate(-2); }); }, ""},
    {"SubString", [] { return Run("", [](CCharString& s) { s.AssignSubString(CCharString("hello"), 1, 3); }); }, "ell"},
    {"SubStringClamped",
     [] { return Run("", [](CCharString& s) { s.AssignSubString(CCharString("hello"), 1, 100); }); }, "ello"},
    {"SubStringFromEnd", [] { return Run("x", [](CCharString& s) { s.AssignSubString(CCharString("hello"), 5, 7); }); },
     ""},
    {"SubStringReversed",
     [] { return Run("x", [](CCharString& s) { s.AssignSubString(CCharString("hello"), 3, 1); }); }, ""},
    {"SubStringOfSelf", [] { return Run("hello", [](CCharString& s) { s.AssignSubString(s, 1, 2); }); }, "el"},
    {"Left", [] { return Run("", [](CCharString& s) { s.AssignLeft(CCharString("hello"), 2); }); }, "he"},
    {"LeftClamped", [] { return Run("", [](CCharString& s) { s.AssignLeft(CCharString("hello"), 100); }); }, "hello"},
    {"LeftZero", [] { return Run("x", [](CCharString& s) { s.AssignLeft(CCharString("hello"), 0); }); }, ""},
    {"LeftNegative", [] { return Run("x", [](CCharString& s) { s.AssignLeft(CCharString("hello"), -3); }); }, ""},
    {"ToLower", [] { return Run("AbC-\xC9z", [](CCharString& s) { s.ToLower(); }); }, "abc-\xC9z"},
    {"Empty", [] { return Run("abc", [](CCharString& s) { s.Empty(); }); }, ""},
};

class CharStringEdit : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(CharStringEdit, GivesExpectedText)
{
  // One side is a std::string, so this compares the characters and not the pointers.
  EXPECT_EQ(GetParam().expected, GetParam().edit());
}

INSTANTIATE_TEST_SUITE_P(Table, CharStringEdit, ::testing::ValuesIn(kEdits),
                         [](const auto& row) { return std::string(row.param.name); });

// Without shrinking, only the size drops, to two characters and the NUL. The capacity stays at 8,
// which the original six characters and their NUL were given.
TEST(CharString, TruncateKeepsLengthAndNul)
{
  CCharString text("abcdef");
  text.Truncate(2, false);
  EXPECT_EQ(2, text.GetLength());
  EXPECT_EQ(3, text.GetBuffer().GetSize());
  EXPECT_EQ(8, text.GetBuffer().GetCapacity());
}

// The count is the number of replacements that Replace should return.
struct ReplaceCase
{
  const char* text;
  const char* pattern;
  const char* replacement;
  int count;
  const char* expected;
};

TEST(CharString, ReplaceTable)
{
  // Matches are taken from left to right without overlap, so "aaa" with "aa" replaced by "b"
  // becomes "ba". An empty or null pattern matches nothing, and a replacement may be shorter or
  // longer than the pattern.
  const ReplaceCase cases[] = {
      {"aaa", "aa", "b", 1, "ba"},     {"x", "x", "", 1, ""},
      {"abc", "z", "y", 0, "abc"},     {"abc", "", "y", 0, "abc"},
      {"abc", nullptr, "y", 0, "abc"}, {"a.b.c", ".", "::", 2, "a::b::c"},
      {"abab", "ab", "", 2, ""},       {"xabx", "x", "yy", 2, "yyabyy"},
  };
  for (const ReplaceCase& c : cases)
  {
    CCharString text(c.text);
    EXPECT_EQ(c.count, text.Replace(c.pattern, c.replacement)) << c.text;
    EXPECT_STREQ(c.expected, text.GetString()) << c.text;
    EXPECT_EQ(static_cast<int>(std::strlen(c.expected)), text.GetLength()) << c.text;
  }
}

TEST(CharString, ReplaceWithoutMatchKeepsTheBuffer)
{
  CCharString text("abc");
  const char* before = text.GetString();
  EXPECT_EQ(0, text.Replace("q", "r"));
  // The pointers are compared on purpose: without a match, text previously obtained from GetString
  // stays valid.
  EXPECT_EQ(before, text.GetString());
}

TEST(CharString, ReplaceMakesExactFitBuffer)
{
  CCharString text("a-b-c");
  EXPECT_EQ(2, text.Replace("-", "+++"));
  EXPECT_STREQ("a+++b+++c", text.GetString());
  // Nine characters and the NUL. The capacity is exactly the same, because the final length is
  // known before the buffer is made.
  EXPECT_EQ(10, text.GetBuffer().GetSize());
  EXPECT_EQ(10, text.GetBuffer().GetCapacity());
}

TEST(CharString, Searches)
{
  const CCharString abc("abc");
  // The terminator can be searched for and is found at the index equal to the length.
  EXPECT_EQ(3, abc.FindChar(0, '\0'));
  EXPECT_EQ(1, abc.FindChar(0, 'b'));
  EXPECT_EQ(-1, abc.FindChar(2, 'b'));
  // A start beyond the end is pulled back to the last character, and -1 means to start there. The
  // search then runs towards the front, so from index 2 of "abca" the first 'a' met is at 0.
  EXPECT_EQ(2, abc.ReverseFindChar(10, 'c'));
  EXPECT_EQ(3, CCharString("abca").ReverseFindChar(-1, 'a'));
  EXPECT_EQ(0, CCharString("abca").ReverseFindChar(2, 'a'));
  EXPECT_EQ(-1, abc.ReverseFindChar(1, 'c'));

  // An empty pattern is found at 0 in text that has characters, but not in an empty string.
  EXPECT_EQ(-1, CCharString("").FindString(0, ""));
  EXPECT_EQ(-1, CCharString().FindString(0, "a"));
  EXPECT_EQ(0, CCharString("ab").FindString(0, ""));
  EXPECT_EQ(-1, CCharString("ab").FindString(2, "b"));
  // Starting at 1 skips the match at 0 and finds the one at 3.
  EXPECT_EQ(3, CCharString("abcabc").FindString(1, "ab"));
  EXPECT_EQ(-1, CCharString("abcabc").FindString(0, "abd"));

  // Overlapping matches are not counted, so the result is 2 and not 3.
  EXPECT_EQ(2, CCharString("aaaa").CountOccurrences("aa"));
  EXPECT_EQ(0, CCharString("aaaa").CountOccurrences(""));
  EXPECT_EQ(0, CCharString("aaaa").CountOccurrences(nullptr));
  EXPECT_EQ(0, CCharString().CountOccurrences("a"));

  EXPECT_STREQ("c", abc.GetCharAt(2));
  // The index equal to the length is valid and points at the terminator. Only indexes beyond it,
  // or below zero, give null.
  EXPECT_STREQ("", abc.GetCharAt(3));
  EXPECT_EQ(nullptr, abc.GetCharAt(4));
  EXPECT_EQ(nullptr, abc.GetCharAt(-1));
  EXPECT_STREQ("", CCharString().GetCharAt(0));
}

TEST(CharString, ComparisonsTreatBytesAsUnsigned)
{
  // Byte E9 is 233 when unsigned and sorts after 'a', which is 97. Where char is signed, a plain
  // comparison would see a negative number and put it first.
  const CCharString empty, a("a"), ab("ab"), b("b"), high("\xE9t\xE9");
  EXPECT_TRUE(CCharString::IsLess(empty, a));
  EXPECT_TRUE(CCharString::IsLess(a, ab));
  EXPECT_TRUE(CCharString::IsLess(ab, b));
  EXPECT_TRUE(CCharString::IsLess(a, high));
  EXPECT_FALSE(CCharString::IsLess(high, a));
  // A string must not be less than itself, since ordered containers such as std::map rely on that.
  EXPECT_FALSE(CCharString::IsLess(ab, ab));
  EXPECT_TRUE(a < b);

  EXPECT_TRUE(ab.Equals("ab"));
  EXPECT_TRUE(ab.NotEquals("aB"));
  EXPECT_TRUE(empty.EqualsString(CCharString("")));
  EXPECT_TRUE(ab.NotEqualsString(a));
}

TEST(CharString, ToDoubleUsesTheClassicLocale)
{
  // Starts at a value no case expects, so the later zero shows that a failed conversion also
  // writes its output.
  double value = -1.0;
  // Reading stops at the first character that does not belong to the number, and what was read so
  // far counts as success.
  EXPECT_TRUE(CCharString("12abc").ToDouble(value));
  EXPECT_EQ(12.0, value);
  EXPECT_FALSE(CCharString("abc").ToDouble(value));
  EXPECT_EQ(0.0, value);
  EXPECT_FALSE(CCharString("   ").ToDouble(value));
  EXPECT_TRUE(CCharString("  -2.5e1").ToDouble(value));
  EXPECT_EQ(-25.0, value);
  EXPECT_FALSE(CCharString().ToDouble(value));

  // A decimal-comma process locale must not change how numbers are read.
  ZentuTest::CDecimalCommaLocale comma;
  ASSERT_TRUE(comma.IsSet()) << ZentuTest::CDecimalCommaLocale::Missing();
  EXPECT_TRUE(CCharString("1.5").ToDouble(value));
  EXPECT_EQ(1.5, value);
  EXPECT_TRUE(CCharString("-2.25e1").ToDouble(value));
  EXPECT_EQ(-22.5, value);
}

TEST(CharString, ReserveThenFormat)
{
  CCharString text;
  text.Reserve(50);
  EXPECT_STREQ("", text.GetString());
  // Fifty characters and the NUL need 51 bytes, and the buffer gets 52.
  EXPECT_EQ(52, text.GetBuffer().GetCapacity());
  text.Format("%d: ", 42);
  EXPECT_STREQ("42: ", text.GetString());
  EXPECT_EQ(4, text.GetLength());
  // The formatted text fits, so the reserved buffer is kept and not replaced.
  EXPECT_EQ(52, text.GetBuffer().GetCapacity());

  CCharString filled("abc");
  filled.Reserve(10);
  EXPECT_STREQ("abc", filled.GetString());
  EXPECT_GE(filled.GetBuffer().GetCapacity(), 11);
}

// Formatting used to trust the caller's reserve; a longer result must grow the buffer.
TEST(CharString, FormatNeverWritesPastTheBuffer)
{
  CCharString text;
  text.Format("line %d: %s", 7, "a message longer than anything reserved");
  EXPECT_STREQ("line 7: a message longer than anything reserved", text.GetString());

  // The result has 1000 characters and two brackets, so the last valid index is 1001. Checking
  // both ends shows that nothing was cut off.
  const std::string big(1000, 'x');
  CCharString small("ab");
  small.Format("<%s>", big.c_str());
  EXPECT_EQ(1002, small.GetLength());
  EXPECT_EQ('<', *small.GetCharAt(0));
  EXPECT_EQ('>', *small.GetCharAt(1001));

  // Shorter output into a large buffer keeps the capacity.
  const int capacity = small.GetBuffer().GetCapacity();
  // How %p prints a null pointer differs between platforms, so only the capacity is checked.
  small.Format("%p", static_cast<void*>(nullptr));
  EXPECT_EQ(capacity, small.GetBuffer().GetCapacity());
}

TEST(CharString, FormatMayReadItsOwnText)
{
  CCharString text("abc");
  // All three arguments point into the buffer being written, and the 11-character result does not
  // fit the original text's space. The output must be complete before the old text is overwritten
  // or released.
  text.Format("%s-%s-%s", text.GetString(), text.GetString(), text.GetString());
  EXPECT_STREQ("abc-abc-abc", text.GetString());
}

// Assigning text that lives in the string's own buffer used to read freed memory.
TEST(CharString, SelfReferencingEditsWork)
{
  CCharString text("hello world");
  // The source begins six characters into the string's own buffer, so it must be copied before
  // that buffer is freed or overwritten.
  text.Assign(text.GetString() + 6);
  EXPECT_STREQ("world", text.GetString());

  text.Assign(text.GetString());
  EXPECT_STREQ("world", text.GetString());

  text = text.GetString() + 1;
  EXPECT_STREQ("orld", text.GetString());

  CCharString grow("ab");
  // Each pass doubles the text, so two characters become 2 * 32 = 64 after five passes. The
  // argument has to survive each growth of the buffer.
  for (int i = 0; i < 5; ++i)
    grow.Append(grow.GetString());
  EXPECT_EQ(64, grow.GetLength());

  CCharString twice("xyz");
  twice.AppendString(twice);
  EXPECT_STREQ("xyzxyz", twice.GetString());

  CCharString chars("abcdef");
  chars.AppendChars(chars.GetString() + 1, 3, true);
  EXPECT_STREQ("abcdefbcd", chars.GetString());

  CCharString inserted("abc");
  // The whole text goes in after the first character: "a" + "abc" + "bc".
  inserted.Insert(inserted.GetString(), 1);
  EXPECT_STREQ("aabcbc", inserted.GetString());

  CCharString replaced("a-b");
  // GetCharAt(1) points to the rest of the text, so the pattern is "-b" and the replacement is
  // "a-b". The leading "a" stays in front, giving "aa-b". Both arguments must remain readable
  // until the result is built.
  replaced.Replace(replaced.GetCharAt(1), replaced.GetString());
  EXPECT_STREQ("aa-b", replaced.GetString());
  CCharString assigned("abc");
  const CCharString& alias = assigned;
  // Assigning a string to itself must not release the text first.
  assigned = alias;
  EXPECT_STREQ("abc", assigned.GetString());
}

TEST(CharString, AssignWithoutShrinkKeepsCapacity)
{
  CCharString text("a fairly long text for this test");
  const int capacity = text.GetBuffer().GetCapacity();
  text.Assign("ab", false);
  EXPECT_EQ(capacity, text.GetBuffer().GetCapacity());
  text.Assign("ab", true);
  // With shrinking, the buffer is replaced by one that suits two characters and the NUL, rounded
  // up to 4.
  EXPECT_EQ(4, text.GetBuffer().GetCapacity());
  text.Empty(false);
  EXPECT_STREQ("", text.GetString());
  // Empty(false) clears the text but keeps the buffer for reuse, while Empty(true) gives the
  // buffer up.
  EXPECT_EQ(4, text.GetBuffer().GetCapacity());
  text.Empty(true);
  EXPECT_EQ(0, text.GetBuffer().GetCapacity());
}

// Takes a changed text address as a sign of a new buffer. Growing by a factor reaches 1000
// characters in a small number of steps, while growing by a fixed few bytes would need hundreds
// and exceed the limit of 20.
TEST(CharString, AppendGrowsGeometrically)
{
  CCharString text;
  int reallocations = 0;
  const char* last = nullptr;
  for (int i = 0; i < 1000; ++i)
  {
    text.Append("x");
    if (text.GetString() != last)
      ++reallocations;
    last = text.GetString();
  }
  EXPECT_EQ(1000, text.GetLength());
  EXPECT_LT(reallocations, 20);
}

// A moved-from string reads as "" and can be assigned again, which the move back into the source
// confirms.
TEST(CharString, MovedFromStringReadsEmpty)
{
  CCharString source("abc");
  CCharString target(std::move(source));
  EXPECT_STREQ("abc", target.GetString());
  EXPECT_STREQ("", source.GetString()); // NOLINT(bugprone-use-after-move)
  source = std::move(target);
  EXPECT_STREQ("abc", source.GetString());
}

} // namespace
