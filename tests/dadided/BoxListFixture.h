/*
 * A test fixture that writes a list of boxes into the shared settings in the layout the tests
 * expect, and gives each box a real folder under a temporary root. SetUp clears the Tray section
 * so each test starts with no boxes, and writeBoxes fills it. TearDown removes that section
 * together with the Setting keys the tests may touch.
 */
#pragma once

#include "platform/VopaSet.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Boxes in the settings as the main program writes them, each with a folder
// of its own in a temporary folder.
class BoxListFixture : public ::testing::Test
{
protected:
    struct Box
    {
        QString name;
        int id;
        int type = 0;
    };

    void SetUp() override { VopaSet::instance().removeSection(QStringLiteral("Tray")); }
    void TearDown() override
    {
        VopaSet &settings = VopaSet::instance();
        settings.removeSection(QStringLiteral("Tray"));
        for (const char *key : {"GetTray", "FixTray", "LastFolderID", "SaveSubFolder", "Popup"})
            settings.removeValue(QStringLiteral("Setting"), QLatin1String(key));
    }

    QString folderOf(const QString &name) const { return m_root.filePath(name); }

    void writeBoxes(const QList<Box> &boxes)
    {
        VopaSet &settings = VopaSet::instance();
        VopaSet::Batch batch(settings);
        settings.writeInt(QStringLiteral("Tray"), QStringLiteral("Count"), int(boxes.size()));
        for (int i = 0; i < boxes.size(); ++i) {
            // Sections are numbered from 1, so boxes[0] goes to Tray\1, and Count holds the total
            // beside them.
            const QString section = QStringLiteral("Tray\\%1").arg(i + 1);
            QDir().mkpath(folderOf(boxes[i].name));
            settings.writeString(section, QStringLiteral("Name"), boxes[i].name);
            settings.writeString(section, QStringLiteral("Path"), folderOf(boxes[i].name));
            settings.writeInt(section, QStringLiteral("ID"), boxes[i].id);
            settings.writeInt(section, QStringLiteral("Type"), boxes[i].type);
            // Each box gets a distinct colour value, 0x123456 for the first box and 0x123457 for
            // the second.
            settings.writeInt(section, QStringLiteral("TrayColor"), 0x123456 + i);
        }
    }

    QTemporaryDir m_root;
};
