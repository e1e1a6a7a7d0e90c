#pragma once
// The words and messages of the script language as GBK bytes, built once from
// the UTF-8 source text. Scripts compare words byte for byte, so these are the
// only spellings that count.

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// Replaces each "%s" of the pattern, in order, by the next argument; bytes of
// the arguments are never read as a pattern.
std::string FormatScriptText(std::string_view pattern, std::initializer_list<std::string_view> args);

struct ScriptWords {
    // statements
    std::string strBegin, strEnd, strReturn, strInterpreter, strVariable, strGlobal;
    std::string strPush, strBind, strOperate, strFunction, strLabel, strJump, strMatch, strMatchEnd;
    std::string strIf, strOr, strElse, strWhile, strFor, strBreak, strParallel;
    std::string strDefaultType, strInteger, strDecimal, strCharacter, strHandle;
    // compiled-only markers and temporaries
    std::string strWhileStart, strForStart, strForBegin, strForIf;
    std::string strTemporaryStem;  // "缓存"; the temporaries are it followed by 0 to 4
    std::string strTemporary0;

    // messages of the reading routines
    std::string msgNameTooLong, msgConditionTooLong, msgPrefixTooLong, msgSuffixTooLong;
    // messages of the compile step
    std::string msgParenMismatch, msgExpressionTooComplex, msgUnclosedCall;
    // messages of the stepper
    std::string msgTooManyBlocks, msgMissingParameter, msgGlobalTwice, msgEmptyParameterName;
    std::string msgUnknownWord, msgEmptyScriptName, msgVersionTooHigh, msgElseWithoutCondition;
    std::string msgUnmatchedRightBrace, msgIfBraces, msgElseBraces, msgWhileBraces, msgBreakFailed;
    std::string msgMatchNothing, msgMatchWithoutEnd, msgTooFewOperands, msgUnknownOperator;
    // messages of the host
    std::string msgScriptMissing, msgUnsupportedFunction, msgCallTooFewArguments, msgCallFailed;
    std::string msgCallBadArgument, msgCallInterrupted, msgNestingTooDeep, msgRunTooLong, msgTooManyRunning;

    // The statement words of the compiled form that stand alone ("并行;").
    bool IsBareWord(std::string_view word) const;
};

const ScriptWords &GetScriptWords();

}  // namespace engine
