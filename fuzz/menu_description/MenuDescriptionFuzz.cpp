// Menu descriptions over arbitrary bytes: the parser must stay inside its
// caps, and what it accepts must build a menu whose levels are all closed.
#include "controls/COwnerDrawMenu.h"
#include "controls/MenuDescription.h"
#include "controls/MenuFlags.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Descriptions of the program are a few hundred bytes.
constexpr size_t kMaxInputBytes = 16 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    if (nSize > kMaxInputBytes)
        return 0;
    const std::string_view text(reinterpret_cast<const char *>(pData), nSize);
    std::vector<MenuTemplateItem> items;
    if (ParseMenuDescription(text, items) != MenuParseResult::Ok)
        return 0;
    if (items.empty() || items.size() > kMaxMenuItems || !(items.back().nOption & MF_END))
        std::abort();
    for (const MenuTemplateItem &item : items) {
        if (item.strText.size() > kMaxMenuTextBytes || item.nId > 0xFFFF)
            std::abort();
    }
    // Building measures texts, which needs the application's fonts.
    static int nArgc = 1;
    static char szName[] = "fuzz";
    static char *argv[] = {szName, nullptr};
    // A fuzzing machine has no display: without one the platform plugin
    // aborts before the first input is read.
    if (qApp == nullptr && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *pApp = qApp ? nullptr : new QGuiApplication(nArgc, argv);
    (void)pApp;
    COwnerDrawMenu menu;
    if (!menu.LoadMenuFromDescription(text))
        std::abort();
    return 0;
}
