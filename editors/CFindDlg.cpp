// The find dialog's window: its controls and three layouts, the options kept
// in the settings, the histories and the buttons that start the searches.

#include "editors/CFindDlg.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/CFindResultBox.h"
#include "editors/FindHost.h"
#include "editors/IPageFind.h"
#include "platform/VopaSet.h"
#include "platform/gui/DropDownCombo.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/ScreenFit.h"
#include "store/BatchSearchThread.h"
#include "store/CFileSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>

namespace {

// Settings sections: kSetting holds the search options, kWindow the result layout's stored
// rectangle, and each history section one string per key.
const QString kSetting = QStringLiteral("Setting");
const QString kWindow = QStringLiteral("Window\\Find");
const QString kFindHistory = QStringLiteral("History\\Find");
const QString kReplaceHistory = QStringLiteral("History\\Replace");
// Each history holds keys "0" to "9"; SaveHistory shifts them down so that "0" is always the
// newest entry and the tenth is dropped.
constexpr int kHistorySize = 10;

// The layout's measures at 96 dots per inch: the compact client area, the
// advanced area below it and the result list's margins.
constexpr int kWidth = 613;
constexpr int kCompactHeight = 160;
// Added below the compact area while the advanced controls are shown, both in FixCompactSize and
// in PlaceResultList.
constexpr int kAdvancedHeight = 79;
// The result layout's smallest height; InitDialog, SetLayout and resizeEvent all keep the result
// height at or above its scaled value.
constexpr int kResultMinHeight = 400;
// Space kept under the result list for the progress bar, in pixels; PlaceResultList uses it
// unscaled.
constexpr int kListBottomMargin = 28;
// The template's size in dialog units, which the compact client area of the
// plan is at 96 dots per inch.
constexpr double kTemplateWidthUnits = 341;
// ScaleY divides by kCompactHeight and ScaleX by kWidth, so 160 plan pixels map to 98 dialog units
// and 613 to 341.
constexpr double kTemplateHeightUnits = 98;
// A date picker set to its first day shows "none".
const QDate kNoDate(1900, 1, 1);

int profileInt(const QString &section, const QString &key, int value)
{
    // The third argument goes straight through to __GetProfileInt as its value argument.
    return __GetProfileInt(section, key, value);
}

QString profileString(const QString &section, const QString &key)
{
    // Starts empty, so whatever __GetProfileString leaves in it is what the caller gets;
    // LoadHistory skips an empty result.
    QString value;
    __GetProfileString(section, key, value);
    return value;
}

double dotsPerInch(bool horizontal)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen 96 is used, so the dots-per-inch term of ScaleX and ScaleY leaves a
    // size unchanged.
    if (!screen)
        return 96;
    return horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
}

} // namespace

// m_units is built from the dialog's font and gives the dialog-unit term that ScaleX and ScaleY
// compare with the screen's scaling.
CFindDlg::CFindDlg(FindHost *host)
    : QDialog(host->Window(), Qt::Dialog)
    , m_host(host)
    , m_units(font())
{
    // Closing only hides the dialog, so its options, histories and results survive until it is
    // shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setModal(false);
    setWindowTitle(LoadString(IDS_FIND_CAPTION));
    // Polls every 500 ms: while the page finder still reports loading, the single-shot timer
    // restarts itself, and the pending browser hit is shown only once loading has finished or
    // there is no finder.
    m_pendingTimer.setSingleShot(true);
    m_pendingTimer.setInterval(500);
    connect(&m_pendingTimer, &QTimer::timeout, this, [this] {
        IPageFind *finder = m_host->PageFinder();
        if (finder && finder->IsLoading())
            m_pendingTimer.start();
        else
            ShowPendingBrowserHit();
    });
    // The controls must exist before InitDialog places them and loads their values.
    CreateControls();
    InitDialog();
}

CFindDlg::~CFindDlg()
{
    // The batch search thread is ended before any member of the dialog is destroyed.
    EndBatchThread();
}

// The division truncates: a 5-pixel measure at 120 dots per inch gives int(600) / 96 = 6, not
// 6.25. The font term asks m_units for n * 341 / 613 dialog units, for example 55.6 when n is 100.
int CFindDlg::ScaleX(int n) const
{
    // A font smaller than the template's keeps the plan as it is.
    return std::max(int(n * dotsPerInch(true)) / 96, m_units.X(n * kTemplateWidthUnits / kWidth));
}

int CFindDlg::ScaleY(int n) const
{
    // Same as ScaleX, with n * 98 / 160 dialog units for the font term; 100 plan pixels become
    // 61.25 units.
    return std::max(int(n * dotsPerInch(false)) / 96, m_units.Y(n * kTemplateHeightUnits / kCompactHeight));
}

void CFindDlg::Place(QWidget *control, int x, int y, int cx, int cy)
{
    // Every measure, origin included, goes through the same scaling, so positions and sizes stay
    // in proportion to the 613 by 160 plan.
    control->setGeometry(ScaleX(x), ScaleY(y), ScaleX(cx), ScaleY(cy));
}

