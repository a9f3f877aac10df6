#pragma once

#include <QImage>
#include <QString>

// An image compiled into the program as a resource (":/..."). A missing,
// empty or undecodable resource throws its reason as a QString: "Not Find
// Resource.", "Resource Size 0." or "Can Not Make Bitmap From Stream.".
// The image owns its pixels, so nothing else must stay alive for it.
QImage LoadPngResource(const QString &resource);
