/*
 * Loads scripts into a ScriptHost, runs them and checks what they leave behind: locals, open
 * blocks, popups, queued messages and the number of live instances. FakeLink only records what the
 * host sends out, so a test acts as the message queue and hands messages back through
 * HandleMessage. TestHost adds functions that scripts call to copy their state, count rounds or
 * suspend themselves. Ended instances leave the host, so their locals are read from the snapshots.
 * The later tests hold the host to its limits on nesting, steps, text size and instances.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/ScriptHost.h"
#include "engine/script/ScriptWords.h"
#include "platform/GbkText.h"

namespace engine {
namespace {

// Script names, variable names and popup texts are all GBK, so lookups and comparisons need
// converted literals.
std::string G(std::u8string_view text) { return platform::Gbk(text); }

// The host reports through this object after construction too, so it has to outlive the host.
struct FakeLink : ScriptHostLink {
    void ShowPopupText(const std::string &text) override { vecPopups.push_back(text); }
    void QueueHostMessage(uint32_t nCommand, uint32_t nRunId) override { vecMessages.emplace_back(nCommand, nRunId); }
    std::vector<std::string> vecPopups;
    std::vector<std::pair<uint32_t, uint32_t>> vecMessages;
};

// Two functions of its own: 快照 keeps a copy of the calling instance,
// 挂起 suspends it until the test delivers the resume message.
class TestHost : public ScriptHost {
public:
    explicit TestHost(FakeLink &link) : ScriptHost(link) {}

    // The return code steers the interpreter: kScriptContinue goes on with the next statement and
    // kScriptWaiting suspends the caller. kScriptNoSuchFunction only says that the name is not one
    // of these; the host can then still find a script of that name, which is how 加 is reached
    // below.
    uint32_t CallOwnFunction(ScriptRecord *pCaller) override
    {
        if (pCaller->GetCalledName() == G(u8"快照")) {
            // Stored by value, because the instance goes on changing and is gone once it ends.
            vecSnapshots.push_back(*pCaller);
            return kScriptContinue;
        }
        // 计数 keeps only a number, so a long loop can report its rounds without storing a copy of
        // its growing text each time.
        if (pCaller->GetCalledName() == G(u8"计数")) {
            ++nCounted;
            return kScriptContinue;
        }
        if (pCaller->GetCalledName() == G(u8"挂起")) {
            // The run id is what a test later needs to address its resume message.
            vecWaiting.push_back(pCaller->GetRunId());
            return kScriptWaiting;
        }
        return kScriptNoSuchFunction;
    }

    std::vector<ScriptRecord> vecSnapshots;
    std::vector<uint32_t> vecWaiting;
    uint32_t nCounted = 0;
};

class ScriptRunTest : public ::testing::Test {
protected:
    // Runs a body as script "主" and returns the locals it had at its 快照().
    ScriptVariables RunBody(std::u8string_view body)
    {
        std::u8string source = u8"脚本开始 主();\n";
        source += body;
        source += u8"\n快照();\n脚本结束;";
        // Good for one call in a test: the host keeps the first script of a name, so a second body
        // would load as 主 and never run. EXPECT is used because ASSERT cannot return from a
        // function that yields a value.
        EXPECT_EQ(m_host.LoadScripts(G(source)), 1);
        EXPECT_EQ(m_host.StartScript(G(u8"主"), ""), kScriptEnded);
        // A script that failed before 快照() leaves no snapshot, and back() on an empty vector is
        // undefined.
        if (m_host.vecSnapshots.empty())
            return {};
        return m_host.vecSnapshots.back().GetLocals();
    }

    // The marker separates a name that was never bound from one holding a text.
    std::string Local(const ScriptVariables &locals, std::u8string_view name)
    {
        auto it = locals.find(G(name));
        return it == locals.end() ? "<unset>" : it->second.Text();
    }

    // Declared before the host, so it is constructed first and destroyed last.
    FakeLink m_link;
    TestHost m_host{m_link};
};

TEST_F(ScriptRunTest, StatementsLeaveTheirLocals)
{
    // Each 或者 is tested even after an earlier branch has run, so a and b are both set. A for loop
    // skips its step on the first pass: the body sees i = 0, the step makes it 1, and the
    // condition then ends the loop. 匹配 compares by prefix, so the value 1 lands on 标记 10, and
    // execution then runs on through the labels that follow.
    struct Row {
        const char *name;
        const char8_t *body;
        // Values are compared as text. 变量 keeps the quotes of its value while 传出 drops them, and
        // an operand that names no local, like d, is passed on as its own name.
        std::vector<std::pair<const char8_t *, const char *>> expected;
    } rows[] = {
        {"if false runs else", u8"如果 (1 > 2) { a = 1; } 否则 { a = 2; }", {{u8"a", "2"}}},
        {"if true skips else", u8"如果 (2 > 1) { a = 1; } 否则 { a = 2; }", {{u8"a", "1"}}},
        {"or is tested on its own", u8"如果 (1) { a = 1; } 或者 (1) { b = 1; } 或者 (0) { c = 1; }",
         {{u8"a", "1"}, {u8"b", "1"}, {u8"c", "<unset>"}}},
        {"while", u8"i = 0; s = 0; 当 (i < 4) { s = s + i; i = i + 1; }", {{u8"i", "4"}, {u8"s", "6"}}},
        {"for skips the step before the first pass", u8"从 (i = 0; i < 1; i = i + 1) { t = i; }",
         {{u8"t", "0"}, {u8"i", "1"}}},
        {"for", u8"s = 0; 从 (i = 0; i < 3; i = i + 1) { s = s + i; }", {{u8"s", "3"}}},
        {"break leaves an inner block and the loop", u8"当 (1) { 如果 (1) { 跳出; } a = 1; } b = 2;",
         {{u8"a", "<unset>"}, {u8"b", "2"}}},
        {"break inside for", u8"从 (i = 0; i < 9; i = i + 1) { 如果 (i == 2) { 跳出; } }", {{u8"i", "2"}}},
        {"nested loops", u8"n = 0; 从 (i = 0; i < 3; i = i + 1) { j = 0; 当 (j < 2) { j = j + 1; n = n + 1; } } m = 1;",
         {{u8"n", "6"}, {u8"m", "1"}}},
        {"a skipped block holding a loop", u8"如果 (0) { 当 (1) { a = 1; } b = 1; } c = 1;",
         {{u8"a", "<unset>"}, {u8"b", "<unset>"}, {u8"c", "1"}}},
        {"break past an inner loop and block", u8"当 (1) { 如果 (1) { 跳出; } 当 (0) { a = 1; } { b = 1; } } c = 1;",
         {{u8"b", "<unset>"}, {u8"c", "1"}}},
        {"jump to a label not yet run goes on", u8"跳转 后面; a = 1; 标记 后面; b = 1;", {{u8"a", "1"}, {u8"b", "1"}}},
        // Labels are locals too: once 标记 3 has run, an operand 3 would read its position.
        {"match lands after its label and runs on",
         u8"v = 2; 匹配 v; 标记 1; a = 11; 标记 2; b = 22; 标记 3; c = 33; 匹配完毕; d = 44;",
         {{u8"a", "<unset>"}, {u8"b", "22"}, {u8"c", "33"}, {u8"d", "44"}}},
        {"match by prefix", u8"v = 1; 匹配 v; 标记 10; a = 1; 匹配完毕;", {{u8"a", "1"}}},
        {"match without a case goes to its end", u8"v = 7; 匹配 v; 标记 1; a = 1; 匹配完毕; d = 4;",
         {{u8"a", "<unset>"}, {u8"d", "4"}}},
        {"push keeps a quoted space", u8"c = 5; 传出 \"a b\", c, d; 传入 p, q, r;",
         {{u8"p", "a b"}, {u8"q", "5"}, {u8"r", "d"}}},
        {"integer operands", u8"整数; x = 1.5 + 2;", {{u8"x", "3"}}},
        {"floating operands", u8"小数; x = 1.5 + 2;", {{u8"x", "3.500000"}}},
        {"text operands", u8"字符; x = 1.5 + 2;", {{u8"x", "1.52"}}},
        {"> compares as integers", u8"a = 1.5 > 1.2; b = 1.5 < 1.2; c = 1.5 >= 1.2; d = 1.2 <= 1.5;",
         {{u8"a", "FALSE"}, {u8"b", "FALSE"}, {u8"c", "TRUE"}, {u8"d", "TRUE"}}},
        {"remainder and division by zero", u8"a = 7 % 0; b = 7 / 0; 传出 -2147483648, -1; 运算 /; 传入 c; d = 7 % 3;",
         {{u8"a", "0"}, {u8"b", "0"}, {u8"c", "-2147483648"}, {u8"d", "1"}}},
        {"bitwise results are unsigned", u8"a = 6 & 3; b = 4 | 1;", {{u8"a", "2"}, {u8"b", "5"}}},
        {"variable keeps its text", u8"变量 s = \"a, b\" ;", {{u8"s", "\"a, b\""}}},
        {"indirect call name", u8"f = 快照; 函数 @f; x = 1;", {{u8"x", "1"}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FakeLink link;
        // Each row needs a host of its own: all rows load a script called 主, and a shared host
        // would keep running the first one.
        TestHost host(link);
        std::u8string source = u8"脚本开始 主();\n";
        source += row.body;
        source += u8"\n快照();\n脚本结束;";
        ASSERT_EQ(host.LoadScripts(G(source)), 1);
        EXPECT_EQ(host.StartScript(G(u8"主"), ""), kScriptEnded);
        EXPECT_TRUE(link.vecPopups.empty());
        ASSERT_FALSE(host.vecSnapshots.empty());
        const ScriptRecord &snapshot = host.vecSnapshots.back();
        // 快照() stands outside the body's blocks, so a break, jump or skipped block that left an
        // entry open would show here.
        EXPECT_EQ(snapshot.GetBlockCount(), 0u);
        for (const auto &[name, value] : row.expected)
            EXPECT_EQ(Local(snapshot.GetLocals(), name), value) << reinterpret_cast<const char *>(name);
    }
}

TEST_F(ScriptRunTest, LoopsAndJumpsLeaveNoBlockOpen)
{
    std::u8string body;
    // Thirteen is one more than may be open at once, so the run would fail if each skipped loop
    // left its block behind.
    for (int i = 0; i < 13; ++i)
        body += u8"当 (0) { a = 1; }\n";
    // 顶 has already run when the jump is reached, so the jump goes back. It leaves the open 如果
    // block twice, at n = 1 and n = 2, and n = 3 ends the repetition.
    body += u8"n = 0; 标记 顶; n = n + 1; 如果 (n < 3) { 跳转 顶; }";
    ScriptVariables locals = RunBody(body);
    EXPECT_EQ(Local(locals, u8"n"), "3");
    EXPECT_EQ(Local(locals, u8"a"), "<unset>");
    EXPECT_EQ(m_host.vecSnapshots.back().GetBlockCount(), 0u);
}

TEST_F(ScriptRunTest, FailuresShowTheirTextAndEndTheInstance)
{
    struct Row {
        const char *name;
        const char8_t *body;
        const char8_t *popup;
    } rows[] = {
        {"thirteenth open block", u8"{ { { { { { { { { { { { { } } } } } } } } } } } } }", u8"段落嵌套过多!"},
        {"unmatched right brace", u8"}", u8"右括号匹配错误!少了一个左括号,大哥!"},
        {"else without a condition", u8"否则 { a = 1; }", u8"Else语法错误，缺乏前置条件\r\n       {;\r\n"},
        {"match without its end", u8"v = 1; 匹配 v; 标记 1;", u8"匹配错误，没有正确的结束语."},
        {"too few operands", u8"传出 1; 运算 +;", u8"运算传入参数不能小于2,+;"},
        {"unknown operator", u8"传出 1, 2; 运算 ^;", u8"无法匹配的运算操作符^!"},
        {"bind without a value", u8"传出 1; 传入 a, b;", u8"主:GetParamValue错误,传入参数不足!"},
        {"empty parameter name", u8"传出 1, 2; 传入 ,b;", u8"传入：接受参数名不能为空!"},
        {"interpreter too new", u8"解释器 1.5;", u8"脚本版本号过高,请换用更高级的脚本解释器!"},
        {"global defined twice", u8"全局变量 g = 1; 全局变量 g = 2;", u8"脚本主全局变量g重复定义!"},
        {"unknown function", u8"无名(1);",
         u8"<color=255>脚本<rgb=0,0,255;>主<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>无名"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FakeLink link;
        TestHost host(link);
        std::u8string source = u8"脚本开始 主();\n";
        source += row.body;
        source += u8"\n脚本结束;";
        // The bodies load without complaint; their errors appear only when the statement is run.
        ASSERT_EQ(host.LoadScripts(G(source)), 1);
        EXPECT_EQ(host.StartScript(G(u8"主"), ""), kScriptFailed);
        ASSERT_FALSE(link.vecPopups.empty());
        // Only the beginning of the first popup is compared, so a row may give just the stable
        // start of its message.
        EXPECT_EQ(link.vecPopups.front().substr(0, G(row.popup).size()), G(row.popup));
        EXPECT_EQ(host.GetRunningScriptCount(), 0u);
    }
}

TEST_F(ScriptRunTest, LoadingCountsBlocksAndKeepsTheFirstOfAName)
{
    EXPECT_EQ(m_host.LoadScripts(G(u8"no block here")), 0);
    EXPECT_EQ(m_host.LoadScripts(G(u8"脚本开始 a(); 脚本结束")), 0);
    // The return value counts the blocks read, duplicates included, while the host stores one
    // script for each name: 2 read, 1 kept.
    EXPECT_EQ(m_host.LoadScripts(G(u8"脚本开始 a(); x = 1; 快照(); 脚本结束;\n"
                                   u8"脚本开始 a(); x = 2; 快照(); 脚本结束;")),
              2);
    EXPECT_EQ(m_host.GetLoadedScriptCount(), 1u);
    m_host.StartScript(G(u8"a"), "");
    EXPECT_EQ(Local(m_host.vecSnapshots.back().GetLocals(), u8"x"), "1");

    // A bad header fails the load; blocks before it stay.
    EXPECT_EQ(m_host.LoadScripts(G(u8"脚本开始 b(); 脚本结束; 脚本开始 c; f(); 脚本结束;")), -1);
    EXPECT_NE(m_host.FindLoadedScript(G(u8"b")), nullptr);
    EXPECT_EQ(m_host.FindLoadedScript(G(u8"c")), nullptr);

    std::string name33(33, 'n');
    EXPECT_EQ(m_host.LoadScripts(G(u8"脚本开始 ") + name33 + G(u8"(); 脚本结束;")), -1);
    // The message quotes the compiled text from the name onwards, not the source: the end line has
    // moved to a line of its own with CRLF.
    EXPECT_EQ(m_link.vecPopups.back(), G(u8"函数名超长:") + name33 + G(u8"();\r\n脚本结束;\r\n"));
    std::string name32(32, 'n');
    EXPECT_EQ(m_host.LoadScripts(G(u8"脚本开始 ") + name32 + G(u8"(); 脚本结束;")), 1);

    // An expression over the work areas fails the load with its message.
    std::string sum = "1";
    // 41 terms and 40 operators make 81 tokens, too many for one expression.
    for (int i = 0; i < 40; ++i)
        sum += "+1";
    EXPECT_EQ(m_host.LoadScripts(G(u8"脚本开始 d(); x = ") + sum + G(u8"; 脚本结束;")), -1);
    EXPECT_EQ(m_link.vecPopups.back().rfind(G(u8"运算式过于复杂:"), 0), 0u);
}

TEST_F(ScriptRunTest, CallsReturnValuesToTheCaller)
{
    // Values pushed by the callee become the input of the caller's next 传入. The arguments are
    // bound by position to a and b.
    ASSERT_EQ(m_host.LoadScripts(G(u8"脚本开始 加(a, b); c = a + b; 传出 c, \"x,y\"; 返回; 脚本结束;\n"
                                   u8"脚本开始 主(p); 加(p, 2); 传入 r, s, t; 快照(); 脚本结束;")),
              2);
    // The blanks around the start argument are dropped before it is bound to p, and 40 + 2 gives
    // the 42 in r.
    EXPECT_EQ(m_host.StartScript(G(u8"主"), " 40 "), kScriptEnded);
    ScriptVariables locals = m_host.vecSnapshots.back().GetLocals();
    EXPECT_EQ(Local(locals, u8"p"), "40");
    EXPECT_EQ(Local(locals, u8"r"), "42");
    // Values travel joined by commas, so a returned "x,y" arrives as two.
    EXPECT_EQ(Local(locals, u8"s"), "x");
    EXPECT_EQ(Local(locals, u8"t"), "y");
    EXPECT_EQ(m_host.GetRunningScriptCount(), 0u);
}

TEST_F(ScriptRunTest, ACallerWaitsForAWaitingCallee)
{
    ASSERT_EQ(m_host.LoadScripts(G(u8"脚本开始 慢(); 挂起(); 传出 9; 脚本结束;\n"
                                   u8"脚本开始 主(); x = 慢(); 快照(); 脚本结束;")),
              2);
    EXPECT_EQ(m_host.StartScript(G(u8"主"), ""), kScriptWaiting);
    // Both instances stay alive: 慢 is suspended in 挂起() and 主 is held until 慢 ends.
    EXPECT_EQ(m_host.GetRunningScriptCount(), 2u);
    EXPECT_TRUE(m_host.vecSnapshots.empty());
    ASSERT_EQ(m_host.vecWaiting.size(), 1u);
    uint32_t nCallee = m_host.vecWaiting[0];

    // The caller is not resumed by a message: it waits for the callee's end.
    EXPECT_EQ(m_host.HandleMessage(ScriptHost::kMessageResume, nCallee - 1), 0);
    EXPECT_TRUE(m_host.vecSnapshots.empty());

    // Resuming the callee runs it to its end, and within the same call the caller takes over the 9
    // and finishes too.
    EXPECT_EQ(m_host.HandleMessage(ScriptHost::kMessageResume, nCallee), 0);
    ASSERT_EQ(m_host.vecSnapshots.size(), 1u);
    EXPECT_EQ(Local(m_host.vecSnapshots[0].GetLocals(), u8"x"), "9");
    EXPECT_EQ(m_host.GetRunningScriptCount(), 0u);

    // A message for an instance that has ended finds nothing.
    EXPECT_EQ(m_host.HandleMessage(ScriptHost::kMessageResume, nCallee), 0);
    EXPECT_EQ(m_host.vecSnapshots.size(), 1u);
    // A result of 1 means the command is unknown; 0 came back above even though the instance was
    // gone.
    EXPECT_EQ(m_host.HandleMessage(88, nCallee), 1);
}

TEST_F(ScriptRunTest, AParallelCallStartsFromTheMessageQueue)
{
    ASSERT_EQ(m_host.LoadScripts(G(u8"脚本开始 子(v); w = v; 快照(); 脚本结束;\n"
                                   u8"脚本开始 主(); 并行; 子(5); a = 1; 快照(); 脚本结束;")),
              2);
    // 主 ends without waiting for 子, which by now exists but has not run a statement.
    EXPECT_EQ(m_host.StartScript(G(u8"主"), ""), kScriptEnded);
    ASSERT_EQ(m_host.vecSnapshots.size(), 1u);
    EXPECT_EQ(Local(m_host.vecSnapshots[0].GetLocals(), u8"a"), "1");
    ASSERT_EQ(m_link.vecMessages.size(), 1u);
    EXPECT_EQ(m_link.vecMessages[0].first, ScriptHost::kMessageStartParallel);
    // The one instance left is 子, waiting for its start message.
    EXPECT_EQ(m_host.GetRunningScriptCount(), 1u);

    m_host.HandleMessage(m_link.vecMessages[0].first, m_link.vecMessages[0].second);
    ASSERT_EQ(m_host.vecSnapshots.size(), 2u);
    EXPECT_EQ(Local(m_host.vecSnapshots[1].GetLocals(), u8"w"), "5");
    // A parallel instance has no parent, so nobody waits for its end or receives its values.
    EXPECT_EQ(m_host.vecSnapshots[1].GetParentId(), 0u);
    EXPECT_EQ(m_host.GetRunningScriptCount(), 0u);
}

// Each level waits for the one below it, so a failure at the deepest level has to end the whole
// chain; one missed level would stay in the running count.
TEST_F(ScriptRunTest, RecursionStopsAtTheNestingCap)
{
    ASSERT_EQ(m_host.LoadScripts(G(u8"脚本开始 递归(); 递归(); 脚本结束;")), 1);
    EXPECT_EQ(m_host.StartScript(G(u8"递归"), ""), kScriptFailed);
    ASSERT_FALSE(m_link.vecPopups.empty());
    EXPECT_EQ(m_link.vecPopups.front(),
              G(u8"<color=255>脚本<rgb=0,0,255;>递归<rgb=255,255,255>调用嵌套过深!"));
    EXPECT_EQ(m_host.GetRunningScriptCount(), 0u);
}

TEST_F(ScriptRunTest, ALoopWithoutAWaitStopsAtTheStepLimit)
{
    m_host.SetStepLimit(5000);
    ASSERT_EQ(m_host.LoadScripts(G(u8"脚本开始 转(); 当 (1) { } 脚本结束;\n"
                                   u8"脚本开始 跳(); 标记 顶; 跳转 顶; 脚本结束;\n"
                                   u8"脚本开始 叫(); 转(); 脚本结束;\n"
                                   u8"脚本开始 数(); n = 0; 当 (n < 500) { n = n + 1; } 快照(); 脚本结束;")),
              4);
    // 转 spins through its loop and 跳 through a backward jump, so both ways of going back have to
    // use up steps.
    for (const char8_t *name : {u8"转", u8"跳"}) {
        SCOPED_TRACE(reinterpret_cast<const char *>(name));
        EXPECT_EQ(m_host.StartScript(G(name), ""), kScriptFailed);
        EXPECT_EQ(m_link.vecPopups.back(),
                  G(u8"<color=255>脚本<rgb=0,0,255;>") + G(name) + G(u8"<rgb=255,255,255>运行过久,已停止!"));
    }
    // The limit holds for the whole run, calls included.
    EXPECT_EQ(m_host.StartScript(G(u8"叫"), ""), kScriptFailed);
    EXPECT_EQ(m_host.GetRunningScriptCount(), 0u);
    // Each run starts with the whole limit: 500 rounds of eight statements fit.
    EXPECT_EQ(m_host.StartScript(G(u8"数"), ""), kScriptEnded);
    // A round is eight statements: push, compare, bind and test for the condition, push, add and
    // bind for the body, then the closing brace. 500 rounds take about 4000 of the 5000 steps, so
    // a second run would fail if it had to live on what the first one left.
    EXPECT_EQ(m_host.StartScript(G(u8"数"), ""), kScriptEnded);
    ASSERT_EQ(m_host.vecSnapshots.size(), 2u);
    EXPECT_EQ(Local(m_host.vecSnapshots[1].GetLocals(), u8"n"), "500");
}

// Doubling a text would reach gigabytes in a few dozen rounds: it stops at
// the cap, here just before a two-byte character the cap would split, and
// the copies count against the run's steps.
TEST_F(ScriptRunTest, TextsStopAtTheCapAndTheirCopiesCostSteps)
{
    ScriptVariables locals = RunBody(u8"t = \"中a\"; i = 0; 当 (i < 24) { t = t + t; i = i + 1; }");
    std::string text = Local(locals, u8"t");
    // One byte below the cap is a whole number of three-byte units 中a; the missing byte would be
    // the first half of another 中.
    ASSERT_EQ(text.size(), ScriptValue::kMaxTextBytes - 1);
    EXPECT_EQ(text.substr(text.size() - 3), G(u8"中a"));
    // The last dozen rounds each copy the whole capped text at least once.
    uint32_t nUsed = ScriptHost::kDefaultStepLimit - m_host.GetStepsLeft();
    EXPECT_GE(nUsed, 12 * ScriptValue::kMaxTextBytes / ScriptHost::kCopiedBytesPerStep);
}

// Appending to a text in a loop copies the whole text every round: counted
// by statements alone the default limit allowed a run of minutes; counted by
// its copies it stops after some hundreds of rounds.
TEST_F(ScriptRunTest, AGrowingTextStopsTheRunEarlyByItsCopies)
{
    std::u8string body = u8"脚本开始 长(); x = \"a\"; 当 (1) { x = x + \"";
    // The piece added in each round is worth exactly one step of copying, so the cost of a round
    // grows by at least one step each time.
    body.append(ScriptHost::kCopiedBytesPerStep, u8'x');
    body += u8"\"; 计数(); } 脚本结束;";
    ASSERT_EQ(m_host.LoadScripts(G(body)), 1);
    EXPECT_EQ(m_host.StartScript(G(u8"长"), ""), kScriptFailed);
    EXPECT_EQ(m_link.vecPopups.back(), G(u8"<color=255>脚本<rgb=0,0,255;>长<rgb=255,255,255>运行过久,已停止!"));
    // Round k copies x (k steps' worth) at least once: k * k / 2 <= the limit.
    EXPECT_GT(m_host.nCounted, 100u);
    // 1500 rounds would cost at least 1500 * 1500 / 2 = 1,125,000 steps. Both bounds depend on
    // kDefaultStepLimit, so a change to it may call for new ones.
    EXPECT_LT(m_host.nCounted, 1500u);
}

TEST_F(ScriptRunTest, ScriptsThatStartTwoOfThemselvesStopAtTheInstanceCap)
{
    // Every instance starts two more and ends, so each delivered message raises the number of
    // waiting instances by one until the cap is met.
    ASSERT_EQ(m_host.LoadScripts(G(u8"脚本开始 扇(); 并行; 并行; 扇(); 扇(); 脚本结束;")), 1);
    EXPECT_EQ(m_host.StartScript(G(u8"扇"), ""), kScriptEnded);
    size_t nMost = 0;
    // HandleMessage appends to this vector while the loop runs, so it goes by index and reads the
    // size anew each time; an iterator could become invalid. The factor bounds the loop, as the
    // queue may keep refilling.
    for (size_t i = 0; i < m_link.vecMessages.size() && i < 4 * ScriptHost::kMaxRunningScripts; ++i) {
        m_host.HandleMessage(m_link.vecMessages[i].first, m_link.vecMessages[i].second);
        nMost = std::max<size_t>(nMost, m_host.GetRunningScriptCount());
    }
    // Counted between messages: the instance that met the cap has ended again.
    EXPECT_LE(nMost, ScriptHost::kMaxRunningScripts);
    EXPECT_GE(nMost, ScriptHost::kMaxRunningScripts - 1);
    ASSERT_FALSE(m_link.vecPopups.empty());
    EXPECT_EQ(m_link.vecPopups.front(), G(u8"<color=255>脚本<rgb=0,0,255;>扇<rgb=255,255,255>运行实例过多!"));
}

TEST_F(ScriptRunTest, StartAndCallFailureTexts)
{
    EXPECT_EQ(m_host.StartScript(G(u8"无此"), ""), kScriptFailed);
    EXPECT_EQ(m_link.vecPopups.back(), G(u8"<break;break;>   脚本运行错误,无此不存在!<break;break>"));

    ASSERT_EQ(m_host.LoadScripts(G(u8"脚本开始 主(); 某函数(); 脚本结束;")), 1);
    // A copy is stepped by hand up to its call, which sets the called name without a running host.
    // Each code can then be tried on the same caller.
    ScriptRecord caller = *m_host.FindLoadedScript(G(u8"主"));
    caller.Step();  // header
    caller.Step();  // 函数 某函数
    ASSERT_EQ(caller.GetCalledName(), G(u8"某函数"));
    // Code 1 reports too few parameters, 10 a failed operation, 20 unusable parameters and 30 an
    // interrupted serial call; the text for 30 names the script but not the function.
    struct Row {
        uint32_t nCode;
        const char8_t *text;
    } rows[] = {
        {1, u8"<color=255>脚本<rgb=0,0,255;>主<rgb=255,255,255>调用函数<rgb=0,255,0>某函数<rgb=255,255,255>参数不足!"},
        {10, u8"<color=255>脚本<rgb=0,0,255;>主<rgb=255,255,255>调用函数<rgb=0,255,0>某函数<rgb=255,255,255>失败!"},
        {20, u8"<color=255>脚本<rgb=0,0,255;>主<rgb=255,255,255>调用函数<rgb=0,255,0>某函数<rgb=255,255,255>失败,参数不合法!"},
        {30, u8"<color=255>调用脚本<rgb=0,0,255;>主<rgb=255,255,255>失败,串行调用被打断!"},
        {7, u8""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nCode);
        // The result is kScriptFailed whatever the code, so the codes differ only in the text
        // shown.
        EXPECT_EQ(m_host.ReportCallFailure(&caller, row.nCode), kScriptFailed);
        EXPECT_EQ(m_link.vecPopups.back(), G(row.text));
    }
}

}  // namespace
}  // namespace engine