void CFindDlg::CreateControls()
{
    // Each control's object name is its numeric id as text. Controls are created in the order the
    // keyboard focus should follow, since Qt's default tab order is the order of construction.
    const auto label = [this](const QString &text, int id) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::number(id));
        return l;
    };
    const auto button = [this](const QString &text, int id) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        return b;
    };
    const auto check = [](const QString &text, int id, QWidget *parent) {
        auto *c = new QCheckBox(text, parent);
        c->setObjectName(QString::number(id));
        return c;
    };
    const auto group = [this](const QString &title, int id) {
        auto *g = new QGroupBox(title, this);
        g->setObjectName(QString::number(id));
        // Sent to the back of the dialog's children, so the controls placed over its frame stay
        // visible and clickable.
        g->lower();
        return g;
    };
    const auto combo = [this](int id) {
        QComboBox *c = NewDropDownCombo(this);
        c->setObjectName(QString::number(id));
        return c;
    };

    m_findLabel = label(QStringLiteral("検索文字列(&S):"), 1158);
    m_findBox = combo(IDC_FIND_TEXT);
    // The mnemonic in the label's text then moves focus to the combo box.
    m_findLabel->setBuddy(m_findBox);
    m_replaceLabel = label(QStringLiteral("置換文字列(&R):"), 1159);
    m_replaceBox = combo(IDC_REPLACE_TEXT);
    m_replaceLabel->setBuddy(m_replaceBox);
    m_upButton = button(LoadString(IDS_FIND_UP), IDC_FIND_UP);
    m_downButton = button(LoadString(IDS_FIND_DOWN), IDC_FIND_DOWN);
    // Enter in the dialog then triggers a downward search through OnOK.
    m_downButton->setDefault(true);
    m_batchButton = button(QStringLiteral("箱内一括検索(&A)"), IDC_BATCH);
    m_replaceAllButton = button(QStringLiteral("一括置換(&A)"), IDC_REPLACE_ALL);
    m_continueGroup = group(QStringLiteral("連続検索"), 1399);
    m_continueCheck = check(QStringLiteral("次の紙も続けて検索(&N)"), IDC_CONTINUE, this);
    m_modeGroup = group(QStringLiteral("検索モード"), 1452);
    // Both radio buttons are children of the dialog itself, not of the mode group, and they are
    // its only radio buttons. Qt's auto-exclusivity therefore pairs exactly these two.
    m_plainRadio = new QRadioButton(QStringLiteral("一般検索"), this);
    m_plainRadio->setObjectName(QString::number(IDC_PLAIN));
    m_caseCheck = check(QStringLiteral("英大小文字を区別(&C)"), IDC_UPLOW, this);
    m_widthCheck = check(QStringLiteral("全角半角を区別(&M)"), IDC_FULLHALF, this);
    m_regexRadio = new QRadioButton(QStringLiteral("正規表現検索"), this);
    m_regexRadio->setObjectName(QString::number(IDC_REGEX));
    m_advancedButton = button(LoadString(IDS_ADVANCED_SHOW), IDC_ADVANCED);
    m_advancedLabel = label(QStringLiteral("高度な検索"), 1467);
    m_targetGroup = group(QStringLiteral("検索対象"), 1453);
    m_subDirCheck = check(QStringLiteral("小箱も検索(&B):"), IDC_SUBDIR, this);
    m_depthSpin = new QSpinBox(this);
    m_depthSpin->setObjectName(QString::number(IDC_DEPTH));
    // This is the same range that InitDialog clamps the stored FindDepth to.
    m_depthSpin->setRange(1, 9);
    m_depthSpin->setAlignment(Qt::AlignRight);
    m_levelLabel = label(QStringLiteral("階層"), 1286);
    m_sourceCheck = check(QStringLiteral("HTMLファイルはソースモードで検索(&O)"), IDC_SOURCE, this);
    m_narrowGroup = group(QStringLiteral("絞り込み"), 1466);
    m_dateCheck = check(QStringLiteral("更新日(&K):"), IDC_DATE, this);
    // Every box of the list, after the box in use (Setting/FindAllBoxes).
    m_allBoxesCheck = check(QStringLiteral("全ての箱を検索(&L)"), IDC_ALL_BOXES, this);
    const auto picker = [this](int id) {
        auto *p = new QDateEdit(this);
        p->setObjectName(QString::number(id));
        p->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        p->setCalendarPopup(true);
        // At the minimum date the picker shows its special text instead, so kNoDate reads as
        // "none" and OnDateChange stores an empty string for it.
        p->setMinimumDate(kNoDate);
        p->setSpecialValueText(QStringLiteral("なし"));
        return p;
    };
    m_startPicker = picker(IDC_DATE_START);
    m_tildeLabel = label(QStringLiteral("～"), 1445);
    m_endPicker = picker(IDC_DATE_END);
    m_icon = label(QString(), 1280);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    m_hint = label(QStringLiteral("一度探した後、続けて探すには、\n[F3]か[Shift+F3]キーを押します。"), IDC_HINT);
    // The result list stays hidden until SetLayout(TRUE) shows it.
    m_list = new CFindResultBox(this);
    m_list->setFont(MakeFont(QStringLiteral("ＭＳ ゴシック"), 9));
    m_list->hide();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QString::number(IDC_PROGRESS));
    m_progress->setTextVisible(false);
    m_progress->hide();
    // The note, the progress bar and the replace controls start hidden; the replace controls
    // appear only in SetReplaceLayout.
    m_unsearchedNote = label(QString(), IDC_UNSEARCHED);
    m_unsearchedNote->setWordWrap(true);
    m_unsearchedNote->hide();
    m_replaceLabel->hide();
    m_replaceBox->hide();
    m_replaceAllButton->hide();

    connect(m_downButton, &QPushButton::clicked, this, &CFindDlg::OnOK);
    connect(m_upButton, &QPushButton::clicked, this, &CFindDlg::OnFindUp);
    connect(m_batchButton, &QPushButton::clicked, this, &CFindDlg::OnBatchSearch);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &CFindDlg::OnReplaceAll);
    connect(m_continueCheck, &QCheckBox::clicked, this, &CFindDlg::OnContinueCheck);
    connect(m_subDirCheck, &QCheckBox::clicked, this, &CFindDlg::OnSubBoxCheck);
    // A depth change goes to the same handler as the check box, which stores both values together.
    connect(m_depthSpin, &QSpinBox::valueChanged, this, &CFindDlg::OnSubBoxCheck);
    connect(m_dateCheck, &QCheckBox::clicked, this, &CFindDlg::OnDateCheck);
    // Stored as soon as it is clicked; no other member of this file writes FindAllBoxes.
    connect(m_allBoxesCheck, &QCheckBox::clicked, this, [this](bool on) {
        __WriteProfileInt(kSetting, QStringLiteral("FindAllBoxes"), on ? 1 : 0);
    });
    connect(m_caseCheck, &QCheckBox::clicked, this, &CFindDlg::OnOptionCheck);
    connect(m_widthCheck, &QCheckBox::clicked, this, &CFindDlg::OnOptionCheck);
    connect(m_plainRadio, &QRadioButton::clicked, this, [this] { OnModeRadio(false); });
    connect(m_regexRadio, &QRadioButton::clicked, this, [this] { OnModeRadio(true); });
    connect(m_advancedButton, &QPushButton::clicked, this, &CFindDlg::OnToggleAdvanced);
    // Each picker writes its own setting key and text member. InitDialog blocks these signals
    // while it loads the stored days.
    connect(m_startPicker, &QDateEdit::dateChanged, this,
            [this] { OnDateChange(m_startPicker, QStringLiteral("FindTimeStart"), m_strFindTimeStart); });
    connect(m_endPicker, &QDateEdit::dateChanged, this,
            [this] { OnDateChange(m_endPicker, QStringLiteral("FindTimeEnd"), m_strFindTimeEnd); });
    connect(m_list, &CFindResultBox::rowOpened, this, &CFindDlg::OnResultDblClk);
}

