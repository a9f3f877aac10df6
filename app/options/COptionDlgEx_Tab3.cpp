/*
 * Builds the display page from its switch table, adds a file name or full path choice beneath the
 * title bar switch and a button that opens the colour dialog. The radio pair is enabled only while
 * the title bar switch is checked; OnTitleBarClicked applies that rule and is also called after
 * changes made in code, since those emit no clicked signal. Writes stores the switches and then
 * FullPath as 1 or 0.
 */
#include "app/options/COptionDlgEx_Tab3.h"

#include "app/hosts/OptionsDialogHost.h"
#include "panes/CIFColorDlg.h"
#include "platform/gui/Prompt.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using Keys = OptionKeys;

// The switches in the order OK writes them; the file-name choice ends it.
const QList<OptionPage::Switch> kSwitches = {
    {COptionDlgEx_Tab3::IDC_TITLEBAR, "タイトルバーにファイル名を表示する", Keys::TitleBar, false},
    {COptionDlgEx_Tab3::IDC_TRAYRLIST, "箱を右クリックしたとき、簡易一覧を表示する", Keys::TrayRList, false},
    {COptionDlgEx_Tab3::IDC_TUMAMI, "紙をめくるための「つまみ」を表示する", Keys::Tumami, false},
    {COptionDlgEx_Tab3::IDC_POPUP, "小箱をポップアップ表示する", Keys::OptionPopup, false},
    {COptionDlgEx_Tab3::IDC_MULTIWND, "「新しい紙」「開く」を選択したとき、別ウィンドウで開く", Keys::MultiWnd, false},
    {COptionDlgEx_Tab3::IDC_CLOSEBTN, "一覧の右上に「×」ボタン（一覧を隠す）を表示する", Keys::CloseBtn, false},
    {COptionDlgEx_Tab3::IDC_MAKEBOX, "新しい箱を作るボタンを表示する", Keys::MakeBox, true},
    {COptionDlgEx_Tab3::IDC_TOPMOST, "ウィンドウを最前面に表示する", Keys::TopMost, false},
    {COptionDlgEx_Tab3::IDC_SHOWMENU, "ツールバーを表示する", Keys::ShowMenu, true},
    {COptionDlgEx_Tab3::IDC_KEEPTAG, "紙終了後もしおりを表示し続ける", Keys::KeepTag, false},
    {COptionDlgEx_Tab3::IDC_SHOWADBAR, "ニュース・広告欄を表示する", Keys::ShowAdBar, false},
    {COptionDlgEx_Tab3::IDC_CHARSET, "タイトルバーにファイルの文字コードを表示する", Keys::DisplayCharsetToTitleBar, false},
};

} // namespace

COptionDlgEx_Tab3::COptionDlgEx_Tab3(OptionsDialogHost &host, QWidget *parent)
    : OptionPage(parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(this);
    AddSwitches(layout, kSwitches);
    {
        auto *fileName = new QRadioButton(QStringLiteral("ファイル名を表示"), this);
        auto *fullPath = new QRadioButton(QStringLiteral("フルパスを表示"), this);
        Named(fileName, IDC_FILENAME);
        // Any nonzero stored FullPath checks the full path button; zero checks file name.
        Named(fullPath, IDC_FULLPATH);
        (Keys::Int(Keys::FullPath) ? fullPath : fileName)->setChecked(true);
        // Under the title bar's switch.
        layout->insertWidget(1, fileName);
        layout->insertWidget(2, fullPath);
    }
    auto *colors = new QPushButton(QStringLiteral("色彩を変更する..."), this);
    Named(colors, IDC_COLORS);
    layout->addWidget(colors);
    layout->addStretch();

    connect(Control<QCheckBox>(IDC_TITLEBAR), &QCheckBox::clicked, this, &COptionDlgEx_Tab3::OnTitleBarClicked);
    connect(colors, &QPushButton::clicked, this, [this] {
        // The colour dialog writes its keys itself; its answer changes nothing here.
        CIFColorDlg dialog(&m_host.Colors(), this);
        Prompt::Run(dialog);
    });
    // Applies the enable rule to the loaded title bar state, because the connection above fires
    // only on user clicks.
    OnTitleBarClicked();
}

void COptionDlgEx_Tab3::OnTitleBarClicked()
{
    const bool titleBar = IsChecked(IDC_TITLEBAR);
    Control<QRadioButton>(IDC_FILENAME)->setEnabled(titleBar);
    Control<QRadioButton>(IDC_FULLPATH)->setEnabled(titleBar);
}

QList<OptionKeys::Write> COptionDlgEx_Tab3::Writes() const
{
    QList<OptionKeys::Write> writes = SwitchWrites(kSwitches);
    // Only the full path button is read, so file name checked, or neither, writes 0.
    writes << OptionKeys::Write{Keys::FullPath, Control<QRadioButton>(IDC_FULLPATH)->isChecked() ? 1 : 0};
    return writes;
}

void COptionDlgEx_Tab3::ResetToBeginner()
{
    ResetSwitches(kSwitches);
    Control<QRadioButton>(IDC_FILENAME)->setChecked(true);
    // ResetSwitches sets the title bar box in code, which emits no clicked, so the enables are
    // recomputed here.
    OnTitleBarClicked();
}
