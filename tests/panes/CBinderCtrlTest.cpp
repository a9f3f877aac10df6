#include "panes/CBinderCtrl.h"
#include "panes/CBinderModel.h"

#include "platform/VopaSet.h"
#include "platform/gui/ColorRef.h"
#include "tests/panes/PaneTestSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QTest>

#include <cmath>

namespace {

class CBinderCtrlTest : public ::testing::Test
{
protected:
    void AddPapers(int count)
    {
        const QDateTime start(QDate(2020, 1, 1), QTime(12, 0));
        for (int i = 0; i < count; ++i)
            frame.AddPaper(QStringLiteral("p%1.txt").arg(i, 3, 10, QLatin1Char('0')), start.addSecs(i * 60),
                           start.addSecs(i * 60));
    }
    void Show() { list = ShowPaperList(frame); }
    QPoint RowCenter(int row) const { return list->visualRect(list->Model()->index(row, 0)).center(); }
    int Row(const QString &fileName) const
    {
        return list->Model()->RowOfPaper(frame.files.FindPaper(frame.PathOf(fileName)));
    }

    FakeBinderFrame frame;
    std::unique_ptr<CBinderCtrl> list;
};

} // namespace

TEST_F(CBinderCtrlTest, ClickingAColumnHeadingChangesTheOrder)
{
    AddPapers(3);
    Show();
    QHeaderView *header = list->header();
    const auto click = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    click(CBinderModel::Date);
    click(CBinderModel::Date);
    click(CBinderModel::Size);
    click(CBinderModel::Kind);
    click(CBinderModel::Importance);
    click(CBinderModel::Heading);
    EXPECT_EQ(frame.sortModes, (QList<int>{1, 0, 2}));
}

TEST_F(CBinderCtrlTest, ColumnOrderAndWidthsSurviveARestart)
{
    Show();
    list->header()->moveSection(list->header()->visualIndex(CBinderModel::Kind), 0);
    list->header()->resizeSection(CBinderModel::Heading, 300);
    list->SaveColumnLayout();
    EXPECT_EQ(__GetProfileInt("Window\\Binder", "p0", -1), CBinderModel::Kind);
    CBinderCtrl again(&frame);
    EXPECT_EQ(again.header()->logicalIndex(0), int(CBinderModel::Kind));
    EXPECT_EQ(again.header()->sectionSize(CBinderModel::Heading), 300);
    EXPECT_EQ(again.header()->sectionSize(CBinderModel::Date), 120);
}