// Positions are in 96-dots-per-inch plan pixels. The batch and replace-all buttons share one spot,
// as do the continue group and the replace row, since each layout shows only one of each pair.
void CFindDlg::PlaceCompactControls()
{
    Place(m_findLabel, 8, 12, 100, 20);
    Place(m_findBox, 110, 10, 370, 24);
    Place(m_replaceLabel, 8, 40, 100, 20);
    Place(m_replaceBox, 110, 38, 370, 24);
    Place(m_upButton, 490, 8, 115, 26);
    Place(m_downButton, 490, 38, 115, 26);
    Place(m_batchButton, 490, 68, 115, 26);
    Place(m_replaceAllButton, 490, 68, 115, 26);
    Place(m_continueGroup, 7, 40, 231, 46);
    Place(m_continueCheck, 16, 58, 215, 20);
    Place(m_modeGroup, 245, 40, 235, 103);
    Place(m_plainRadio, 254, 57, 121, 18);
    Place(m_caseCheck, 263, 78, 200, 16);
    Place(m_widthCheck, 263, 99, 200, 16);
    Place(m_regexRadio, 254, 120, 121, 18);
    Place(m_advancedButton, 8, 124, 20, 18);
    Place(m_advancedLabel, 32, 124, 100, 18);
    Place(m_targetGroup, 7, 152, 290, 75);
    Place(m_subDirCheck, 16, 170, 130, 20);
    Place(m_depthSpin, 150, 170, 45, 22);
    Place(m_levelLabel, 200, 170, 40, 20);
    Place(m_sourceCheck, 16, 197, 275, 20);
    Place(m_narrowGroup, 305, 152, 300, 75);
    Place(m_dateCheck, 313, 170, 100, 20);
    Place(m_allBoxesCheck, 430, 170, 170, 20);
    Place(m_startPicker, 313, 195, 125, 22);
    Place(m_tildeLabel, 442, 195, 15, 20);
    Place(m_endPicker, 460, 195, 125, 22);
}

