/*
 * Edits one box's settings in a dialog: its name and folder, tab colour, font and size, line-end
 * mark, marker colour, colour scheme and display flags, with a live preview of a sample line.
 * OnInitDialog runs once, at the first show or at accept, and copies m_topic into the m_ members.
 * UpdateData moves values between those members and the controls, in either direction. Handlers
 * read the controls, change the members and write them back. Own scheme colours, random colours
 * and the default format go to the profile at once, whether or not the dialog is later cancelled.
 * accept checks the path length, name and folder, then moves or makes the folder before closing;
 * GetTopic afterwards copies the members into a CTopic.
 */
#include "panes/CTopicOptionDlg.h"

#include "common/ColorConversion.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/BoxDialogHost.h"
#include "panes/BoxImages.h"
#include "panes/ColorChooser.h"
#include "platform/FileOps.h"
#include "platform/NoReplaceRename.h"
#include "platform/VopaSet.h"
#include "platform/WorkUnderWay.h"
#include "platform/gui/ColorRef.h"
#include "platform/gui/DropDownCombo.h"
#include "platform/gui/Prompt.h"
#include "platform/gui/TextMarks.h"
#include "store/BoxFolderRules.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/PaperText.h"
#include "store/StoreRandom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Profile section that holds DefaultTray (the ID of the default box, -1 for none) and DlgPreview.
const QString kSetting = QStringLiteral("Setting");
// Profile section OnStoreAsDefault writes the format fields to, with Enable set to 1.
const QString kDefault = QStringLiteral("Tray\\Default");
// Last entry of the short font list: choosing it replaces the list with every installed family.
const QString kOtherFonts = QStringLiteral("その他のフォント...");
// While this family is the font, the size box is disabled.
const QString kFixedSys = QStringLiteral("FixedSys");
// The palette combo holds entries 0 through kPaletteCount (28 in all). A tab colour that matches
// none of the first 27 selects the last entry, which opens a colour chooser.
constexpr int kPaletteCount = 27; // index 27 is "その他..."
// Number of colour schemes OnInitDialog asks GetColorScheme for, one combo entry each.
constexpr int kSchemeCount = 26;
constexpr COLORREF kChangedPath = 0xC80000;
// The sample line of the preview: a kanji, a half-width space, a hiragana
// word, a full-width space and two Latin words.
const QString kSample = QStringLiteral("紙 かみ　Vopa Memo");

// Per-scheme profile section for its own colours, e.g. scheme 2 gives "Original Colors\2";
// OnOwnColor and OnRandomScheme write Text, Back and Mark there.
QString ownSection(int scheme)
{
    return QStringLiteral("Original Colors\\%1").arg(scheme);
}

// The preview's point size: text that is not a number reads as 0, so it becomes 14, as does 5 or
// 201; 6 through 200 stay as given.
int sizeOf(const QString &text)
{
    const int size = text.toInt();
    return size < 6 || size > 200 ? 14 : size;
}

// The control ID goes into the object name as a number, so eventFilter and findChild can find the
// control by it.
QCheckBox *check(QWidget *parent, int id, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::number(id));
    return box;
}

QComboBox *combo(QWidget *parent, int id)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::number(id));
    return box;
}

// Sets only the Window role; Swatch turns on autoFillBackground so that this colour shows.
void fill(QFrame *swatch, COLORREF color)
{
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, ColorRefToQColor(color));
    swatch->setPalette(palette);
}

// A colour from the 0..240 scale with r(n) a fresh random number below n.
COLORREF randomHls(int hue, int lightnessBase, int lightnessRange)
{
    // Saturation lands in 40..239 and lightness in base..base+range-1, e.g. 50 + r(50) gives
    // 50..99.
    const int saturation = 40 + int(StoreRandom::next() % 200);
    return HLStoRGB(WORD(hue), WORD(lightnessBase + int(StoreRandom::next() % lightnessRange)), WORD(saturation));
}

} // namespace

