#include "engine/script/ScriptWords.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace engine {

std::string ScriptGbk(std::u8string_view text)
{
    std::string result;
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return result;
    std::string input(reinterpret_cast<const char *>(text.data()), text.size());
    std::vector<char> output(input.size() * 2 + 4);
    char *pIn = input.data();
    size_t nIn = input.size();
    char *pOut = output.data();
    size_t nOut = output.size();
    while (nIn > 0) {
        if (iconv(cd, &pIn, &nIn, &pOut, &nOut) != static_cast<size_t>(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // A character GBK cannot hold becomes '?'; skip its UTF-8 bytes.
        *pOut++ = '?';
        --nOut;
        do {
            ++pIn;
            --nIn;
        } while (nIn > 0 && (static_cast<unsigned char>(*pIn) & 0xC0) == 0x80);
    }
    result.assign(output.data(), pOut);
    iconv_close(cd);
    return result;
}

std::string FormatScriptText(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    std::string result;
    auto arg = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            if (arg != args.end())
                result += *arg++;
            ++i;
            continue;
        }
        result += pattern[i];
    }
    return result;
}

bool ScriptWords::IsBareWord(std::string_view word) const
{
    return word == strParallel || word == strInteger || word == strDecimal || word == strHandle ||
           word == strCharacter || word == strDefaultType || word == strMatchEnd || word == "{" || word == "}" ||
           word == strBreak;
}

namespace {

ScriptWords BuildScriptWords()
{
    ScriptWords w;
    w.strBegin = ScriptGbk(u8"脚本开始");
    w.strEnd = ScriptGbk(u8"脚本结束");
    w.strReturn = ScriptGbk(u8"返回");
    w.strInterpreter = ScriptGbk(u8"解释器");
    w.strVariable = ScriptGbk(u8"变量");
    w.strGlobal = ScriptGbk(u8"全局变量");
    w.strPush = ScriptGbk(u8"传出");
    w.strBind = ScriptGbk(u8"传入");
    w.strOperate = ScriptGbk(u8"运算");
    w.strFunction = ScriptGbk(u8"函数");
    w.strLabel = ScriptGbk(u8"标记");
    w.strJump = ScriptGbk(u8"跳转");
    w.strMatch = ScriptGbk(u8"匹配");
    w.strMatchEnd = ScriptGbk(u8"匹配完毕");
    w.strIf = ScriptGbk(u8"如果");
    w.strOr = ScriptGbk(u8"或者");
    w.strElse = ScriptGbk(u8"否则");
    w.strWhile = ScriptGbk(u8"当");
    w.strFor = ScriptGbk(u8"从");
    w.strBreak = ScriptGbk(u8"跳出");
    w.strParallel = ScriptGbk(u8"并行");
    w.strDefaultType = ScriptGbk(u8"默认类型");
    w.strInteger = ScriptGbk(u8"整数");
    w.strDecimal = ScriptGbk(u8"小数");
    w.strCharacter = ScriptGbk(u8"字符");
    w.strHandle = ScriptGbk(u8"句柄");
    w.strWhileStart = "%WhileStart%";
    w.strForStart = "%ForStart%";
    w.strForBegin = "%ForBeGin%";
    w.strForIf = "%ForIF%";
    w.strTemporaryStem = ScriptGbk(u8"缓存");
    w.strTemporary0 = w.strTemporaryStem + "0";

    w.msgNameTooLong = ScriptGbk(u8"函数名超长:%s");
    w.msgConditionTooLong = ScriptGbk(u8"条件超长:%s");
    w.msgPrefixTooLong = ScriptGbk(u8"前缀超长:%s");
    w.msgSuffixTooLong = ScriptGbk(u8"后缀超长:%s");
    w.msgParenMismatch = ScriptGbk(u8"运算格式括号不匹配!");
    w.msgExpressionTooComplex = ScriptGbk(u8"运算式过于复杂:%s");
    w.msgUnclosedCall = ScriptGbk(u8"函数调用缺少右括号:%s");

    w.msgTooManyBlocks = ScriptGbk(u8"段落嵌套过多!");
    w.msgMissingParameter = ScriptGbk(u8"%s:GetParamValue错误,传入参数不足!");
    w.msgGlobalTwice = ScriptGbk(u8"脚本%s全局变量%s重复定义!");
    w.msgEmptyParameterName = ScriptGbk(u8"传入：接受参数名不能为空!");
    w.msgUnknownWord = ScriptGbk(u8"脚本调用了一个无法识别的符号:%s!");
    w.msgEmptyScriptName = ScriptGbk(u8"脚本名为空!");
    w.msgVersionTooHigh = ScriptGbk(u8"脚本版本号过高,请换用更高级的脚本解释器!");
    w.msgElseWithoutCondition = ScriptGbk(u8"Else语法错误，缺乏前置条件%s");
    w.msgUnmatchedRightBrace = ScriptGbk(u8"右括号匹配错误!少了一个左括号,大哥!");
    w.msgIfBraces = ScriptGbk(u8"条件句括号匹配错误!%s");
    w.msgElseBraces = ScriptGbk(u8"条件句Else括号匹配错误!%s");
    w.msgWhileBraces = ScriptGbk(u8"While条件句括号匹配错误!%s");
    w.msgBreakFailed = ScriptGbk(u8"跳出失败!%s");
    w.msgMatchNothing = ScriptGbk(u8"匹配语句不能匹配空.");
    w.msgMatchWithoutEnd = ScriptGbk(u8"匹配错误，没有正确的结束语.");
    w.msgTooFewOperands = ScriptGbk(u8"运算传入参数不能小于2,%s");
    w.msgUnknownOperator = ScriptGbk(u8"无法匹配的运算操作符%s!");

    w.msgScriptMissing = ScriptGbk(u8"<break;break;>   脚本运行错误,%s不存在!<break;break>");
    w.msgUnsupportedFunction =
        ScriptGbk(u8"<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>%s");
    w.msgCallTooFewArguments = ScriptGbk(
        u8"<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>参数不足!");
    w.msgCallFailed = ScriptGbk(
        u8"<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>失败!");
    w.msgCallBadArgument = ScriptGbk(u8"<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s"
                                     u8"<rgb=255,255,255>失败,参数不合法!");
    w.msgCallInterrupted = ScriptGbk(u8"<color=255>调用脚本<rgb=0,0,255;>%s<rgb=255,255,255>失败,串行调用被打断!");
    w.msgNestingTooDeep = ScriptGbk(u8"<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用嵌套过深!");
    return w;
}

}  // namespace

const ScriptWords &GetScriptWords()
{
    static const ScriptWords s_words = BuildScriptWords();
    return s_words;
}

}  // namespace engine
