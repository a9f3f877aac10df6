#include "store/codec/StrayBytes.h"

#include <algorithm>

bool StrayBytes::IsMarkAt(QStringView text, qsizetype i)
{
    const char16_t unit = text[i].unicode();
    if (unit < kFirstMark || unit > kFirstMark + 0xff)
        return false;
    return i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode());
}

qsizetype StrayBytes::FindSurrogate(QStringView text, qsizetype from)
{
    constexpr qsizetype kBlock = 64;
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = from; i < size;) {
        if (i + kBlock <= size) {
            unsigned any = 0;
            for (qsizetype k = 0; k < kBlock; ++k)
                any |= unsigned(QChar::isSurrogate(units[i + k]));
            if (!any) {
                i += kBlock;
                continue;
            }
        }
        for (const qsizetype end = std::min(i + kBlock, size); i < end; ++i) {
            if (QChar::isSurrogate(units[i]))
                return i;
        }
    }
    return -1;
}

qsizetype StrayBytes::Find(QStringView text, qsizetype from)
{
    for (qsizetype i = FindSurrogate(text, from); i >= 0; i = FindSurrogate(text, i + 1)) {
        if (IsMarkAt(text, i))
            return i;
    }
    return -1;
}

qsizetype StrayBytes::FindLone(QStringView text, qsizetype from)
{
    for (qsizetype i = FindSurrogate(text, from); i >= 0; i = FindSurrogate(text, i + 1)) {
        const char16_t unit = text[i].unicode();
        const bool lone = QChar::isHighSurrogate(unit)
            ? i + 1 == text.size() || !QChar::isLowSurrogate(text[i + 1].unicode())
            : i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode());
        if (lone)
            return i;
    }
    return -1;
}

QString StrayBytes::LoneAs(QString text, QChar standIn)
{
    for (qsizetype i = FindLone(text); i >= 0; i = FindLone(text, i + 1))
        text[i] = standIn;
    return text;
}

QString StrayBytes::Without(QStringView text)
{
    QString out;
    out.reserve(text.size());
    ForEachRun(text, [&](QStringView run) { out += run; }, [](std::uint8_t) {});
    return out;
}