// Builds the controls and the layout but loads no values; the lists and the box's settings wait
// for OnInitDialog, which reads m_topic at that time.
CTopicOptionDlg::CTopicOptionDlg(BoxDialogHost *host, QWidget *parent)
    : QDialog(parent)
    , m_host(host)
    , m_name(new QLineEdit(this))
    , m_path(new QLineEdit(this))
    , m_palette(combo(this, IDC_PALETTE))
    , m_boxImage(new QLabel(this))
    , m_font(NewDropDownCombo(this))
    , m_size(new QSpinBox(this))
    , m_return(combo(this, IDC_RETURN))
    , m_keiko(Swatch(IDC_KEIKO))
    , m_scheme(combo(this, IDC_SCHEME))
    , m_preview(new QFrame(this))
    , m_header(check(this, IDC_HEADER, QStringLiteral("定規を表示")))
    , m_lineNum(check(this, IDC_LINENUM, QStringLiteral("行番号を表示")))
    , m_eof(check(this, IDC_EOF, QStringLiteral("EOFを表示")))
    , m_space(check(this, IDC_SPACE, QStringLiteral("全角スペースを表示")))
    , m_spaceHalf(check(this, IDC_SPACEHALF, QStringLiteral("半角スペースを表示")))
    , m_tab(check(this, IDC_TAB, QStringLiteral("タブを表示")))
    , m_previewCheck(check(this, 1195, QStringLiteral("<おまけ>(&0)")))
    , m_type(combo(this, IDC_TYPE))
{
    setWindowTitle(QStringLiteral("箱の書式"));
    m_name->setObjectName(QString::number(IDC_NAME));
    m_name->setMaxLength(260);
    m_path->setObjectName(QString::number(IDC_PATH));
    // The path changes only through OnChangeName, OnChooseFolder or accept's reset, never by
    // typing.
    m_path->setReadOnly(true);
    m_path->setMaxLength(260);
    m_boxImage->setObjectName(QString::number(IDC_BOXIMAGE));
    m_boxImage->setFixedSize(20, 20);
    m_boxImage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_size->setObjectName(QString::number(IDC_SIZE));
    // The wide range lets any number be typed; OnSizeEdited brings it back to 6..200 when editing
    // ends, and sizeOf does the same for the preview.
    m_size->setRange(0, 999999);
    m_font->setObjectName(QString::number(IDC_FONT));
    m_preview->setObjectName(QString::number(IDC_PREVIEW));
    m_preview->setMinimumSize(330, 46);
    // The preview has no paint code of its own: eventFilter draws it.
    m_preview->installEventFilter(this);
    // Both stay hidden but UpdateData still reads and writes them, so m_bPreview and m_nType keep
    // their loaded values.
    m_previewCheck->hide();
    m_type->hide();
    // OnInitDialog removes the third type unless the box already has it.
    m_type->addItems({QStringLiteral("普通の箱"), QStringLiteral("ゴミ箱"), QStringLiteral("一時利用")});
    // OnInitDialog adds the box's own font when it is not in this list.
    m_font->addItems({kFixedSys, QStringLiteral("ＭＳ ゴシック"), QStringLiteral("ＭＳ 明朝"), QStringLiteral("MS UI Gothic"),
                      QStringLiteral("MS Serif"), QStringLiteral("Verdana"), QStringLiteral("Comic Sans MS"), kOtherFonts});

    auto *choose = new QPushButton(QStringLiteral("他から選ぶ..."), this);
    choose->setObjectName(QString::number(IDC_CHOOSE));
    auto *random = new QPushButton(QStringLiteral("おまかせ"), this);
    random->setObjectName(QString::number(IDC_RANDOM));
    auto *own = new QHBoxLayout;
    // Three labelled swatches for the own scheme colours; m_ownControls gathers them with the
    // random button so ShowOwnColorControls shows or hides them together.
    for (const auto &[label, id] : {std::pair{"字", int(IDC_OWN_TEXT)}, {"背", int(IDC_OWN_BACK)}, {"記", int(IDC_OWN_MARK)}}) {
        auto *text = new QLabel(QString::fromUtf8(label), this);
        QFrame *swatch = Swatch(id);
        own->addWidget(text);
        own->addWidget(swatch);
        m_ownControls << text << swatch;
    }
    own->addWidget(random);
    m_ownControls << random;

    auto *buttons = new QDialogButtonBox(this);
    // Writes the format as the default at once, apart from OK and Cancel.
    QPushButton *store = buttons->addButton(QStringLiteral("この書式を標準にする"), QDialogButtonBox::ActionRole);
    store->setObjectName(QString::number(IDC_DEFAULT));
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);

    // Five-column grid; row advances with the last widget placed on each row.
    auto *layout = new QGridLayout(this);
    int row = 0;
    layout->addWidget(new QLabel(QStringLiteral("名前:"), this), row, 0);
    layout->addWidget(m_name, row, 1, 1, 3);
    layout->addWidget(choose, row++, 4);
    layout->addWidget(new QLabel(QStringLiteral("場所:"), this), row, 0);
    layout->addWidget(m_path, row++, 1, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("箱の色:"), this), row, 0);
    layout->addWidget(m_boxImage, row, 1);
    layout->addWidget(m_palette, row++, 2, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("文字:"), this), row, 0);
    layout->addWidget(m_font, row, 1, 1, 2);
    layout->addWidget(m_size, row, 3);
    layout->addWidget(new QLabel(QStringLiteral("ポイント"), this), row++, 4);
    layout->addWidget(new QLabel(QStringLiteral("改行:"), this), row, 0);
    layout->addWidget(m_return, row, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("マーカ色"), this), row, 3);
    layout->addWidget(m_keiko, row++, 4);
    layout->addWidget(new QLabel(QStringLiteral("配色:"), this), row, 0);
    layout->addWidget(m_scheme, row++, 1, 1, 4);
    layout->addLayout(own, row++, 1, 1, 4);
    layout->addWidget(m_preview, row++, 0, 1, 5);
    layout->addWidget(m_header, row, 0, 1, 2);
    layout->addWidget(m_lineNum, row, 2, 1, 2);
    layout->addWidget(m_eof, row++, 4);
    layout->addWidget(m_space, row, 0, 1, 2);
    layout->addWidget(m_spaceHalf, row, 2, 1, 2);
    layout->addWidget(m_tab, row++, 4);
    layout->addWidget(buttons, row, 0, 1, 5);

    connect(choose, &QPushButton::clicked, this, &CTopicOptionDlg::OnChooseFolder);
    connect(m_name, &QLineEdit::textEdited, this, &CTopicOptionDlg::OnChangeName);
    connect(m_scheme, &QComboBox::activated, this, &CTopicOptionDlg::OnChangeScheme);
    connect(m_font, &QComboBox::activated, this, &CTopicOptionDlg::OnChangeFont);
    // DrawPreview reads the font's current text, so typing a family name redraws at once.
    connect(m_font, &QComboBox::editTextChanged, this, [this] { RefreshPreview(0); });
    connect(m_palette, &QComboBox::activated, this, &CTopicOptionDlg::OnChangePalette);
    connect(m_return, &QComboBox::activated, this, [this] { RefreshPreview(0); });
    // Redraws on each keystroke; the range clamp waits for editingFinished.
    connect(m_size, &QSpinBox::textChanged, this, [this] { RefreshPreview(0); });
    connect(m_size, &QSpinBox::editingFinished, this, &CTopicOptionDlg::OnSizeEdited);
    // The ruler box is left out because the preview does not draw a ruler.
    for (QCheckBox *box : {m_lineNum, m_eof, m_space, m_spaceHalf, m_tab})
        connect(box, &QCheckBox::toggled, this, [this] { RefreshPreview(0); });
    connect(random, &QPushButton::clicked, this, &CTopicOptionDlg::OnRandomScheme);
    connect(store, &QPushButton::clicked, this, &CTopicOptionDlg::OnStoreAsDefault);
    // Goes to the accept override, which can refuse and keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Clickable colour swatch: eventFilter matches a left release on it by the ID in its object name.
