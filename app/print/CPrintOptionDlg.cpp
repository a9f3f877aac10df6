/*
 * Builds the print options dialog in code, naming each field after its control number and finding
 * it again by that name through Control and Check. On first show it starts the print tool through
 * the shared PrintHandOff, then fills the fields from section "Print" of the settings and lists
 * the font families. The preview, print and setup buttons write every field back before sending
 * their order to the tool. The hand-off's signals close the dialog when printing starts, reload
 * paper and margins after setup, and report failures. Cancel ends the tool.
 */
#include "app/print/CPrintOptionDlg.h"

#include "app/print/PrintHandOff.h"
#include "platform/VopaSet.h"
#include "platform/gui/DropDownCombo.h"
#include "platform/gui/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace {

// The settings section that every key read and written here belongs to.
const QString kPrint = QStringLiteral("Print");
// Faces used when the settings hold none. LoadPrintSettings compares the two faces it reads, and
// these two differ, so the markers' own face is on by default.
const QString kDefaultFace = QStringLiteral("ＭＳ 明朝");
const QString kDefaultMarkerFace = QStringLiteral("ＭＳ ゴシック");

// Reads key from section Print, with value passed as the default.
int printInt(const QString &key, int value)
{
    return __GetProfileInt(kPrint, key, value);
}

QString printString(const QString &key, const QString &value)
{
    QString text;
    __GetProfileString(kPrint, key, text, value);
    return text;
}

// Reads [blanks][sign]digits[.digits] and gives the digits read, the
// fraction's too; reading stops at the first other character.
double readNumber(const QString &text, bool withFraction)
{
    // Example: " -12.5mm" with withFraction gives -12.5: the blank is skipped, then the sign, then
    // 12, then .5, and reading stops at "m". Without withFraction it gives -12. "mm" or an empty
    // text gives 0.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    double sign = 1;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        sign = text[i++] == u'-' ? -1 : 1;
    double value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        value = value * 10 + (text[i++].unicode() - u'0');
    // Each fraction digit is worth a tenth of the one before it, so ".55" adds 0.5 and then 0.05.
    if (withFraction && i < text.size() && text[i] == u'.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, scale /= 10)
            value += (text[i].unicode() - u'0') * scale;
    }
    return sign * value;
}

// A number past an int's range reads as its end, as the system's own
// reading of a decimal number gives it (the conversion alone is undefined).
int saturated(double value)
{
    // Example: 1e10 becomes 2147483647. The clamp comes before the cast, so the cast only ever
    // gets an in-range value.
    return int(std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

QComboBox *editableCombo(QWidget *parent, int id, const QStringList &items)
{
    QComboBox *combo = NewDropDownCombo(parent);
    // The object name is the control number in decimal. Control and Check find fields by this
    // name, so each number may be used for only one field.
    combo->setObjectName(QString::number(id));
    combo->addItems(items);
    return combo;
}

// A label whose "(&K)" names the key that reaches field: a label without a
// field to reach shows the "&" as it stands.
QLabel *labelFor(QWidget *parent, const QString &text, QWidget *field)
{
    auto *label = new QLabel(text, parent);
    // setBuddy makes the label's mnemonic move the focus to field.
    label->setBuddy(field);
    return label;
}

QCheckBox *check(QWidget *parent, int id, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::number(id));
    return box;
}

} // namespace

CPrintOptionDlg::CPrintOptionDlg(PrintHandOff &handOff, PrintHandOff::PrintFile file, QWidget *parent)
    : QDialog(parent), m_handOff(handOff), m_file(std::move(file))
{
    setWindowTitle(QStringLiteral("印刷"));
    // The controls must exist before OnInitDialog looks them up by number.
    BuildControls();
    // These connections go to the hand-off, which outlives the dialog; with the dialog as context
    // object, they end when the dialog is destroyed. PrintStarted closes the dialog as accepted.
    connect(&m_handOff, &PrintHandOff::PrintStarted, this, &QDialog::accept);
    connect(&m_handOff, &PrintHandOff::SetupDone, this, &CPrintOptionDlg::OnSetupDone);
    // Start failures and slow starts that the hand-off reports while the dialog is open are shown
    // over the dialog.
    connect(&m_handOff, &PrintHandOff::StartFailed, this, [this] { Tell(PrintHandOff::LinkFailedMessage()); });
    connect(&m_handOff, &PrintHandOff::StillStarting, this, [this] { Tell(PrintHandOff::StillStartingMessage()); });
}

