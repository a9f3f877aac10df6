/*
 * Repairs a box whose data folder has gone missing. The dialog names the folder and, using
 * FileFailure, says whether its drive or share cannot be reached or whether it was moved or
 * deleted. The caller sets m_strPath before showing it. Choosing a folder points the current box
 * at that folder and names the box after it, but only if no other box uses it; the box is then
 * reselected and the box list saved. Recreating builds the folder tree again at the old path and
 * reselects the box. Both end with accept, while closing rejects.
 */
#include "panes/CTopicReformDlg.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/gui/Prompt.h"
#include "store/BoxFolderRules.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"
#include "store/FileFailure.h"

#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// QRgb keeps red in its high byte and COLORREF keeps it in its low byte, so the same colour reads
// with the outer two bytes swapped.
constexpr QRgb kBackground = 0xE0E1E1; // COLORREF 0xE1E1E0

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Builds one repair option: a button at least 160 pixels wide, held at the top, beside a wrapping
// hint that takes the rest of the row.
QWidget *choice(QWidget *parent, QPushButton *button, const QString &hint)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    button->setMinimumWidth(160);
    layout->addWidget(button, 0, Qt::AlignTop);
    auto *text = new QLabel(hint, row);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    return row;
}

// What became of the folder at path.
QString lostText(const QString &path)
{
    // ReachText gives a string id when the folder's drive or share cannot be reached, else zero,
    // which falls back to the moved-or-deleted text.
    const int unreachable = FileFailure::ReachText(path, 0, IDS_REPAIR_DRIVE_GONE, IDS_REPAIR_SHARE_GONE);
    return unreachable ? LoadString(unreachable)
                       : QStringLiteral("が他のプログラムでどこかに移動、もしくは削除されています。\n"
                                        "紙で扱うことができません。解決方法は以下の２つがあります。");
}

} // namespace

// chooseFolder is a member so the folder picker can be replaced; by default it opens the
// platform's directory chooser.
CTopicReformDlg::CTopicReformDlg(CFolderSet &boxes, std::function<void()> reselectBox, QWidget *parent)
    : QDialog(parent)
    , chooseFolder([](QWidget *owner, const QString &title, const QString &start) {
        return QFileDialog::getExistingDirectory(owner, title, start);
    })
    , m_boxes(boxes)
    , m_reselectBox(std::move(reselectBox))
{
    setWindowTitle(QStringLiteral("箱の修復"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(kBackground));
    setPalette(palette);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("この箱は、データの保存先フォルダ"), this));
    m_pathLabel = new QLabel(this);
    m_pathLabel->setObjectName(QString::number(IDC_PATH));
    m_pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pathLabel->setWordWrap(true);
    texts->addWidget(m_pathLabel);
    // Placeholder only; showEvent replaces this text once m_strPath is known.
    m_lostLabel = new QLabel(lostText(QString()), this);
    m_lostLabel->setWordWrap(true);
    texts->addWidget(m_lostLabel);
    top->addLayout(texts, 1);
    layout->addLayout(top);

    auto *choose = new QPushButton(QStringLiteral("保存先フォルダを選ぶ..."), this);
    choose->setObjectName(QString::number(IDC_CHOOSE));
    auto *recreate = new QPushButton(QStringLiteral("保存先フォルダの再作成"), this);
    recreate->setObjectName(QString::number(IDC_RECREATE));
    layout->addWidget(separator(this));
    layout->addWidget(choice(this, choose, QStringLiteral("フォルダの移動先が分かっている場合は、このボタンを押して下さい。")));
    layout->addWidget(separator(this));
    layout->addWidget(
        choice(this, recreate, QStringLiteral("分からない場合は、このボタンを押して下さい。箱を作り直します。")));

    auto *close = new QPushButton(QStringLiteral("閉じる"), this);
    layout->addWidget(close, 0, Qt::AlignRight);

    connect(choose, &QPushButton::clicked, this, &CTopicReformDlg::OnChooseFolder);
    connect(recreate, &QPushButton::clicked, this, &CTopicReformDlg::OnRecreateFolder);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void CTopicReformDlg::showEvent(QShowEvent *event)
{
    m_pathLabel->setText(m_strPath);
    // A folder whose drive no longer answers (a stick pulled out, a share
    // whose server went) is not called moved or deleted: the drive is
    // named, and putting it back, or the network folder.
    m_lostLabel->setText(lostText(m_strPath));
    // The size was taken before the path was known: a path of several lines
    // would be cut and run into the text below it. The nested rows learn of
    // the new text as the layout is activated.
    layout()->activate();
    adjustSize();
    QDialog::showEvent(event);
}

void CTopicReformDlg::OnChooseFolder()
{
    // The picker starts in the data root; an empty result means the user cancelled, and the box
    // stays as it was.
    const QString folder = chooseFolder(this, QStringLiteral("箱の保存先フォルダを選択して下さい。"),
                                        m_boxes.GetDataRoot(FALSE));
    if (folder.isEmpty())
        return;
    // Nothing is done when the list has no current box.
    CTopic *box = m_boxes.GetTopic(m_boxes.GetCurSel());
    if (!box)
        return;
    // Two boxes never share one folder.
    if (const int user = BoxFolderRules::BoxUsingFolder(folder, m_boxes, m_boxes.GetCurSel()); user >= 0) {
        // The other box's name fills the "%s" in IDS_FOLDER_IN_USE, and the current box is left
        // unchanged.
        Prompt::Warning(this, LoadString(IDS_FOLDER_IN_USE).replace(QStringLiteral("%s"), m_boxes.GetTopic(user)->GetName()),
                        windowTitle());
        return;
    }
    // Name and path are set before m_reselectBox so the reselected box reads the new folder, and
    // before SaveTopics so the saved list keeps it.
    box->SetName(BoxFolderRules::BoxNameOf(folder));
    box->SetPath(QDir::cleanPath(folder));
    m_reselectBox();
    m_boxes.SaveTopics();
    // Repaired: the box shows the chosen folder's papers.
    accept();
}

void CTopicReformDlg::OnRecreateFolder()
{
    // The box keeps its name and path, so after the tree is built again only the reselection is
    // needed; on failure the dialog stays open.
    if (!CFolderSet::CreateFolderTree(m_strPath)) {
        Prompt::Warning(this, QStringLiteral("フォルダの再作成に失敗しました。箱を修復することができませんでした。"),
                        windowTitle());
        return;
    }
    m_reselectBox();
    Prompt::Information(this, QStringLiteral("フォルダを再作成しました。"), windowTitle());
    accept();
}