QFrame *CTopicOptionDlg::Swatch(int id)
{
    auto *swatch = new QFrame(this);
    swatch->setObjectName(QString::number(id));
    swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    swatch->setFixedSize(24, 16);
    swatch->setAutoFillBackground(true);
    swatch->installEventFilter(this);
    return swatch;
}

void CTopicOptionDlg::showEvent(QShowEvent *event)
{
    // OnInitDialog runs only at the first show; later shows keep the edited values.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CTopicOptionDlg::OnInitDialog()
{
    m_initialised = true;
    const CFolderSet &boxes = m_host->DialogBoxes();
    for (int i = 0; i < kSchemeCount; ++i) {
        QString name;
        COLORREF text = 0, back = 0, mark = 0;
        // Only the scheme's name is used here; the three colours are discarded.
        boxes.GetColorScheme(name, i, text, back, mark);
        m_scheme->addItem(name);
    }
    // Inclusive bound: entry kPaletteCount is the chooser entry.
    for (int i = 0; i <= kPaletteCount; ++i)
        m_palette->addItem(CFolderSet::GetPaletteColorName(i));
    for (int i = 0; i < 5; ++i)
        m_return->addItem(CFolderSet::GetReturnMarkName(i));

    m_strName = m_topic.GetName();
    m_strPath = m_topic.GetPath();
    m_strFont = m_topic.GetFont();
    m_strFontSize = QString::number(m_topic.GetFontSize());
    m_nEditColor = m_topic.GetEditColor();
    m_nReturn = m_topic.GetReturn();
    m_bHeader = m_topic.GetHeader();
    m_bLineNum = m_topic.GetLineNum();
    m_bEof = m_topic.GetEof();
    m_nType = m_topic.GetType();
    m_crKeiko = m_topic.GetKeikoColor();
    m_crTray = m_topic.GetTrayColor();
    m_bSpace = m_topic.GetSpace();
    m_bSpaceHalf = m_topic.GetSpaceHalf();
    m_bTab = m_topic.GetTab();
    // The box is the default when its ID equals DefaultTray; accept writes the flag back.
    m_bDefaultBox = m_topic.GetID() == __GetProfileInt(kSetting, QStringLiteral("DefaultTray"), -1);
    // Starts at the chooser entry and takes the first palette colour equal to the tab colour, e.g.
    // a colour found at index 4 selects 4, one found nowhere selects 27.
    m_nColor = kPaletteCount;
    for (int i = 0; i < kPaletteCount; ++i) {
        if (GetPaletteColor(i) == m_crTray) {
            m_nColor = i;
            break;
        }
    }
    // With DlgPreview set, ApplyDialogColors recolours the whole dialog in the scheme's colours.
    m_bPreview = __GetProfileInt(kSetting, QStringLiteral("DlgPreview"), 0);
    if (m_font->findText(m_strFont, Qt::MatchExactly) < 0)
        m_font->addItem(m_strFont);

    // m_strOrigPath is the folder the box had, against which a later name must be compared to
    // decide on a move; empty means no move is tracked. A top-level path is fixed, so name edits
    // leave it alone.
    m_strOrigPath = BoxFolderRules::Normalized(m_strPath);
    if (CFileSet::IsTopLevelPath(m_strOrigPath)) {
        m_bPathFixed = 1;
        m_strOrigPath.clear();
    } else {
        // Parent with a trailing slash, e.g. "/data/Work" gives "/data/", to which OnChangeName
        // appends the name.
        m_szParent = QFileInfo(m_strOrigPath).path();
        if (!m_szParent.endsWith(QLatin1Char('/')))
            m_szParent += QLatin1Char('/');
    }
    // Removing the item keeps the other types from being switched to it, while a box already of
    // that type keeps it.
    if (m_nType != 2)
        m_type->removeItem(2);
    // UpdateData goes first: LoadSchemeColors needs m_nEditColor, and UpdateTypeControls reads the
    // type combo's index.
    UpdateData(false);
    ShowOwnColorControls();
    LoadSchemeColors();
    UpdateTypeControls();
    m_size->setEnabled(m_strFont != kFixedSys);
    ApplyDialogColors();
}

// save true copies controls into members; false copies members into controls and recolours the
// path.
void CTopicOptionDlg::UpdateData(bool save)
{
    if (save) {
        m_strName = m_name->text();
        m_strPath = m_path->text();
        // May be kPaletteCount when the tab colour matches no palette entry.
        m_nColor = m_palette->currentIndex();
        m_strFont = m_font->currentText();
        m_nEditColor = m_scheme->currentIndex();
        m_nReturn = m_return->currentIndex();
        m_bHeader = m_header->isChecked();
        m_bLineNum = m_lineNum->isChecked();
        m_bPreview = m_previewCheck->isChecked();
        m_bEof = m_eof->isChecked();
        m_nType = m_type->currentIndex();
        // Kept as text; the number is taken with toInt where needed, so text that is not a number
        // counts as 0.
        m_strFontSize = m_size->text();
        m_bSpace = m_space->isChecked();
        m_bSpaceHalf = m_spaceHalf->isChecked();
        m_bTab = m_tab->isChecked();
        return;
    }
    // Text set only when it changed, so typing keeps its caret.
    if (m_name->text() != m_strName)
        m_name->setText(m_strName);
    m_path->setText(m_strPath);
    m_palette->setCurrentIndex(m_nColor);
    // No family starting with the name gives index -1; setEditText still shows the name.
    const int font = m_font->findText(m_strFont, Qt::MatchStartsWith);
    m_font->setCurrentIndex(font);
    m_font->setEditText(m_strFont);
    m_scheme->setCurrentIndex(m_nEditColor);
    m_return->setCurrentIndex(m_nReturn);
    m_header->setChecked(m_bHeader);
    m_lineNum->setChecked(m_bLineNum);
    m_previewCheck->setChecked(m_bPreview);
    m_eof->setChecked(m_bEof);
    m_type->setCurrentIndex(m_nType);
    m_size->setValue(m_strFontSize.toInt());
    m_space->setChecked(m_bSpace);
    m_spaceHalf->setChecked(m_bSpaceHalf);
    m_tab->setChecked(m_bTab);
    // The folder turns blue while OK would give it the new name.
    QPalette palette = m_path->palette();
    // A move is pending only when an original folder is tracked and it differs from the path after
    // normalisation.
    const bool moving = !m_strOrigPath.isEmpty() && m_strOrigPath != BoxFolderRules::Normalized(m_strPath);
    palette.setColor(QPalette::Text, moving ? ColorRefToQColor(kChangedPath) : this->palette().color(QPalette::Text));
    m_path->setPalette(palette);
}

void CTopicOptionDlg::ShowOwnColorControls()
{
    // Own colours can be set only for schemes 1 through 3.
    const bool own = m_nEditColor >= 1 && m_nEditColor <= 3;
    for (QWidget *control : m_ownControls)
        control->setVisible(own);
}

void CTopicOptionDlg::LoadSchemeColors()
{
    QString name;
    // Replaces the three working colours with those GetColorScheme gives for m_nEditColor.
    m_host->DialogBoxes().GetColorScheme(name, m_nEditColor, m_crText, m_crBack, m_crMark);
}

void CTopicOptionDlg::UpdateTypeControls()
{
    // The tab colour can be picked only for type 0; the icon follows the combo's type, not
    // m_nType.
    m_palette->setEnabled(m_type->currentIndex() == 0);
    m_boxImage->setPixmap(BoxImages::OfType(m_type->currentIndex(), m_crTray, 16));
}

void CTopicOptionDlg::ApplyDialogColors()
{
    // With DlgPreview the whole dialog takes the scheme's colours.
    if (!m_bPreview)
        return;
    QPalette palette = this->palette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, ColorRefToQColor(m_crBack));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, ColorRefToQColor(m_crText));
    setPalette(palette);
}

