#include "dadided/COption.h"

#include "common/CaptureTarget.h"
#include "common/Names.h"
#include "common/Switches.h"
#include "dadided/CFolderSet.h"
#include "platform/gui/Prompt.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/NamedBlock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSetting = QStringLiteral("Setting");

enum ControlId {
    IDC_USEDROPDLG = 1005,
    IDC_GETAPD = 1006,
    IDC_SELECTAVAILDATA = 1013,
    IDC_IEEXTMENU = 1015,
    IDC_POPUP = 1028,
    IDC_IMECONTROL = 1175,
};

const char *const kRowLabels[HookKeyTable::kEntries] = {
    "新しい紙を開く/閉じる",     "定型文を呼び出す",         "選択中の文書を取り込む",
    "前回の続きから始める/閉じる", "選択中の文字だけ取り込む", "任意テキストを呼び出す",
};

} // namespace

COption::COption(QWidget *parent)
    : QDialog(parent)
    , m_checks{{
          {IDC_USEDROPDLG, "UseDropDlg", 1, nullptr},
          {IDC_SELECTAVAILDATA, "SelectAvailData", 0, nullptr},
          {IDC_IEEXTMENU, "IEExtMenu", 1, nullptr},
          {IDC_GETAPD, "GetApd", 1, nullptr},
          {IDC_POPUP, "Popup", 1, nullptr},
          {IDC_IMECONTROL, "IMEControl", 0, nullptr},
      }}
{
    setWindowTitle(QStringLiteral("取り込みの設定"));
    BuildControls();
    OnInitDialog();
}

QCheckBox *COption::CheckBox(int id) const
{
    for (const Check &check : m_checks) {
        if (check.id == id)
            return check.box;
    }
    return nullptr;
}

void COption::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    const std::pair<int, const char *> texts[] = {
        {IDC_USEDROPDLG, "ドラッグしたとき、画面の右端に取り込み窓を表示する"},
        {IDC_SELECTAVAILDATA, "そのとき、「見たまま保存」か「文字だけ保存」かを選ぶ"},
        {IDC_IEEXTMENU, "IEの右クリックメニューから取り込む(IEの再起動が必要)"},
        {IDC_GETAPD, "取り込んだ文書の文末にタイトルと日付とURLを付記する"},
        {IDC_POPUP, "取り込み時に小箱をポップアップ表示する"},
        {IDC_IMECONTROL, "<おまけ>日本語入力を変換キーでON、無変換キーでOFFにする"},
    };
    for (Check &check : m_checks) {
        for (const auto &[id, text] : texts) {
            if (id == check.id)
                check.box = new QCheckBox(QString::fromUtf8(text), this);
        }
        layout->addWidget(check.box);
    }
    connect(CheckBox(IDC_USEDROPDLG), &QCheckBox::clicked, this, &COption::OnUseDropDlg);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("HTMLの画像の保存方法"), this), 0, 0);
    m_imageStorage = new QComboBox(this);
    m_imageStorage->addItems({QStringLiteral("相対パス（ファイル名+.filesフォルダに収納）[推奨]"),
                              QStringLiteral("MHT形式（MHTファイルに添付して収納）")});
    form->addWidget(m_imageStorage, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("取り込み先の箱"), this), 1, 0);
    m_targetBox = new QComboBox(this);
    form->addWidget(m_targetBox, 1, 1);
    layout->addLayout(form);

    auto *keys = new QGroupBox(QStringLiteral("キー割り当て"), this);
    auto *grid = new QGridLayout(keys);
    const QStringList keyItems = HookKeyTable::KeyItems();
    for (int entry = 0; entry < HookKeyTable::kEntries; ++entry) {
        grid->addWidget(new QLabel(QString::fromUtf8(kRowLabels[entry]), keys), entry, 0);
        m_modifiers[size_t(entry)] = new QComboBox(keys);
        m_modifiers[size_t(entry)]->addItems(HookKeyTable::ModifierItems());
        grid->addWidget(m_modifiers[size_t(entry)], entry, 1);
        grid->addWidget(new QLabel(QStringLiteral("+"), keys), entry, 2);
        m_keys[size_t(entry)] = new QComboBox(keys);
        m_keys[size_t(entry)]->addItems(keyItems);
        grid->addWidget(m_keys[size_t(entry)], entry, 3);
    }
    layout->addWidget(keys);

    auto *tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("リンクの切れたHTML画像を整理する→"), this));
    auto *cleaner = new QPushButton(QStringLiteral("Vopa クリーナー"), this);
    connect(cleaner, &QPushButton::clicked, this, &COption::OnCleaner);
    tools->addWidget(cleaner);
    auto *beginner = new QPushButton(QStringLiteral("初心者向けの設定にする"), this);
    connect(beginner, &QPushButton::clicked, this, &COption::OnBeginnerSettings);
    tools->addWidget(beginner);
    layout->addLayout(tools);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &COption::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COption::reject);
    layout->addWidget(buttons);
}

