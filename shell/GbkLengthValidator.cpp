/*
 * Converts the edited text to GBK and refuses it over the limit.
 */
#include "shell/GbkLengthValidator.h"

#include "platform/GbkText.h"

QValidator::State GbkLengthValidator::validate(QString &input, int &) const
{
    return platform::Utf8ToGbk(input.toStdString()).size() <= m_nMaxBytes ? Acceptable : Invalid;
}
