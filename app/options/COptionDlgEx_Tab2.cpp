/*
 * Builds the editing page of the options dialog from the shared switch table plus its own history,
 * paste and date controls, seeding each control from the stored option keys. The three click
 * handlers adjust linked checkboxes and then call UpdateEnables, which works out every dependent
 * control's enabled state from the history and paste boxes alone. Writes turns the control state
 * back into key writes, and ResetToBeginner puts the controls into the beginner state without
 * writing anything.
 */
#include "app/options/COptionDlgEx_Tab2.h"

#include "app/hosts/OptionsDialogHost.h"
#include "common/DateFormat.h"
#include "common/Names.h"
#include "common/Switches.h"
#include "platform/ProgramFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

using Keys = OptionKeys;
// Bounds of the history's file count, shared by the spin box range, the forced count and the clamp
// in Writes; since the spin box clamps to its range, a stored count of 12 shows and is written
// back as 9.
constexpr int kFewestFiles = 5;
constexpr int kMostFiles = 9;

// The editor's switches, in the order OK writes them; beginners have none.
const QList<OptionPage::Switch> kEditorSwitches = {
    {COptionDlgEx_Tab2::IDC_SELALL, "「全て選択」を実行したときに、一番上の行は選択しない", Keys::SelAll, false},
    {COptionDlgEx_Tab2::IDC_SAVESEL, "編集時のカーソルの位置を次回起動時にも再現する", Keys::SaveSel, false},
    {COptionDlgEx_Tab2::IDC_NOIME, "起動時に自動でIMEをONしない", Keys::NoIme, false},
    {COptionDlgEx_Tab2::IDC_INCTITLE, "見出しもテキストの中に含めて保存する（TXT形式のみ）", Keys::IncTitle, false},
    {COptionDlgEx_Tab2::IDC_AUTOINDENT, "自動インデントを有効にする", Keys::AutoIndent, false},
    {COptionDlgEx_Tab2::IDC_WIDETAB, "タブの文字数を8文字にする（空白なら4文字）", Keys::WideTab, false},
};

} // namespace

COptionDlgEx_Tab2::COptionDlgEx_Tab2(OptionsDialogHost &host, QWidget *parent)
    : OptionPage(parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(this);
    AddSwitches(layout, kEditorSwitches);
    AddCheckBox(layout, IDC_EDITLINK, QStringLiteral("見出しリンク機能を使用する"), Keys::EditLink);

    auto *history = new QGridLayout;
    history->addWidget(AddCheckBox(nullptr, IDC_TYPEH, QStringLiteral("テキスト編集履歴"), Keys::TypeH), 0, 0);
    history->addWidget(Named(new QLabel(QStringLiteral("履歴に表示するファイル"), this), IDC_HISTORY_LABEL), 0, 1);
    history->addWidget(AddCheckBox(nullptr, IDC_SHOWTXT, QStringLiteral("TXTファイル"), Keys::ShowTxt), 0, 2);
    history->addWidget(AddCheckBox(nullptr, IDC_SHOWHTML, QStringLiteral("HTMLファイル"), Keys::ShowHtml), 0, 3);
    auto *count = new QSpinBox(this);
    Named(count, IDC_FILECNT);
    count->setRange(kFewestFiles, kMostFiles);
    count->setValue(Keys::Int(Keys::FileCnt));
    history->addWidget(Named(new QLabel(QStringLiteral("(表示ファイル"), this), IDC_COUNT_LABEL), 1, 1);
    history->addWidget(count, 1, 2);
    history->addWidget(Named(new QLabel(QStringLiteral("件)"), this), IDC_COUNT_TAIL), 1, 3);
    layout->addLayout(history);

    auto *paste = new QHBoxLayout;
    paste->addWidget(AddCheckBox(nullptr, IDC_TYPES, QStringLiteral("任意のテキストを貼り付け候補とする"), Keys::TypeS));
    auto *ketugou = new QPushButton(QStringLiteral("テキストファイル設定..."), this);
    Named(ketugou, IDC_KETUGOU);
    paste->addWidget(ketugou);
    layout->addLayout(paste);

    AddCheckBox(layout, IDC_AUTODATE, QStringLiteral("紙を新規作成したとき文末に日付を挿入する"), Keys::AutoDate);
    auto *dates = new QComboBox(this);
    Named(dates, IDC_DATELIST);
    // ChoiceFor yields the format strings to offer and the position of the stored one; each entry
    // shows the current date in its format as text and keeps the raw format as item data, which is
    // what Writes stores.
    const DateFormat::ListChoice choice = DateFormat::ChoiceFor(Keys::String(Keys::Date));
    for (const QString &format : choice.formats)
        dates->addItem(DateFormat::FormatDateString(format, m_host.Now()), format);
    dates->setCurrentIndex(choice.selected);
    layout->addWidget(dates);
    layout->addStretch();

    // Only clicked is connected, which Qt emits for user clicks but not for setChecked, so changes
    // made in code must call UpdateEnables themselves, as every handler and ResetToBeginner do.
    connect(Control<QCheckBox>(IDC_TYPEH), &QCheckBox::clicked, this, &COptionDlgEx_Tab2::OnTypeHClicked);
    connect(Control<QCheckBox>(IDC_TYPES), &QCheckBox::clicked, this, &COptionDlgEx_Tab2::OnTypeSClicked);
    connect(Control<QCheckBox>(IDC_SHOWTXT), &QCheckBox::clicked, this, &COptionDlgEx_Tab2::OnShowKindClicked);
    connect(Control<QCheckBox>(IDC_SHOWHTML), &QCheckBox::clicked, this, &COptionDlgEx_Tab2::OnShowKindClicked);
    connect(ketugou, &QPushButton::clicked, this,
            [] { StartProgram(VopaNames::kDadidedProgram, {VopaSwitches::kDadidedSettingKetugou}); });

    // The paste candidates fix the history's count.
    if (IsChecked(IDC_TYPEH) && IsChecked(IDC_TYPES))
        SetCount(kFewestFiles);
    // Run once so the enabled states match the loaded values before the page is shown.
    UpdateEnables();
}

