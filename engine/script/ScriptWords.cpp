/*
 * Builds the one table of script words and messages and fills the "%s" places of the messages. The
 * table is made at the first GetScriptWords call, its UTF-8 literals turned into GBK by
 * platform::Gbk, and is handed out afterwards by const reference. A message from it serves as the
 * pattern of FormatScriptText, with arguments in the order of its "%s" places. IsBareWord compares
 * against the same table, so a changed spelling here also changes what it accepts.
 */
#include "engine/script/ScriptWords.h"

#include "platform/GbkText.h"

namespace engine {

// One pass over the pattern, with arguments copied straight to the result, so a "%s" inside an
// argument stays text. Pattern "a%sb%s" with the single argument "%s" gives "a%sb": the first
// place takes the argument, the second becomes empty.
std::string FormatScriptText(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    std::string result;
    auto arg = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        // The length check leaves a '%' at the very end as an ordinary byte. Scanning by bytes
        // cannot hit half a character, since the second byte of a GBK pair is 0x40 or higher and
        // '%' is 0x25.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            if (arg != args.end())
                result += *arg++;
            // Skips the 's' even when the arguments have run out, so a surplus place vanishes from
            // the message. Surplus arguments are ignored.
            ++i;
            continue;
        }
        result += pattern[i];
    }
    return result;
}

// Compares the whole word, so "{;" or a word with a space after it does not match.
bool ScriptWords::IsBareWord(std::string_view word) const
{
    return word == strParallel || word == strInteger || word == strDecimal || word == strHandle ||
           word == strCharacter || word == strDefaultType || word == strMatchEnd || word == "{" || word == "}" ||
           word == strBreak;
}

