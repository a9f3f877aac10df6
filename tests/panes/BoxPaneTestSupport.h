#pragma once

#include "panes/BoxDialogHost.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable QStrings in the failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A frame for the box dialogs over a real box list in a temporary data
// folder ("data", the data root), recording what the dialogs ask of it.
class FakeBoxDialogHost : public BoxDialogHost
{
public:
    FakeBoxDialogHost()
    {
        VopaSet::useFile(dir.filePath(QStringLiteral("registry.ini")));
        __WriteProfileString(QStringLiteral("Option"), QStringLiteral("NewTray"), Root());
        QDir().mkpath(Root());
    }

    QString Root() const { return dir.filePath(QStringLiteral("data")); }
    QString PathOf(const QString &name) const { return Root() + QLatin1Char('/') + name; }
    // A box over a folder of the data root (made, with one paper).
    int AddBox(const QString &name, const QString &folder, int id, int type = CTopic::Ordinary)
    {
        QDir().mkpath(PathOf(folder));
        TestFiles::writeFile(PathOf(folder) + QStringLiteral("/paper.txt"), name.toUtf8());
        CTopic topic;
        topic.SetName(name);
        topic.SetPath(PathOf(folder));
        topic.SetID(id);
        topic.SetType(type);
        const int index = boxes.AddTopic(topic);
        boxes.SaveTopics();
        return index;
    }

    CFolderSet &DialogBoxes() override { return boxes; }
    QString ChooseFolder(QWidget *, const QString &title, const QString &) override
    {
        chooserTitles.append(title);
        return chosenFolder;
    }
    void LetGoOfFolder() override { ++letGo; }
    void SelectBox(int index) override { selected.append(index); }
    void RedrawBoxTabs() override { ++tabRedraws; }
    FileOps::Options FileOptions() override
    {
        FileOps::Options options;
        options.confirm = [this](const FileOps::Confirmation &) { return fileAnswer; };
        return options;
    }

    QTemporaryDir dir;
    CFolderSet boxes;
    QString chosenFolder;
    QStringList chooserTitles;
    int letGo = 0;
    QList<int> selected;
    int tabRedraws = 0;
    FileOps::Answer fileAnswer = FileOps::Answer::No;
};
