#pragma once
// A link's address as a page writes it, kept only where a click could
// fetch it: an http or https address, or one relative to the page, which
// the view shows only from an http or https address. Any other link (a
// script, a file, mail, a scheme of the desktop) stays as the anchor's
// plain text.
#include <QString>
#include <QStringView>
#include <optional>

std::optional<QString> ReadPageLink(QStringView value);
