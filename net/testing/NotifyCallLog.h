#pragma once
// One ordered list of the calls the notification layers made on the fake
// application, frame, panes and game, each as "who.what(args)".
#include <string>
#include <vector>

struct NotifyCallLog {
    void Add(std::string strCall) { m_calls.push_back(std::move(strCall)); }
    std::vector<std::string> m_calls;
};
