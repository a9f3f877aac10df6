/*
 * Edits the seven importance labels in a grid, one row each, starting from the paper set's label
 * data. Colours are kept in m_colors and painted on swatch buttons; a colour dialog changes one
 * entry at a time. Nothing is saved until OK: accept writes every row to the profile in one batch,
 * then has the paper set reload its label definitions.
 */
#include "app/papers/CLabelOptionDlg.h"

#include "platform/VopaSet.h"
#include "platform/gui/ColorRef.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The controls of row n keep their numbers as object names.
constexpr int kNameEdit = 1300;
// Row n's control is named base + n; for row 3 the swatch is "1313" and the sound combo "1343".
constexpr int kSwatch = 1310;
constexpr int kBoldCheck = 1320;
constexpr int kSoundCombo = 1340;

// For n = 3 this gives the profile section "Label\3".
QString labelSection(int n)
{
    return QStringLiteral("Label\\%1").arg(n);
}

} // namespace

CLabelOptionDlg::CLabelOptionDlg(CFileSet &files, QWidget *parent)
    : QDialog(parent)
    , m_files(files)
{
    setWindowTitle(QStringLiteral("重要度の項目"));
    auto *grid = new QGridLayout;
    const QStringList headings{QStringLiteral("項目名"), QStringLiteral("色"), QStringLiteral("太字"),
                               QStringLiteral("効果音")};
    for (int column = 0; column < headings.size(); ++column)
        grid->addWidget(new QLabel(headings[column]), 0, column + 1);
    // Grid row 0 holds the headings in columns 1 to 4; label n takes grid row n, with its number
    // in column 0.
    for (int n = 1; n <= kRows; ++n) {
        const size_t i = size_t(n - 1);
        const LABELDATA &label = files.GetLabelData(n);
        // The & makes Alt+n a mnemonic, and the buddy sends the focus to that row's name field.
        auto *row = new QLabel(QStringLiteral("&%1").arg(n));
        m_names[i] = new QLineEdit(label.Name);
        m_names[i]->setObjectName(QString::number(kNameEdit + n));
        row->setBuddy(m_names[i]);
        m_colors[i] = label.Color;
        m_swatches[i] = new QPushButton;
        m_swatches[i]->setObjectName(QString::number(kSwatch + n));
        m_swatches[i]->setFixedSize(40, 20);
        connect(m_swatches[i], &QPushButton::clicked, this, [this, n] { ChooseColor(n); });
        PaintSwatch(n);
        m_bold[i] = new QCheckBox;
        m_bold[i]->setObjectName(QString::number(kBoldCheck + n));
        m_bold[i]->setChecked(label.Bold != 0);
        m_sounds[i] = new QComboBox;
        m_sounds[i]->setObjectName(QString::number(kSoundCombo + n));
        m_sounds[i]->addItems({QStringLiteral("なし"), QStringLiteral("ピロ！"), QStringLiteral("ドア音")});
        // The combo's index is the stored Action, so the three items' order is the stored value's
        // order.
        m_sounds[i]->setCurrentIndex(label.Action);
        grid->addWidget(row, n, 0);
        grid->addWidget(m_names[i], n, 1);
        grid->addWidget(m_swatches[i], n, 2);
        grid->addWidget(m_bold[i], n, 3);
        grid->addWidget(m_sounds[i], n, 4);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void CLabelOptionDlg::PaintSwatch(int n)
{
    // All rows share this path: index n - 1 of the arrays belongs to row n, which runs from 1 to
    // 7.
    QPalette palette = m_swatches[size_t(n - 1)]->palette();
    palette.setColor(QPalette::Button, ColorRefToQColor(m_colors[size_t(n - 1)]));
    m_swatches[size_t(n - 1)]->setPalette(palette);
    // Without auto-fill, many styles would not paint the palette colour behind the button.
    m_swatches[size_t(n - 1)]->setAutoFillBackground(true);
    m_swatches[size_t(n - 1)]->update();
}

void CLabelOptionDlg::ChooseColor(int n)
{
    QColorDialog dialog(ColorRefToQColor(m_colors[size_t(n - 1)]), this);
    // A cancelled dialog leaves the row's colour as it was.
    if (Prompt::Run(dialog) != QDialog::Accepted)
        return;
    m_colors[size_t(n - 1)] = QColorToColorRef(dialog.selectedColor());
    PaintSwatch(n);
}

void CLabelOptionDlg::accept()
{
    {
        // The inner scope ends the batch before LoadLabelDefs, so the reload reads what was just
        // written.
        VopaSet::Batch batch;
        for (int n = 1; n <= kRows; ++n) {
            const size_t i = size_t(n - 1);
            const QString section = labelSection(n);
            __WriteProfileString(section, QStringLiteral("Name"), m_names[i]->text());
            __WriteProfileInt(section, QStringLiteral("Bold"), m_bold[i]->isChecked() ? 1 : 0);
            __WriteProfileInt(section, QStringLiteral("Action"), m_sounds[i]->currentIndex());
            // The COLORREF is stored as its int value, the same form the label data's Color field
            // takes.
            __WriteProfileInt(section, QStringLiteral("Color"), int(m_colors[i]));
        }
    }
    m_files.LoadLabelDefs();
    QDialog::accept();
}
