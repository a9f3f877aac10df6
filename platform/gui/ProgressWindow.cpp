#include "platform/gui/ProgressWindow.h"

#include "platform/gui/DialogUnits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// As wide as the shell's progress windows, in the dialog's units.
constexpr int kWidthUnits = 260;

// Counts as the Japanese desktop writes them: "20,000".
QString counted(int n) { return QLocale(QLocale::Japanese, QLocale::Japan).toString(n); }

} // namespace

ProgressWindow::ProgressWindow(QWidget *owner, const QString &title, const QString &text)
    : QDialog(owner)
    , m_text(new QLabel(text, this))
    , m_bar(new QProgressBar(this))
    , m_count(new QLabel(this))
    , m_stop(new QPushButton(QStringLiteral("中止"), this))
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    // A bar without Qt's percentage beside it, as the shell's.
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 0);
    // Return typed ahead stops nothing: only a click, Space on the button,
    // Esc or the close button do.
    m_stop->setAutoDefault(false);
    connect(m_stop, &QPushButton::clicked, this, &ProgressWindow::AskStop);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_stop);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    layout->addWidget(m_count);
    layout->addLayout(buttons);
    setMinimumWidth(DialogUnits(font()).X(kWidthUnits));
}

void ProgressWindow::SetProgress(int done, int total)
{
    m_bar->setRange(0, std::max(total, 1));
    m_bar->setValue(std::clamp(done, 0, std::max(total, 1)));
    m_count->setText(counted(done) + QStringLiteral(" / ") + counted(total));
}

void ProgressWindow::SetPreparing(const QString &what, int done, int total)
{
    m_bar->setRange(0, std::max(total, 0));
    if (total > 0)
        m_bar->setValue(std::clamp(done, 0, total));
    m_count->setText(what);
}

void ProgressWindow::Finish()
{
    m_finished = true;
    close();
}

void ProgressWindow::reject()
{
    if (m_finished)
        QDialog::reject();
    else
        AskStop();
}

void ProgressWindow::AskStop()
{
    if (m_stopAsked)
        return;
    m_stopAsked = true;
    m_stop->setEnabled(false);
    m_text->setText(QStringLiteral("中止しています..."));
    emit stopAsked();
}
