/*
 * Builds the capture page: shared switches, a target box list read from the box set, a read-only
 * box count changed through its own dialog, an image storage choice and an image folder row. The
 * box count lives in m_nTrayNum rather than in a control, so the count dialog, ShowTrayNum, Writes
 * and TrayNum all go through that field. The stored context menu switch is captured before the
 * user can change it. Writes maps each control back to its key, writing target keys only when the
 * target list has a selection.
 */
#include "app/options/COptionDlgEx_Tab4.h"

#include "app/hosts/OptionsDialogHost.h"
#include "panes/CTrayNumDlg.h"
#include "platform/gui/Prompt.h"
#include "store/CFolderSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Keys = OptionKeys;

// Image list entries and the Setting/ImgAbs values they stand for (the
// absolute entry, 1, is no longer offered).
constexpr int kRelativeImages = 0;
constexpr int kMhtImages = 2;

const QList<OptionPage::Switch> kSwitches = {
    {COptionDlgEx_Tab4::IDC_IEEXTMENU, "IEの右クリックメニューから取り込む（IEの再起動が必要）", Keys::IEExtMenu, true},
    {COptionDlgEx_Tab4::IDC_GETAPD, "取り込んだ文書の文末にタイトルと日付とURLを付記する", Keys::GetApd, true},
    {COptionDlgEx_Tab4::IDC_POPUP, "取り込み時に小箱をポップアップ表示する", Keys::SettingPopup, true},
    {COptionDlgEx_Tab4::IDC_USEDROPDLG, "ドラッグしたとき、画面の右端に取り込み窓を表示する", Keys::UseDropDlg, true},
    {COptionDlgEx_Tab4::IDC_SELECTAVAILDATA, "そのとき、「見たまま保存」か「文字だけ保存」かを選ぶ", Keys::SelectAvailData,
     false},
};

} // namespace

COptionDlgEx_Tab4::COptionDlgEx_Tab4(OptionsDialogHost &host, QWidget *parent)
    : OptionPage(parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(this);
    AddSwitches(layout, kSwitches);
    // Read right after AddSwitches, while the box still holds the stored value, so
    // ContextMenuWasOn reports it even after the user changes the box.
    m_bContextMenuWasOn = IsChecked(IDC_IEEXTMENU);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("取り込み先の箱"), this), 0, 0);
    grid->addWidget(Named(new QComboBox(this), IDC_TARGET), 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("取り込み窓の箱数"), this), 1, 0);
    auto *count = new QLineEdit(this);
    Named(count, IDC_TRAYNUM);
    count->setReadOnly(true);
    grid->addWidget(count, 1, 1);
    grid->addWidget(Named(new QPushButton(QStringLiteral("変更"), this), IDC_CHANGE_TRAYNUM), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("HTMLの画像の保存方法"), this), 2, 0);
    auto *images = new QComboBox(this);
    Named(images, IDC_IMAGES);
    images->addItems({QStringLiteral("相対パス（ファイル名＋.filesフォルダに収納）[推奨]"),
                      QStringLiteral("MHT形式（MHTファイルに添付して収納）")});
    grid->addWidget(images, 2, 1, 1, 2);
    AddPathRow(grid, 3, QStringLiteral("画像の保存場所"), IDC_HIFDIR, IDC_HIFDIR_BROWSE, Keys::String(Keys::HIFDir));
    layout->addLayout(grid);
    layout->addStretch();

    // Stored 0 and 1 both show the relative entry, 2 shows MHT and anything else selects nothing;
    // Writes stores 2 for the MHT entry and 0 otherwise, so a stored 1 or unknown value is saved
    // as 0.
    switch (Keys::Int(Keys::ImgAbs)) {
    case 0:
    case 1: images->setCurrentIndex(0); break;
    case kMhtImages: images->setCurrentIndex(1); break;
    default: images->setCurrentIndex(-1); break;
    }
    FillTargets();
    // Only the field holds the count; the read-only line edit merely shows it.
    m_nTrayNum = Keys::Int(Keys::TrayNum);
    ShowTrayNum();

    connect(Control<QCheckBox>(IDC_USEDROPDLG), &QCheckBox::clicked, this, &COptionDlgEx_Tab4::OnUseDropDlgClicked);
    connect(Control<QPushButton>(IDC_CHANGE_TRAYNUM), &QPushButton::clicked, this,
            &COptionDlgEx_Tab4::OnChangeTrayNum);
    connect(Control<QPushButton>(IDC_HIFDIR_BROWSE), &QPushButton::clicked, this, [this] {
        QLineEdit *edit = Control<QLineEdit>(IDC_HIFDIR);
        const QString folder = m_host.ChooseFolder(
            this, QStringLiteral("絶対パス取り込みHTMLの画像保存場所を選択してください。"), edit->text());
        // An empty answer, as on cancel, keeps the current folder.
        if (!folder.isEmpty())
            edit->setText(folder);
    });
    OnUseDropDlgClicked();
}

