#include "store/FileLinks.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FileLinks, LinkLinesOfAPaper)
{
    // The text yields three results. Indented lines, links in the middle of a line, the paper's
    // own path and exact repeats are dropped, while a path that differs only in case is kept. A
    // lone LF also ends a line.
    const QString text = "heading\r\n\r\nfile:///home/a/one.png\r\n  file:///home/a/indented.png\r\n"
                         "file:///home/a/one.png\r\nfile:///home/a/ONE.png\nfile:///box/paper.txt\r\n"
                         "see file:///home/x inside\r\nfile:///home/a/page<br>";
    EXPECT_EQ(FileLinks::Parse(text, false, "/box/paper.txt"),
              QStringList({"/home/a/one.png", "/home/a/ONE.png", "/home/a/page<br>"}));
    // In an HTML paper the line-break tag is no part of the path.
    EXPECT_EQ(FileLinks::Parse(text, true, "/box/paper.txt").last(), "/home/a/page");
    EXPECT_TRUE(FileLinks::Parse(u"no links", false).isEmpty());

    QString many;
    // 300 link lines are written, but only kMaxLinks are returned.
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("file:///f/%1\r\n").arg(i);
    EXPECT_EQ(FileLinks::Parse(many, false).size(), FileLinks::kMaxLinks);
}

TEST(FileLinks, ALinkLineHoldsOneAbsolutePath)
{
    EXPECT_EQ(FileLinks::LinkLine("/home/a b/c.txt"), "\r\nfile:///home/a b/c.txt\r\n");
    // A break or tab would let one path start a second link line, and a relative or empty path is
    // not absolute; each of these gives an empty result.
    for (const QString &path : {QString("/home/x\r\nfile:///etc/passwd"), QString("/home/x\ny"), QString("/tab\there"),
                                QString("relative/path"), QString()})
        EXPECT_TRUE(FileLinks::LinkLine(path).isEmpty()) << path.toStdString();
    // What a drop writes, the strip lists.
    EXPECT_EQ(FileLinks::Parse("x" + FileLinks::LinkLine("/home/日本語.txt"), false),
              QStringList{"/home/日本語.txt"});

    // 13 is where "</Body>" starts, matched regardless of case. Without HTML the position is the
    // text's length of 27, and with no end tag it is 9, again the end.
    EXPECT_EQ(FileLinks::InsertPosition(u"<html><body>x</Body></html>", true), 13);
    EXPECT_EQ(FileLinks::InsertPosition(u"<html><body>x</Body></html>", false), 27);
    EXPECT_EQ(FileLinks::InsertPosition(u"<p>no end", true), 9);
}

TEST(FileLinks, WhatWouldRunIsTold)
{
    QTemporaryDir dir;
    const auto make = [&](const QString &name, const QByteArray &bytes, bool executable) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeUser);
        return file.fileName();
    };
    // A file counts as runnable by its executable bit, a script or .desktop extension in any case,
    // or a #! start. A folder is never runnable, and a missing file is judged by its name alone.
    const struct
    {
        QString path;
        bool runnable;
    } cases[] = {
        {make("photo.png", "\x89PNG\r\n", false), false},
        {make("notes.txt", "plain", false), false},
        {make("tool", "plain", true), true},
        {make("setup.sh", "echo", false), true},
        {make("launch.desktop", "[Desktop Entry]\nExec=x\n", false), true},
        {make("script", "#!/bin/sh\necho\n", false), true},
        {make("Run.PY", "print()", false), true},
        {dir.path(), false},
        {dir.filePath("missing.exe"), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileLinks::IsRunnable(c.path), c.runnable) << c.path.toStdString();
}
