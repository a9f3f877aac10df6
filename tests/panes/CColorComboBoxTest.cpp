#include "panes/CColorComboBox.h"
#include "panes/CIFColorDlg.h"
#include "panes/IFColorHost.h"

#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QComboBox>
#include <QFrame>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CColorComboBoxTest, EntriesGiveTheirColourTexts)
{
    CColorComboBox combo;
    struct Case
    {
        int mode, entry;
        BOOL ok;
        COLORREF colour;
        const char *text;
    };
    const Case cases[] = {
        {1, 0, TRUE, 0xFFFFFFFF, "d-"},
        {1, 1, TRUE, 0xFFFFFFFF, "d-image"},
        {1, 2, TRUE, 0xCACAFF, "d-#FFCACA"},
        {1, 10, TRUE, 0x000000, "d-#000000"},
        {1, 11, TRUE, 0x241CED, "d-#ED1C24"},
        {1, 24, TRUE, 0x758699, "d-#998675"},
        {1, 25, FALSE, 0xFFFFFFFF, "unchanged"},
        {0, 0, TRUE, 0xFFFFFFFF, ""},
        {0, 2, TRUE, 0x000000, "#000000"},
        {0, 4, TRUE, 0x8C00EC, "#EC008C"},
        {0, 16, TRUE, 0x758699, "#998675"},
        {0, 17, FALSE, 0xFFFFFFFF, "unchanged"},
    };
    for (const Case &c : cases) {
        combo.Fill(c.mode);
        EXPECT_EQ(combo.count(), c.mode == 1 ? 25 : 17);
        COLORREF colour = 0xFFFFFFFF;
        QString text = QStringLiteral("unchanged");
        EXPECT_EQ(combo.GetItemColor(c.entry, &colour, text), c.ok) << c.mode << " " << c.entry;
        EXPECT_EQ(colour, c.colour) << c.mode << " " << c.entry;
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.mode << " " << c.entry;
    }
}

TEST(CColorComboBoxTest, AnOriginalColourComesFromTheColourDialog)
{
    CColorComboBox combo;
    combo.Fill(0);
    Prompt::Script user;
    COLORREF colour = 7;
    QString text = QStringLiteral("unchanged");
    EXPECT_FALSE(combo.GetItemColor(1, &colour, text)); // cancelled
    EXPECT_EQ(colour, 7u);
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    user.NextDialog([](QDialog &d) {
        static_cast<QColorDialog &>(d).setCurrentColor(QColor(0x0A, 0xB0, 0xC0));
        d.accept();
        return d.result();
    });
    EXPECT_TRUE(combo.GetItemColor(1, &colour, text));
    EXPECT_EQ(colour, 0xC0B00Au);
    EXPECT_EQ(text, QStringLiteral("#0AB0C0"));
}

namespace {

class RecordingColorHost : public IFColorHost
{
public:
    void ApplyInterfaceColors(COLORREF big, COLORREF tray, COLORREF tab) override { applied.append({big, tray, tab}); }
    QList<std::array<COLORREF, 3>> applied;
};

class CIFColorDlgTest : public ::testing::Test
{
protected:
    CIFColorDlgTest() { VopaSet::useFile(dir.filePath(QStringLiteral("registry.ini"))); }

    static int setting(const char *key) { return __GetProfileInt("Setting", QString::fromLatin1(key), -1); }

    QTemporaryDir dir;
    RecordingColorHost host;
    Prompt::Script user;
};

} // namespace

TEST_F(CIFColorDlgTest, ANamedSchemeIsKeptAndAppliedAtOnce)
{
    CIFColorDlg dialog(&host);
    auto *scheme = dialog.findChild<QComboBox *>(QString::number(CIFColorDlg::IDC_SCHEME));
    ASSERT_EQ(scheme->count(), 18);
    EXPECT_EQ(scheme->itemText(4), QStringLiteral("黒猫"));
    scheme->setCurrentIndex(4);
    emit scheme->activated(4);
    EXPECT_EQ(setting("Color-Big"), 0xF99144);
    EXPECT_EQ(setting("Color-Tray"), 0x2D381D);
    EXPECT_EQ(setting("Color-Tab"), 0x0684C8);
    EXPECT_EQ(setting("Color-Index"), 4);
    ASSERT_EQ(host.applied.size(), 1);
    EXPECT_EQ(host.applied[0], (std::array<COLORREF, 3>{0xF99144, 0x2D381D, 0x0684C8}));
    EXPECT_EQ(__GetProfileInt("Original Colors\\IF", "big", -1), -1); // the own scheme untouched
}

TEST_F(CIFColorDlgTest, AColourPickedFreelyBecomesTheOwnScheme)
{
    CIFColorDlg dialog(&host);
    dialog.show();
    user.NextDialog([](QDialog &d) {
        static_cast<QColorDialog &>(d).setCurrentColor(QColor(1, 2, 3));
        d.accept();
        return d.result();
    });
    auto *tray = dialog.findChild<QFrame *>(QString::number(CIFColorDlg::IDC_TRAY));
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tray, &click);
    EXPECT_EQ(__GetProfileInt("Original Colors\\IF", "tray", -1), 0x030201);
    EXPECT_EQ(__GetProfileInt("Original Colors\\IF", "big", -1), 0x800000);
    EXPECT_EQ(setting("Color-Index"), 1);
    COLORREF big = 0, trayColour = 0, tab = 0;
    EXPECT_EQ(CIFColorDlg::GetScheme(1, big, trayColour, tab), QStringLiteral("Myオリジナル"));
    EXPECT_EQ(trayColour, 0x030201u);
    ASSERT_EQ(host.applied.size(), 1);

    // A cancelled colour dialog changes nothing; an index past the table
    // has no name and leaves the colours.
    QCoreApplication::sendEvent(tray, &click);
    EXPECT_EQ(host.applied.size(), 1);
    big = 9;
    EXPECT_EQ(CIFColorDlg::GetScheme(18, big, trayColour, tab), QString());
    EXPECT_EQ(big, 9u);
}