namespace {

// A field added to ScriptWords needs its line here. Without one it stays empty, and an empty word
// listed in IsBareWord would make it accept empty text.
ScriptWords BuildScriptWords()
{
    ScriptWords w;
    w.strBegin = platform::Gbk(u8"脚本开始");
    w.strEnd = platform::Gbk(u8"脚本结束");
    w.strReturn = platform::Gbk(u8"返回");
    w.strInterpreter = platform::Gbk(u8"解释器");
    w.strVariable = platform::Gbk(u8"变量");
    w.strGlobal = platform::Gbk(u8"全局变量");
    w.strPush = platform::Gbk(u8"传出");
    w.strBind = platform::Gbk(u8"传入");
    w.strOperate = platform::Gbk(u8"运算");
    w.strFunction = platform::Gbk(u8"函数");
    w.strLabel = platform::Gbk(u8"标记");
    w.strJump = platform::Gbk(u8"跳转");
    w.strMatch = platform::Gbk(u8"匹配");
    w.strMatchEnd = platform::Gbk(u8"匹配完毕");
    w.strIf = platform::Gbk(u8"如果");
    w.strOr = platform::Gbk(u8"或者");
    w.strElse = platform::Gbk(u8"否则");
    w.strWhile = platform::Gbk(u8"当");
    w.strFor = platform::Gbk(u8"从");
    w.strBreak = platform::Gbk(u8"跳出");
    w.strParallel = platform::Gbk(u8"并行");
    w.strDefaultType = platform::Gbk(u8"默认类型");
    w.strInteger = platform::Gbk(u8"整数");
    w.strDecimal = platform::Gbk(u8"小数");
    w.strCharacter = platform::Gbk(u8"字符");
    w.strHandle = platform::Gbk(u8"句柄");
    // Plain ASCII has the same bytes in GBK, so the markers need no conversion. Their mixed case
    // is part of the spelling.
    w.strWhileStart = "%WhileStart%";
    w.strForStart = "%ForStart%";
    w.strForBegin = "%ForBeGin%";
    w.strForIf = "%ForIF%";
    w.strTemporaryStem = platform::Gbk(u8"缓存");
    // Built from the stem, so it must come after the line that sets the stem.
    w.strTemporary0 = w.strTemporaryStem + "0";

    w.msgNameTooLong = platform::Gbk(u8"函数名超长:%s");
    w.msgConditionTooLong = platform::Gbk(u8"条件超长:%s");
    w.msgPrefixTooLong = platform::Gbk(u8"前缀超长:%s");
    w.msgSuffixTooLong = platform::Gbk(u8"后缀超长:%s");
    w.msgParenMismatch = platform::Gbk(u8"运算格式括号不匹配!");
    w.msgExpressionTooComplex = platform::Gbk(u8"运算式过于复杂:%s");
    w.msgUnclosedCall = platform::Gbk(u8"函数调用缺少右括号:%s");

    w.msgTooManyBlocks = platform::Gbk(u8"段落嵌套过多!");
    w.msgMissingParameter = platform::Gbk(u8"%s:GetParamValue错误,传入参数不足!");
    // The script's name goes in first, the variable's second.
    w.msgGlobalTwice = platform::Gbk(u8"脚本%s全局变量%s重复定义!");
    w.msgEmptyParameterName = platform::Gbk(u8"传入：接受参数名不能为空!");
    w.msgUnknownWord = platform::Gbk(u8"脚本调用了一个无法识别的符号:%s!");
    w.msgEmptyScriptName = platform::Gbk(u8"脚本名为空!");
    w.msgVersionTooHigh = platform::Gbk(u8"脚本版本号过高,请换用更高级的脚本解释器!");
    w.msgElseWithoutCondition = platform::Gbk(u8"Else语法错误，缺乏前置条件%s");
    w.msgUnmatchedRightBrace = platform::Gbk(u8"右括号匹配错误!少了一个左括号,大哥!");
    w.msgIfBraces = platform::Gbk(u8"条件句括号匹配错误!%s");
    w.msgElseBraces = platform::Gbk(u8"条件句Else括号匹配错误!%s");
    w.msgWhileBraces = platform::Gbk(u8"While条件句括号匹配错误!%s");
    w.msgBreakFailed = platform::Gbk(u8"跳出失败!%s");
    w.msgMatchNothing = platform::Gbk(u8"匹配语句不能匹配空.");
    w.msgMatchWithoutEnd = platform::Gbk(u8"匹配错误，没有正确的结束语.");
    w.msgTooFewOperands = platform::Gbk(u8"运算传入参数不能小于2,%s");
    w.msgUnknownOperator = platform::Gbk(u8"无法匹配的运算操作符%s!");

    w.msgScriptMissing = platform::Gbk(u8"<break;break;>   脚本运行错误,%s不存在!<break;break>");
    // The tags in angle brackets pass through FormatScriptText unchanged. The first place is the
    // script, the second the function.
    w.msgUnsupportedFunction =
        platform::Gbk(u8"<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>%s");
    w.msgCallTooFewArguments = platform::Gbk(
        u8"<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>参数不足!");
    w.msgCallFailed = platform::Gbk(
        u8"<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>失败!");
    w.msgCallBadArgument = platform::Gbk(u8"<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s"
                                     u8"<rgb=255,255,255>失败,参数不合法!");
    w.msgCallInterrupted = platform::Gbk(u8"<color=255>调用脚本<rgb=0,0,255;>%s<rgb=255,255,255>失败,串行调用被打断!");
    w.msgNestingTooDeep = platform::Gbk(u8"<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用嵌套过深!");
    w.msgRunTooLong = platform::Gbk(u8"<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>运行过久,已停止!");
    w.msgTooManyRunning = platform::Gbk(u8"<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>运行实例过多!");
    return w;
}

}  // namespace

const ScriptWords &GetScriptWords()
{
    // A local static is built once even when threads race to the first call, and it is ready for
    // static initializers in other files that call this early.
    static const ScriptWords s_words = BuildScriptWords();
    return s_words;
}

}  // namespace engine
