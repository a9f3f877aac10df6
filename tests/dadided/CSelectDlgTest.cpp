#include "dadided/CSelectDlg.h"

#include "common/StringTable.h"
#include "dadided/CTrayBox.h"
#include "tests/dadided/StationFixture.h"

#include <QPointer>
#include <QTest>

namespace {

constexpr UINT kPending = WM_VOPA_CAPTUREREADY;

// Catches the chooser's answer on its way to the station.
class AnswerCatcher : public QObject
{
public:
    QList<std::pair<WPARAM, LPARAM>> answers;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != WindowMessageEvent::eventType())
            return false;
        auto *m = static_cast<WindowMessageEvent *>(event);
        if (m->message() != kPending)
            return false;
        answers.append({m->wParam(), m->lParam()});
        return true;
    }
};

class CSelectDlgTest : public StationFixture
{
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        StringTable::setProgram(QStringLiteral("dadided"));
        writeBoxes({{"標準", 1000}, {"仕事", 7}, {"趣味", 8}});
        VopaSet::instance().writeInt("Setting", "LastFolderID", 7);
        VopaSet::instance().writeInt("Setting", "Popup", 0);
        station->installEventFilter(&catcher);
    }

    CSelectDlg *open()
    {
        auto *chooser = new CSelectDlg(*station);
        chooser->SetPendingMessage(kPending);
        chooser->Open();
        return chooser;
    }

    bool answered() { return QTest::qWaitFor([this] { return !catcher.answers.isEmpty(); }, 10000); }

    AnswerCatcher catcher;
};

} // namespace

TEST_F(CSelectDlgTest, AfterThreeSecondsTheLastUsedBoxIsTaken)
{
    QPointer<CSelectDlg> chooser = open();
    EXPECT_TRUE(chooser->IsCounting());
    EXPECT_EQ(chooser->List().count(), 3);
    EXPECT_EQ(chooser->List().CurrentBox(), 1);
    EXPECT_EQ(chooser->List().SelectedBox(), 1);
    EXPECT_EQ(chooser->StripText(), QStringLiteral("仕事に取り込みます。[残り3秒]"));
    EXPECT_EQ(chooser->size(), CSelectDlg::kSize);
    ASSERT_TRUE(answered());
    EXPECT_EQ(catcher.answers, (QList<std::pair<WPARAM, LPARAM>>{{1, 1}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.isNull(); }, 5000)); // it went
}

TEST_F(CSelectDlgTest, ALastUsedBoxThatIsGoneSelectsTheFirst)
{
    VopaSet::instance().writeInt("Setting", "LastFolderID", 4242);
    QPointer<CSelectDlg> chooser = open();
    EXPECT_EQ(chooser->List().CurrentBox(), -1);
    EXPECT_EQ(chooser->List().SelectedBox(), 0);
    chooser->Choose(chooser->List().SelectedBox());
    ASSERT_TRUE(answered());
    EXPECT_EQ(catcher.answers.first().second, 0);
}

TEST_F(CSelectDlgTest, OnAFreshHomeTheStandardBoxIsTheLastUsedOne)
{
    VopaSet::instance().removeValue("Setting", "LastFolderID");
    QPointer<CSelectDlg> chooser = open();
    EXPECT_EQ(chooser->List().CurrentBox(), 0);
    EXPECT_EQ(chooser->List().SelectedBox(), 0);
    chooser->Choose(chooser->List().SelectedBox());
    ASSERT_TRUE(answered());
}

TEST_F(CSelectDlgTest, ChoosingByHandStopsTheCountdown)
{
    QPointer<CSelectDlg> chooser = open();
    chooser->List().SelectBox(2); // the pointer moved onto another box
    EXPECT_FALSE(chooser->IsCounting());
    EXPECT_EQ(chooser->StripText(), LoadString(61290));
    QTest::keyClick(chooser, Qt::Key_Return);
    ASSERT_TRUE(answered());
    EXPECT_EQ(catcher.answers, (QList<std::pair<WPARAM, LPARAM>>{{1, 2}}));
}

TEST_F(CSelectDlgTest, EnterWithoutABoxDoesNothingAndEscapeAnswersNone)
{
    QPointer<CSelectDlg> chooser = open();
    chooser->List().SelectBox(-1);
    QTest::keyClick(chooser, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(catcher.answers.isEmpty());
    QTest::keyClick(chooser, Qt::Key_Escape);
    ASSERT_TRUE(answered());
    EXPECT_EQ(catcher.answers, (QList<std::pair<WPARAM, LPARAM>>{{1, -1}}));
    // It answers once.
    if (chooser)
        chooser->Choose(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(catcher.answers.size(), 1);
}

TEST_F(CSelectDlgTest, AChooserDestroyedWithoutAnAnswerAnswersNone)
{
    CSelectDlg *chooser = open();
    delete chooser;
    ASSERT_TRUE(answered());
    EXPECT_EQ(catcher.answers.first().second, -1);
    EXPECT_TRUE(prompts.contains(QStringLiteral("終了")));
}

TEST_F(CSelectDlgTest, TheStationOpensTheChooserForACapture)
{
    station->OpenBoxChooser(kPending);
    ASSERT_TRUE(answered());
    EXPECT_EQ(catcher.answers, (QList<std::pair<WPARAM, LPARAM>>{{1, 1}}));
}
