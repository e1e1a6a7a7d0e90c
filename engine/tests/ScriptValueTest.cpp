/*
 * Checks the script value, which holds its content as text beside a type code and a flag, in
 * arithmetic, comparison, conversion, capping, type detection and searching. Most tests walk a
 * table of rows, each naming its case, and compare results as exact text, so number formatting is
 * checked along with the value. The numeric locale is switched once for the whole process, and
 * every test below then runs under it without setting it again. The cap test also depends on a
 * process-wide "text was cut" mark, which it has to clear before it starts.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <string>

#include "engine/script/ScriptValue.h"

namespace engine {
namespace {

// Set at process start, before any test runs: every number the script value
// writes or reads must come out the same under a comma-decimal locale. Only
// the numeric category changes, so system texts in other tests stay as they are.
const bool g_bCommaLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;

// Guards the other tests: when the locale is not installed, setlocale returns null and changes
// nothing, so they would pass under a decimal point and prove nothing about the comma.
TEST(ScriptValueLocaleTest, ProcessRunsUnderCommaDecimalLocale)
{
    ASSERT_TRUE(g_bCommaLocale) << "locale de_DE.UTF-8 missing: generate it (scripts/test does)";
    // Asks the C library for its current state, so a later switch of the numeric category back to
    // a point shows up here too.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

// One side of an operation in the tables. The codes the rows use are 0 and 5 for text, 10 for int,
// 20 for boolean, 30 for double and 40 for unsigned.
struct Operand {
    const char *text;
    uint8_t nType;
    // Carried beside the value; the arithmetic table pins which operand's flag the result gets.
    uint8_t nFlag;
};

ScriptValue Make(const Operand &o) { return ScriptValue(o.text, o.nType, o.nFlag); }

// The left type picks the operation, and the right side is converted to fit: int 7 plus text "5"
// is 12, while text "7" plus int 5 is "75". Text has its own meaning for each operator: plus and
// times join, minus and divide yield the right text if the left contains it ("abc" / "b" is "b")
// and otherwise a copy of the left.
TEST(ScriptValueTest, ArithmeticFollowsTheLeftOperandsType)
{
    using Op = ScriptValue (*)(const ScriptValue &, const ScriptValue &);
    struct Row {
        const char *name;
        Op op;
        Operand l, r;
        const char *expected;
        // Integer and joining rows keep the left flag, a double result takes the right one, and a
        // found text gets 0. An unsigned left operand ends as signed type 10, so 5 - 9 is -4 and
        // not 4294967292.
        uint8_t nType, nFlag;
    } rows[] = {
        {"int plus text reads R as int", ScriptValueAdd, {"7", 10, 1}, {"5", 5, 2}, "12", 10, 1},
        {"text plus int concatenates", ScriptValueAdd, {"7", 5, 1}, {"5", 10, 2}, "75", 5, 1},
        {"double takes R's flag", ScriptValueAdd, {"1.5", 30, 1}, {"2", 10, 7}, "3.500000", 30, 7},
        {"double minus under comma locale", ScriptValueSub, {"2.5", 30, 0}, {"0.25", 5, 0}, "2.250000", 30, 0},
        {"double product", ScriptValueMul, {"1.5", 30, 0}, {"2", 10, 0}, "3.000000", 30, 0},
        {"division truncates toward zero", ScriptValueDiv, {"7", 10, 0}, {"-2", 10, 0}, "-3", 10, 0},
        {"boolean reads TRUE as 1", ScriptValueAdd, {"TRUE", 20, 0}, {"1", 10, 0}, "2", 10, 0},
        {"unsigned left gives signed int", ScriptValueSub, {"5", 40, 3}, {"9", 10, 0}, "-4", 10, 3},
        {"addition wraps at 32 bits", ScriptValueAdd, {"2147483647", 10, 0}, {"1", 10, 0}, "-2147483648", 10, 0},
        {"product wraps at 32 bits", ScriptValueMul, {"65536", 10, 0}, {"65536", 10, 0}, "0", 10, 0},
        {"integer division by zero is 0", ScriptValueDiv, {"7", 10, 0}, {"0", 10, 0}, "0", 10, 0},
        {"INT_MIN / -1 wraps", ScriptValueDiv, {"-2147483648", 10, 0}, {"-1", 10, 0}, "-2147483648", 10, 0},
        {"floating division by zero", ScriptValueDiv, {"1.0", 30, 0}, {"0", 10, 0}, "inf", 30, 0},
        {"text minus finds R", ScriptValueSub, {"hello world", 5, 4}, {"wor", 5, 4}, "wor", 5, 0},
        {"text minus without R copies L", ScriptValueSub, {"hello", 0, 4}, {"xyz", 5, 0}, "hello", 0, 4},
        {"text division subtracts", ScriptValueDiv, {"abc", 5, 0}, {"b", 5, 0}, "b", 5, 0},
        {"text product concatenates", ScriptValueMul, {"ab", 5, 2}, {"c", 10, 0}, "abc", 5, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ScriptValue result = row.op(Make(row.l), Make(row.r));
        EXPECT_EQ(result.Text(), row.expected);
        EXPECT_EQ(result.GetType(), row.nType);
        EXPECT_EQ(result.GetFlag(), row.nFlag);
    }
}

// The same pair can compare differently by left type: "10" < "9" holds as text, where '1' sorts
// before '9', but not as int. As int, 1.5 >= 1.9 holds because both read as 1. The byte 0xB0 must
// count as 176, above 'a' at 97; as a signed char it would be negative and sort first.
TEST(ScriptValueTest, ComparisonsFollowTheLeftOperandsType)
{
    using Op = bool (*)(const ScriptValue &, const ScriptValue &);
    struct Row {
        const char *name;
        Op op;
        Operand l, r;
        bool bExpected;
    } rows[] = {
        {"TRUE == FALSE", ScriptValueEqual, {"TRUE", 20, 0}, {"FALSE", 20, 0}, false},
        {"TRUE == 1 as boolean", ScriptValueEqual, {"TRUE", 20, 0}, {"1", 10, 0}, true},
        {"3.0 == 3 as double", ScriptValueEqual, {"3.0", 30, 0}, {"3", 10, 0}, true},
        {"3.0 == 3 as int", ScriptValueEqual, {"3.0", 10, 0}, {"3", 10, 0}, true},
        {"3.0 == 3 as text", ScriptValueEqual, {"3.0", 5, 0}, {"3", 10, 0}, false},
        {"abc < abd", ScriptValueLess, {"abc", 5, 0}, {"abd", 5, 0}, true},
        {"10 < 9 as text", ScriptValueLess, {"10", 5, 0}, {"9", 5, 0}, true},
        {"10 < 9 as int", ScriptValueLess, {"10", 10, 0}, {"9", 5, 0}, false},
        {"bytes compare unsigned", ScriptValueLess, {"\xB0\xA1", 5, 0}, {"a", 5, 0}, false},
        {"1.5 < 1.25 as double", ScriptValueLess, {"1.5", 30, 0}, {"1.25", 30, 0}, false},
        {"1.5 >= 1.25 as double", ScriptValueGreaterOrEqual, {"1.5", 30, 0}, {"1.25", 30, 0}, true},
        {"1.5 >= 1.9 as int", ScriptValueGreaterOrEqual, {"1.5", 10, 0}, {"1.9", 10, 0}, true},
        {"b >= a as text", ScriptValueGreaterOrEqual, {"b", 5, 0}, {"a", 5, 0}, true},
        {"2 != 2.0 as int", ScriptValueNotEqual, {"2", 10, 0}, {"2.0", 5, 0}, false},
        {"2 != 2.0 as text", ScriptValueNotEqual, {"2", 5, 0}, {"2.0", 5, 0}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.op(Make(row.l), Make(row.r)), row.bExpected);
    }
}

TEST(ScriptValueTest, ReadingsAndTexts)
{
    EXPECT_EQ(ScriptValue::FromDouble(3.5).Text(), "3.500000");
    EXPECT_EQ(ScriptValue::FromDouble(-0.125).Text(), "-0.125000");
    EXPECT_EQ(ScriptValue::FromUnsigned(4294967295u).Text(), "4294967295");
    EXPECT_EQ(ScriptValue::FromInt(INT_MIN).Text(), "-2147483648");
    EXPECT_EQ(ScriptValue::FromText(" -12abc").ToInt(), -12);
    // Out-of-range digits stop at the nearest int limit here, unlike arithmetic, which wraps.
    EXPECT_EQ(ScriptValue::FromText("99999999999").ToInt(), INT_MAX);
    EXPECT_EQ(ScriptValue::FromText("-99999999999").ToInt(), INT_MIN);
    EXPECT_EQ(ScriptValue::FromText("x").ToInt(), 0);
    EXPECT_DOUBLE_EQ(ScriptValue::FromText("2.5").ToDouble(), 2.5);
    // The comma ends the number although the locale uses it as decimal point, leaving 2. A
    // locale-dependent reader would give 2.5 here and 2 in the case above.
    EXPECT_DOUBLE_EQ(ScriptValue::FromText("2,5").ToDouble(), 2.0);
    EXPECT_TRUE(ScriptValueGreaterThanNumber(ScriptValue::FromText("1.01"), 1.0));

    ScriptValue yes = ScriptValue::FromBool(1);
    EXPECT_EQ(yes.ToBool(), 1);
    // ToInt does not understand a boolean's text, so code working on booleans has to read them
    // through ToBool.
    EXPECT_EQ(yes.ToInt(), 0);
    EXPECT_EQ(ScriptValue::FromBool(0).ToBool(), 0);
    // Only the upper-case word counts as true; other text is read as a number, which is why "7"
    // gives 7 and not 1.
    EXPECT_EQ(ScriptValue::FromText("true").ToBool(), 0);
    EXPECT_EQ(ScriptValue::FromText("7").ToBool(), 7);

    ScriptValue appended = ScriptValue::FromText("n=");
    appended.AppendDouble(0.5);
    EXPECT_EQ(appended.Text(), "n=0.500000");
    // Appending a number also retypes the value, even when the text as a whole, "n=0.500000", is
    // no number.
    EXPECT_EQ(appended.GetType(), ScriptValue::kTypeDouble);
}

// Every way a text grows stops at the cap, never inside a two-byte character.
TEST(ScriptValueTest, TextsAreCutAtTheCapOnACharacterBoundary)
{
    const size_t nCap = ScriptValue::kMaxTextBytes;
    std::string almost(nCap - 1, 'a');
    std::string wide = "\xD6\xD0";
    // Reading the mark clears it, so a cut left by an earlier test cannot satisfy the check below.
    TakeScriptTextCut();
    struct Row {
        const char *name;
        ScriptValue value;
        // The sum would need nCap + 1 bytes; cutting at nCap would keep half of the two-byte
        // character, so the whole character goes and nCap - 1 remain.
        size_t nLength;
    } rows[] = {
        {"fits", ScriptValue::FromText(std::string(nCap, 'a')), nCap},
        {"built too long", ScriptValue::FromText(std::string(nCap + 5, 'a')), nCap},
        {"sum splits a character", ScriptValueAdd(ScriptValue::FromText(almost), ScriptValue::FromText(wide)), nCap - 1},
        {"concat fits a character", ScriptValueConcat(std::string(nCap - 2, 'a'), ScriptValue::FromText(wide)), nCap},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.value.GetLength(), row.nLength);
    }
    EXPECT_TRUE(TakeScriptTextCut());
    ScriptValue grown = ScriptValue::FromText(almost);
    // Does not fit in the one byte left, so nothing is added and the mark is set. The digit that
    // follows still fits, which shows that a cut does not close the text to later appends.
    grown.AppendText(wide);
    grown.AppendInt(7);
    EXPECT_EQ(grown.GetLength(), nCap);
    EXPECT_EQ(grown.Text().back(), '7');
    EXPECT_TRUE(TakeScriptTextCut());
    EXPECT_FALSE(TakeScriptTextCut());
}

// Detection is a loose scan: empty text and a lone sign count as int, and "1.2.3" as double
// despite two points. A sign after a digit or a leading space makes it text, although ToInt skips
// such a space.
TEST(ScriptValueTest, DetectTypeReadsTheText)
{
    struct Row {
        const char *text;
        uint8_t nType;
    } rows[] = {
        {"", 10}, {"12", 10}, {"+5", 10}, {"-", 10}, {"5-", 5}, {"12a", 5}, {"1.2.3", 30}, {"-0.5", 30}, {" 1", 5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        ScriptValue value = ScriptValue::FromText(row.text);
        value.DetectType();
        EXPECT_EQ(value.GetType(), row.nType);
    }
}

// The text is a"b,c",d with 8 bytes: the comma at 3 lies between the quotes at 1 and 5, so the
// search returns 6. A quote can itself be searched for. Not found is reported as the length, also
// for a start beyond the end, so 100 gives 8.
TEST(ScriptValueTest, FindUnquotedSkipsQuotedStretches)
{
    ScriptValue value = ScriptValue::FromText("a\"b,c\",d");
    EXPECT_EQ(value.FindUnquoted(',', 0), 6u);
    EXPECT_EQ(value.FindUnquoted('"', 0), 1u);
    EXPECT_EQ(value.FindUnquoted('x', 0), value.GetLength());
    EXPECT_EQ(value.FindUnquoted(',', 8), 8u);
    EXPECT_EQ(value.FindUnquoted(',', 100), value.GetLength());
}

}  // namespace
}  // namespace engine
