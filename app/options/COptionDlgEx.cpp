/*
 * Builds the options dialog from seven pages and runs its two paths that write. The pages are made
 * in page-number order but shown in kTabs order. Validate and Writes walk them in page-number
 * order, so the first refusal reported and the order of the key writes follow page numbers, not
 * tabs. OK gathers the old values, writes the keys and then the desktop entries, and then tells
 * the host and the other programs. The beginner button resets the pages and writes only the
 * colours.
 */
#include "app/options/COptionDlgEx.h"

#include "app/hosts/OptionsDialogHost.h"
#include "app/options/COptionDlgEx_Tab1.h"
#include "app/options/COptionDlgEx_Tab2.h"
#include "app/options/COptionDlgEx_Tab3.h"
#include "app/options/COptionDlgEx_Tab4.h"
#include "app/options/COptionDlgEx_Tab5.h"
#include "app/options/COptionDlgEx_Tab6.h"
#include "app/options/COptionDlgEx_Tab7.h"
#include "app/options/OptionNotices.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/IFColorHost.h"
#include "platform/VopaSet.h"
#include "platform/gui/PageTurnKeys.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/IpcEndpoint.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The tabs in display order, by page number: the shortcut page (6) stands
// before the update page (5).
const struct
{
    const char *caption;
    int page;
} kTabs[] = {
    {"基本", 1}, {"編集", 2}, {"表示", 3}, {"取り込み", 4}, {"ショートカット", 6}, {"アップデート", 5}, {"高度", 7},
};

} // namespace

COptionDlgEx::COptionDlgEx(OptionsDialogHost &host, int page, QWidget *parent)
    : QDialog(parent)
    , m_host(host)
{
    setWindowTitle(LoadString(IDS_OPTIONS_TITLE));
    // Another start of the program waits while this dialog is open.
    m_endpoint = new IpcEndpoint(QString(), windowTitle(), this, this);
    // Only WM_NULL is taken in through this endpoint.
    m_endpoint->setAcceptedMessages({WM_NULL});

    m_pages = {new COptionDlgEx_Tab1(host, this), new COptionDlgEx_Tab2(host, this), new COptionDlgEx_Tab3(host, this),
               new COptionDlgEx_Tab4(host, this), new COptionDlgEx_Tab5(this),       new COptionDlgEx_Tab6(this),
               new COptionDlgEx_Tab7(this)};
    m_tabs = new QTabWidget(this);
    for (const auto &tab : kTabs)
        m_tabs->addTab(Page(tab.page), QString::fromUtf8(tab.caption));
    // page is a tab index in display order, so 4 shows the shortcut page (page 6). An index out of
    // range leaves the first tab shown.
    if (page >= 0 && page < m_tabs->count())
        m_tabs->setCurrentIndex(page);
    new PageTurnKeys(m_tabs->tabBar());

    auto *buttons = new QDialogButtonBox(this);
    auto *beginner = buttons->addButton(QStringLiteral("初心者向けの設定にする"), QDialogButtonBox::ResetRole);
    // The button carries its id, 1103, as its object name.
    beginner->setObjectName(QString::number(IDC_BEGINNER));
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(beginner, &QPushButton::clicked, this, &COptionDlgEx::OnBeginnerSettings);
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionDlgEx::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COptionDlgEx::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

COptionDlgEx::~COptionDlgEx() = default;

COptionDlgEx_Tab1 *COptionDlgEx::Basic() const
{
    return static_cast<COptionDlgEx_Tab1 *>(Page(1));
}

COptionDlgEx_Tab4 *COptionDlgEx::Capture() const
{
    return static_cast<COptionDlgEx_Tab4 *>(Page(4));
}

int COptionDlgEx::Validate() const
{
    for (const OptionPage *page : m_pages) {
        // Pages are asked in page-number order; the first nonzero string id wins and later pages
        // are not asked.
        if (const int refusal = page->Validate())
            return refusal;
    }
    return 0;
}

QList<OptionKeys::Write> COptionDlgEx::Writes() const
{
    QList<OptionKeys::Write> writes;
    for (const OptionPage *page : m_pages)
        writes << page->Writes();
    return writes;
}

void COptionDlgEx::accept()
{
    // Every page is asked before anything is written: a refused value
    // leaves every setting as it was.
    if (const int refusal = Validate()) {
        Prompt::Warning(this, refusal);
        return;
    }
    OptionChanges changes;
    // The old values are read before OptionKeys::Apply, since after it the keys already hold the
    // new ones.
    changes.oldDataRoot = m_host.DataRoot();
    changes.oldTeikei = OptionKeys::String(OptionKeys::Teikei);
    changes.contextMenuWasOn = Capture()->ContextMenuWasOn();

    OptionKeys::Apply(Writes());
    // The desktop entries follow the key writes and come before the host takes the options.
    Basic()->ApplyEntries();
    m_host.OptionsWritten(changes);
    // The other programs hear of the change only after the window has taken it, and the dialog
    // closes last.
    OptionNotices::AfterOptionsWritten(changes.contextMenuWasOn, m_endpoint->id());
    QDialog::accept();
}

void COptionDlgEx::OnBeginnerSettings()
{
    for (OptionPage *page : m_pages)
        page->ResetToBeginner();
    // The colours are the one thing written at once.
    {
        // The four colour keys are written as one batch, which ends at the closing brace before
        // the interface is recoloured. A Cancel afterwards leaves them written.
        VopaSet::Batch batch;
        const QString setting = QStringLiteral("Setting");
        __WriteProfileInt(setting, QStringLiteral("Color-Big"), int(kBeginnerBig));
        __WriteProfileInt(setting, QStringLiteral("Color-Tray"), int(kBeginnerTray));
        __WriteProfileInt(setting, QStringLiteral("Color-Tab"), int(kBeginnerTab));
        __WriteProfileInt(setting, QStringLiteral("Color-Index"), 0);
    }
    m_host.Colors().ApplyInterfaceColors(kBeginnerBig, kBeginnerTray, kBeginnerTab);
}
