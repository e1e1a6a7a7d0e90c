#pragma once
// The skin manager the application owns; this game changes nothing of it.
#include "shell/CSkinManager.h"

class CMainSkinManager : public CSkinManager {
public:
    using CSkinManager::CSkinManager;
    ~CMainSkinManager() override = default;
};
