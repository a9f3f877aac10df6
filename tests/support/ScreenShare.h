#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <string>

// How much of a window a user sees on the screens (monitors that do not
// overlap), for the tests of windows placed from a stored or computed
// position.
namespace ScreenShare {

inline qint64 AreaOn(const QRect &rect, const QList<QRect> &screens)
{
    qint64 area = 0;
    for (const QRect &screen : screens) {
        const QRect common = rect.intersected(screen);
        if (!common.isEmpty())
            area += qint64(common.width()) * common.height();
    }
    return area;
}

// The share of the window's frame on the screens, 0 to 1.
inline double Of(const QRect &frame, const QList<QRect> &screens)
{
    return frame.isEmpty() ? 0 : double(AreaOn(frame, screens)) / (qint64(frame.width()) * frame.height());
}

// Whether the title bar (the frame above the client area; the top row of a
// window without a frame) lies whole on the screens, where the pointer
// takes it.
inline bool TitleBarOn(const QRect &frame, const QRect &client, const QList<QRect> &screens)
{
    const QRect bar(frame.topLeft(), QSize(frame.width(), std::max(1, client.top() - frame.top())));
    return AreaOn(bar, screens) == qint64(bar.width()) * bar.height();
}

inline std::string Text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

} // namespace ScreenShare