TEST_F(CBinderCtrlTest, AClickOpensThePaperAndTheGroupRowOnlyToggles)
{
    AddPapers(367);
    Show();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCenter(2));
    ASSERT_EQ(frame.opened.size(), 1);
    EXPECT_EQ(frame.opened[0], std::make_pair(2, 1));

    list->scrollTo(list->Model()->index(365, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCenter(365));
    EXPECT_EQ(frame.opened.size(), 1);
    EXPECT_TRUE(list->Model()->IsGroupOpen());
    EXPECT_EQ(list->Model()->rowCount(), 368);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCenter(365));
    EXPECT_FALSE(list->Model()->IsGroupOpen());

    // Enter opens the selected paper; the open paper again opens nothing.
    frame.files.SetCurSel(2);
    list->setFocus();
    list->selectionModel()->setCurrentIndex(list->Model()->index(4, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(list.get(), Qt::Key_Return);
    EXPECT_EQ(frame.opened.last(), std::make_pair(4, 1));
}

TEST_F(CBinderCtrlTest, APauseAfterTheKeysOpensThePaper)
{
    AddPapers(5);
    Show();
    list->setFocus();
    list->selectionModel()->setCurrentIndex(list->Model()->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(list.get(), Qt::Key_Down);
    QTest::keyClick(list.get(), Qt::Key_Down);
    EXPECT_TRUE(frame.opened.isEmpty());
    QTest::qWait(1200);
    ASSERT_EQ(frame.opened.size(), 1);
    EXPECT_EQ(frame.opened[0], std::make_pair(2, 0));
    // The paper did not open (the fake opens nothing): it is not tried
    // again and again.
    QTest::qWait(1200);
    EXPECT_EQ(frame.opened.size(), 1);
}

TEST_F(CBinderCtrlTest, KeysForDeleteAndUpOneLevel)
{
    frame.AddBox(QStringLiteral("trash"), CTopic::Trash, 2000);
    AddPapers(3);
    Show();
    list->setFocus();
    QTest::keyClick(list.get(), Qt::Key_Delete); // nothing selected
    EXPECT_EQ(QDir(frame.PathOf("trash")).entryList(QDir::Files).size(), 0);
    list->SelectItem(1);
    const QString name = QFileInfo(frame.files.GetPaperPath(1)).fileName();
    QTest::keyClick(list.get(), Qt::Key_Delete);
    QTest::keyClick(list.get(), Qt::Key_Backspace);
    EXPECT_TRUE(QFileInfo::exists(frame.PathOf("trash/" + name)));
    EXPECT_EQ(frame.commands, (QList<UINT>{33378}));
}

TEST_F(CBinderCtrlTest, SubFoldersOpenAsTheCurrentFolder)
{
    frame.AddFolder(QStringLiteral("sub"));
    Show();
    list->SelectItem(0);
    list->OpenSelected(FALSE, FALSE);
    ASSERT_EQ(frame.openedPaths.size(), 1);
    EXPECT_EQ(frame.openedPaths[0].first, frame.PathOf("sub"));
    list->OpenSelected(TRUE, FALSE);
    EXPECT_EQ(frame.openedPaths[1].second, 1);
}

TEST_F(CBinderCtrlTest, OpeningAPaperPastTheGroupOpensTheGroup)
{
    AddPapers(400);
    Show();
    frame.files.SetCurSel(399);
    list->UpdateList(ListChange::Selection);
    EXPECT_TRUE(list->Model()->IsGroupOpen());
    const QModelIndex row = list->Model()->index(400, 0);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(400, QModelIndex()));
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(row)));
}

TEST_F(CBinderCtrlTest, IconsComeFromTheFrameAndOnePerExtension)
{
    AddPapers(2);
    frame.AddPaper(QStringLiteral("x.html"), QDateTime::currentDateTime(), QDateTime::currentDateTime());
    AddPapers(0);
    Show();
    const QColor image13 = frame.SmallImage(13).pixmap(16, 16).toImage().pixelColor(0, 0);
    EXPECT_EQ(list->GetItemIcon(-1).pixmap(16, 16).toImage().pixelColor(0, 0), image13);
    EXPECT_EQ(list->GetItemIcon(Row("p000.txt")).cacheKey(), list->GetItemIcon(Row("p001.txt")).cacheKey());
    FILEDATA placeholder;
    placeholder.placeholder = 1;
    EXPECT_EQ(list->GetItemIcon(-1, &placeholder).pixmap(16, 16).toImage().pixelColor(0, 0), QColor(18, 0, 0));
}

TEST_F(CBinderCtrlTest, LabelsGiveColourAndWeight)
{
    AddPapers(3);
    VopaSet::instance().writeString("Label\\3", "Name", QString::fromUtf8("大事"));
    VopaSet::instance().writeInt("Label\\3", "Color", 0x0000FF);
    VopaSet::instance().writeInt("Label\\3", "Bold", 1);
    frame.files.LoadLabelDefs();
    Show();
    frame.files.SetPaperLabel(1, 3);
    const CBinderCtrl::ROWLOOK plain = list->RowLook(0, false);
    const CBinderCtrl::ROWLOOK labelled = list->RowLook(1, false);
    EXPECT_FALSE(plain.bold);
    EXPECT_EQ(QColorToColorRef(plain.text), QColorToColorRef(list->palette().color(QPalette::Text)));
    EXPECT_TRUE(labelled.bold);
    EXPECT_EQ(QColorToColorRef(labelled.text), 0x0000FFu);
    EXPECT_EQ(list->Model()->DisplayText(1, CBinderModel::Importance), QString::fromUtf8("大事"));
}

