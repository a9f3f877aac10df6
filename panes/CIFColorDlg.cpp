#include "panes/CIFColorDlg.h"

#include "common/ColorConversion.h"
#include "panes/ColorChooser.h"
#include "panes/IFColorHost.h"
#include "platform/VopaSet.h"
#include "platform/gui/ColorRef.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <array>
#include <cstdlib>

namespace {

const QString kSetting = QStringLiteral("Setting");
const QString kOwn = QStringLiteral("Original Colors\\IF");
constexpr int kOwnScheme = 1;

struct Scheme
{
    const char *name;
    COLORREF big, tray, tab;
};
// Scheme 1 is the user's own: its colours are in the settings.
constexpr std::array<Scheme, CIFColorDlg::kSchemes> kTable = {{
    {"標準", 0x800000, 0xA56E3A, 0xF76F00},
    {"Myオリジナル", 0, 0, 0},
    {"チューリップ", 0x7174EA, 0x3F48BE, 0x4EE094},
    {"オレンジグリーン", 0x56AC00, 0x0080FF, 0x32C800},
    {"黒猫", 0xF99144, 0x2D381D, 0x0684C8},
    {"袈裟", 0x0ECCDC, 0xA20970, 0x72A991},
    {"落ち着いた藍", 0x72340C, 0x6C5F4A, 0x3E2F2B},
    {"ブルーMIX", 0xDDB515, 0x9E4E5B, 0xA53734},
    {"パープルMIX", 0xBD8498, 0x7B575A, 0xF26FA7},
    {"ビビッド", 0xC2670C, 0x957BDF, 0x5CB8F5},
    {"スーツ", 0x6BA0B1, 0x47160A, 0x2F090E},
    {"枯れ草", 0x0E9214, 0x6AC1C1, 0xEE6282},
    {"スパークリングレッド", 0x180D20, 0x441BBE, 0x8B3A4A},
    {"天然物風", 0x770961, 0x07CD92, 0x0280E6},
    {"和風の土壁", 0x471B2F, 0x0486A2, 0x228202},
    {"プール", 0x095AE3, 0x8B5F66, 0xA4BE54},
    {"茶室", 0x5AB6AF, 0x3F6D18, 0x822D7B},
    {"シルバー", 0xC0C0C0, 0xC0C0C0, 0xC0C0C0},
}};

void paint(QFrame *swatch, COLORREF colour)
{
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, ColorRefToQColor(colour));
    swatch->setPalette(palette);
    swatch->update();
}

} // namespace

CIFColorDlg::CIFColorDlg(IFColorHost *host, QWidget *parent)
    : QDialog(parent)
    , m_host(host)
    , m_scheme(new QComboBox(this))
    , m_big(Swatch(IDC_BIG))
    , m_tray(Swatch(IDC_TRAY))
    , m_tab(Swatch(IDC_TAB))
{
    setWindowTitle(QStringLiteral("色彩の変更"));
    m_scheme->setObjectName(QString::number(IDC_SCHEME));
    for (int i = 0; i < kSchemes; ++i) {
        COLORREF big = 0, tray = 0, tab = 0;
        m_scheme->addItem(GetScheme(i, big, tray, tab));
    }
    m_crBig = COLORREF(__GetProfileInt(kSetting, QStringLiteral("Color-Big"), 0x800000));
    m_crTray = COLORREF(__GetProfileInt(kSetting, QStringLiteral("Color-Tray"), 0xA56E3A));
    m_crTab = COLORREF(__GetProfileInt(kSetting, QStringLiteral("Color-Tab"), 0xF76F00));
    m_scheme->setCurrentIndex(__GetProfileInt(kSetting, QStringLiteral("Color-Index"), 0));
    paint(m_big, m_crBig);
    paint(m_tray, m_crTray);
    paint(m_tab, m_crTab);

    auto *group = new QGroupBox(this);
    auto *swatches = new QGridLayout(group);
    swatches->addWidget(new QLabel(QStringLiteral("大きいボタン"), group), 0, 0);
    swatches->addWidget(m_big, 0, 1);
    swatches->addWidget(new QLabel(QStringLiteral("箱の背景"), group), 1, 0);
    swatches->addWidget(m_tray, 1, 1);
    swatches->addWidget(new QLabel(QStringLiteral("表示切替タブ"), group), 2, 0);
    swatches->addWidget(m_tab, 2, 1);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole)->setDefault(true);
    QPushButton *random = buttons->addButton(QStringLiteral("おまかせ"), QDialogButtonBox::ActionRole);
    random->setObjectName(QString::number(IDC_RANDOM));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(random, &QPushButton::clicked, this, &CIFColorDlg::OnRandom);
    connect(m_scheme, &QComboBox::activated, this, &CIFColorDlg::OnSelectScheme);

    auto *layout = new QGridLayout(this);
    auto *schemeLabel = new QLabel(QStringLiteral("配色(&P):"), this);
    schemeLabel->setBuddy(m_scheme); // else the "&" shows as it stands
    layout->addWidget(schemeLabel, 0, 0);
    layout->addWidget(m_scheme, 0, 1);
    layout->addWidget(group, 1, 0, 1, 2);
    layout->addWidget(buttons, 2, 0, 1, 2);
}

