// Every fixed place of the main window, its strips and dialogs shows its
// whole text at the programs' own fonts (the IPA faces): each place is laid
// out as the user sees it, its texts are painted into a recording device,
// and each text drawn must lie inside the room the place gives it.

#include "tests/app/PaperRoadFixture.h"

#include "app/frame/CMainChild.h"
#include "app/frame/FrameMenus.h"
#include "app/papers/PaperStatus.h"
#include "app/papers/PaperStrips.h"
#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CFindDlg.h"
#include "panes/CMyDockBar.h"
#include "panes/CRankBox.h"
#include "panes/CTopicBox.h"
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"
#include "platform/gui/CommandTable.h"
#include "platform/gui/FontSubstitution.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPaintEngine>
#include <QPushButton>
#include <QTextItem>
#include <QToolButton>

namespace {

// A text as it was painted: its string and the box its glyphs cover.
struct Drawn
{
    QString text;
    // The glyph box in the rendered widget's coordinates. Its left is the pen's x, its top is the
    // baseline minus the ascent, its height is ascent plus descent, and its width is the text
    // item's width. The painter's transform is applied to it.
    QRectF box;
    // Kept so a test can compare the font the text was painted in with the widget's own, such as
    // its stretch and pixel size.
    QFont font;
};

// A paint device that keeps every text painted on it, with where it went.
class TextRecorder : public QPaintDevice
{
public:
    // The size reaches the painter through metric(), so a widget rendered here lays out in the
    // room it has on screen.
    explicit TextRecorder(QSize size) : m_size(size) {}
    // QPainter draws through this engine for everything painted on the device. Returning it from a
    // const member is why the engine is mutable.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QList<Drawn> texts() const { return m_engine.texts; }

protected:
    // A fixed 96 dpi, 32-bit depth and pixel ratio of 1 keep the measured texts independent of the
    // screen the test runs on. Any other metric returns 0.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // The scaled ratio is the ratio times devicePixelRatioFScale(); with a ratio of 1 it is
        // the scale itself.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    // An engine that draws nothing: pixmap, image, path and polygon calls are dropped, and only
    // text items are recorded.
    class Engine : public QPaintEngine
    {
    public:
        // AllFeatures tells QPainter that the engine needs no emulation, so text reaches
        // drawTextItem as text items.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        // Only the transform is tracked, so that each text box can be mapped by the transform in
        // force when it was drawn.
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
        }
        // Example: drawn at (10, 20) with ascent 12, descent 3 and width 40, the box runs from
        // (10, 8) to (50, 23) before the transform is applied.
        void drawTextItem(const QPointF &at, const QTextItem &item) override
        {
            const QFontMetricsF metrics(item.font());
            const QRectF box(at.x(), at.y() - metrics.ascent(), item.width(), metrics.ascent() + metrics.descent());
            texts.append({item.text(), m_transform.mapRect(box), item.font()});
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        Type type() const override { return QPaintEngine::User; }

        // Grows with every text drawn and is never cleared; texts() hands out a copy.
        QList<Drawn> texts;

    private:
        QTransform m_transform;
    };

    QSize m_size;
    mutable Engine m_engine;
};

// The texts widget paints, in its own coordinates.
QList<Drawn> paintedBy(QWidget *widget)
{
    // The recorder takes the widget's size, so the widget paints as if at its real size.
    TextRecorder recorder(widget->size());
    // An empty region means the whole widget, and DrawChildren brings in the children's texts as
    // well.
    widget->render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
    return recorder.texts();
}

// What a text would miss of its room; empty when it fits (half a pixel of
// anti-aliasing allowed).
QString outside(const QString &text, const QRectF &drawn, const QRectF &room)
{
    // Example: a room from 0 to 100 accepts a text from -0.4 to 100.3, but not one ending at
    // 100.6.
    if (room.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn))
        return {};
    // Only the left and right edges go into the message, so a text that fails at its top or bottom
    // shows edges that look inside.
    return QStringLiteral("\"%1\" at %2..%3 in %4..%5")
        .arg(text)
        .arg(drawn.left())
        .arg(drawn.right())
        .arg(room.left())
        .arg(room.right());
}