TEST_F(CBinderCtrlTest, TheRowUnderThePointerIsUnderlined)
{
    AddPapers(3);
    Show();
    list->clearFocus();
    const auto cell = [this](int row) { return list->visualRect(list->Model()->index(row, CBinderModel::Heading)); };
    QCursor::setPos(list->viewport()->mapToGlobal(cell(1).center()));
    if (list->viewport()->mapFromGlobal(QCursor::pos()) != cell(1).center())
        GTEST_SKIP() << "this platform does not move the pointer";
    // The list learns of the pointer from its entering, as from a user's.
    QTRY_VERIFY(list->viewport()->underMouse());
    const QImage image = list->viewport()->grab().toImage();
    const QColor text = list->palette().color(QPalette::Text);
    const int x = cell(1).right() - 4;
    EXPECT_EQ(image.pixelColor(x, cell(1).bottom()), text);
    EXPECT_NE(image.pixelColor(x, cell(0).bottom()), text);
    EXPECT_NE(image.pixelColor(x, cell(2).bottom()), text);
}

TEST_F(CBinderCtrlTest, TheOpenPaperShowsWhileTheListHasNoFocus)
{
    AddPapers(3);
    VopaSet::instance().writeString("Label\\2", "Name", QStringLiteral("red"));
    VopaSet::instance().writeInt("Label\\2", "Color", 0x0000FF);
    frame.files.LoadLabelDefs();
    Show();
    frame.files.SetPaperLabel(2, 2);
    list->clearFocus();
    list->SelectItem(0);
    frame.files.SetCurSel(1);
    CBinderCtrl::ROWLOOK look = list->RowLook(1, false);
    EXPECT_TRUE(look.current);
    EXPECT_EQ(QColorToColorRef(look.background), 0xC8BE96u);
    EXPECT_EQ(look.text, QColor(Qt::white));
    EXPECT_FALSE(list->RowLook(0, false).selected); // no selection colour without the focus
    frame.files.SetCurSel(2);
    look = list->RowLook(2, false);
    EXPECT_EQ(QColorToColorRef(look.text), 0x0000FFu); // a label colour stays

    // Painted: the open paper's row has the blue-grey background.
    list->viewport()->update();
    const QImage image = list->viewport()->grab().toImage();
    const QRect row = list->visualRect(list->Model()->index(2, CBinderModel::Size));
    EXPECT_EQ(QColorToColorRef(image.pixelColor(row.left() + 3, row.top() + 2)), 0xC8BE96u);

    list->setFocus();
    EXPECT_FALSE(list->RowLook(2, false).current);
    EXPECT_TRUE(list->RowLook(0, false).selected);
}

