// No silent command: every enabled item of the main window's menus, chosen
// as the user would, shows something (a message, a dialog, a menu, a text
// in the status bar, a window, a change of the window itself, of the focus
// or of a mark), starts a program of the installation that shows its own,
// or leaves its result where the user takes it (the clipboard).

#include "tests/app/PaperRoadFixture.h"
#include "tests/app/StandInPrograms.h"

#include "app/frame/FrameMenus.h"
#include "common/CommandIds.h"
#include "common/Names.h"
#include "platform/ProgramFolder.h"
#include "panes/CMyDockBar.h"
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"
#include "platform/gui/CommandTable.h"
#include "platform/gui/MessageBeep.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/CFileSet.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QToolTip>

namespace {

// The tag program, a program of its own that shows each tag it is told of.
class TagProgram : public QObject
{
public:
    int told = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != WindowMessageEvent::eventType())
            return QObject::event(event);
        ++told;
        return true;
    }
};

class MenuFeedbackTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        writeLongPaper();
        // The newest paper is another one than the paper in front.
        write(box + "/a.txt", "a\r\nfirst paper");
        QFile newest(box + "/a.txt");
        ASSERT_TRUE(newest.open(QIODevice::ReadWrite));
        newest.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
        write(trash + "/old.txt", "old");
        // The programs an installation holds beside the main one: started,
        // each shows the user something of its own.
        UseProgramFolder(programs.path());
        for (const QString &program : {VopaNames::kDadidedProgram, VopaNames::kQorbinProgram,
                                       VopaNames::kMarliskProgram, VopaNames::kRennowProgram})
            makeRecorder(ProgramPath(program));
    }

    void TearDown() override
    {
        PaperRoadFixture::TearDown();
        UseProgramFolder(QString());
    }

    CommandTable &table() { return frame->Commands(); }

    struct Seen
    {
        qsizetype messages = 0, dialogs = 0, menus = 0;
        QString status;
        QList<QWidget *> windows;
        QImage frame;
        QString clipboard;
        QString title;
        QWidget *focus = nullptr;
        QList<bool> marks;
        QStringList started;
        int tagsTold = 0;

        bool operator==(const Seen &) const = default;
    };

    // What the user can see or take now, with the marks of the menu open.
    Seen seen()
    {
        settle(30);
        Seen now;
        now.messages = modal.texts.size();
        now.dialogs = modal.dialogs.size();
        now.menus = modal.menus.size();
        if (StatusBarDummyParent *parent = frame->StatusParent())
            now.status = parent->Bar()->PartText(0);
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window != frame.get() && !qobject_cast<QMenu *>(window))
                now.windows.append(window);
        }
        now.frame = frame->grab().toImage();
        if (const QMimeData *data = QApplication::clipboard()->mimeData())
            now.clipboard = data->formats().join(u',') + data->text();
        now.title = frame->windowTitle();
        now.focus = QApplication::focusWidget();
        for (QAction *action : menu->actions())
            now.marks.append(action->isChecked());
        now.started = QDir(programs.path()).entryList({QStringLiteral("*.args")});
        now.tagsTold = tags.told;
        return now;
    }

    // Long enough to scroll from its start to its end.
    void writeLongPaper() { write(box + "/b.txt", "b\r\n" + QByteArray("a line\r\n").repeated(200)); }

    // Each item is chosen from the same place: the first box, unfiltered,
    // with its list; the long paper in front (put back where an item threw
    // it away), in the editor, a letter of its body selected.
    void backToThePaper()
    {
        if (frame->CFolderSet::GetCurSel() != 0)
            frame->SelectBox(0, 0, 1, 1, 1);
        if (!table().Action(ID_LABEL_FILTER_FIRST)->isChecked())
            table().Run(ID_LABEL_FILTER_FIRST);
        if (!frame->Panes().dock->isVisible())
            table().Run(ID_TOGGLE_LIST);
        if (frame->FindPaper(QStringLiteral("b.txt")) < 0) {
            writeLongPaper();
            frame->Reload(box);
            settle();
        }
        if (frame->CFileSet::GetCurSel() != frame->FindPaper(QStringLiteral("b.txt")))
            open(QStringLiteral("b.txt"));
        if (!table().Action(ID_VIEW_MODE_SOURCE)->isChecked())
            table().Run(ID_VIEW_MODE_SOURCE);
        editor()->setFocus();
        editor()->SetSel(5, 6, FALSE);
    }

    QTemporaryDir programs;
    TagProgram tags;
    IpcEndpoint tagWindow{VopaNames::kTagClass, VopaNames::kTagClass, &tags};
    QMenu *menu = nullptr;
};

} // namespace

TEST_F(MenuFeedbackTest, EveryEnabledMenuItemShowsSomething)
{
    // Questions are answered with Cancel or No and dialogs are closed
    // unchanged: nothing leaves the test's folders.
    for (int i = 0; i < 500; ++i)
        modal.NextAnswer(Prompt::Cancel);
    QList<UINT> beeped;
    SetMessageBeepHook([&](UINT) { beeped.append(0); });
    frame->resize(800, 500);
    frame->show();
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(open("a.txt"));
    backToThePaper();

    QStringList silent;
    int run = 0;
    for (QMenu *shown : frame->Menus().Menus()) {
        menu = shown;
        emit menu->aboutToShow();
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || action->menu())
                continue;
            backToThePaper();
            emit menu->aboutToShow();
            // A choice already made (its mark set among its group) has
            // nothing more to do.
            if (!action->isEnabled() || (action->actionGroup() && action->isChecked()))
                continue;
            const Seen before = seen();
            const qsizetype beeps = beeped.size();
            action->trigger();
            ++run;
            // A program the item started shows itself in its own time.
            Seen after;
            const bool showed = WaitUntil([&] {
                after = seen();
                return !(after == before) || beeped.size() != beeps;
            }, 5000);
            const QString item = menu->title() + u'/' + action->text() + u' ' + action->data().toString();
            if (!showed)
                silent.append(item);
            if (action->text().isEmpty())
                silent.append(item + QStringLiteral(" (no text)"));
            // Windows the item opened are closed again, and the paper is
            // back in front.
            for (QWidget *window : after.windows) {
                if (!before.windows.contains(window))
                    window->close();
            }
        }
    }
    SetMessageBeepHook(nullptr);
    EXPECT_GT(run, 40);
    EXPECT_TRUE(silent.isEmpty()) << silent.join(QStringLiteral("\n")).toStdString();
}

TEST_F(MenuFeedbackTest, TheHeldLinkListSaysWhyWhenPointedAt)
{
    frame->resize(800, 500);
    frame->show();
    table().Run(ID_STATUS_BAR);
    QAction *links = table().Action(ID_LINK_LIST);
    QMenu *other = nullptr;
    for (QMenu *shown : frame->Menus().Menus()) {
        if (shown->actions().contains(links))
            other = shown;
    }
    ASSERT_NE(other, nullptr);
    other->popup(frame->mapToGlobal(QPoint(10, 10)));
    settle(50);
    ASSERT_FALSE(links->isEnabled()); // no links
    QTest::mouseMove(other, other->actionGeometry(links).center());
    settle(50);
    const QString why = QStringLiteral("リンク集にはリンクがありません（プログラムのフォルダの cmbox.txt から読みます）。");
    EXPECT_EQ(frame->StatusParent()->Bar()->PartText(0), why);
    EXPECT_EQ(QToolTip::text(), why);
    other->hide();
}