void CFindDlg::InitDialog()
{
    PlaceCompactControls();
    // Step 1: translucency (the window menu item is in the context menu).
    ApplyTranslucency();
    // Steps 2-3: centred on the owner, the sizes of the layouts.
    m_compact = QSize(ScaleX(kWidth), ScaleY(kCompactHeight));
    // m_compact is the size that FixCompactSize starts from; at 96 dots per inch with a small font
    // it is 613 by 160.
    resize(m_compact);
    // ScreenFit::Place gets the top-left corner that centres the dialog on its owner; without an
    // owner no placement is made.
    if (QWidget *owner = parentWidget())
        ScreenFit::Place(this, owner->geometry().center() - QPoint(width() / 2, height() / 2), m_compact);
    // The compact position also serves as the result layout's default origin below.
    m_position = pos();
    // By default the result width is the compact width and the height is compact + 228, each
    // raised to the result minimum. At 96 dots per inch the default height of 388 becomes 400.
    m_result.setWidth(std::max(profileInt(kWindow, QStringLiteral("ResultCX"), m_compact.width()), ScaleX(kWidth)));
    m_result.setHeight(std::max(profileInt(kWindow, QStringLiteral("ResultCY"), m_compact.height() + 228),
                                ScaleY(kResultMinHeight)));
    m_result.moveTo(profileInt(kWindow, QStringLiteral("ResultX"), m_position.x()),
                    profileInt(kWindow, QStringLiteral("ResultY"), m_position.y()));
    // Step 4: the compact layout.
    SetLayout(FALSE);
    // Step 6: histories.
    LoadHistory();
    // Step 7: continuing into the next papers is forced without a paper.
    if (m_host->Papers().IsNewPaper()) {
        // m_bContinueForced keeps SaveHistory from storing this forced value over the user's
        // FindContinue.
        m_bFindContinue = 1;
        m_bContinueForced = 1;
    } else {
        m_bFindContinue = profileInt(kSetting, QStringLiteral("FindContinue"), 0);
    }
    m_continueCheck->setChecked(m_bFindContinue);
    // Reads the check back, switches the up and down captions to the continued wording and stores
    // FindContinue.
    OnContinueCheck();
    // Step 8: an HTML paper shown as source is searched as source.
    const QString ext = m_host->Papers().GetPaperExt(CFileSet::kCurrent);
    m_sourceCheck->setChecked(CFileSet::IsHtmlExt(ext, TRUE) && m_host->GetViewMode() == 2);
    // Step 9: sub-boxes.
    {
        // Not a change of the user's: its handler would store the check box
        // before it is set.
        const QSignalBlocker quiet(m_depthSpin);
        m_depthSpin->setValue(std::clamp(profileInt(kSetting, QStringLiteral("FindDepth"), 2), 1, 9));
    }
    m_subDirCheck->setChecked(profileInt(kSetting, QStringLiteral("FindSubDir"), 1));
    m_allBoxesCheck->setChecked(profileInt(kSetting, QStringLiteral("FindAllBoxes"), 0));
    // Enables the depth controls to match the check box and writes FindDepth and FindSubDir back.
    OnSubBoxCheck();
    // Step 10: the mode options.
    m_bReplaceLayout = 0;
    m_bFindUpLow = profileInt(kSetting, QStringLiteral("FindUpLow"), 0);
    m_bFindFullHalf = profileInt(kSetting, QStringLiteral("FindFullHalf"), 0);
    m_bFindSeiki = profileInt(kSetting, QStringLiteral("FindSeiki"), 0);
    m_bFindTime = profileInt(kSetting, QStringLiteral("FindTime"), 0);
    m_caseCheck->setChecked(m_bFindUpLow);
    m_widthCheck->setChecked(m_bFindFullHalf);
    m_dateCheck->setChecked(m_bFindTime);
    (m_bFindSeiki == 1 ? m_regexRadio : m_plainRadio)->setChecked(true);
    // Only a stored FindSeiki of exactly 1 selects regular expressions. In that mode the case and
    // width options are disabled, as OnModeRadio also does.
    m_caseCheck->setEnabled(m_bFindSeiki == 0);
    m_widthCheck->setEnabled(m_bFindSeiki == 0);
    // Step 11: the advanced area, always shown for a source search.
    m_bHighMode = profileInt(kSetting, QStringLiteral("HighMode"), 0);
    if (m_sourceCheck->isChecked())
        m_bHighMode = 1;
    // Inverted because OnToggleAdvanced flips it back. For example, a stored 0 with no source
    // search becomes 1 and then 0 again, so the advanced area stays hidden. The toggle also writes
    // HighMode, so a source search stores 1, and since the compact layout is already set, the
    // toggle fixes the dialog's height.
    m_bHighMode = !m_bHighMode;
    OnToggleAdvanced();
    // Step 12: the days.
    m_strFindTimeStart = profileString(kSetting, QStringLiteral("FindTimeStart"));
    m_strFindTimeEnd = profileString(kSetting, QStringLiteral("FindTimeEnd"));
    const auto show = [](QDateEdit *picker, const QString &text) {
        // Empty or unparsable text gives an invalid date, and the picker then shows "none". The
        // blocker keeps OnDateChange from rewriting the stored text during loading.
        const QDate day = QDate::fromString(text.trimmed(), QStringLiteral("yyyy/M/d"));
        const QSignalBlocker quiet(picker);
        picker->setDate(day.isValid() ? day : kNoDate);
    };
    show(m_startPicker, m_strFindTimeStart);
    show(m_endPicker, m_strFindTimeEnd);
    // The pickers are usable only while the date filter is on, as in OnDateCheck.
    m_startPicker->setEnabled(m_bFindTime == 1);
    m_endPicker->setEnabled(m_bFindTime == 1);
    m_findBox->setFocus();
}