QFrame *CIFColorDlg::Swatch(int id)
{
    auto *swatch = new QFrame(this);
    swatch->setObjectName(QString::number(id));
    swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    swatch->setFixedSize(40, 18);
    swatch->setAutoFillBackground(true);
    swatch->installEventFilter(this);
    return swatch;
}

QString CIFColorDlg::GetScheme(int index, COLORREF &big, COLORREF &tray, COLORREF &tab)
{
    if (index < 0 || index >= kSchemes)
        return {};
    if (index == kOwnScheme) {
        big = COLORREF(__GetProfileInt(kOwn, QStringLiteral("big"), 0));
        tray = COLORREF(__GetProfileInt(kOwn, QStringLiteral("tray"), 0));
        tab = COLORREF(__GetProfileInt(kOwn, QStringLiteral("menu"), 0));
    } else {
        big = kTable[size_t(index)].big;
        tray = kTable[size_t(index)].tray;
        tab = kTable[size_t(index)].tab;
    }
    return QString::fromUtf8(kTable[size_t(index)].name);
}

void CIFColorDlg::ApplyColors()
{
    paint(m_big, m_crBig);
    paint(m_tray, m_crTray);
    paint(m_tab, m_crTab);
    {
        VopaSet::Batch batch;
        __WriteProfileInt(kSetting, QStringLiteral("Color-Big"), int(m_crBig));
        __WriteProfileInt(kSetting, QStringLiteral("Color-Tray"), int(m_crTray));
        __WriteProfileInt(kSetting, QStringLiteral("Color-Tab"), int(m_crTab));
        __WriteProfileInt(kSetting, QStringLiteral("Color-Index"), m_scheme->currentIndex());
    }
    m_host->ApplyInterfaceColors(m_crBig, m_crTray, m_crTab);
}

void CIFColorDlg::OnSelectScheme(int index)
{
    GetScheme(index, m_crBig, m_crTray, m_crTab);
    ApplyColors();
}

void CIFColorDlg::KeepAsOwnScheme()
{
    {
        VopaSet::Batch batch;
        __WriteProfileInt(kOwn, QStringLiteral("big"), int(m_crBig));
        __WriteProfileInt(kOwn, QStringLiteral("tray"), int(m_crTray));
        __WriteProfileInt(kOwn, QStringLiteral("menu"), int(m_crTab));
    }
    m_scheme->setCurrentIndex(kOwnScheme);
    ApplyColors();
}

void CIFColorDlg::OnRandom()
{
    for (COLORREF *colour : {&m_crBig, &m_crTray, &m_crTab})
        *colour = HLStoRGB(WORD(std::rand() % 240), WORD(20 + std::rand() % 160), WORD(40 + std::rand() % 200));
    KeepAsOwnScheme();
}

void CIFColorDlg::OnSwatch(int id)
{
    COLORREF &colour = id == IDC_BIG ? m_crBig : id == IDC_TRAY ? m_crTray : m_crTab;
    const std::optional<COLORREF> chosen = ChooseColor(this, colour);
    if (!chosen)
        return;
    colour = *chosen;
    KeepAsOwnScheme();
}

bool CIFColorDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && (watched == m_big || watched == m_tray || watched == m_tab)) {
        OnSwatch(watched->objectName().toInt());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
