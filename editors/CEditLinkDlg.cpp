/*
 * Builds a dialog that chooses a link target as a file, a URL or a mail address, and on 作成 turns
 * the entry into m_strLink. The caller sets m_strGiven before showing; showEvent picks the kind
 * from it and fills the matching edit. SetKind is the one switch of kind: it records m_nKind,
 * enables that row and resets the other rows' edits. accept runs the static CheckLink on the
 * active edit and keeps the dialog open, with a message, while CheckLink returns a nonzero string
 * id.
 */
#include "editors/CEditLinkDlg.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/gui/Prompt.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString kHttp = QStringLiteral("http://");
const QString kMailto = QStringLiteral("mailto:");

// The schemes a URL entry may begin with besides "http://".
const QStringList &otherSchemes()
{
    // Function-local static, so the list is built once, on the first call.
    static const QStringList schemes = {
        QStringLiteral("https://"), QStringLiteral("ftp://"),    QStringLiteral("file://"),
        QStringLiteral("gopher://"), QStringLiteral("wais://"),  QStringLiteral("news:"),
        QStringLiteral("nntp://"),  QStringLiteral("telnet://"), QStringLiteral("rtsp://"),
        QStringLiteral("mms://"),
    };
    return schemes;
}

bool beginsWithOtherScheme(const QString &lower)
{
    return std::any_of(otherSchemes().begin(), otherSchemes().end(),
                       [&lower](const QString &scheme) { return lower.startsWith(scheme); });
}

// A local path of a folder and a file name ("/home/a/b.txt").
bool looksLikeLocalPath(const QString &text)
{
    // "/a" fails (slash at 0), "/home/" fails (nothing after the last slash), "/home/a/b.txt"
    // passes.
    const qsizetype slash = text.lastIndexOf(u'/');
    return text.startsWith(u'/') && slash > 0 && slash + 1 < text.size();
}

QString withoutLeadingSpaces(QString text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    while (i < text.size() && text[i] == u'\u3000')
        ++i;
    return text.mid(i);
}

} // namespace

CEditLinkDlg::CEditLinkDlg(const QString &boxFolder, const QString &documentsFolder, QWidget *parent)
    : QDialog(parent)
    , m_boxFolder(boxFolder)
    , m_documentsFolder(documentsFolder)
    , m_fileKind(new QRadioButton(QStringLiteral("ファイル指定"), this))
    , m_urlKind(new QRadioButton(QStringLiteral("URL指定"), this))
    , m_mailKind(new QRadioButton(QStringLiteral("メールアドレス指定"), this))
    , m_file(new QLineEdit(this))
    , m_url(new QLineEdit(this))
    , m_mail(new QLineEdit(this))
    , m_boxBrowse(new QPushButton(QStringLiteral("箱参照"), this))
    , m_otherBrowse(new QPushButton(QStringLiteral("その他参照"), this))
{
    setWindowTitle(QStringLiteral("簡易リンク作成"));
    // Each control's object name is its numeric id written as a string.
    m_fileKind->setObjectName(QString::number(IDC_FILE_KIND));
    m_urlKind->setObjectName(QString::number(IDC_URL_KIND));
    m_mailKind->setObjectName(QString::number(IDC_MAIL_KIND));
    m_file->setObjectName(QString::number(IDC_FILE));
    m_url->setObjectName(QString::number(IDC_URL));
    m_mail->setObjectName(QString::number(IDC_MAIL));
    m_boxBrowse->setObjectName(QString::number(IDC_BOX_BROWSE));
    m_otherBrowse->setObjectName(QString::number(IDC_OTHER_BROWSE));
    connect(m_fileKind, &QRadioButton::clicked, this, [this] { SetKind(File); });
    connect(m_urlKind, &QRadioButton::clicked, this, [this] { SetKind(Url); });
    connect(m_mailKind, &QRadioButton::clicked, this, [this] { SetKind(Mail); });
    // Both browse buttons share Browse and differ only in the folder the file dialog opens at.
    connect(m_boxBrowse, &QPushButton::clicked, this, [this] { Browse(m_boxFolder); });
    connect(m_otherBrowse, &QPushButton::clicked, this, [this] { Browse(m_documentsFolder); });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("作成"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("リンク先を指定してください"), this), 0, 0, 1, 3);
    layout->addWidget(m_fileKind, 1, 0);
    layout->addWidget(m_file, 1, 1, 1, 2);
    layout->addWidget(m_boxBrowse, 2, 1);
    layout->addWidget(m_otherBrowse, 2, 2);
    layout->addWidget(m_urlKind, 3, 0);
    layout->addWidget(m_url, 3, 1, 1, 2);
    layout->addWidget(m_mailKind, 4, 0);
    layout->addWidget(m_mail, 4, 1, 1, 2);
    layout->addWidget(buttons, 5, 0, 1, 3);
}