// m_nLayoutMode is 1 for compact, 2 for result, and 0 while a layout is being changed or the
// dialog is hidden for a search. Asking for the layout already in place does nothing.
void CFindDlg::SetLayout(BOOL result)
{
    if (result && m_nLayoutMode == 2)
        return;
    if (!result && m_nLayoutMode == 1)
        return;
    // Mode 0 during the change makes resizeEvent and moveEvent skip storing the sizes this method
    // itself produces.
    m_nLayoutMode = 0;
    if (result) {
        setMinimumSize(ScaleX(kWidth), ScaleY(kResultMinHeight));
        // Lifts the fixed size set by FixCompactSize, so the user can resize the result layout.
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // Kept from a day with another monitor or screen, the result
        // layout comes whole onto this day's; what is stored stays for the
        // day that monitor is back, unless the user moves or resizes it.
        m_resultKept = m_result;
        ScreenFit::Place(this, m_result.topLeft(), m_result.size());
        // resizeEvent and moveEvent compare against m_resultPlaced to tell a fit to the screen
        // from a change made by the user.
        m_resultPlaced = QRect(pos(), size());
        m_nLayoutMode = 2;
        m_hint->hide();
        m_icon->hide();
        m_list->show();
        PlaceResultList();
        m_list->setFocus();
        return;
    }
    // The replace layout changes the caption; the compact layout restores it.
    setWindowTitle(LoadString(IDS_FIND_CAPTION));
    m_nLayoutMode = 1;
    FixCompactSize();
    m_hint->show();
    m_icon->show();
    m_list->hide();
}

void CFindDlg::FixCompactSize()
{
    // The compact and replace layouts have one size: the mouse cannot
    // change it.
    const int height = m_compact.height() + (m_bHighMode ? ScaleY(kAdvancedHeight) : 0);
    // At 96 dots per inch with a small font the dialog is 613 by 160, or 613 by 239 with the
    // advanced area; the replace layout starts from 180 instead of 160.
    setFixedSize(m_compact.width(), height);
    // The hint stands at the bottom right of the compact part, above the
    // advanced area's controls, and is as large as its text; its icon at
    // its left.
    const QSize text = m_hint->fontMetrics().boundingRect(QRect(), 0, m_hint->text()).size();
    // Flag 0 with an empty rectangle measures the text as lines split at its line breaks. The hint
    // is at least 170 by 32 plan pixels.
    const QSize hint(std::max(ScaleX(170), text.width()), std::max(ScaleY(32), text.height()));
    const int bottom = m_compact.height() - ScaleY(3);
    // At 96 dots per inch, with a 613-wide dialog and a short text, the hint lands at x 442, y 125
    // and the icon at x 405, y 125.
    m_hint->setGeometry(width() - ScaleX(1) - hint.width(), bottom - hint.height(), hint.width(), hint.height());
    m_icon->setGeometry(m_hint->x() - ScaleX(5) - ScaleX(32), bottom - ScaleY(32), ScaleX(32), ScaleY(32));
}

void CFindDlg::PlaceResultList()
{
    // The list starts below the compact area, and also below the advanced area when that is shown.
    const int top = ScaleY(kCompactHeight) + (m_bHighMode ? ScaleY(kAdvancedHeight) : 0);
    // The note takes the bar's row, which the list leaves free, and more
    // where its text needs more lines.
    const int noteWidth = width() - ScaleX(8);
    const int noteHeight = m_unsearchedNote->isHidden() ? 0 : m_unsearchedNote->heightForWidth(noteWidth);
    // At 96 dots per inch with the note hidden, bottom is max(28, 8) = 28. A 400-high window
    // without the advanced area then gives the list 400 - 28 - 160 = 212 pixels.
    const int bottom = std::max(kListBottomMargin, noteHeight + ScaleY(8));
    // max(0, ...) keeps the height from going negative in a window shorter than the top area plus
    // the margin.
    m_list->setGeometry(2, top, width() - 4, std::max(0, height() - bottom - top));
    m_unsearchedNote->setGeometry(ScaleX(4), height() - ScaleY(4) - noteHeight, noteWidth, noteHeight);
    // The bar is 150 by 16 plan pixels, 4 pixels from the bottom right corner, in the row under
    // the list.
    const QSize bar(ScaleX(150), ScaleY(16));
    m_progress->setGeometry(width() - ScaleX(4) - bar.width(), height() - ScaleY(4) - bar.height(), bar.width(),
                            bar.height());
}

void CFindDlg::SetReplaceLayout()
{
    setWindowTitle(LoadString(IDS_REPLACE_CAPTION));
    // Hides every search-only control, the advanced ones included, so the hidden advanced button
    // cannot bring them back in this layout.
    for (QWidget *w : std::initializer_list<QWidget *>{m_continueCheck, m_subDirCheck, m_levelLabel, m_depthSpin,
                                                        m_batchButton, m_continueGroup, m_advancedLabel,
                                                        m_advancedButton, m_narrowGroup, m_targetGroup, m_dateCheck,
                                                        m_startPicker, m_endPicker, m_tildeLabel, m_sourceCheck,
                                                        m_allBoxesCheck})
        w->hide();
    m_replaceLabel->show();
    m_replaceAllButton->show();
    m_replaceBox->show();
    m_downButton->setText(LoadString(IDS_REPLACE_DOWN));
    m_upButton->setText(LoadString(IDS_REPLACE_UP));
    m_hint->setText(LoadString(IDS_REPLACE_HINT));
    // The mode group moves to the left column under the replace box, where the continue group
    // stood.
    Place(m_modeGroup, 7, 68, 231, 103);
    Place(m_plainRadio, 16, 85, 121, 18);
    Place(m_caseCheck, 25, 106, 200, 16);
    Place(m_widthCheck, 25, 127, 200, 16);
    Place(m_regexRadio, 16, 148, 121, 18);
    // The replace works on the source: an HTML paper goes to the editor.
    const QString ext = m_host->Papers().GetPaperExt(CFileSet::kCurrent);
    // For an HTML paper the source view is shown when the editor is not, and the source check is
    // set. SourceFlag still ignores that check while the advanced area is off.
    if (CFileSet::IsHtmlExt(ext, TRUE)) {
        CEditEx *editor = m_host->Editor();
        if (!editor || !editor->isVisible())
            m_host->SetViewMode(2);
        m_sourceCheck->setChecked(true);
    }
    // Cleared without writing HighMode, so the stored preference holds for the next search layout.
    m_bHighMode = 0;
    // The replace layout is 20 plan pixels taller than the compact plan to fit the replace row,
    // and m_compact keeps this height for later compact layouts too.
    m_compact.setHeight(ScaleY(kCompactHeight + 20));
    m_bReplaceLayout = 1;
    FixCompactSize();
}

