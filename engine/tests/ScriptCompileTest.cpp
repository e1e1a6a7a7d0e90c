/*
 * Pins the text side of the script engine without running a script: expressions turned into
 * postfix lines, whole scripts turned into compiled text, and the small readers that cut names,
 * prefixes, conditions and keywords out of a source. Script text is GBK, so Chinese literals go
 * through G, while Lines and Raw build the expected output. Most outputs are compared as whole
 * strings, so a changed line order or temporary number fails a row. The limit tests pair an
 * accepted size with one just past it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/ScriptCompiler.h"
#include "engine/script/ScriptExpression.h"
#include "engine/script/ScriptHost.h"
#include "engine/script/ScriptReading.h"
#include "engine/script/ScriptWords.h"
#include "platform/GbkText.h"

namespace engine {
namespace {

// Reader limits count GBK bytes, two for a Chinese character: 变量变量变量变量a is 8 * 2 + 1 = 17 bytes
// here but would be 25 in UTF-8.
std::string G(std::u8string_view text) { return platform::Gbk(text); }

// Indented compiled lines from UTF-8 statements.
std::string Lines(std::initializer_list<std::u8string_view> statements)
{
    std::string text;
    for (std::u8string_view statement : statements)
        text += MakeCompiledLine(G(statement));
    return text;
}

std::string Raw(std::u8string_view line) { return G(line) + "\r\n"; }

// Each operator becomes a push of its operands and an operation line. A result that is still
// needed is bound to 缓存0, 缓存1 and so on, while the last one stays unbound. In a + b * c the
// product lands in 缓存0 first, then a,缓存0 is pushed for the sum; a < b && c > d has two results
// pending and needs both names.
TEST(ScriptExpressionTest, CompilesToPostfixLines)
{
    // The minus of -a * 2 binds weaker than the product: a * 2 goes to 缓存0 and is then subtracted
    // from 0.
    struct Row {
        const char8_t *source;
        std::string expected;
    } rows[] = {
        {u8"a + b * c;", Lines({u8"传出 b,c", u8"运算 *", u8"传入 缓存0", u8"传出 a,缓存0", u8"运算 +"})},
        {u8"f(x, 1) + 2;", Lines({u8"传出 x,1", u8"函数 f", u8"传入 缓存0", u8"传出 缓存0,2", u8"运算 +"})},
        {u8"x;", Lines({u8"传出 x"})},
        {u8"a - b - c;", Lines({u8"传出 a,b", u8"运算 -", u8"传入 缓存0", u8"传出 缓存0,c", u8"运算 -"})},
        {u8"a / b * c;", Lines({u8"传出 a,b", u8"运算 /", u8"传入 缓存0", u8"传出 缓存0,c", u8"运算 *"})},
        {u8"-a * 2;", Lines({u8"传出 a,2", u8"运算 *", u8"传入 缓存0", u8"传出 0,缓存0", u8"运算 -"})},
        {u8"(a + b) * c;", Lines({u8"传出 a,b", u8"运算 +", u8"传入 缓存0", u8"传出 缓存0,c", u8"运算 *"})},
        {u8"a < b && c > d;", Lines({u8"传出 a,b", u8"运算 <", u8"传入 缓存0", u8"传出 c,d", u8"运算 >", u8"传入 缓存1",
                                     u8"传出 缓存0,缓存1", u8"运算 &&"})},
        {u8"g(f(1), 2);", Lines({u8"传出 1", u8"函数 f", u8"传入 缓存0", u8"传出 缓存0,2", u8"函数 g"})},
        {u8"\"a,b\" + c;", Lines({u8"传出 \"a,b\",c", u8"运算 +"})},
        {u8"a == b != c;", Lines({u8"传出 a,b", u8"运算 ==", u8"传入 缓存0", u8"传出 缓存0,c", u8"运算 !="})},
        {u8"h();", Lines({u8"函数 h"})},
        {u8"跳出;", Lines({u8"跳出"})},
        {u8"   ;", ""},
        {u8"a = 1;", ""},
        {u8"a + !b;", ""},
    };
    // One compiler serves all rows, so no state may carry over: a temporary still counted from one
    // row would make the next start at 缓存1.
    ScriptExpressionCompiler compiler;
    for (const Row &row : rows) {
        std::string source = G(row.source);
        SCOPED_TRACE(source);
        ExpressionResult result = compiler.CompileExpression(source);
        EXPECT_EQ(result.eOutcome, ExpressionResult::Outcome::Compiled);
        EXPECT_EQ(result.strLines, row.expected);
    }
}

// Each left product waits for the bracket on its right, so a*b, c*d, e*f, g*h and i*j hold 缓存0 to
// 缓存4 while k*l is worked out.
TEST(ScriptExpressionTest, SixthPendingTemporaryHasAnEmptyName)
{
    ScriptExpressionCompiler compiler;
    ExpressionResult result =
        compiler.CompileExpression("a*b + (c*d + (e*f + (g*h + (i*j + k*l))));");
    ASSERT_EQ(result.eOutcome, ExpressionResult::Outcome::Compiled);
    EXPECT_NE(result.strLines.find(MakeCompiledLine(G(u8"传入 缓存4"))), std::string::npos);
    EXPECT_NE(result.strLines.find(MakeCompiledLine(G(u8"传入 "))), std::string::npos);
}

TEST(ScriptExpressionTest, MissingOperandsGiveNoLines)
{
    ScriptExpressionCompiler compiler;
    ExpressionResult result = compiler.CompileExpression("a + ;");
    EXPECT_EQ(result.eOutcome, ExpressionResult::Outcome::MissingValues);
    EXPECT_EQ(result.strLines, "");
}

TEST(ScriptExpressionTest, RefusesWhatOverrunsTheWorkAreasOrLeavesACallOpen)
{
    // n terms give n operands and n - 1 operators: 30 make 59 tokens, 31 make 61.
    auto sum = [](int nTerms) {
        std::string text = "1";
        for (int i = 1; i < nTerms; ++i)
            text += "+1";
        return text + ";";
    };
    // A plain parenthesis may stay open, as the 39 accepted ones show, but a call may not. In the
    // last row the only closing one is quoted text.
    struct Row {
        const char *name;
        std::string source;
        ExpressionResult::Outcome eOutcome;
    } rows[] = {
        {"59 output tokens", sum(30), ExpressionResult::Outcome::Compiled},
        {"61 output tokens", sum(31), ExpressionResult::Outcome::Refused},
        // the closing ";" stays on the operator stack as its last entry
        {"39 open parentheses", std::string(39, '(') + "a;", ExpressionResult::Outcome::Compiled},
        {"40 open parentheses", std::string(40, '(') + "a;", ExpressionResult::Outcome::Refused},
        {"call without )", "f(1, 2;", ExpressionResult::Outcome::Refused},
        {"quoted ) does not close", "f(\")\";", ExpressionResult::Outcome::Refused},
    };
    ScriptExpressionCompiler compiler;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ExpressionResult result = compiler.CompileExpression(row.source);
        EXPECT_EQ(result.eOutcome, row.eOutcome);
        if (row.eOutcome == ExpressionResult::Outcome::Refused) {
            EXPECT_FALSE(result.strError.empty());
            EXPECT_EQ(result.strLines, "");
        }
    }
}

// A condition is worked out ahead of the keyword that tests its temporary, and an assignment binds
// its last result to the variable instead of a temporary. 如果 keeps both braces, while loops emit
// only the closing one. In a for loop the step stands between %ForStart% and %ForBeGin%, ahead of
// the condition, so the interpreter has to skip it before the first pass.
TEST(ScriptCompileTest, ConditionsAndLoopsHaveTheirLayout)
{
    // In the copied statements the semicolon inside "a; b" must not end the line. The 17-byte word
    // begins with 变量 yet compiles as an assignment target.
    struct Row {
        const char *name;
        const char8_t *source;
        std::string expected;
    } rows[] = {
        {"if and else",
         u8"脚本开始 测试(a, b);\r\n如果 (a > 1) {\r\n  x = a + b;\r\n} 否则 {\r\n  x = 0;\r\n}\r\n脚本结束;",
         Raw(u8"脚本开始 测试(a, b);") +
             Lines({u8"传出 a,1", u8"运算 >", u8"传入 缓存0", u8"如果 缓存0", u8"{", u8"传出 a,b", u8"运算 +",
                    u8"传入 x", u8"}", u8"否则", u8"{", u8"传出 0", u8"传入 x", u8"}"}) +
             Raw(u8"脚本结束;")},
        {"while drops its opening brace",
         u8"脚本开始 w();\n当 (i < 3) {\n  i = i + 1;\n}\n脚本结束;",
         Raw(u8"脚本开始 w();") +
             Lines({u8"%WhileStart%", u8"传出 i,3", u8"运算 <", u8"传入 缓存0", u8"当 缓存0", u8"传出 i,1",
                    u8"运算 +", u8"传入 i", u8"}"}) +
             Raw(u8"脚本结束;")},
        {"for: init, step, condition",
         u8"脚本开始 f();\n从 (i = 0; i < 3; i = i + 1) { s = s + i; }\n脚本结束;",
         Raw(u8"脚本开始 f();") +
             Lines({u8"传出 0", u8"传入 i", u8"%ForStart%", u8"传出 i,1", u8"运算 +", u8"传入 i", u8"%ForBeGin%",
                    u8"传出 i,3", u8"运算 <", u8"传入 缓存0", u8"%ForIF% 缓存0", u8"传出 s,i", u8"运算 +", u8"传入 s",
                    u8"}"}) +
             Raw(u8"脚本结束;")},
        {"statements copied as written",
         u8"脚本开始 c();\n变量 s = \"a; b\";\n  传出 1, 2;\n并行;\n匹配 v;\n标记 1;\n匹配完毕;\n返回;\n脚本结束;",
         Raw(u8"脚本开始 c();") +
             Lines({u8"变量 s = \"a; b\"", u8"传出 1, 2", u8"并行", u8"匹配 v", u8"标记 1", u8"匹配完毕", u8"返回"}) +
             Raw(u8"脚本结束;")},
        {"comparisons are not assignments",
         u8"脚本开始 e();\na == b;\na >= b;\na != b;\na = b;\n脚本结束;",
         Raw(u8"脚本开始 e();") +
             Lines({u8"传出 a,b", u8"运算 ==", u8"传出 a,b", u8"运算 >=", u8"传出 a,b", u8"运算 !=", u8"传出 b",
                    u8"传入 a"}) +
             Raw(u8"脚本结束;")},
        {"a word over 16 bytes is an expression",
         u8"脚本开始 k();\n变量变量变量变量a = 1;\n脚本结束;",
         Raw(u8"脚本开始 k();") + Lines({u8"传出 1", u8"传入 变量变量变量变量a"}) + Raw(u8"脚本结束;")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ScriptCompiler compiler;
        CompileResult result = compiler.CompileScript(G(row.source));
        EXPECT_TRUE(result.bOk);
        EXPECT_EQ(result.strText, row.expected);
    }
}

TEST(ScriptCompileTest, ReadsStopAtTheEndOfTheText)
{
    const char8_t *sources[] = {
        u8"脚本开始 f();\n如果 x",        // condition without "("
        u8"脚本开始 f();\n当 (x",         // condition never closed
        u8"脚本开始 f();\n从 (i = 0",     // for head without its parts
        u8"脚本开始 f();\n当 (x) y = 1;", // loop without its brace
        u8"脚本开始 f();\n变量 s = \"x;", // quote never closed
    };
    for (const char8_t *source : sources) {
        ScriptCompiler compiler;
        std::string text = G(source);
        SCOPED_TRACE(text);
        CompileResult result = compiler.CompileScript(text);
        EXPECT_TRUE(result.bOk);
        // rfind from position 0 can match only at the start, so this pins the header and leaves
        // the rest of the output open.
        EXPECT_EQ(result.strText.rfind(Raw(u8"脚本开始 f();"), 0), 0u);
    }
}

TEST(ScriptReadingTest, LimitsAndTheirMessages)
{
    std::string error;
    std::string name32(32, 'n');
    EXPECT_TRUE(ReadName(name32 + "(", 0, error).bOk);
    ScriptRead tooLong = ReadName(" " + name32 + "x(", 0, error);
    EXPECT_FALSE(tooLong.bOk);
    EXPECT_EQ(error, G(u8"函数名超长:") + name32 + "x(");

    std::string prefix256(256, 'p');
    EXPECT_EQ(ReadPrefix(prefix256 + " = 1;", 0, error).strText, prefix256);
    EXPECT_FALSE(ReadPrefix(prefix256 + "p=1;", 0, error).bOk);
    EXPECT_EQ(error, G(u8"前缀超长:") + prefix256 + "p=1;");

    // The limit of 1024 applies to the text between the parentheses; the accepted input is 1026
    // bytes long.
    std::string condition1024 = "(" + std::string(1024, 'c') + ")";
    EXPECT_EQ(ReadCondition(condition1024, 0, error).strText.size(), 1024u);
    EXPECT_FALSE(ReadCondition("(" + std::string(1025, 'c') + ")", 0, error).bOk);
    EXPECT_EQ(error.rfind(G(u8"条件超长:"), 0), 0u);

    EXPECT_TRUE(ReadSuffix(std::string(1024, 's') + ";", 0, error).bOk);
    EXPECT_FALSE(ReadSuffix(std::string(1025, 's') + ";", 0, error).bOk);
    EXPECT_EQ(error.rfind(G(u8"后缀超长:"), 0), 0u);

    ScriptRead word = ReadKeyword(std::string(16, 'w') + " x", 0);
    EXPECT_EQ(word.strText, std::string(16, 'w'));
    EXPECT_EQ(word.nEnd, 17u);
    // An overlong word is no error: the text comes back empty and nEnd stays at the start offset,
    // before the two blanks, so a caller can read the same place again as an expression.
    ScriptRead longWord = ReadKeyword("  " + std::string(17, 'w') + " x", 0);
    EXPECT_EQ(longWord.strText, "");
    EXPECT_EQ(longWord.nEnd, 0u);
    EXPECT_EQ(ReadKeyword("  };", 0).nEnd, 3u);  // a brace takes no ";" with it
}

TEST(ScriptReadingTest, ArgumentCountsAndAssignments)
{
    // Commas inside quotes or a nested call do not separate arguments, and a trailing comma adds
    // none: "a," counts 1 and "f(1, 2), 3" counts 2.
    struct Row {
        const char *list;
        size_t nCount;
    } counts[] = {{"", 0}, {" ", 0}, {"x", 1}, {"a, b", 2}, {"a,", 1}, {"f(1, 2), 3", 2}, {"\"a,b\"", 1}, {"()", 0}};
    for (const Row &row : counts) {
        SCOPED_TRACE(row.list);
        EXPECT_EQ(CountArguments(row.list), row.nCount);
    }
    EXPECT_TRUE(HasAssignment("a = b;"));
    EXPECT_FALSE(HasAssignment("a == b;"));
    EXPECT_FALSE(HasAssignment("a >= b;"));
    EXPECT_FALSE(HasAssignment("a <= b;"));
    EXPECT_FALSE(HasAssignment("a != b;"));
    EXPECT_FALSE(HasAssignment("f(\"=\");"));
    EXPECT_FALSE(HasAssignment("f(); a = 1;"));
}

TEST(ScriptReadingTest, CommentsAndBlocks)
{
    // The line break goes away with the comment, which is why b follows directly after the first
    // statement.
    EXPECT_EQ(StripComments("a; // note\nb; \"x//y\";\nc;"), "a; b; \"xc;");
    EXPECT_EQ(StripComments("a; // to the end"), "a; ");

    std::string text = G(u8"前言 脚本结束; 脚本开始 a(); 脚本结束 ; 尾 脚本开始 b(); 脚本结束");
    size_t nOffset = 0;
    std::string block;
    // nOffset is moved past the block found, so the next call goes on from there and meets the
    // unfinished one.
    ASSERT_TRUE(ExtractBlock(text, nOffset, block));
    EXPECT_EQ(block, G(u8"脚本开始 a(); 脚本结束 ;"));
    EXPECT_FALSE(ExtractBlock(text, nOffset, block));  // the last block has no ";" after its end
}

}  // namespace
}  // namespace engine
