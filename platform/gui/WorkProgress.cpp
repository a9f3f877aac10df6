#include "platform/gui/WorkProgress.h"

#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Work that ends sooner shows no window.
constexpr qint64 kShowAfterMs = 500;
// How often the window paints and takes the user's input.
constexpr qint64 kEventsEveryMs = 50;

} // namespace

WorkProgress::WorkProgress(QWidget *parent, QString format)
    : m_parent(parent)
    , m_format(std::move(format))
{
    m_started.start();
    m_sinceEvents.start();
}

WorkProgress::~WorkProgress()
{
    delete m_window;
}

void WorkProgress::Show()
{
    m_window = new QDialog(m_parent, Qt::Dialog);
    m_window->setWindowTitle(LoadString(IDS_PROGRAM_TITLE));
    m_window->setObjectName(QStringLiteral("workProgress"));
    // The user's input goes to this window alone while the work goes on.
    m_window->setWindowModality(Qt::ApplicationModal);
    m_text = new QLabel(m_window);
    m_bar = new QProgressBar(m_window);
    m_bar->setTextVisible(false);
    auto *stop = new QPushButton(QStringLiteral("中止"), m_window);
    stop->setObjectName(QStringLiteral("stop"));
    stop->setAutoDefault(false);
    // 中止, Escape or the window's close button stop the work.
    QObject::connect(stop, &QPushButton::clicked, m_window, [this] { m_stopped = true; });
    QObject::connect(m_window, &QDialog::rejected, m_window, [this] { m_stopped = true; });
    auto *column = new QVBoxLayout(m_window);
    column->addWidget(m_text);
    column->addWidget(m_bar);
    column->addWidget(stop, 0, Qt::AlignRight);
    m_window->setMinimumWidth(m_text->fontMetrics().averageCharWidth() * 48);
    m_window->show();
    m_window->raise();
}

bool WorkProgress::Step(qsizetype done, qsizetype total)
{
    if (m_stopped || m_sinceEvents.elapsed() < kEventsEveryMs || m_started.elapsed() < kShowAfterMs)
        return !m_stopped;
    m_sinceEvents.restart();
    if (!m_window)
        Show();
    const QLocale numbers(QLocale::Japanese, QLocale::Japan);
    m_text->setText(m_format.arg(numbers.toString(done), numbers.toString(total)));
    m_bar->setRange(0, int(qMax<qsizetype>(total, 1)));
    m_bar->setValue(int(done));
    QApplication::processEvents();
    return !m_stopped;
}