void COptionDlgEx_Tab4::FillTargets()
{
    // A list of its own, read now: the dialog changes no box.
    CFolderSet boxes;
    boxes.LoadTopics();
    QComboBox *targets = Control<QComboBox>(IDC_TARGET);
    // Entry 0 means choosing at capture time; entry i+1 is box i with its ID as data, so list
    // positions are box indexes shifted by one.
    targets->addItem(QStringLiteral("取り込む時に選択する[推奨]"), 0);
    for (int i = 0; i < boxes.GetCount(); ++i)
        targets->addItem(QStringLiteral("%1 に固定").arg(boxes.GetTopic(i)->GetName()), boxes.GetTopic(i)->GetID());
    int selected = 0;
    // With fixed capture and the stored ID matching the second box, entry 2 is selected; an ID no
    // longer found falls back to entry 1, the first box. Without fixed capture or with no boxes,
    // entry 0 stays selected.
    if (Keys::Int(Keys::FixTray) && boxes.GetCount() > 0) {
        const int box = boxes.FindTopicByID(Keys::Int(Keys::GetTray));
        selected = box >= 0 ? box + 1 : 1;
    }
    targets->setCurrentIndex(selected);
}

void COptionDlgEx_Tab4::ShowTrayNum()
{
    Control<QLineEdit>(IDC_TRAYNUM)->setText(QString::number(m_nTrayNum));
}

void COptionDlgEx_Tab4::OnUseDropDlgClicked()
{
    Control<QCheckBox>(IDC_SELECTAVAILDATA)->setEnabled(IsChecked(IDC_USEDROPDLG));
}

void COptionDlgEx_Tab4::OnChangeTrayNum()
{
    CTrayNumDlg dialog(this);
    dialog.m_nTrayNum = m_nTrayNum;
    // Only an accepted dialog changes the count; cancel leaves m_nTrayNum and the shown text as
    // they were.
    if (Prompt::Run(dialog) != QDialog::Accepted)
        return;
    m_nTrayNum = dialog.m_nTrayNum;
    ShowTrayNum();
}

QList<OptionKeys::Write> COptionDlgEx_Tab4::Writes() const
{
    QList<OptionKeys::Write> writes{{Keys::HIFDir, Control<QLineEdit>(IDC_HIFDIR)->text()},
                                    CheckWrite(Keys::GetApd, IDC_GETAPD),
                                    CheckWrite(Keys::UseDropDlg, IDC_USEDROPDLG),
                                    CheckWrite(Keys::SelectAvailData, IDC_SELECTAVAILDATA),
                                    CheckWrite(Keys::IEExtMenu, IDC_IEEXTMENU),
                                    CheckWrite(Keys::SettingPopup, IDC_POPUP),
                                    {Keys::ImgAbs, Control<QComboBox>(IDC_IMAGES)->currentIndex() == 1 ? kMhtImages
                                                                                                     : kRelativeImages}};
    const QComboBox *targets = Control<QComboBox>(IDC_TARGET);
    // Entry 0 clears FixTray and leaves GetTray as stored; a box entry writes its ID and then
    // FixTray 1; with no selection neither key is written.
    if (targets->currentIndex() == 0) {
        writes << OptionKeys::Write{Keys::FixTray, 0};
    } else if (targets->currentIndex() > 0) {
        writes << OptionKeys::Write{Keys::GetTray, targets->currentData().toInt()} << OptionKeys::Write{Keys::FixTray, 1};
    }
    writes << OptionKeys::Write{Keys::TrayNum, m_nTrayNum};
    return writes;
}

void COptionDlgEx_Tab4::ResetToBeginner()
{
    ResetSwitches(kSwitches);
    Control<QComboBox>(IDC_IMAGES)->setCurrentIndex(0);
    Control<QComboBox>(IDC_TARGET)->setCurrentIndex(0);
    // The count returns to the key's default and is shown again, since no control holds it.
    m_nTrayNum = Keys::Of(Keys::TrayNum).defaultValue;
    ShowTrayNum();
    Control<QLineEdit>(IDC_HIFDIR)->clear();
    // Reapplies the drop window rule because ResetSwitches may change that box without a click.
    OnUseDropDlgClicked();
}
