/*
 * Tests the dialog shown when the current box's folder has gone missing. The fixture sends saved
 * settings to a file in a temporary folder and adds one current box, 旅行, whose folder data/旅行 is
 * never created. Each test builds the dialog over that box list with a callback that counts
 * reselections. It swaps in a chooseFolder lambda where a chooser is needed, then calls
 * OnChooseFolder or OnRecreateFolder and checks the box path, the count and result(). The last two
 * tests check the label texts and that a long path wraps above the text that follows it.
 */
#include "panes/CTopicReformDlg.h"

#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A box list whose current box points at a folder that has gone.
class CTopicReformDlgTest : public ::testing::Test
{
protected:
    CTopicReformDlgTest()
    {
        // The store is redirected before anything loads or saves, so the first test can read back
        // with LoadTopics exactly what the dialog saved.
        VopaSet::useFile(dir.filePath(QStringLiteral("registry.ini")));
        CTopic box;
        box.SetName(QStringLiteral("旅行"));
        box.SetPath(lostFolder());
        boxes.SetCurSel(boxes.AddTopic(box));
    }

    QString lostFolder() const { return dir.filePath(QStringLiteral("data/旅行")); }

    QTemporaryDir dir;
    CFolderSet boxes;
    // Counts calls to the callback; 1 means the dialog repaired the box and asked for it to be
    // selected again.
    int reselected = 0;
};

} // namespace

TEST_F(CTopicReformDlgTest, AChosenFolderBecomesTheBoxAndItsName)
{
    CTopicReformDlg dialog(boxes, [this] { ++reselected; });
    dialog.m_strPath = lostFolder();
    const QString moved = dir.filePath(QStringLiteral("elsewhere/Trips"));
    ASSERT_TRUE(QDir().mkpath(moved));
    QString askedTitle;
    // The replacement chooser records the title it was asked with and returns the prepared folder
    // without any user input.
    dialog.chooseFolder = [&](QWidget *, const QString &title, const QString &) {
        askedTitle = title;
        return moved;
    };

    dialog.OnChooseFolder();

    EXPECT_EQ(askedTitle, QStringLiteral("箱の保存先フォルダを選択して下さい。"));
    const CTopic *box = boxes.GetTopic(boxes.GetCurSel());
    EXPECT_EQ(box->GetPath(), moved);
    // Both the name and the current name become the chosen folder's last component, so
    // ".../elsewhere/Trips" gives "Trips".
    EXPECT_EQ(box->GetName(), QStringLiteral("Trips"));
    EXPECT_EQ(box->GetCurrentName(), QStringLiteral("Trips"));
    EXPECT_EQ(reselected, 1);
    // Repaired, the dialog closes.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The box list was saved with the new folder.
    CFolderSet reread;
    reread.LoadTopics();
    EXPECT_EQ(reread.GetTopic(0)->GetPath(), moved);
}

TEST_F(CTopicReformDlgTest, CancellingTheChooserChangesNothing)
{
    CTopicReformDlg dialog(boxes, [this] { ++reselected; });
    // An empty string stands for a cancelled chooser.
    dialog.chooseFolder = [](QWidget *, const QString &, const QString &) { return QString(); };
    dialog.OnChooseFolder();
    EXPECT_EQ(boxes.GetTopic(boxes.GetCurSel())->GetPath(), lostFolder());
    EXPECT_EQ(reselected, 0);
}

TEST_F(CTopicReformDlgTest, TheLostFolderIsMadeAgain)
{
    CTopicReformDlg dialog(boxes, [this] { ++reselected; });
    dialog.m_strPath = lostFolder();
    Prompt::Script user; // the dialog's notice is answered
    dialog.OnRecreateFolder();
    EXPECT_TRUE(QDir(lostFolder()).exists());
    EXPECT_EQ(reselected, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(CTopicReformDlgTest, AFolderThatCannotBeMadeLeavesTheDialogOpen)
{
    CTopicReformDlg dialog(boxes, [this] { ++reselected; });
    // A file stands where a parent folder would have to be.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // "file" is a regular file, so the parent "file/box" cannot be created as a folder and
    // recreating fails.
    dialog.m_strPath = dir.filePath(QStringLiteral("file/box"));
    Prompt::Script user; // the dialog's notice is answered
    dialog.OnRecreateFolder();
    EXPECT_EQ(reselected, 0);
    // result() stays 0, so the dialog was neither accepted nor closed by the failure.
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(CTopicReformDlgTest, AFolderAnotherBoxHasIsNotTaken)
{
    CTopic other;
    other.SetName(QStringLiteral("仕事"));
    other.SetPath(dir.filePath(QStringLiteral("work")));
    boxes.AddTopic(other);
    QDir().mkpath(other.GetPath());
    CTopicReformDlg dialog(boxes, [this] { ++reselected; });
    // The returned path differs from the other box's stored path only by a trailing slash, yet it
    // is still expected to be refused with one message.
    dialog.chooseFolder = [&](QWidget *, const QString &, const QString &) { return other.GetPath() + "/"; };
    Prompt::Script user;
    dialog.OnChooseFolder();
    EXPECT_EQ(user.texts.size(), 1);
    EXPECT_EQ(boxes.GetTopic(boxes.GetCurSel())->GetPath(), lostFolder());
    EXPECT_EQ(reselected, 0);
}

TEST_F(CTopicReformDlgTest, ItSaysWhatHappenedOnThisSystem)
{
    CTopicReformDlg dialog(boxes, [this] { ++reselected; });
    QStringList texts;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("が他のプログラムでどこかに移動、もしくは削除されています。\n"
                                              "紙で扱うことができません。解決方法は以下の２つがあります。")))
        << texts.join('|').toStdString();
    // None of the label texts may name another operating system.
    EXPECT_FALSE(texts.join(QString()).contains(QStringLiteral("Windows")));
}

TEST_F(CTopicReformDlgTest, AFolderPathOfSeveralLinesShowsWholeAboveWhatFollows)
{
    CTopicReformDlg dialog(boxes, [this] { ++reselected; });
    // Eight repeats of a long Japanese folder name force the path label to wrap over several
    // lines.
    dialog.m_strPath = dir.filePath(QStringLiteral("data/") + QStringLiteral("とても長い名前の箱のフォルダ").repeated(8));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto *path = dialog.findChild<QLabel *>(QString::number(CTopicReformDlg::IDC_PATH));
    ASSERT_TRUE(path);
    ASSERT_EQ(path->text(), dialog.m_strPath);
    // The path takes the lines it needs, and the text after it starts below.
    EXPECT_GE(path->height(), path->heightForWidth(path->width()));
    EXPECT_GT(path->heightForWidth(path->width()), 2 * path->fontMetrics().height());
    const QLabel *after = nullptr;
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->text().startsWith(QStringLiteral("が他のプログラム")))
            after = label;
    }
    ASSERT_TRUE(after);
    // The path's bottom edge may not pass the top of the following label, so the two do not
    // overlap.
    EXPECT_LE(path->geometry().bottom(), after->geometry().top());
    EXPECT_GE(after->height(), after->heightForWidth(after->width()));
}