// Swatches are always refilled and the preview repainted; a non-zero all also recolours and
// repaints the dialog.
void CTopicOptionDlg::RefreshPreview(int all)
{
    fill(m_keiko, m_crKeiko);
    // Found by the ID in the object name that Swatch set.
    fill(findChild<QFrame *>(QString::number(IDC_OWN_TEXT)), m_crText);
    fill(findChild<QFrame *>(QString::number(IDC_OWN_BACK)), m_crBack);
    fill(findChild<QFrame *>(QString::number(IDC_OWN_MARK)), m_crMark);
    if (all) {
        ApplyDialogColors();
        update();
    }
    m_preview->update();
}

bool CTopicOptionDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps QFrame's own painting from running over the preview.
    if (watched == m_preview && event->type() == QEvent::Paint) {
        DrawPreview(m_preview);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // An object name that is not a number gives 0, which matches no colour control.
        const int id = watched->objectName().toInt();
        if (id == IDC_KEIKO)
            OnKeikoColor();
        else if (id == IDC_OWN_TEXT || id == IDC_OWN_BACK || id == IDC_OWN_MARK)
            OnOwnColor(id);
    }
    return QDialog::eventFilter(watched, event);
}

void CTopicOptionDlg::DrawPreview(QFrame *frame)
{
    QPainter p(frame);
    const QRect r = frame->rect();
    const int W = r.width(), H = r.height();
    // Preview size comes from the box's text through sizeOf, so out-of-range text draws at 14
    // points.
    const int s = sizeOf(m_size->text());
    const bool lineNum = m_lineNum->isChecked(), tab = m_tab->isChecked();
    p.setClipRect(r);
    p.fillRect(r, ColorRefToQColor(m_crBack));
    QFont font(m_font->currentText());
    font.setPointSize(s);
    p.setFont(font);
    p.setPen(QPen(ColorRefToQColor(m_crMark), 1));
    const QFontMetrics metrics(font);
    // Left margin L: with line numbers it is s + 11 (25 at 14 points), else 8.
    const int L = lineNum ? s + 11 : 8;
    const int w = metrics.horizontalAdvance(kSample), h = metrics.height();
    // Indent of the second line when tabs are shown: four spaces wide, used to shift its marks.
    const int t = tab ? 4 * metrics.horizontalAdvance(QLatin1Char(' ')) : 0;

    p.setPen(ColorRefToQColor(m_crText));
    const QString second = tab ? QStringLiteral("    ") + kSample : kSample;
    p.drawText(QRect(L, 1, W - 10 - L, H), Qt::AlignLeft | Qt::AlignTop, kSample + QLatin1Char('\n') + second);
    p.setPen(QPen(ColorRefToQColor(m_crMark), 1));
    // The line-end mark goes right after the first line's text, at half the line height.
    DrawReturnMark(p, L + w, h / 2, m_return->currentIndex(), m_return->currentIndex());
    if (m_eof->isChecked())
        p.drawText(QRect(L + w + t, h + 1, W - 10 - (L + w + t), H), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("[EOF]"));
    // For each occurrence of the space in the sample, x is the width of the text before it; a mark
    // is drawn on both lines, the second one shifted by t.
    const auto spaceMarks = [&](QChar space, BOOL half) {
        for (qsizetype at = kSample.indexOf(space); at >= 0; at = kSample.indexOf(space, at + 1)) {
            const int x = L + metrics.horizontalAdvance(kSample.left(at));
            DrawSpaceMark(p, x, h / 4 - 2, s + 3, half);
            DrawSpaceMark(p, x + t, h + h / 4 - 3, s + 3, half);
        }
    };
    if (m_spaceHalf->isChecked())
        spaceMarks(QLatin1Char(' '), TRUE);
    if (m_space->isChecked())
        spaceMarks(QChar(0x3000), FALSE);
    if (tab) {
        const int y = h + (s + 3) / 2;
        // A small arrow at the margin of the indented second line marks the tab.
        p.drawPolyline(QPolygon({QPoint(L + 1, y), QPoint(L + 3, y + 1), QPoint(L, y + 2)}));
    }
    if (lineNum) {
        // Numbers 0 and 1 sit in the margin left of L, with a rule at L - 3 down to the end of the
        // second line.
        p.drawText(QRect(L - (s + 3), 1, s - 1, H), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("0\n1"));
        p.drawLine(L - 3, 2, L - 3, 2 * h);
    }
    // A line under the first row, from the margin to 10 pixels short of the right edge.
    p.drawLine(L, h, W - 10, h);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// Unless the path is fixed, the folder follows the name: parent + name made safe for a file. A
// too-long path only warns here; accept refuses it.
void CTopicOptionDlg::OnChangeName()
{
    UpdateData(true);
    if (!m_bPathFixed) {
        QString name = m_strName;
        PaperText::MakeSafeFileName(name);
        m_strPath = m_szParent + name;
        if (BoxFolderRules::IsTooLong(m_strPath, 45))
            Tell(LoadString(IDS_PATH_TOO_LONG));
    }
    // The name is left as typed because it equals m_strName; only the path and its colour change.
    UpdateData(false);
}

void CTopicOptionDlg::OnChooseFolder()
{
    const QString folder = m_host->ChooseFolder(this, QStringLiteral("保存先フォルダを選択してください。"),
                                                m_host->DialogBoxes().GetDataRoot(FALSE));
    // An empty result means the choice was cancelled; nothing changes.
    if (folder.isEmpty())
        return;
    UpdateData(true);
    m_strPath = BoxFolderRules::Normalized(folder);
    m_strName = BoxFolderRules::BoxNameOf(m_strPath);
    // A chosen folder is fixed: later name edits leave it, and clearing the original path means
    // accept makes no move.
    m_bPathFixed = 1;
    m_strOrigPath.clear();
    UpdateData(false);
}

void CTopicOptionDlg::OnChangeFont()
{
    UpdateData(true);
    if (m_font->currentText() != kOtherFonts) {
        // Any other entry: size enabled unless FixedSys, then the preview redraws.
        m_size->setEnabled(m_strFont != kFixedSys);
        UpdateData(false);
        RefreshPreview(0);
        return;
    }
    // Every family installed, in place of the short list.
    m_font->clear();
    for (const QString &family : QFontDatabase::families()) {
        if (family == QLatin1String("edit") || family.startsWith(QLatin1Char('@')) || family.startsWith(QLatin1Char('&'))
            || family.startsWith(QLatin1Char('%')) || m_font->findText(family, Qt::MatchExactly) >= 0)
            continue;
        m_font->addItem(family);
    }
    // Selects the box's saved font by prefix, not the one being edited, then opens the list.
    m_font->setCurrentIndex(m_font->findText(m_topic.GetFont(), Qt::MatchStartsWith));
    m_font->showPopup();
}

void CTopicOptionDlg::OnChangeScheme()
{
    UpdateData(true);
    ShowOwnColorControls();
    LoadSchemeColors();
    // The dialog is recoloured only when DlgPreview is on; the preview always redraws.
    RefreshPreview(m_bPreview);
}

void CTopicOptionDlg::OnOwnColor(int control)
{
    // A reference to the member the control edits; any ID other than text or back edits the mark
    // colour.
    COLORREF &color = control == IDC_OWN_TEXT ? m_crText : control == IDC_OWN_BACK ? m_crBack : m_crMark;
    const std::optional<COLORREF> chosen = ChooseColor(this, color);
    // A cancelled chooser leaves the colour as it was.
    if (!chosen)
        return;
    color = *chosen;
    const char *key = control == IDC_OWN_TEXT ? "Text" : control == IDC_OWN_BACK ? "Back" : "Mark";
    // Kept at once: a Cancel of the dialog does not take it back.
    __WriteProfileInt(ownSection(m_scheme->currentIndex()), QString::fromLatin1(key), int(color));
    RefreshPreview(1);
}

void CTopicOptionDlg::OnRandomScheme()
{
    // A coin flip picks dark text on a light back (text lightness 50..99, back 140..239) or the
    // reverse; each hue is 0..239, and the mark colour is any RGB.
    const bool darkText = StoreRandom::next() % 2 == 0;
    m_crText = randomHls(int(StoreRandom::next() % 240), darkText ? 50 : 140, darkText ? 50 : 100);
    m_crBack = randomHls(int(StoreRandom::next() % 240), darkText ? 140 : 50, darkText ? 100 : 50);
    m_crMark = RGB(StoreRandom::next() % 256, StoreRandom::next() % 256, StoreRandom::next() % 256);
    // The three writes happen while this batch object lives, and stay written if the dialog is
    // cancelled.
    VopaSet::Batch batch;
    const QString section = ownSection(m_scheme->currentIndex());
    __WriteProfileInt(section, QStringLiteral("Text"), int(m_crText));
    __WriteProfileInt(section, QStringLiteral("Back"), int(m_crBack));
    __WriteProfileInt(section, QStringLiteral("Mark"), int(m_crMark));
    RefreshPreview(1);
}

void CTopicOptionDlg::OnChangePalette()
{
    const int index = m_palette->currentIndex();
    // Entries below kPaletteCount take their palette colour directly; the last one opens the
    // chooser.
    if (index >= 0 && index < kPaletteCount) {
        m_crTray = GetPaletteColor(index);
    } else if (const std::optional<COLORREF> chosen = ChooseColor(this, m_crTray); chosen && *chosen != m_crTray) {
        m_crTray = *chosen;
        // A chosen colour equal to a palette colour selects it, the last match when there are
        // several; otherwise the chooser entry stays. A cancel or the same colour changes nothing.
        int equal = kPaletteCount;
        for (int i = 0; i < kPaletteCount; ++i) {
            if (GetPaletteColor(i) == m_crTray)
                equal = i;
        }
        m_palette->setCurrentIndex(equal);
    }
    // m_nColor follows the combo only at the next UpdateData(true).
    UpdateTypeControls();
}

void CTopicOptionDlg::OnKeikoColor()
{
    if (const std::optional<COLORREF> chosen = ChooseColor(this, m_crKeiko)) {
        m_crKeiko = *chosen;
        RefreshPreview(1);
    }
}

void CTopicOptionDlg::OnSizeEdited()
{
    UpdateData(true);
    const int size = m_strFontSize.toInt();
    // Out of range goes back to 14, e.g. 4 or 300 become 14 while 72 stays.
    if (size < 6 || size > 200) {
        m_strFontSize = QStringLiteral("14");
        UpdateData(false);
    }
}

void CTopicOptionDlg::OnStoreAsDefault()
{
    // Reads the controls first so unsaved edits are what gets stored.
    UpdateData(true);
    if (!Prompt::AskYesNo(this, QStringLiteral("現在の書式設定を標準にしますか？")))
        return;
    VopaSet::Batch batch;
    // Only the format fields are stored, not the name, path, tab colour or type.
    __WriteProfileInt(kDefault, QStringLiteral("Enable"), 1);
    __WriteProfileString(kDefault, QStringLiteral("Font"), m_strFont);
    __WriteProfileInt(kDefault, QStringLiteral("FontSize"), m_strFontSize.toInt());
    __WriteProfileInt(kDefault, QStringLiteral("EditColor"), m_nEditColor);
    __WriteProfileInt(kDefault, QStringLiteral("Return"), m_nReturn);
    __WriteProfileInt(kDefault, QStringLiteral("KeikoColor"), int(m_crKeiko));
    __WriteProfileInt(kDefault, QStringLiteral("Header"), m_bHeader);
    __WriteProfileInt(kDefault, QStringLiteral("LineNum"), m_bLineNum);
    __WriteProfileInt(kDefault, QStringLiteral("Eof"), m_bEof);
    __WriteProfileInt(kDefault, QStringLiteral("Space"), m_bSpace);
    __WriteProfileInt(kDefault, QStringLiteral("SpaceHalf"), m_bSpaceHalf);
    __WriteProfileInt(kDefault, QStringLiteral("Tab"), m_bTab);
}

void CTopicOptionDlg::Tell(const QString &text)
{
    Prompt::Information(this, text, windowTitle());
}

// An empty string accepts the folder; otherwise the message to show. An unchanged folder is always
// accepted.
QString CTopicOptionDlg::FolderRefusal() const
{
    const CFolderSet &boxes = m_host->DialogBoxes();
    const int self = boxes.GetCurSel();
    const QString folder = BoxFolderRules::Normalized(m_strPath);
    if (folder == BoxFolderRules::Normalized(m_topic.GetPath()))
        return {};
    int refusal = 0;
    if (m_bPathFixed)
        refusal = BoxFolderRules::BoxUsingFolder(folder, boxes, self) >= 0 ? IDS_FOLDER_IN_USE : 0;
    else
        refusal = BoxFolderRules::FolderRefusal(m_szParent, folder, boxes, self);
    if (!refusal)
        return {};
    const int user = BoxFolderRules::BoxUsingFolder(folder, boxes, self);
    // %s becomes the name of the box using the folder, or nothing when none does.
    return LoadString(refusal).replace(QStringLiteral("%s"), user >= 0 ? boxes.GetTopic(user)->GetName() : QString());
}

bool CTopicOptionDlg::MoveOrMakeFolder()
{
    // With no move tracked, or the same folder, the folder is made; any status but Failed counts
    // as success.
    if (m_strOrigPath.isEmpty() || m_strOrigPath == BoxFolderRules::Normalized(m_strPath)) {
        if (FileOps::makeFolder(m_strPath).status != FileOps::Status::Failed)
            return true;
        Tell(QStringLiteral("保存先フォルダの作成に失敗しました。"));
        return false;
    }
    // The open paper is written and the watch lets go before the folder
    // takes its new name.
    m_host->LetGoOfFolder();
    // What comes while a question of the move is asked waits for it.
    const WorkUnderWay work;
    // The first result of the move, or a default Result when there is none.
    const FileOps::Result moved = FileOps::moveTo(m_strOrigPath, m_strPath, m_host->FileOptions()).value(0);
    if (moved.done())
        return true;
    Tell(QStringLiteral("フォルダの移動に失敗しました。"));
    // After a failed move the host selects the current box again.
    m_host->SelectBox(m_host->DialogBoxes().GetCurSel());
    return false;
}

void CTopicOptionDlg::accept()
{
    // accept can come before any show, so the settings are loaded first.
    if (!m_initialised)
        OnInitDialog();
    UpdateData(true);
    // A too-long path goes back to the box's own and the dialog stays open.
    if (BoxFolderRules::IsTooLong(m_strPath, 45)) {
        // Back to the folder the dialog opened with, in the member and on
        // the screen, and the dialog stays.
        m_strPath = m_topic.GetPath();
        UpdateData(false);
        Tell(LoadString(IDS_PATH_TOO_LONG));
        return;
    }
    // Trailing spaces are trimmed after the length check; an empty name is refused.
    m_strPath = BoxFolderRules::WithoutTrailingSpace(m_strPath);
    m_strName = BoxFolderRules::WithoutTrailingSpace(m_strName);
    if (m_strName.isEmpty()) {
        Tell(QStringLiteral("名前を入力してください。"));
        return;
    }
    // The default-box setting is written here, before the folder checks below, and stays written
    // if they refuse.
    if (m_bDefaultBox)
        __WriteProfileInt(kSetting, QStringLiteral("DefaultTray"), m_topic.GetID());
    else if (__GetProfileInt(kSetting, QStringLiteral("DefaultTray"), -1) == m_topic.GetID())
        __WriteProfileInt(kSetting, QStringLiteral("DefaultTray"), -1);
    // Shows the trimmed name and path.
    UpdateData(false);
    if (const QString refusal = FolderRefusal(); !refusal.isEmpty()) {
        Tell(refusal);
        return;
    }
    // The box's own folder under its name in another case, on a system
    // that does not tell case apart, is that folder still: it is renamed.
    const bool ownName = !m_strOrigPath.isEmpty()
        && NoReplaceRename::isOwnName(QFile::encodeName(m_strOrigPath),
                                      QFile::encodeName(BoxFolderRules::Normalized(m_strPath)));
    // A missing folder, or the box's own folder in another case, is moved or made. An existing
    // different folder is refused only when the original still exists; an existing chosen folder
    // is taken as it is.
    if (!QFileInfo::exists(m_strPath) || ownName) {
        if (!MoveOrMakeFolder())
            return;
    } else if (!m_strOrigPath.isEmpty() && m_strOrigPath != BoxFolderRules::Normalized(m_strPath)
               && QFileInfo::exists(m_strOrigPath)) {
        Tell(QStringLiteral("この名前のフォルダはすでに存在します。\n違う名前にしてください。"));
        return;
    }
    QDialog::accept();
}

// Copies the edited settings into topic; pathChanged, when given, is set when the normalised
// folders differ.
void CTopicOptionDlg::GetTopic(CTopic &topic, int *pathChanged) const
{
    const QString oldFolder = BoxFolderRules::Normalized(m_topic.GetPath());
    const QString newFolder = BoxFolderRules::Normalized(m_strPath);
    if (pathChanged)
        *pathChanged = oldFolder != newFolder;
    // The open sub-box stays open, under the folder's new name when the
    // folder moved there.
    const CTopic *current = m_host->DialogBoxes().GetTopic(-100);
    QString keptCurrent = current ? current->GetCurrentPath() : topic.GetCurrentPath();
    // A current path inside the old folder is rebased, e.g. old "/d/Work", new "/d/Job", current
    // "/d/Work/sub" gives "/d/Job/sub"; the old folder itself becomes the new one.
    if (!m_strOrigPath.isEmpty() && BoxFolderRules::IsStrictlyInside(keptCurrent, oldFolder))
        keptCurrent = newFolder + BoxFolderRules::Normalized(keptCurrent).mid(oldFolder.size());
    else if (BoxFolderRules::Normalized(keptCurrent) == oldFolder)
        keptCurrent = newFolder;
    topic.SetName(m_strName);
    topic.SetPath(m_strPath);
    topic.SetCurrentPath(keptCurrent);
    // The palette index, kPaletteCount for a custom colour; the colour itself goes through
    // SetTrayColor.
    topic.SetColor(m_nColor);
    topic.SetFont(m_strFont);
    topic.SetFontSize(m_strFontSize.toInt());
    topic.SetEditColor(m_nEditColor);
    topic.SetReturn(m_nReturn);
    topic.SetKeikoColor(m_crKeiko);
    topic.SetTrayColor(m_crTray);
    topic.SetHeader(m_bHeader);
    topic.SetLineNum(m_bLineNum);
    topic.SetEof(m_bEof);
    topic.SetType(m_nType);
    topic.SetSpace(m_bSpace);
    topic.SetSpaceHalf(m_bSpaceHalf);
    topic.SetTab(m_bTab);
}
