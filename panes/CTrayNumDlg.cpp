/*
 * Lets the user choose with a slider, from 2 to 15, how many boxes the drop list shows; the
 * read-only field beside it always mirrors the slider. The caller sets m_nTrayNum before showing
 * the dialog. The first show, or an accept before any show, loads that value into the slider and
 * reads the real box count from the profile. On OK the choice is cut down to that box count and
 * left in m_nTrayNum.
 */
#include "panes/CTrayNumDlg.h"

#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

CTrayNumDlg::CTrayNumDlg(QWidget *parent)
    : QDialog(parent)
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_count(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Drop時表示箱数指定"));
    // The widgets are named by their control ids, so they can be found by those numbers.
    m_slider->setObjectName(QString::number(IDC_SLIDER));
    m_slider->setTickPosition(QSlider::TicksBothSides);
    // QSlider clamps any value set later into 2..15, and the page step of 1 makes each click on
    // the groove move a single box.
    m_slider->setRange(2, 15);
    m_slider->setPageStep(1);
    m_count->setObjectName(QString::number(IDC_COUNT));
    m_count->setReadOnly(true);
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setMaximumWidth(48);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // From here on, every slider move is shown at once in the read-only count field.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { m_count->setText(QString::number(value)); });

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("640*480  限界値　　↓"), this), 0, 0, Qt::AlignLeft);
    layout->addWidget(new QLabel(QStringLiteral("1024*768　限界値　 　↓"), this), 0, 1, Qt::AlignRight);
    layout->addWidget(m_slider, 1, 0, 1, 2);
    layout->addWidget(m_count, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("　　↑800*600  限界値"), this), 2, 0, 1, 2, Qt::AlignCenter);
    layout->addWidget(buttons, 3, 0, 1, 3);
}

void CTrayNumDlg::showEvent(QShowEvent *event)
{
    // Runs the setup only on the first show, so showing the dialog again keeps what the user
    // moved.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CTrayNumDlg::OnInitDialog()
{
    m_initialised = true;
    // Out-of-range values are clamped by the slider: m_nTrayNum 20 shows 15, and 1 shows 2.
    m_slider->setValue(m_nTrayNum);
    // Takes the text from the slider rather than from m_nTrayNum, so the field shows the clamped
    // value.
    m_count->setText(QString::number(m_slider->value()));
    // Overwrites any m_nBoxCount the caller set; without a stored count it is 0.
    m_nBoxCount = __GetProfileInt(QStringLiteral("Tray"), QStringLiteral("Count"), 0);
}

void CTrayNumDlg::accept()
{
    // Without this, an accept before any show would compare against a box count that was never
    // loaded.
    if (!m_initialised)
        OnInitDialog();
    // Example: 3 boxes and the slider at 6 gives the message, and the slider and field both become
    // 3.
    if (m_slider->value() > m_nBoxCount) {
        Prompt::Information(this, QStringLiteral("存在する箱数より多い数が設定されました。\n箱数を現在表示可能最大数に設定します。"),
                            windowTitle());
        m_slider->setValue(m_nBoxCount);
        // The slider stops at 2; the count says what there is.
        m_count->setText(QString::number(m_nBoxCount));
    }
    // The result is read from the field, not the slider, so a box count below 2 (which the slider
    // cannot take) still comes through.
    m_nTrayNum = m_count->text().toInt();
    QDialog::accept();
}
