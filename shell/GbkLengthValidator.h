#pragma once
// Limits a line edit to a number of GBK bytes, as the system's edit limit
// counts them (a Chinese character takes two); a character GBK cannot hold
// counts as the one byte it becomes.
#include <QValidator>

class GbkLengthValidator : public QValidator {
public:
    GbkLengthValidator(size_t nMaxBytes, QObject *pParent) : QValidator(pParent), m_nMaxBytes(nMaxBytes) {}

    State validate(QString &input, int &pos) const override;

private:
    size_t m_nMaxBytes;
};