// Every text widget paints lies inside room.
QStringList paintedInside(QWidget *widget, const QRectF &room)
{
    // One message for each text painted outside. A widget that paints no text gives an empty list
    // and passes.
    QStringList faults;
    for (const Drawn &drawn : paintedBy(widget)) {
        if (const QString fault = outside(drawn.text, drawn.box, room); !fault.isEmpty())
            faults.append(fault);
    }
    return faults;
}

template <typename T>
T *childNamed(QWidget *parent, int id)
{
    // The child's objectName must be the id written in decimal. When no child has that name, the
    // result is nullptr.
    return parent->findChild<T *>(QString::number(id));
}

QWidget *visibleTopLevel(const char *className)
{
    // Only a visible window counts, so a hidden one left over from an earlier place is passed
    // over.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits(className) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

class TextsFitTest : public PaperRoadFixture
{
protected:
    // The faces are set before the papers are written. The thousand papers, p0001.txt to
    // p1000.txt, give the box tab the four-digit count "1000" that both tests look for.
    void prepare() override
    {
        // The programs' own faces, as every program sets them at its start.
        InstallFontSubstitutions();
        UseUiFaceWhereTheDesktopNamesNone();
        // A count of four digits.
        for (int i = 1; i <= 1000; ++i)
            write(box + QStringLiteral("/p%1.txt").arg(i, 4, 10, QLatin1Char('0')), "x");
    }

    // The command table through which every place runs its commands.
    CommandTable &table() { return frame->Commands(); }

    void showFrame()
    {
        // Every place is measured in the same 640 by 400 window. The settle lets the show lay out
        // before anything is rendered.
        frame->resize(640, 400);
        frame->show();
        settle(100);
    }

    // Runs a command whose dialog opens modally; lay looks at it.
    QStringList inDialog(UINT id, const std::function<QStringList(QDialog &)> &lay)
    {
        // Stays "no dialog" unless the hook runs, so a command that opens no dialog fails its
        // place instead of passing with no faults.
        QStringList faults = {QStringLiteral("no dialog")};
        // The hook shows the dialog and lets it settle, so its children have their real geometry
        // when lay looks at them. It then returns Rejected, so the command goes on as if the
        // dialog were cancelled.
        modal.NextDialog([&](QDialog &dialog) {
            dialog.show();
            settle(20);
            faults = lay(dialog);
            return int(QDialog::Rejected);
        });
        // The hook must be set before Run, because Run is where the dialog opens.
        table().Run(id);
        return faults;
    }
};

struct Place
{
    // Printed with the faults, so the single check at the end can tell which place failed.
    const char *what;
    // Returns the place's fault messages. Empty strings stand for texts that fit and are removed
    // before the check.
    std::function<QStringList(TextsFitTest &)> layOut;
};

} // namespace