// The row the keys act on is framed in a colour that stands out on the
// row's ground, on a pale list, a dark one and a selected row alike, while
// no other row is framed.
TEST_F(CBinderCtrlTest, TheRowOfTheKeyboardIsFramedPlainly)
{
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const auto contrast = [&](const QColor &a, const QColor &b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    // The share of a row's top and bottom edge that stands out on ground
    // as a frame must (3:1, as for any mark that is not text).
    const auto framed = [&](const QImage &image, const QRect &row, const QColor &ground) {
        int seen = 0, marked = 0;
        for (int x = row.left() + 1; x < row.right(); ++x) {
            for (const int y : {row.top(), row.bottom()}) {
                ++seen;
                marked += contrast(image.pixelColor(x, y), ground) >= 3.0;
            }
        }
        return double(marked) / seen;
    };
    const struct
    {
        const char *what;
        COLORREF text, ground;
        bool selected;
    } cases[] = {
        {"a pale list", 0x000000, 0xE6FDFD, false},
        {"a dark list", 0xF0F0F0, 0x202020, false},
        {"a selected row", 0x000000, 0xE6FDFD, true},
    };
    AddPapers(3);
    Show();
    for (const auto &c : cases) {
        COLORREF text = c.text, ground = c.ground;
        list->SetListColors(text, ground);
        list->setFocus();
        ASSERT_TRUE(list->hasFocus());
        list->selectionModel()->clearSelection();
        const QModelIndex row1 = list->Model()->index(1, 0);
        list->selectionModel()->setCurrentIndex(
            row1, c.selected ? QItemSelectionModel::Select | QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate);
        const CBinderCtrl::ROWLOOK look = list->RowLook(1, false);
        const QColor rowGround = look.background.isValid() ? look.background : ColorRefToQColor(c.ground);
        const QImage image = list->viewport()->grab().toImage();
        const auto rowRect = [&](int row) {
            const QRect cell = list->visualRect(list->Model()->index(row, 0));
            return QRect(0, cell.top(), list->header()->length(), cell.height()).intersected(list->viewport()->rect());
        };
        EXPECT_GE(framed(image, rowRect(1), rowGround), 0.4) << c.what;
        QRect topOfRow0 = rowRect(0);
        topOfRow0.setHeight(1);
        EXPECT_LT(framed(image, topOfRow0, ColorRefToQColor(c.ground)), 0.05) << c.what;
    }
}

TEST_F(CBinderCtrlTest, MarksForCutPapersCompanionsAndAttachments)
{
    AddPapers(3);
    Show();
    frame.files.GetFileData(0)->cut = 1;
    frame.files.GetFileData(1)->hasFilesFolder = 1;
    frame.files.SetCurSel(2);
    frame.files.SetAttachmentFlag(2, 1);
    EXPECT_TRUE(list->RowLook(0, false).cut);
    EXPECT_TRUE(list->RowLook(1, false).companionDot);
    EXPECT_TRUE(list->RowLook(2, false).attachmentDot);
    EXPECT_FALSE(list->RowLook(0, false).attachmentDot);
}

TEST_F(CBinderCtrlTest, WeekendsOfAScheduleBox)
{
    const QDateTime now = QDateTime::currentDateTime();
    frame.AddPaper(QString::fromUtf8("2024年5月4日（土）.txt"), now, now);
    frame.AddPaper(QString::fromUtf8("2024年5月5日（日）.txt"), now.addSecs(1), now.addSecs(1));
    frame.AddPaper(QString::fromUtf8("2024年5月6日（月）.txt"), now.addSecs(2), now.addSecs(2));
    Show();
    frame.boxes.GetTopic(-100)->SetSchedule(1);
    EXPECT_EQ(QColorToColorRef(list->RowLook(Row(QString::fromUtf8("2024年5月4日（土）.txt")), false).text),
              0xC80000u);
    EXPECT_EQ(QColorToColorRef(list->RowLook(Row(QString::fromUtf8("2024年5月5日（日）.txt")), false).text),
              0x0000C8u);
    frame.boxes.GetTopic(-100)->SetSchedule(0);
    EXPECT_NE(QColorToColorRef(list->RowLook(Row(QString::fromUtf8("2024年5月4日（土）.txt")), false).text),
              0xC80000u);
}

TEST_F(CBinderCtrlTest, SelectedTextPapersInSelectionOrder)
{
    AddPapers(3);
    frame.AddPaper(QStringLiteral("x.html"), QDateTime::currentDateTime().addDays(1),
                   QDateTime::currentDateTime().addDays(1));
    Show();
    const auto index = [&](const char *name) { return frame.files.FindPaper(frame.PathOf(name)); };
    list->SelectItem(index("p002.txt"));
    list->UpdateSelectionOrder();
    list->SelectItem(index("p000.txt"));
    list->UpdateSelectionOrder();
    QStringList names;
    EXPECT_TRUE(list->GetSelectedTextPapers(names));
    EXPECT_EQ(names, (QStringList{"p002.txt", "p000.txt"}));
    list->SelectItem(index("x.html"));
    list->UpdateSelectionOrder();
    names.clear();
    EXPECT_FALSE(list->GetSelectedTextPapers(names));
}
