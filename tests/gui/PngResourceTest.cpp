/*
 * Loads a PNG file as a QImage; each failure, a missing file, an empty one or bytes that are no
 * picture, throws a QString reason instead.
 */
#include "platform/gui/PngResource.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PngResourceTest, AnImageOrTheReasonThereIsNone)
{
    QTemporaryDir dir;
    // Yields the thrown text, or an empty string when loading succeeds.
    const auto reason = [](const QString &path) {
        try {
            LoadPngResource(path);
        } catch (const QString &text) {
            return text;
        }
        return QString();
    };
    EXPECT_EQ(reason(dir.filePath("missing.png")), "Not Find Resource.");
    QFile empty(dir.filePath("empty.png"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(reason(empty.fileName()), "Resource Size 0.");
    QFile junk(dir.filePath("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    EXPECT_EQ(reason(junk.fileName()), "Can Not Make Bitmap From Stream.");

    // A saved 3 by 2 red image must come back with its size and pixels.
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.filePath("good.png")));
    const QImage loaded = LoadPngResource(dir.filePath("good.png"));
    EXPECT_EQ(loaded.size(), QSize(3, 2));
    EXPECT_EQ(loaded.pixel(1, 1), QColor(Qt::red).rgba());
}