TEST_F(TextsFitTest, EveryFixedPlaceShowsItsWholeText)
{
    showFrame();
    // Stops the test at once if the application font is not the IPA face, since every place is
    // measured in it.
    ASSERT_EQ(QApplication::font().family(), QStringLiteral("IPAPGothic"));
    const QList<Place> places = {
        {"the box tab's paper count",
         [this](TextsFitTest &) {
             CTopicBox *tabs = frame->Panes().tabs;
             const QList<Drawn> texts = paintedBy(tabs);
             // The count is found by its exact text, so a count drawn in any other form counts as
             // not drawn.
             const auto count = std::find_if(texts.begin(), texts.end(), [](const Drawn &d) { return d.text == "1000"; });
             if (count == texts.end())
                 return QStringList{QStringLiteral("no count drawn")};
             return QStringList{outside(count->text, count->box, tabs->rect())};
         }},
        {"the paper number",
         [this](TextsFitTest &) {
             frame->OpenPaper(999, TRUE, FALSE);
             auto *number = frame->menuBar()->findChild<QToolButton *>(QStringLiteral("PaperNumber"));
             // Two checks: the button's texts stay inside the button, and the button's geometry
             // stays inside the menu bar's rect.
             return paintedInside(number, number->rect())
                 + QStringList{outside(number->text(), number->geometry(), frame->menuBar()->rect())};
         }},
        {"the status bar's date and code",
         [this](TextsFitTest &) {
             // The command toggles the bar. The "no status bar" fault catches the case where this
             // run hid it instead of showing it.
             table().Run(ID_STATUS_BAR);
             open(QStringLiteral("p0001.txt"));
             settle(20);
             StatusBar *bar = frame->StatusParent()->Bar();
             QStringList faults;
             if (!bar->isVisible())
                 faults.append(QStringLiteral("no status bar"));
             // Only the bar's direct labels are checked, each against its contentsRect, so text
             // running into a label's frame counts as outside.
             for (QLabel *label : bar->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
                 if (label->isVisibleTo(bar))
                     faults += paintedInside(label, label->contentsRect());
             }
             return faults;
         }},
        {"the status bar's parts, uncovered by the slider and the heading-link switch",
         [this](TextsFitTest &) {
             // The toggle runs only when the setting is off, so the bar shown by the earlier place
             // is not hidden again.
             if (!frame->Settings().m_bStatusBar)
                 table().Run(ID_STATUS_BAR);
             // The slider is shown and the layout redone before measuring, since this place checks
             // whether the slider covers a part.
             frame->Strips().ShowSlider(true);
             frame->MainChild()->RecalcLayout();
             open(QStringLiteral("p0001.txt"));
             // A status text is set so that its part has text to check; labels with empty text are
             // skipped.
             frame->Status().SetStatusText(LoadString(IDS_WRITE_PROTECTED));
             settle(20);
             StatusBar *bar = frame->StatusParent()->Bar();
             QStringList faults;
             for (QLabel *label : bar->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
                 if (!label->isVisibleTo(bar) || label->text().isEmpty())
                     continue;
                 // The first and the last pixel column of the part's text.
                 const QRect text = label->contentsRect().adjusted(label->indent(), 0, 0, 0);
                 // Both end columns are mapped into the frame at the text's vertical middle and
                 // hit-tested. The label, or one of its children, must be the widget found at each
                 // point.
                 for (const int x : {text.left(), text.right()}) {
                     const QPoint at = label->mapTo(frame.get(), QPoint(x, text.center().y()));
                     QWidget *seen = frame->childAt(at);
                     if (seen != label && !label->isAncestorOf(seen))
                         faults.append(QStringLiteral("\"%1\" under %2 at x %3")
                                           .arg(label->text(), seen ? QString::fromLatin1(seen->metaObject()->className())
                                                                    : QStringLiteral("nothing"))
                                           .arg(x));
                 }
             }
             // The slider is hidden again so the places after this one see the usual layout.
             frame->Strips().ShowSlider(false);
             frame->MainChild()->RecalcLayout();
             return faults;
         }},
        {"the character information's counts",
         [this](TextsFitTest &) {
             open(QStringLiteral("p0001.txt"));
             // Each line edit of the dialog is checked against its contentsRect, so a count cut
             // off by the field's frame fails.
             return inDialog(ID_CHARACTER_INFO, [](QDialog &dialog) {
                 QStringList faults;
                 for (QLineEdit *field : dialog.findChildren<QLineEdit *>())
                     faults += paintedInside(field, field->contentsRect());
                 return faults;
             });
         }},
        {"the replace layout's hint",
         [this](TextsFitTest &) {
             // The find window is not opened through inDialog; it is looked up among the visible
             // top-level windows after a settle.
             table().Run(ID_REPLACE);
             settle(50);
             QWidget *find = visibleTopLevel("CFindDlg");
             if (!find)
                 return QStringList{QStringLiteral("no replace window")};
             auto *hint = childNamed<QLabel>(find, CFindDlg::IDC_HINT);
             // The hint must fit inside its own label, and the label must fit inside the find
             // window.
             const QStringList faults = paintedInside(hint, hint->rect())
                 + QStringList{outside(hint->text(), hint->geometry(), find->rect())};
             // Closed so that the next place, which also looks up a "CFindDlg", does not find this
             // one still visible.
             find->close();
             return faults;
         }},
        {"the advanced find's hint, above the date pickers",
         [this](TextsFitTest &) {
             table().Run(ID_FIND);
             settle(50);
             QWidget *find = visibleTopLevel("CFindDlg");
             if (!find)
                 return QStringList{QStringLiteral("no find window")};
             auto *advanced = childNamed<QPushButton>(find, CFindDlg::IDC_ADVANCED);
             // Advanced is clicked only while the date pickers are hidden, so the hint is measured
             // with the pickers shown.
             if (!childNamed<QDateEdit>(find, CFindDlg::IDC_DATE_START)->isVisible())
                 advanced->click();
             auto *hint = childNamed<QLabel>(find, CFindDlg::IDC_HINT);
             const int pickers = childNamed<QDateEdit>(find, CFindDlg::IDC_DATE_START)->geometry().top();
             // The room is the band from the window's top down to the pickers' top edge. A hint
             // that runs down over the pickers fails even if it stays inside its own label.
             const QRect above(0, 0, find->width(), pickers);
             const QStringList faults = paintedInside(hint, hint->rect())
                 + QStringList{outside(hint->text(), hint->geometry(), above)};
             // Clicks Advanced again before closing.
             advanced->click();
             find->close();
             return faults;
         }},
        {"the sort tabs' names, in each order",
         [this](TextsFitTest &) {
             // Each of the three sort orders is run in turn, and each tab name drawn on the
             // caption is checked against the span that TabBounds gives its tab.
             CMyDockBar *dock = frame->Panes().dock;
             QWidget *caption = dock->titleBarWidget();
             QStringList faults;
             const UINT orders[] = {ID_SORT_FREE, ID_SORT_DATE, ID_SORT_TITLE};
             for (int mode = 0; mode < 3; ++mode) {
                 table().Run(orders[mode]);
                 // Each tab's name within the part of it a click reaches.
                 const QRect row = dock->CaptionRect();
                 // Four edges for three tabs: tab i runs from bounds[i] to bounds[i + 1]. For
                 // example, edges {0, 50, 110, 170} put tab 1 from 50 to 110.
                 const std::array<int, 4> bounds = CMyDockBar::TabBounds(caption->width(), row.left(), mode);
                 const QList<Drawn> names = paintedBy(caption);
                 // A count other than three is a fault, but the names that were drawn are still
                 // checked.
                 if (names.size() != 3)
                     faults.append(QStringLiteral("%1 names drawn").arg(names.size()));
                 for (const Drawn &name : names) {
                     for (int tab = 0; tab < 3; ++tab) {
                         // Relies on the three tab names having consecutive string ids in tab
                         // order, starting at the manual one.
                         if (name.text == LoadString(IDS_SORT_TAB_MANUAL + tab))
                             faults.append(outside(name.text, name.box,
                                                   QRectF(bounds[size_t(tab)], row.top(),
                                                          bounds[size_t(tab) + 1] - bounds[size_t(tab)], row.height())));
                     }
                 }
             }
             // Back to the free order for the places that follow.
             table().Run(ID_SORT_FREE);
             return faults;
         }},
        {"the schedule box's header beside the box name",
         [this](TextsFitTest &) {
             table().Run(ID_SCHEDULE_BOX);
             CRankBox *strip = frame->Panes().strip;
             // The strip is narrowed to 170 pixels before measuring, so the header is checked at
             // that width.
             strip->resize(170, 60); // the list dock's width
             auto *labels = childNamed<QComboBox>(strip, CRankBox::kLabelFilterId);
             auto *term = childNamed<QComboBox>(strip, CRankBox::kScheduleTermId);
             // The label filter and the term box, taken together, must fit inside the strip.
             QStringList faults = {outside(QStringLiteral("the header"), labels->geometry().united(term->geometry()),
                                           strip->rect())};
             for (const Drawn &drawn : paintedBy(strip)) {
                 // Any text other than the two boxes' current texts counts as the box name. It
                 // must stay left of the label filter and within the caption height.
                 QRect room(0, 0, labels->x(), CRankBox::kCaptionHeight); // the box name
                 if (drawn.text == labels->currentText())
                     room = labels->geometry();
                 else if (drawn.text == term->currentText())
                     room = term->geometry();
                 faults.append(outside(drawn.text, drawn.box, room));
             }
             // Runs the command again after measuring, as the status bar and sort places do with
             // theirs.
             table().Run(ID_SCHEDULE_BOX);
             return faults;
         }},
        {"the print dialog's keys, shown as keys",
         [this](TextsFitTest &) {
             open(QStringLiteral("p0001.txt"));
             return inDialog(ID_PRINT, [](QDialog &dialog) {
                 QStringList faults;
                 // Any text painted with an "&" in it is a fault, since the "&" should mark a key
                 // rather than appear as a sign.
                 for (QLabel *label : dialog.findChildren<QLabel *>()) {
                     for (const Drawn &drawn : paintedBy(label)) {
                         if (drawn.text.contains(u'&'))
                             faults.append(QStringLiteral("\"%1\" shows its \"&\"").arg(drawn.text));
                     }
                 }
                 return faults;
             });
         }},
    };
    // The places run in list order on one frame, so each must leave the frame as the later places
    // need it.
    for (const Place &place : places) {
        QStringList faults = place.layOut(*this);
        // outside() returns an empty string for a text that fits; removing those leaves only real
        // faults.
        faults.removeAll(QString());
        EXPECT_TRUE(faults.isEmpty()) << place.what << ": " << faults.join(QStringLiteral("; ")).toStdString();
    }
}

