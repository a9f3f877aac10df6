#pragma once

// Whether a painted text reads on its ground, measured on the pixels a
// widget painted, under the palettes of the desktops our users run.

#include "common/TextContrast.h"
#include "common/WinTypes.h"

#include <QApplication>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPalette>
#include <QRect>

// A desktop's colours as Qt takes them from its theme.
struct ThemePalette
{
    const char *name;
    QPalette palette;
};

namespace RenderedContrastDetail {

inline QPalette paletteOf(const char *window, const char *windowText, const char *button, const char *buttonText,
                          const char *light, const char *dark, const char *base, const char *text)
{
    QPalette colours;
    const auto set = [&](QPalette::ColorRole role, const char *name) { colours.setColor(role, QColor(name)); };
    set(QPalette::Window, window);
    set(QPalette::WindowText, windowText);
    set(QPalette::Button, button);
    set(QPalette::ButtonText, buttonText);
    set(QPalette::Light, light);
    set(QPalette::Dark, dark);
    set(QPalette::Base, base);
    set(QPalette::Text, text);
    return colours;
}

inline COLORREF colorRef(QRgb rgb)
{
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

} // namespace RenderedContrastDetail

// The light theme, GNOME's dark style through Qt's GTK 3 theme (Adwaita
// dark), and qt6ct's dark scheme "darker".
inline QList<ThemePalette> DesktopPalettes()
{
    using RenderedContrastDetail::paletteOf;
    return {
        {"light", paletteOf("#efefef", "#000000", "#efefef", "#000000", "#ffffff", "#9f9f9f", "#ffffff", "#000000")},
        {"GNOME dark", paletteOf("#323232", "#f0f0f0", "#323232", "#f0f0f0", "#4b4b4b", "#212121", "#242424", "#f0f0f0")},
        {"qt6ct darker",
         paletteOf("#222020", "#ffffff", "#424245", "#ffffff", "#979797", "#302f2e", "#3d3d3d", "#ffffff")},
    };
}

// The application's palette while it stands, as a desktop's theme sets it
// before a program makes its windows.
class ThemeInUse
{
public:
    explicit ThemeInUse(const QPalette &colours) : m_saved(QApplication::palette()) { QApplication::setPalette(colours); }
    ~ThemeInUse() { QApplication::setPalette(m_saved); }
    ThemeInUse(const ThemeInUse &) = delete;
    ThemeInUse &operator=(const ThemeInUse &) = delete;

private:
    QPalette m_saved;
};

inline bool IsDarkPalette(const QPalette &colours)
{
    return colours.color(QPalette::ButtonText).lightness() > colours.color(QPalette::Button).lightness();
}

// A text as painted in a region: its ground is the region's commonest
// colour, its own colour the pixel that stands out most from that (the core
// of a stroke, where anti-aliasing leaves the pen's colour whole).
struct PaintedText
{
    QColor ground;
    QColor text;
    double ratio = 1.0;
    int pixels = 0; // how many pixels differ from the ground
};

inline PaintedText MeasurePaintedText(const QImage &picture, const QRect &region)
{
    using RenderedContrastDetail::colorRef;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRect area = region & image.rect();
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    PaintedText measured;
    measured.ground = QColor(ground);
    measured.text = measured.ground;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.key() == ground)
            continue;
        measured.pixels += it.value();
        const double ratio = ContrastRatio(colorRef(it.key()), colorRef(ground));
        if (ratio > measured.ratio) {
            measured.ratio = ratio;
            measured.text = QColor(it.key());
        }
    }
    return measured;
}
