#include "dadided/CSettingDlg.h"

#include "common/StringTable.h"
#include "platform/VopaSet.h"
#include "platform/gui/FontSubstitution.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kSection = QStringLiteral("SelFile");

} // namespace

CSettingDlg::CSettingDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CSettingDlg"));
    setWindowTitle(QStringLiteral("ファイル登録"));
    setFont(MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("任意テキスト登録リスト")), 0, 0, 1, 3);
    for (int k = 0; k < kFiles; ++k) {
        grid->addWidget(new QLabel(QStringLiteral("%1:").arg(k + 1)), k + 1, 0);
        m_edits[size_t(k)] = new QLineEdit(VopaSet::instance().getString(kSection, QString::number(k)));
        grid->addWidget(m_edits[size_t(k)], k + 1, 1);
        auto *browse = new QPushButton(QStringLiteral("参照"));
        connect(browse, &QPushButton::clicked, this, [this, k] { Browse(k); });
        grid->addWidget(browse, k + 1, 2);
    }
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, kFiles + 1, 0, 1, 3);
}

void CSettingDlg::Browse(int k)
{
    // The file chooser is the platform's own dialog, opened by its static
    // call (no exec of ours).
    const QStringList filter = LoadString(61325).split(QLatin1Char('|')); // name|pattern||
    const QString path = QFileDialog::getOpenFileName(
        this, QString(), QString(), QStringLiteral("%1 (%2)").arg(filter.value(0), filter.value(1)));
    if (!path.isEmpty())
        m_edits[size_t(k)]->setText(path);
}

void CSettingDlg::accept()
{
    VopaSet &settings = VopaSet::instance();
    {
        VopaSet::Batch batch(settings);
        for (int k = 0; k < kFiles; ++k)
            settings.writeString(kSection, QString::number(k), m_edits[size_t(k)]->text());
    }
    QDialog::accept();
}