void CFindDlg::OnToggleAdvanced()
{
    // Reads the checks into the members before the flip; the new state is stored at once.
    UpdateData();
    m_bHighMode = !m_bHighMode;
    __WriteProfileInt(kSetting, QStringLiteral("HighMode"), m_bHighMode);
    ApplyAdvanced();
}

void CFindDlg::ApplyAdvanced()
{
    m_advancedButton->setText(LoadString(m_bHighMode ? IDS_ADVANCED_HIDE : IDS_ADVANCED_SHOW));
    // Hidden controls keep their values; only SourceFlag stops a hidden source check from
    // counting.
    for (QWidget *w : std::initializer_list<QWidget *>{m_targetGroup, m_subDirCheck, m_levelLabel, m_depthSpin,
                                                        m_sourceCheck, m_narrowGroup, m_dateCheck, m_tildeLabel,
                                                        m_startPicker, m_endPicker, m_allBoxesCheck})
        w->setVisible(m_bHighMode);
    // In the compact layout the fixed height grows or shrinks by the advanced area, and in the
    // result layout the list is placed again below it. While the dialog is hidden for a search
    // (mode 0), only visibility changes.
    if (m_nLayoutMode == 1) {
        FixCompactSize();
    } else if (m_nLayoutMode == 2) {
        // With mode 0 while the list is placed, any resize event in the meantime stores nothing.
        m_nLayoutMode = 0;
        PlaceResultList();
        m_nLayoutMode = 2;
    }
}

void CFindDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Only the result layout's size is remembered; the compact sizes are fixed.
    if (m_nLayoutMode != 2)
        return;
    PlaceResultList();
    m_result.setSize(size());
    // The size the layout was fitted to on this day's screens is not the
    // user's: the one kept stays.
    const QSize shown = size() == m_resultPlaced.size() ? m_resultKept.size() : size();
    // For example, if a stored 1200 by 900 was fitted to 800 by 500, an event reporting 800 by 500
    // stores 1200 by 900 again. Any other size counts as the user's and is stored, raised to the
    // minimums.
    VopaSet::Batch batch;
    __WriteProfileInt(kWindow, QStringLiteral("ResultCX"), std::max(shown.width(), ScaleX(kWidth)));
    __WriteProfileInt(kWindow, QStringLiteral("ResultCY"), std::max(shown.height(), ScaleY(kResultMinHeight)));
}

void CFindDlg::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    // The position is tracked in every layout, but the result rectangle follows it only in the
    // result layout.
    m_position = pos();
    if (m_nLayoutMode != 2)
        return;
    m_result.moveTo(m_position);
    const QPoint shown = m_position == m_resultPlaced.topLeft() ? m_resultKept.topLeft() : m_position;
    // Only a position right of and below the origin is stored; a zero or negative coordinate on
    // either axis leaves the stored position unchanged.
    if (shown.x() > 0 && shown.y() > 0) {
        VopaSet::Batch batch;
        __WriteProfileInt(kWindow, QStringLiteral("ResultX"), shown.x());
        __WriteProfileInt(kWindow, QStringLiteral("ResultY"), shown.y());
    }
}

void CFindDlg::contextMenuEvent(QContextMenuEvent *event)
{
    // The window menu's "透過表示" item.
    QMenu menu(this);
    // A single checkable item, whose state is read from TranseDlg each time the menu opens.
    QAction *translucent = menu.addAction(LoadString(IDS_TRANSLUCENT));
    translucent->setCheckable(true);
    translucent->setChecked(profileInt(kSetting, QStringLiteral("TranseDlg"), 0) == 1);
    // Any other choice, or none, changes nothing. Qt toggles a checkable action when it is
    // triggered, so isChecked already holds the new state.
    if (menu.exec(event->globalPos()) != translucent)
        return;
    __WriteProfileInt(kSetting, QStringLiteral("TranseDlg"), translucent->isChecked() ? 1 : 0);
    ApplyTranslucency();
}

void CFindDlg::ApplyTranslucency()
{
    // A TranseDlg of 1 gives an opacity of 175/255, about 0.69; any other value gives an opaque
    // window.
    setWindowOpacity(profileInt(kSetting, QStringLiteral("TranseDlg"), 0) == 1 ? 175.0 / 255.0 : 1.0);
}

// ---- options ------------------------------------------------------------------

