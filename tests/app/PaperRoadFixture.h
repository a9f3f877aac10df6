#pragma once

#include "app/frame/CMainFrame.h"

#include "editors/CEditEx.h"
#include "panes/CTitleChangeDlg.h"
#include "platform/AtomicFile.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "store/CTopic.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// The record of a box for a frame's list.
inline CTopic boxRecord(const QString &name, const QString &path, int type, int id)
{
    CTopic topic;
    topic.SetName(name);
    topic.SetPath(path);
    topic.SetType(type);
    topic.SetID(id);
    return topic;
}

// Takes away the settings a test's frames wrote: boxes, recent papers,
// options.
inline void forgetFrameSettings()
{
    for (const char *section : {"Tray", "Recent", "Option", "Setting", "RecentSel2"})
        VopaSet::instance().removeSection(QString::fromLatin1(section));
}

// A main frame over three boxes in a temporary data folder ("Box" current,
// "Other", and the trash box), with the paper set's clock fixed, and the
// helpers a test of the paper road types and waits with.
class PaperRoadFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        VopaSet::instance().removeSection(QStringLiteral("Tray"));
        VopaSet::instance().removeSection(QStringLiteral("Recent"));
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
        const QDir root(dataRoot());
        box = root.filePath(QStringLiteral("Box"));
        other = root.filePath(QStringLiteral("Other"));
        trash = root.filePath(QStringLiteral("Trash"));
        for (const QString &folder : {box, other, trash})
            QDir().mkpath(folder);
        prepare();
        frame = std::make_unique<CMainFrame>();
        frame->SetClock([this] { return now; });
        addBox(QStringLiteral("Box"), box, 0, 1000);
        addBox(QStringLiteral("Other"), other, 0, 1001);
        addBox(QStringLiteral("ゴミ箱"), trash, 1, 2000);
        frame->SaveTopics();
        ASSERT_TRUE(frame->Create());
        frame->SelectBox(0, 0, 1, 1, 1);
    }

    void TearDown() override
    {
        frame.reset();
        forgetFrameSettings();
    }

    // Files a test wants before the frame reads the box.
    virtual void prepare() {}
    // The folder the boxes are made in.
    virtual QString dataRoot() const { return data.path(); }

    void addBox(const QString &name, const QString &path, int type, int id)
    {
        frame->AddTopic(boxRecord(name, path, type, id));
    }

    static void write(const QString &path, const QByteArray &bytes) { ASSERT_TRUE(AtomicFile::write(path, bytes)); }
    static QByteArray read(const QString &path) { return TestFiles::readFile(path); }

    CEditEx *editor() const { return frame->Editor(); }

    // The window is shown and the user types into the paper, so what the
    // road says meanwhile is a notice.
    void showAndFocus()
    {
        frame->LoadWindow(0, SW_SHOWNORMAL);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        focusEditor();
    }

    void focusEditor()
    {
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        editor()->setFocus();
        ASSERT_TRUE(editor()->hasFocus());
    }

    // With the real messages (the script let go), a message that waits
    // would hang the test: from now on it is closed, and fails the test.
    void failOnWaitingMessages()
    {
        QObject::connect(&waitingCloser, &QTimer::timeout, [] {
            if (QWidget *waiting = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a message waits for the user";
                waiting->close();
            }
        });
        waitingCloser.start(200);
    }

    // The messages standing over the window, as they read.
    QStringList standing() const
    {
        QStringList texts;
        for (const QDialog *message : frame->findChildren<QDialog *>()) {
            const QLabel *text = message->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            if (message->isVisible() && text)
                texts.append(text->text().remove(QChar(0x200B)));
        }
        return texts;
    }

    // The backups in the backup folder, oldest first.
    QStringList backups() const
    {
        const QDir folder(frame->GetBackupFolder());
        QStringList paths;
        for (const QString &name : folder.entryList({QStringLiteral("*.bak")}, QDir::Files, QDir::Name))
            paths.append(folder.filePath(name));
        return paths;
    }

    // Opens a paper of the current box by its file name.
    bool open(const QString &name)
    {
        const int index = frame->FindPaper(name);
        return index >= 0 && frame->OpenPaper(index, TRUE, FALSE);
    }

    // Types at the end of the editor text, as the keyboard would: the
    // keystroke timer is armed.
    void typeAtEnd(const QString &text)
    {
        editor()->SetSel(-1, -1, FALSE);
        editor()->TypeText(text);
    }

    // Replaces the first line (the heading) by typing.
    void retypeHeading(const QString &heading)
    {
        editor()->SetSel(0, editor()->HardLineEnd(0), FALSE);
        editor()->TypeText(heading);
    }

    // The keystroke timer runs out now.
    void expireSaveTimer()
    {
        ASSERT_TRUE(frame->IsTimerRunning(FrameHost::kAutoSaveTimer));
        frame->OnTimer(FrameHost::kAutoSaveTimer);
    }

    // The next dialog that asks for a name is shown, the name typed and
    // accepted.
    void answerName(const QString &name)
    {
        modal.NextDialog([name](QDialog &dialog) {
            dialog.show();
            auto *field = dialog.findChild<QLineEdit *>(QString::number(CTitleChangeDlg::IDC_NAME));
            field->setText(name);
            emit field->textEdited(name);
            dialog.accept();
            return dialog.result();
        });
    }

    // Lets the posted folder changes be read.
    void settle(int ms = 50) { QTest::qWait(ms); }

    QTemporaryDir data;
    QString box, other, trash;
    QDateTime now{QDate(2024, 5, 1), QTime(15, 30, 12)};
    std::unique_ptr<CMainFrame> frame;
    QTimer waitingCloser;
    // The user's answers: no test waits on a modal window (a test that needs
    // the real message windows lets the script go).
    std::optional<Prompt::Script> script{std::in_place};
    Prompt::Script &modal = *script;
};
