#pragma once
// The item flags of the system's menus and menu templates, and the flags of
// popup tracking.
#include <cstdint>

constexpr uint32_t MF_STRING = 0x0000;
constexpr uint32_t MF_ENABLED = 0x0000;
constexpr uint32_t MF_BYCOMMAND = 0x0000;
constexpr uint32_t MF_GRAYED = 0x0001;
constexpr uint32_t MF_DISABLED = 0x0002;
constexpr uint32_t MF_CHECKED = 0x0008;
constexpr uint32_t MF_POPUP = 0x0010;
// In a template only: the last item of its level.
constexpr uint32_t MF_END = 0x0080;
constexpr uint32_t MF_OWNERDRAW = 0x0100;
constexpr uint32_t MFT_RADIOCHECK = 0x0200;
constexpr uint32_t MF_BYPOSITION = 0x0400;
constexpr uint32_t MF_SEPARATOR = 0x0800;

constexpr uint32_t TPM_RIGHTALIGN = 0x0008;
constexpr uint32_t TPM_RETURNCMD = 0x0100;
