/*
 * Shows the paper backups of one folder in a list, with the chosen backup's decoded text beside
 * it. Choosing a row decodes it with a detected charset. Choosing from the combo decodes it again
 * in that charset, and the combo then shows whichever charset was used. Copy and delete-all act on
 * the list and the PaperBackups object.
 */
#include "app/papers/CBackupDlg.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/Prompt.h"
#include "store/codec/CTextCodeConverter.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The combo's rows in this order are what PaperBackups::IndexOfCharset and CharsetOfIndex map to
// and from, so the two must agree.
const char *const kCharsetItems[] = {"UTF-8", "Shift-JIS", "EUC-JP", "欧文",
                                     "簡体中国語(GB2312)", "繁体中国語(BIG-5)", "韓国語(H)", "韓国語(JOHAB)"};

} // namespace

CBackupDlg::CBackupDlg(PaperBackups backups, CTextCodeConverter &converter, const QString &defaultCharset,
                       QWidget *parent)
    : QDialog(parent)
    , m_strFolder(backups.Folder())
    , m_backups(std::move(backups))
    , m_converter(converter)
    , m_strDefaultCharset(defaultCharset)
{
    setWindowTitle(QStringLiteral("予備保存を閲覧"));

    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(QStringLiteral("保存前の文書は、30日間だけ、この場所に保管されています。"
                                           "最新のものほど下に表示されます。"),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto *folder = new QLabel(m_strFolder, this);
    folder->setObjectName(QString::number(IDC_FOLDER));
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(folder);

    auto *body = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->addItems(m_backups.List());
    body->addWidget(m_list, 1);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QString::number(IDC_TEXT));
    m_text->setReadOnly(true);
    body->addWidget(m_text, 2);
    layout->addLayout(body, 1);

    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("表示文字コードを"), this));
    m_charset = new QComboBox(this);
    m_charset->setObjectName(QString::number(IDC_CHARSET));
    for (const char *item : kCharsetItems)
        m_charset->addItem(QString::fromUtf8(item));
    codeRow->addWidget(m_charset);
    codeRow->addWidget(new QLabel(QStringLiteral("で再表示"), this));
    codeRow->addStretch(1);
    layout->addLayout(codeRow);

    auto *buttons = new QHBoxLayout;
    auto *copy = new QPushButton(QStringLiteral("内容をクリップボードにコピー"), this);
    copy->setObjectName(QString::number(IDC_COPY));
    auto *deleteAll = new QPushButton(QStringLiteral("履歴を全て削除"), this);
    deleteAll->setObjectName(QString::number(IDC_DELETE_ALL));
    auto *close = new QPushButton(QStringLiteral("閉じる"), this);
    buttons->addWidget(copy);
    buttons->addWidget(deleteAll);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::currentRowChanged, this, &CBackupDlg::OnSelectBackup);
    // activated fires only on a user's choice, so the setCurrentIndex call in ShowBackup does not
    // loop back here.
    connect(m_charset, &QComboBox::activated, this, &CBackupDlg::OnChangeCharset);
    connect(copy, &QPushButton::clicked, this, &CBackupDlg::OnCopy);
    connect(deleteAll, &QPushButton::clicked, this, &CBackupDlg::OnDeleteAll);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(640, 420);
}

void CBackupDlg::ShowBackup(const QString &charset)
{
    // clear() in OnDeleteAll changes the current row to none and lands here with no item, which
    // returns at once.
    const QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    // used goes in as the requested charset, empty meaning detect, and comes back as the one
    // actually used.
    QString used = charset;
    QString text;
    if (!m_backups.ReadBackup(item->text(), m_converter, m_strDefaultCharset, used, text)) {
        // On a failed read, the text and combo keep what they last showed.
        Prompt::Information(this, LoadString(IDS_READ_FAILED), windowTitle());
        return;
    }
    m_strCharset = used;
    m_charset->setCurrentIndex(PaperBackups::IndexOfCharset(used));
    // Data is shown as opening shows it.
    m_text->setPlainText(used.isEmpty() ? LoadString(IDS_NOT_TEXT) : text);
}

void CBackupDlg::OnSelectBackup()
{
    ShowBackup(QString());
}

void CBackupDlg::OnChangeCharset()
{
    ShowBackup(PaperBackups::CharsetOfIndex(m_charset->currentIndex()));
}

void CBackupDlg::OnCopy()
{
    // With no backup selected there is nothing to copy, so it only beeps.
    if (!m_list->currentItem()) {
        MessageBeep();
        return;
    }
    // The whole text is selected so the user sees what went onto the clipboard.
    m_text->selectAll();
    QApplication::clipboard()->setText(m_text->toPlainText());
    Prompt::Information(this, LoadString(IDS_BACKUP_COPIED), windowTitle());
}

void CBackupDlg::OnDeleteAll()
{
    // Anything but Yes leaves the list and files untouched.
    if (Prompt::AskBeforeLosing(this, LoadString(IDS_ASK_DELETE_BACKUPS), Prompt::YesNo, Prompt::QuestionIcon,
                                windowTitle())
        != Prompt::Yes)
        return;
    m_list->clear();
    m_text->clear();
    m_backups.DeleteAll();
}
