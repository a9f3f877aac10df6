#pragma once

#include "tests/app/PaperRoadFixture.h"
#include "tests/support/TestMount.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"

#include <QByteArray>

#include <memory>

// A main frame whose home disk is a small one of the test's own: the boxes,
// the backup folder (under the data home) and the settings file lie on it,
// and the test fills it to its last block as a home disk fills up. Skipped,
// saying why, where no such disk can be mounted (not root).
class FullDiskFixture : public PaperRoadFixture
{
protected:
    void SetUp() override
    {
        QString why;
        disk = TestMount::smallDisk(&why);
        if (!disk)
            GTEST_SKIP() << why.toStdString();
        oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(disk->path() + QStringLiteral("/data")));
        settingsFile = disk->path() + QStringLiteral("/registry.ini");
        VopaSet::useFile(settingsFile);
        PaperRoadFixture::SetUp();
    }

    void TearDown() override
    {
        if (!disk)
            return;
        disk->makeRoom();
        PaperRoadFixture::TearDown();
        VopaSet::useFile(VopaSet::defaultPath(ProgramFolder()));
        qputenv("XDG_DATA_HOME", oldDataHome);
        disk.reset();
    }

    QString dataRoot() const override { return disk->path(); }

    // The disk full, to its last block.
    void fill() { ASSERT_TRUE(disk->fill()); }

    // What the window says of the settings the full disk refused.
    QString refusal(int id) const
    {
        return LoadString(id).arg(settingsFile, "\n" + LoadString(IDS_CAUSE_NO_SPACE));
    }

    std::unique_ptr<TestMount> disk;
    QString settingsFile;
    QByteArray oldDataHome;
};