void CFindDlg::UpdateData()
{
    // Copies the controls' states into the option members without storing them; each caller
    // decides which keys to write.
    m_bFindContinue = m_continueCheck->isChecked();
    m_bFindUpLow = m_caseCheck->isChecked();
    m_bFindFullHalf = m_widthCheck->isChecked();
    m_bFindSeiki = m_regexRadio->isChecked() ? 1 : 0;
    m_bFindTime = m_dateCheck->isChecked();
}

void CFindDlg::OnContinueCheck()
{
    UpdateData();
    // The captions switch between the plain and the continued wording.
    m_downButton->setText(LoadString(m_bFindContinue ? IDS_FIND_DOWN_CONTINUED : IDS_FIND_DOWN));
    m_upButton->setText(LoadString(m_bFindContinue ? IDS_FIND_UP_CONTINUED : IDS_FIND_UP));
    __WriteProfileInt(kSetting, QStringLiteral("FindContinue"), m_bFindContinue);
}

void CFindDlg::OnSubBoxCheck()
{
    // Also reached from the depth spin box, so both keys are written whenever either control
    // changes.
    const bool on = m_subDirCheck->isChecked();
    m_levelLabel->setEnabled(on);
    m_depthSpin->setEnabled(on);
    VopaSet::Batch batch;
    __WriteProfileInt(kSetting, QStringLiteral("FindDepth"), m_depthSpin->value());
    __WriteProfileInt(kSetting, QStringLiteral("FindSubDir"), on ? 1 : 0);
}

void CFindDlg::OnDateCheck()
{
    UpdateData();
    // A checked box gives 1, so the pickers follow the check box.
    m_startPicker->setEnabled(m_bFindTime == 1);
    m_endPicker->setEnabled(m_bFindTime == 1);
    __WriteProfileInt(kSetting, QStringLiteral("FindTime"), m_bFindTime);
}

void CFindDlg::OnOptionCheck()
{
    UpdateData();
    VopaSet::Batch batch;
    // Writes only the case and width options; the mode and date flags are stored by their own
    // handlers.
    __WriteProfileInt(kSetting, QStringLiteral("FindUpLow"), m_bFindUpLow);
    __WriteProfileInt(kSetting, QStringLiteral("FindFullHalf"), m_bFindFullHalf);
}

void CFindDlg::OnModeRadio(bool regex)
{
    // Also checks the matching radio, so the pair and m_bFindSeiki agree.
    m_bFindSeiki = regex ? 1 : 0;
    (regex ? m_regexRadio : m_plainRadio)->setChecked(true);
    __WriteProfileInt(kSetting, QStringLiteral("FindSeiki"), m_bFindSeiki);
    // The case and width options stay disabled while regular expressions are chosen.
    m_caseCheck->setEnabled(!regex);
    m_widthCheck->setEnabled(!regex);
}

void CFindDlg::OnDateChange(QDateEdit *picker, const QString &key, QString &member)
{
    // The minimum date means "none" and clears the text. Any other day is stored as a four-digit
    // year with a two-digit month and day, which InitDialog parses back.
    if (picker->date() == kNoDate) {
        member.clear();
    } else {
        const QDate day = picker->date();
        member = QString::asprintf("%04d/%02d/%02d", day.year(), day.month(), day.day());
    }
    __WriteProfileString(kSetting, key, member);
}

FindOptions CFindDlg::Options() const
{
    // Only a member equal to 1 turns an option on.
    return {m_bFindUpLow == 1, m_bFindFullHalf == 1, m_bFindSeiki == 1};
}

bool CFindDlg::SourceFlag() const
{
    // A hidden source check does not count; it needs the advanced area to be shown.
    return m_bHighMode && m_sourceCheck->isChecked();
}

// ---- histories ------------------------------------------------------------------

void CFindDlg::LoadHistory()
{
    // Keys "0" to "9" are read in order and empty ones are skipped, so the drop-down lists the
    // newest entry first, without gaps.
    for (int i = 0; i < kHistorySize; ++i) {
        const QString find = profileString(kFindHistory, QString::number(i));
        if (!find.isEmpty())
            m_findBox->addItem(find);
        const QString replace = profileString(kReplaceHistory, QString::number(i));
        if (!replace.isEmpty())
            m_replaceBox->addItem(replace);
    }
    // The edit text starts as the newest entry; the first line of the current selection then
    // replaces it when there is one.
    m_findBox->setEditText(profileString(kFindHistory, QStringLiteral("0")));
    m_replaceBox->setEditText(profileString(kReplaceHistory, QStringLiteral("0")));
    // The selection of the paper view, its first line, comes first.
    const auto firstLine = [](const QString &text) { return text.left(text.indexOf(QLatin1String("\r\n"))); };
    // firstLine cuts at the first CRLF, so "abc\r\ndef" gives "abc". With no CRLF, indexOf returns
    // -1 and left(-1) returns the whole text.
    CEditEx *editor = m_host->Editor();
    if (editor && editor->isVisible()) {
        QString selected;
        // When GetSelText reports false, the history entry stays. The page finder is not asked
        // while the editor is visible.
        if (editor->GetSelText(selected))
            m_findBox->setEditText(firstLine(selected));
        return;
    }
    IPageFind *finder = m_host->PageFinder();
    if (!finder)
        return;
    const QString shown = m_findBox->currentText();
    // The answer may come after this method returns. QPointer becomes null if the dialog is
    // deleted, and the text is set only if the box still shows what it showed when asked.
    finder->GetSelectionText(false, [self = QPointer<CFindDlg>(this), shown, firstLine](const QString &text) {
        // The answer comes later; the user may have typed meanwhile.
        if (self && !text.isEmpty() && self->m_findBox->currentText() == shown)
            self->m_findBox->setEditText(firstLine(text));
    });
}