void CEditLinkDlg::showEvent(QShowEvent *event)
{
    // The link given decides the kind and goes into its edit.
    int kind = File;
    if (m_strGiven.contains(QLatin1String("file://")))
        kind = File;
    else if (m_strGiven.contains(kHttp))
        kind = Url;
    else if (m_strGiven.contains(kMailto))
        kind = Mail;
    // SetKind resets only the edits of the other two kinds, so the chosen edit keeps whatever is
    // written into it next.
    SetKind(kind);
    if (!m_strGiven.isEmpty())
        (kind == File ? m_file : kind == Url ? m_url : m_mail)->setText(m_strGiven);
    QDialog::showEvent(event);
}

void CEditLinkDlg::SetKind(int kind)
{
    // Only the chosen kind's edit (and for files the browse buttons) can
    // be used; the others show their schemes.
    m_nKind = kind;
    (kind == File ? m_fileKind : kind == Url ? m_urlKind : m_mailKind)->setChecked(true);
    m_file->setEnabled(kind == File);
    m_boxBrowse->setEnabled(kind == File);
    m_otherBrowse->setEnabled(kind == File);
    m_url->setEnabled(kind == Url);
    m_mail->setEnabled(kind == Mail);
    if (kind != File)
        m_file->clear();
    if (kind != Url)
        m_url->setText(kHttp);
    if (kind != Mail)
        m_mail->setText(kMailto);
}

void CEditLinkDlg::Browse(const QString &folder)
{
    // A single name filter matching every file, labelled with the IDS_ALL_FILES string.
    QFileDialog dialog(this, QString(), folder, LoadString(IDS_ALL_FILES) + QStringLiteral(" (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A cancelled dialog, or one with no file selected, empties the file edit.
    const bool chosen = Prompt::Run(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    m_file->setText(chosen ? dialog.selectedFiles().constFirst() : QString());
}

int CEditLinkDlg::CheckLink(int kind, const QString &entry, QString &result)
{
    // result starts as the trimmed entry and is rewritten per kind below. given keeps that trimmed
    // form for the emptiness test.
    result = withoutLeadingSpaces(entry);
    const QString given = result;
    if (kind == Mail) {
        // The prefix is matched case-insensitively, so "MAILTO:a@b" and "a@b" both come out as
        // "mailto:a@b". A bare "mailto:" leaves nothing and is refused as empty.
        if (result.startsWith(kMailto, Qt::CaseInsensitive))
            result.remove(0, kMailto.size());
        if (result.isEmpty())
            return IDS_GIVE_LINK_TARGET;
        static const QString forbidden = QStringLiteral("!\"#$%&'()=~^|\\+;:*`[{]},<>/?");
        // Any listed character refuses the address: "a@b/c" gives IDS_NOT_MAIL_ADDRESS.
        if (std::any_of(result.begin(), result.end(), [](QChar c) { return forbidden.contains(c); }))
            return IDS_NOT_MAIL_ADDRESS;
        result.prepend(kMailto);
        return 0;
    }
    if (given.isEmpty())
        return IDS_GIVE_LINK_TARGET;
    if (kind == File)
        return result.startsWith(u'/') ? 0 : IDS_FILE_NOT_ABSOLUTE;
    const QString lower = result.toLower();
    if (lower.startsWith(kHttp)) {
        // "http://" written before another scheme goes.
        if (beginsWithOtherScheme(lower.mid(kHttp.size())))
            result.remove(0, kHttp.size());
        return 0;
    }
    if (beginsWithOtherScheme(lower))
        return 0;
    if (looksLikeLocalPath(result))
        return IDS_URL_LOOKS_LOCAL;
    result.prepend(kHttp);
    return 0;
}

void CEditLinkDlg::accept()
{
    // The edit read is the one of the kind SetKind last recorded.
    const QLineEdit *edit = m_nKind == File ? m_file : m_nKind == Url ? m_url : m_mail;
    QString result;
    const int refusal = CheckLink(m_nKind, edit->text(), result);
    // Returning before QDialog::accept keeps the dialog open and m_strLink untouched.
    if (refusal) {
        Prompt::Information(this, refusal);
        return;
    }
    m_strLink = result;
    QDialog::accept();
}
