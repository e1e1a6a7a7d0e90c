#pragma once
// A CGameApp whose question box and program starts are recorded instead of
// shown and run.
#include "shell/CGameApp.h"

#include <string>
#include <vector>

class CTestGameApp : public CGameApp {
public:
    bool bAnswerYes = false;
    std::vector<std::string> vecQuestions;
    // "<program> <arg> <arg>..."
    std::vector<std::string> vecStarts;

protected:
    bool AskToStartHall(const std::string &strGbkText) override
    {
        vecQuestions.push_back(strGbkText);
        return bAnswerYes;
    }
    bool StartProgram(const std::string &strProgram, const std::vector<std::string> &args) override
    {
        std::string strEntry = strProgram;
        for (const std::string &arg : args)
            strEntry += " " + arg;
        vecStarts.push_back(strEntry);
        return true;
    }
};