void COptionDlgEx_Tab2::SetCount(int count)
{
    Control<QSpinBox>(IDC_FILECNT)->setValue(count);
}

void COptionDlgEx_Tab2::UpdateEnables()
{
    const bool history = IsChecked(IDC_TYPEH);
    const bool paste = IsChecked(IDC_TYPES);
    // Controls are found by their id's decimal text as object name; the two file kinds and their
    // label follow the history switch alone.
    for (const int id : {IDC_SHOWTXT, IDC_SHOWHTML, IDC_HISTORY_LABEL})
        findChild<QWidget *>(QString::number(id))->setEnabled(history);
    Control<QPushButton>(IDC_KETUGOU)->setEnabled(paste);
    // The count is editable only with history on and paste candidates off, since paste candidates
    // hold it at the fewest files; with history on and paste on it is disabled at 5.
    for (const int id : {IDC_FILECNT, IDC_COUNT_LABEL, IDC_COUNT_TAIL})
        findChild<QWidget *>(QString::number(id))->setEnabled(history && !paste);
}

void COptionDlgEx_Tab2::OnTypeHClicked()
{
    // Turning history on with neither kind checked checks both, so history never starts with
    // nothing to show; these checks made in code do not reach OnShowKindClicked.
    if (IsChecked(IDC_TYPEH) && !IsChecked(IDC_SHOWTXT) && !IsChecked(IDC_SHOWHTML)) {
        SetChecked(IDC_SHOWTXT, true);
        SetChecked(IDC_SHOWHTML, true);
    }
    UpdateEnables();
}

void COptionDlgEx_Tab2::OnTypeSClicked()
{
    // Checking paste candidates forces the count to its minimum; unchecking leaves the count as it
    // was.
    if (IsChecked(IDC_TYPES))
        SetCount(kFewestFiles);
    UpdateEnables();
}

void COptionDlgEx_Tab2::OnShowKindClicked()
{
    // No kind left to show: no history.
    if (!IsChecked(IDC_SHOWTXT) && !IsChecked(IDC_SHOWHTML))
        SetChecked(IDC_TYPEH, false);
    UpdateEnables();
}

QList<OptionKeys::Write> COptionDlgEx_Tab2::Writes() const
{
    QList<OptionKeys::Write> writes = SwitchWrites(kEditorSwitches);
    writes << CheckWrite(Keys::AutoDate, IDC_AUTODATE);
    const QComboBox *dates = Control<QComboBox>(IDC_DATELIST);
    // With no entry selected the date key is left unwritten, keeping the stored format.
    if (dates->currentIndex() >= 0)
        writes << OptionKeys::Write{Keys::Date, dates->currentData().toString()};
    writes << CheckWrite(Keys::TypeS, IDC_TYPES) << CheckWrite(Keys::TypeH, IDC_TYPEH)
           << CheckWrite(Keys::ShowHtml, IDC_SHOWHTML) << CheckWrite(Keys::ShowTxt, IDC_SHOWTXT)
           << CheckWrite(Keys::EditLink, IDC_EDITLINK)
           << OptionKeys::Write{Keys::FileCnt, qBound(kFewestFiles, Control<QSpinBox>(IDC_FILECNT)->value(), kMostFiles)};
    return writes;
}

void COptionDlgEx_Tab2::ResetToBeginner()
{
    ResetSwitches(kEditorSwitches);
    SetChecked(IDC_EDITLINK, false);
    SetChecked(IDC_AUTODATE, false);
    // The beginner state has history and paste both on with both kinds, which fits the count
    // forced to its minimum next.
    for (const int id : {IDC_TYPEH, IDC_TYPES, IDC_SHOWTXT, IDC_SHOWHTML})
        SetChecked(id, true);
    SetCount(kFewestFiles);
    QComboBox *dates = Control<QComboBox>(IDC_DATELIST);
    // The default format is selected only if the list offers it; otherwise the current choice
    // stays.
    const int defaultEntry = dates->findData(DateFormat::kDefaultFormat);
    if (defaultEntry >= 0)
        dates->setCurrentIndex(defaultEntry);
    UpdateEnables();
}
