// With a large system font the status bar grows with it: its parts and the
// heading-link switch beside them show their whole texts.

#include "tests/app/PaperRoadFixture.h"

#include "common/CommandIds.h"
#include "editors/CEditLinkCheck.h"
#include "editors/CEditLinkCheckCtrl.h"
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"
#include "platform/gui/CommandTable.h"
#include "platform/gui/FontSubstitution.h"

#include <QFontMetrics>

namespace {

// Fixture that sets a 15-point application font before the frame is built and puts the earlier
// font back after the base fixture's own teardown.
class LargeFontStatusTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        // The programs' own face at 15 points, as a desktop's font setting
        // gives it before the window is made.
        InstallFontSubstitutions();
        // Kept so TearDown can restore it; otherwise later tests in the same process would inherit
        // the 15-point font.
        m_savedFont = QApplication::font();
        QApplication::setFont(MakeFont(QStringLiteral("MS UI Gothic"), 15));
        write(box + QStringLiteral("/p.txt"), "x");
    }
    void TearDown() override
    {
        PaperRoadFixture::TearDown();
        QApplication::setFont(m_savedFont);
    }

    QFont m_savedFont;
};

// Where a widget's rectangle sticks out of the room its ancestor gives it.
QString outside(const QString &what, const QWidget *widget, const QRect &rect, const QWidget *ancestor)
{
    // Maps only the rectangle's top-left into the ancestor's coordinates and keeps its size; a
    // fitting rectangle gives an empty string. For example, 100x20 placed at 850,480 in a 900x490
    // ancestor ends at 950 and 500, so it is reported as "… at 850,480 100x20 in 900x490".
    const QRect placed(widget->mapTo(ancestor, rect.topLeft()), rect.size());
    if (ancestor->rect().contains(placed))
        return {};
    return QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
        .arg(what)
        .arg(placed.x())
        .arg(placed.y())
        .arg(placed.width())
        .arg(placed.height())
        .arg(ancestor->width())
        .arg(ancestor->height());
}

} // namespace

TEST_F(LargeFontStatusTest, ThePartsAndTheHeadingLinkSwitchStandWhole)
{
    frame->resize(900, 500);
    frame->show();
    // Runs the status-bar command only while the setting has the bar off.
    if (!frame->Settings().m_bStatusBar)
        frame->Commands().Run(ID_STATUS_BAR);
    ASSERT_TRUE(open(QStringLiteral("p.txt")));
    settle(50);
    StatusBarDummyParent *parent = frame->StatusParent();
    ASSERT_TRUE(parent->isVisible());
    QStringList faults;

    // Only direct label children are checked, and hidden or empty ones are skipped. Each must be
    // at least one line of its own font high and lie wholly inside the parent.
    for (QLabel *part : parent->Bar()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (!part->isVisibleTo(parent) || part->text().isEmpty())
            continue;
        const int textHeight = QFontMetrics(part->font()).height();
        if (part->contentsRect().height() < textHeight)
            faults.append(QStringLiteral("\"%1\" %2 high for a text of %3")
                              .arg(part->text())
                              .arg(part->contentsRect().height())
                              .arg(textHeight));
        faults.append(outside(part->text(), part, part->rect(), parent));
    }

    // Three checks on the switch: its first item inside the viewport, the viewport inside the
    // parent, and column 0's size hint no wider than the viewport.
    auto *link = parent->findChild<CEditLinkCheck *>();
    ASSERT_TRUE(link);
    CEditLinkCheckCtrl *control = link->Control();
    QWidget *view = control->viewport();
    const QString item = control->item(0)->text();
    faults.append(outside(item, view, control->visualItemRect(control->item(0)), view));
    faults.append(outside(item, view, view->rect(), parent));
    if (control->sizeHintForColumn(0) > view->width())
        faults.append(QStringLiteral("\"%1\" needs %2 of %3").arg(item).arg(control->sizeHintForColumn(0)).arg(view->width()));

    // Fitting checks appended empty strings, so these are dropped and only real faults remain.
    faults.removeAll(QString());
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QStringLiteral("; ")));
}