void COption::OnInitDialog()
{
    const HookKeyTable::Table table = HookKeyTable::LoadHookKeys();
    for (int entry = 0; entry < HookKeyTable::kEntries; ++entry) {
        m_keys[size_t(entry)]->setCurrentIndex(HookKeyTable::KeyItemOfVirtualKey(table[size_t(entry)].vk));
        m_modifiers[size_t(entry)]->setCurrentIndex(table[size_t(entry)].modifier);
    }
    for (Check &check : m_checks)
        check.box->setChecked(__GetProfileInt(kSetting, QLatin1String(check.key), check.defaultValue) != 0);
    m_bContextMenuWasOn = CheckBox(IDC_IEEXTMENU)->isChecked();
    OnUseDropDlg();
    m_imageStorage->setCurrentIndex(__GetProfileInt(kSetting, QStringLiteral("ImgAbs"), 0) == 2 ? 1 : 0);

    Dadided::CFolderSet boxes;
    boxes.LoadTrayList();
    m_targetBox->clear();
    m_targetBox->addItem(QStringLiteral("取り込む時に選択する[推奨]"), -1);
    for (int i = 0; i < boxes.GetCount(); ++i)
        m_targetBox->addItem(QStringLiteral("%1 に固定").arg(boxes.GetTopic(i)->Name), boxes.GetTopic(i)->ID);
    int selected = 0;
    if (__GetProfileInt(kSetting, QStringLiteral("FixTray"), 0) != 0 && boxes.GetCount() > 0) {
        const int box = boxes.FindTopicByID(__GetProfileInt(kSetting, QStringLiteral("GetTray"), kDefaultCaptureBoxId));
        selected = box >= 0 ? box + 1 : 1;
    }
    m_targetBox->setCurrentIndex(selected);
}

void COption::OnUseDropDlg()
{
    CheckBox(IDC_SELECTAVAILDATA)->setEnabled(CheckBox(IDC_USEDROPDLG)->isChecked());
}

void COption::OnCleaner()
{
    if (!StartProgram(VopaNames::kCleanerProgram))
        Prompt::Message(nullptr, Prompt::NoIcon, QStringLiteral("Vopaクリーナーが起動できません"), windowTitle());
}

void COption::OnBeginnerSettings()
{
    CheckBox(IDC_IMECONTROL)->setChecked(false);
    CheckBox(IDC_GETAPD)->setChecked(true);
    CheckBox(IDC_USEDROPDLG)->setChecked(true);
    CheckBox(IDC_SELECTAVAILDATA)->setChecked(false);
    CheckBox(IDC_IEEXTMENU)->setChecked(true);
    CheckBox(IDC_POPUP)->setChecked(true);
    m_imageStorage->setCurrentIndex(0);
    m_targetBox->setCurrentIndex(0);
    OnUseDropDlg();
}

void COption::accept()
{
    HookKeyTable::Table table;
    for (int entry = 0; entry < HookKeyTable::kEntries; ++entry) {
        table[size_t(entry)].vk = HookKeyTable::VirtualKeyOfKeyItem(m_keys[size_t(entry)]->currentIndex());
        table[size_t(entry)].modifier = m_modifiers[size_t(entry)]->currentIndex();
    }
    {
        VopaSet &settings = VopaSet::instance();
        VopaSet::Batch batch(settings);
        const int target = m_targetBox->currentIndex();
        if (target == 0) {
            settings.writeInt(kSetting, QStringLiteral("FixTray"), 0);
        } else if (target > 0) {
            settings.writeInt(kSetting, QStringLiteral("GetTray"), m_targetBox->currentData().toInt());
            settings.writeInt(kSetting, QStringLiteral("FixTray"), 1);
        }
        settings.writeBinary(kSetting, QStringLiteral("HookKeys2"), HookKeyTable::Encode(table));
        for (const Check &check : m_checks)
            settings.writeInt(kSetting, QLatin1String(check.key), check.box->isChecked() ? 1 : 0);
        settings.writeInt(kSetting, QStringLiteral("ImgAbs"), m_imageStorage->currentIndex() == 1 ? 2 : 0);
    }
    if (const WindowId station = NamedBlock::readWindowId(VopaNames::kDadidedMap))
        SendMessageTimeout(station, WM_VOPA_RELOADHOTKEYS, 0, 0, 5000);
    if (CheckBox(IDC_IEEXTMENU)->isChecked())
        StartProgram(VopaNames::kDadidedProgram, {VopaSwitches::kDadidedSetupOption});
    else if (m_bContextMenuWasOn)
        StartProgram(VopaNames::kDadidedProgram, {VopaSwitches::kDadidedSetupDelete});
    QDialog::accept();
}

void COption::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    QDialog::mousePressEvent(event);
}