// The box tabs are as wide as the current tab's count needs: four digits
// stand whole in the strip's own face (a face narrowed by Qt's stretch is
// measured narrower than the screen draws it), and the panes beside the
// strip move with it.
TEST_F(TextsFitTest, TheBoxTabsAreAsWideAsTheirCount)
{
    showFrame();
    CTopicBox *tabs = frame->Panes().tabs;
    // The four-digit count must make the tabs wider than CTopicBox::kWidth. The width must also
    // equal sizeHint, so the layout follows the count.
    EXPECT_GT(tabs->width(), CTopicBox::kWidth);
    EXPECT_EQ(tabs->width(), tabs->sizeHint().width());
    const QList<Drawn> texts = paintedBy(tabs);
    const auto count = std::find_if(texts.begin(), texts.end(), [](const Drawn &d) { return d.text == "1000"; });
    ASSERT_NE(count, texts.end());
    // The count must be painted in the strip's own font, with the same stretch and pixel size, so
    // that what is measured matches what is painted.
    EXPECT_EQ(count->font.stretch(), tabs->font().stretch());
    EXPECT_EQ(count->font.pixelSize(), tabs->font().pixelSize());
    EXPECT_EQ(outside(count->text, count->box, tabs->rect()), QString());
    // QRect::right() is left + width - 1, so the editor starts with one free pixel column after
    // the tabs.
    EXPECT_EQ(frame->Panes().editor->geometry().left(), tabs->geometry().right() + 2);
}