void CPrintOptionDlg::BuildControls()
{
    const QStringList margins{"10", "20", "30"};
    auto *paperBox = new QGroupBox(QStringLiteral("用紙設定"), this);
    auto *paperGrid = new QGridLayout(paperBox);
    auto *paper = new QComboBox(paperBox);
    paper->setObjectName(QString::number(IDC_PAPER));
    paper->addItems({"A4", "B5", "Letter"});
    paperGrid->addWidget(labelFor(paperBox, QStringLiteral("用紙(&K):"), paper), 0, 0);
    paperGrid->addWidget(paper, 0, 1, 1, 3);
    const std::pair<int, const char16_t *> sides[] = {{IDC_LMARGIN, u"左の余白(&L):"}, {IDC_RMARGIN, u"右の余白(&R):"},
                                                      {IDC_TMARGIN, u"上の余白(&T):"}, {IDC_BMARGIN, u"下の余白(&B):"}};
    int row = 1;
    // Each side's margin combo gets its own row, starting at row 1, so row ends at 5, where the
    // page-number box goes.
    for (const auto &[id, label] : sides) {
        QComboBox *margin = editableCombo(paperBox, id, margins);
        paperGrid->addWidget(labelFor(paperBox, QString::fromUtf16(label), margin), row, 0);
        paperGrid->addWidget(margin, row, 1);
        paperGrid->addWidget(new QLabel(QStringLiteral("mm"), paperBox), row++, 2);
    }
    paperGrid->addWidget(check(paperBox, IDC_PAGENUM, QStringLiteral("ページ番号を印刷(&N)")), row, 0, 1, 3);

    auto *formatBox = new QGroupBox(QStringLiteral("書式設定"), this);
    auto *formatGrid = new QGridLayout(formatBox);
    // The face combos start empty. FillFonts adds the families after LoadPrintSettings has set the
    // stored faces.
    QComboBox *face = editableCombo(formatBox, IDC_FONT, {});
    formatGrid->addWidget(labelFor(formatBox, QStringLiteral("書体(&F):"), face), 0, 0);
    formatGrid->addWidget(face, 0, 1, 1, 2);
    QComboBox *size = editableCombo(formatBox, IDC_FONTPOINT, {"9", "10", "10.5", "11", "12", "14", "18"});
    formatGrid->addWidget(labelFor(formatBox, QStringLiteral("大きさ(&G):"), size), 1, 0);
    formatGrid->addWidget(size, 1, 1);
    QComboBox *spacing = editableCombo(formatBox, IDC_OFFSET, {"60", "50", "40", "30", "20", "10", "0"});
    formatGrid->addWidget(labelFor(formatBox, QStringLiteral("改行幅(&H):"), spacing), 2, 0);
    formatGrid->addWidget(spacing, 2, 1);
    formatGrid->addWidget(new QLabel(QStringLiteral("%"), formatBox), 2, 2);
    formatGrid->addWidget(new QLabel(QStringLiteral("マーカの処理:"), formatBox), 3, 0);
    auto *markerFaceOn = check(formatBox, IDC_KEIKOFONT_ON, QStringLiteral("書体(&W):"));
    auto *markerFace = editableCombo(formatBox, IDC_KEIKOFONT, {});
    formatGrid->addWidget(markerFaceOn, 4, 0);
    formatGrid->addWidget(markerFace, 4, 1, 1, 2);
    formatGrid->addWidget(check(formatBox, IDC_KEIKOUNDER, QStringLiteral("下線を付ける(&U)")), 5, 0, 1, 3);
    formatGrid->addWidget(check(formatBox, IDC_KEIKORED, QStringLiteral("赤色で印刷(&C)")), 6, 0, 1, 3);
    formatGrid->addWidget(new QLabel(QStringLiteral("見出しの処理:"), formatBox), 7, 0);
    formatGrid->addWidget(check(formatBox, IDC_TITLEBIG, QStringLiteral("少し大きい字で印刷(&T)")), 8, 0, 1, 3);
    // The marker face field shows only while its box is checked. LoadPrintSettings sets both
    // itself, because toggled fires only when the state changes.
    connect(markerFaceOn, &QCheckBox::toggled, markerFace, &QWidget::setVisible);

    auto *buttons = new QDialogButtonBox(this);
    auto *preview = buttons->addButton(QStringLiteral("印刷プレビュー(&V)"), QDialogButtonBox::ActionRole);
    auto *print = buttons->addButton(QStringLiteral("印刷を開始(&P)"), QDialogButtonBox::ActionRole);
    auto *setup = buttons->addButton(QStringLiteral("プリンタの設定(&S)"), QDialogButtonBox::ActionRole);
    auto *cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    // OK only accepts the dialog. It neither writes the settings nor ends the print tool, unlike
    // Cancel, which goes through reject.
    auto *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    connect(preview, &QPushButton::clicked, this, &CPrintOptionDlg::OnPreview);
    connect(print, &QPushButton::clicked, this, &CPrintOptionDlg::OnPrint);
    connect(setup, &QPushButton::clicked, this, &CPrintOptionDlg::OnSetup);
    connect(cancel, &QPushButton::clicked, this, &CPrintOptionDlg::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QGridLayout(this);
    layout->addWidget(paperBox, 0, 0);
    layout->addWidget(formatBox, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);
}

QComboBox *CPrintOptionDlg::Control(int id) const
{
    // Answers null when no combo has that number as its name. Every caller in this file passes a
    // number that BuildControls used.
    return findChild<QComboBox *>(QString::number(id));
}

QCheckBox *CPrintOptionDlg::Check(int id) const
{
    return findChild<QCheckBox *>(QString::number(id));
}

void CPrintOptionDlg::showEvent(QShowEvent *event)
{
    // OnInitDialog runs on the first show only, before the event is passed on.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CPrintOptionDlg::OnInitDialog()
{
    m_initialised = true;
    // The tool is started before the fields are read. A failure is told, but the dialog still
    // opens and fills its fields.
    const PrintHandOff::Launch launch = m_handOff.LaunchPrintTool(m_file, PrintHandOff::Caller::PrintDialog);
    if (launch == PrintHandOff::Launch::FileFailed)
        Tell(PrintHandOff::FileFailedMessage());
    else if (launch == PrintHandOff::Launch::StartFailed)
        Tell(PrintHandOff::LinkFailedMessage());
    // The settings load before FillFonts, which keeps the face text they set.
    LoadPrintSettings();
    FillFonts();
}

void CPrintOptionDlg::LoadPrintSettings()
{
    Control(IDC_PAPER)->setCurrentIndex(printInt(QStringLiteral("Paper"), 0));
    LoadMargins();
    Control(IDC_OFFSET)->setCurrentText(QString::number(printInt(QStringLiteral("Offset"), 50)));
    // FontPoint is stored in tenths: the default 105 shows as "10.5", and 120 shows as "12".
    Control(IDC_FONTPOINT)->setCurrentText(QString::number(printInt(QStringLiteral("FontPoint"), 105) / 10.0, 'g', 6));
    // Each flag shows as on for any non-zero value and defaults to on.
    Check(IDC_KEIKOUNDER)->setChecked(printInt(QStringLiteral("KeikoUnder"), 1) != 0);
    Check(IDC_KEIKORED)->setChecked(printInt(QStringLiteral("KeikoRed"), 1) != 0);
    Check(IDC_PAGENUM)->setChecked(printInt(QStringLiteral("PageNum"), 1) != 0);
    Check(IDC_TITLEBIG)->setChecked(printInt(QStringLiteral("TitleBig"), 1) != 0);
    const QString face = printString(QStringLiteral("FontName"), kDefaultFace);
    const QString markerFace = printString(QStringLiteral("KeikoFont"), kDefaultMarkerFace);
    Control(IDC_FONT)->setCurrentText(face);
    Control(IDC_KEIKOFONT)->setCurrentText(markerFace);
    // The same face for both means the markers have no face of their own.
    const bool ownFace = markerFace != face;
    // Example: if both keys hold the same family, the box is left off and the marker field is
    // hidden. SavePrintSettings then writes that face to both keys again.
    Check(IDC_KEIKOFONT_ON)->setChecked(ownFace);
    Control(IDC_KEIKOFONT)->setVisible(ownFace);
}

void CPrintOptionDlg::LoadMargins()
{
    // Each margin defaults to 20. OnSetupDone calls this too, after the tool's set-up.
    const std::pair<int, const char *> numbers[] = {{IDC_LMARGIN, "Lmargin"}, {IDC_RMARGIN, "Rmargin"},
                                                    {IDC_TMARGIN, "Tmargin"}, {IDC_BMARGIN, "Bmargin"}};
    for (const auto &[id, key] : numbers)
        Control(id)->setCurrentText(QString::number(printInt(QLatin1String(key), 20)));
}

void CPrintOptionDlg::FillFonts()
{
    QStringList families;
    // Families starting with '@', '&' or '%' and repeated names are left out; the rest keep the
    // database's order.
    for (const QString &family : QFontDatabase::families()) {
        if (family.startsWith(u'@') || family.startsWith(u'&') || family.startsWith(u'%') || families.contains(family))
            continue;
        families.append(family);
    }
    for (const int id : {IDC_FONT, IDC_KEIKOFONT}) {
        QComboBox *combo = Control(id);
        // Adding items to an empty combo selects the first one, so the face set from the settings
        // is read first and put back afterwards.
        const QString current = combo->currentText();
        combo->addItems(families);
        combo->setCurrentText(current);
    }
}

int CPrintOptionDlg::ReadInt(const QString &text)
{
    // Example: "25mm" gives 25, and "abc" gives 0.
    return saturated(readNumber(text, false));
}

int CPrintOptionDlg::ReadTenths(const QString &text)
{
    // Example: "10.55" reads as about 10.55, times 10 is about 105.5, and the int conversion
    // truncates it to 105. "-0.05" gives 0.
    return saturated(readNumber(text, true) * 10);
}

BOOL CPrintOptionDlg::SavePrintSettings()
{
    // The face is read once. With the marker box off, KeikoFont gets this same face, so the next
    // load sees no separate marker face.
    const QString face = Control(IDC_FONT)->currentText();
    const bool ownMarkerFace = Check(IDC_KEIKOFONT_ON)->isChecked();
    // All thirteen writes below happen while batch is alive.
    VopaSet::Batch batch;
    __WriteProfileString(kPrint, QStringLiteral("FontName"), face);
    // The size is stored in tenths, which LoadPrintSettings divides by ten again.
    __WriteProfileInt(kPrint, QStringLiteral("FontPoint"), ReadTenths(Control(IDC_FONTPOINT)->currentText()));
    __WriteProfileInt(kPrint, QStringLiteral("Offset"), ReadInt(Control(IDC_OFFSET)->currentText()));
    __WriteProfileInt(kPrint, QStringLiteral("Lmargin"), ReadInt(Control(IDC_LMARGIN)->currentText()));
    __WriteProfileInt(kPrint, QStringLiteral("Rmargin"), ReadInt(Control(IDC_RMARGIN)->currentText()));
    __WriteProfileInt(kPrint, QStringLiteral("Tmargin"), ReadInt(Control(IDC_TMARGIN)->currentText()));
    __WriteProfileInt(kPrint, QStringLiteral("Bmargin"), ReadInt(Control(IDC_BMARGIN)->currentText()));
    // Paper is stored as the list position: 0 is A4, 1 is B5, 2 is Letter.
    __WriteProfileInt(kPrint, QStringLiteral("Paper"), Control(IDC_PAPER)->currentIndex());
    __WriteProfileInt(kPrint, QStringLiteral("PageNum"), Check(IDC_PAGENUM)->isChecked() ? 1 : 0);
    __WriteProfileInt(kPrint, QStringLiteral("KeikoUnder"), Check(IDC_KEIKOUNDER)->isChecked() ? 1 : 0);
    __WriteProfileInt(kPrint, QStringLiteral("KeikoRed"), Check(IDC_KEIKORED)->isChecked() ? 1 : 0);
    __WriteProfileString(kPrint, QStringLiteral("KeikoFont"), ownMarkerFace ? Control(IDC_KEIKOFONT)->currentText() : face);
    __WriteProfileInt(kPrint, QStringLiteral("TitleBig"), Check(IDC_TITLEBIG)->isChecked() ? 1 : 0);
    // Answers TRUE whatever the writes did.
    return TRUE;
}

void CPrintOptionDlg::SendOrder(WPARAM order)
{
    // The settings are written before each order, so the stored settings match the fields when the
    // order goes out.
    SavePrintSettings();
    // Order refuses only when no tool was started, or when posting to a ready tool fails. While
    // the tool is still starting, the order is queued.
    if (!m_handOff.Order(order))
        Tell(PrintHandOff::LinkFailedMessage());
}

void CPrintOptionDlg::OnPrint() { SendOrder(PRINT_ORDER_PRINT); }
void CPrintOptionDlg::OnPreview() { SendOrder(PRINT_ORDER_PREVIEW); }
void CPrintOptionDlg::OnSetup() { SendOrder(PRINT_ORDER_SETUP); }

void CPrintOptionDlg::Tell(const QString &text)
{
    // Shown with the dialog as parent and the dialog's title as the box's title.
    Prompt::Information(this, text, windowTitle());
}

void CPrintOptionDlg::reject()
{
    // Ends the tool before closing. Esc comes through here too.
    m_handOff.ClosePrintTool();
    QDialog::reject();
}

void CPrintOptionDlg::OnSetupDone()
{
    // The printer set-up may have chosen another paper and other margins.
    Control(IDC_PAPER)->setCurrentIndex(printInt(QStringLiteral("Paper"), 0));
    // The margins are reloaded too; the other fields keep what the user set.
    LoadMargins();
}