void CFindDlg::SaveHistory()
{
    VopaSet::Batch batch;
    const auto save = [](const QString &section, const QString &text) {
        // An empty text, or one equal to the newest entry, leaves the history unchanged; an equal
        // entry further down is not removed.
        if (text.isEmpty() || text == profileString(section, QStringLiteral("0")))
            return;
        // Shifts from the bottom up, so each entry is read before it is overwritten. With A and B
        // stored, saving C writes "2" = B, "1" = A and then "0" = C; the old "9" is lost.
        for (int i = kHistorySize - 1; i > 0; --i)
            __WriteProfileString(section, QString::number(i), profileString(section, QString::number(i - 1)));
        __WriteProfileString(section, QStringLiteral("0"), text);
    };
    save(kFindHistory, m_findBox->currentText());
    save(kReplaceHistory, m_replaceBox->currentText());
    // A value forced by InitDialog for a new paper is not stored.
    if (!m_bContinueForced)
        __WriteProfileInt(kSetting, QStringLiteral("FindContinue"), m_continueCheck->isChecked() ? 1 : 0);
    __WriteProfileInt(kSetting, QStringLiteral("FindDepth"), m_depthSpin->value());
    __WriteProfileInt(kSetting, QStringLiteral("FindSubDir"), m_subDirCheck->isChecked() ? 1 : 0);
}

// ---- buttons ----------------------------------------------------------------------

void CFindDlg::StartFindButtons(bool down)
{
    UpdateData();
    // A batch search in progress blocks a new one with a beep.
    if (m_bSearching) {
        MessageBeep();
        return;
    }
    // The texts are captured here; the F3 commands reuse them without reading the boxes again.
    m_strFindText = m_findBox->currentText();
    m_strReplaceText = m_replaceBox->currentText();
    const bool source = SourceFlag();
    // For an HTML paper the view is switched so the search runs where SourceFlag says: in the
    // source editor (mode 2) or in view mode 0.
    if (CFileSet::IsHtmlExt(m_host->Papers().GetPaperExt(CFileSet::kCurrent), TRUE)) {
        CEditEx *editor = m_host->Editor();
        const bool editorShown = editor && editor->isVisible();
        if (source && !editorShown)
            m_host->SetViewMode(2);
        else if (!source && editorShown)
            m_host->SetViewMode(0);
    }
    // The replace layout leaves the next view mode unchanged.
    if (!m_bReplaceLayout)
        m_host->SetNextViewMode(source ? 2 : 0);
    // Histories and sub-box options are stored before the empty check, so an empty search still
    // saves them.
    SaveHistory();
    m_bLastReplace = m_bReplaceLayout;
    if (m_strFindText.isEmpty()) {
        MessageBeep();
        return;
    }
    // Outside the result layout the dialog hides. Mode 0 makes the next SetLayout call lay out
    // again rather than return early.
    if (m_nLayoutMode != 2) {
        m_nLayoutMode = 0;
        hide();
    }
    down ? FindNext(TRUE) : FindPrevious(TRUE);
    // After a downward search the paper view gets focus; after an upward one the editor does, if
    // there is one.
    if (down) {
        m_host->FocusPaperView();
    } else if (CEditEx *editor = m_host->Editor()) {
        editor->setFocus();
    }
    // Every start of a search updates the find highlight with the current pattern.
    m_host->SetFindHighlight(FindPattern(), false);
}

void CFindDlg::OnOK()
{
    StartFindButtons(true);
}

void CFindDlg::OnFindUp()
{
    StartFindButtons(false);
}

void CFindDlg::OnFindNextCommand()
{
    // F3 repeats the last captured text; before any search has started it only beeps.
    if (m_strFindText.isEmpty()) {
        MessageBeep();
        return;
    }
    FindNext(TRUE);
}

void CFindDlg::OnFindPreviousCommand()
{
    if (m_strFindText.isEmpty()) {
        MessageBeep();
        return;
    }
    FindPrevious(TRUE);
}

void CFindDlg::OnCancel()
{
    // The mode is saved and then cleared. A refused close restores it, while a completed close
    // leaves 0, so the next SetLayout lays out again.
    const int mode = m_nLayoutMode;
    m_nLayoutMode = 0;
    UpdateData();
    {
        // All four option flags are stored on every close attempt, including one that is refused
        // below.
        VopaSet::Batch batch;
        __WriteProfileInt(kSetting, QStringLiteral("FindUpLow"), m_bFindUpLow);
        __WriteProfileInt(kSetting, QStringLiteral("FindFullHalf"), m_bFindFullHalf);
        __WriteProfileInt(kSetting, QStringLiteral("FindSeiki"), m_bFindSeiki);
        __WriteProfileInt(kSetting, QStringLiteral("FindTime"), m_bFindTime);
    }
    // The dialog cannot close while a batch search runs.
    if (m_bSearching) {
        MessageBeep();
        m_nLayoutMode = mode;
        return;
    }
    // The results are cleared and the highlight is reset before the dialog hides.
    m_list->ClearResults();
    m_host->SetFindHighlight(FindPattern(), false);
    hide();
}
