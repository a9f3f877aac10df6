#pragma once

#include <QString>
#include <QStringList>

// The link converter's arguments, each a whole element: "/z" (the zone mode
// only, tested first), "/i" (the relative mode only) and the file, the first
// element that is no switch: an HTML page or a list file "Marlisk.ini".
struct MarliskCommandLine
{
    bool zoneOnly = false;
    bool relativeOnly = false;
    QString file;

    bool HasModeSwitch() const { return zoneOnly || relativeOnly; }

    static MarliskCommandLine Parse(const QStringList &arguments);
    // The arguments that start the converter again the same way, with file.
    QStringList Arguments(const QString &withFile) const;
};
