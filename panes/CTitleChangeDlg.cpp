/*
 * A naming dialog whose mode and starting values the caller sets in public fields before running
 * it. The first show (or an accept before any show) runs OnInitDialog, which picks the texts, icon
 * and name limit for the mode and copies the fields into the widgets through UpdateData. Typing
 * runs OnChangeName, which lets a new box's folder follow its name until a folder is chosen.
 * accept trims and checks the result through Refusal and, for a new box, makes its folder;
 * ApplyDefaultFormat then fills a new box from the accepted fields.
 */
#include "panes/CTitleChangeDlg.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/BoxDialogHost.h"
#include "panes/BoxImages.h"
#include "platform/FileOps.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "store/BoxFolderRules.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"
#include "store/PaperText.h"

#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace {

// Profile section of the format for new boxes, read in ApplyDefaultFormat.
const QString kDefault = QStringLiteral("Tray\\Default");

struct Preset
{
    int editColor;
    COLORREF keiko;
};
// The colour presets of the third to seventh box.
constexpr std::array<Preset, 5> kPresets = {{{15, 0x00FF80}, {10, 0xC08080}, {14, 0x4080FF}, {4, 0x808080}, {22, 0x4EB8AB}}};

// The name is taken by value, changed in place by MakeSafeFileName and returned.
QString safeName(QString name)
{
    PaperText::MakeSafeFileName(name);
    return name;
}

QString parentOf(const QString &path)
{
    // The parent folder of the normalised path, for renaming what lies beside it.
    return QFileInfo(BoxFolderRules::Normalized(path)).path();
}

QString joined(const QString &folder, const QString &name)
{
    // Adds one slash unless the folder already ends with one; joined(root, "") therefore gives the
    // root with exactly one trailing slash.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

CTitleChangeDlg::CTitleChangeDlg(BoxDialogHost *host, QWidget *parent)
    : QDialog(parent)
    , m_host(host)
    , m_icon(new QLabel(this))
    , m_prompt(new QLabel(QStringLiteral("新しい名前を入力してください。"), this))
    , m_name(new QLineEdit(this))
    , m_choose(new QPushButton(QStringLiteral("他から選ぶ..."), this))
    , m_path(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("名前を変更"));
    m_icon->setObjectName(QString::number(IDC_ICON));
    m_prompt->setObjectName(QString::number(IDC_PROMPT));
    m_name->setObjectName(QString::number(IDC_NAME));
    m_choose->setObjectName(QString::number(IDC_CHOOSE));
    m_path->setObjectName(QString::number(IDC_PATH));
    m_path->setReadOnly(true);
    m_path->setMaxLength(260);
    m_icon->setFixedSize(32, 32);
    // The chooser and its path appear only for a new box, in OnInitDialog.
    m_choose->hide();
    m_path->hide();

    auto *buttons = new QDialogButtonBox(this);
    // The default button, so Enter in the name field accepts.
    m_ok = buttons->addButton(QStringLiteral("変更！"), QDialogButtonBox::AcceptRole);
    m_ok->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // textEdited fires only for the user's typing, so the setText calls in UpdateData never run
    // OnChangeName again.
    connect(m_name, &QLineEdit::textEdited, this, &CTitleChangeDlg::OnChangeName);
    connect(m_choose, &QPushButton::clicked, this, &CTitleChangeDlg::OnChooseFolder);

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_icon, 0, 0);
    layout->addWidget(m_prompt, 0, 1, 1, 2);
    layout->addWidget(m_name, 1, 0, 1, 2);
    layout->addWidget(m_choose, 1, 2);
    layout->addWidget(m_path, 2, 0, 1, 3);
    layout->addWidget(buttons, 3, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    m_name->setMinimumWidth(260);
}

void CTitleChangeDlg::showEvent(QShowEvent *event)
{
    // Deferred to the first show because the caller sets the mode flags and fields after
    // construction.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CTitleChangeDlg::OnInitDialog()
{
    m_initialised = true;
    // Renaming a folder wins over a sub-box, a sub-box over a new box; with no flag the paper
    // texts from the constructor stay.
    if (m_bRenameFolder) {
        setWindowTitle(QStringLiteral("フォルダ名を変更"));
        m_prompt->setText(QStringLiteral("新しいフォルダ名を入力してください。"));
    } else if (m_bSubBox) {
        setWindowTitle(QStringLiteral("小箱を作る"));
        m_prompt->setText(QStringLiteral("小箱に名前をつけてください。"));
        m_ok->setText(QStringLiteral("作る！"));
    } else if (m_bNewBox) {
        setWindowTitle(QStringLiteral("新しい箱を作る"));
        m_prompt->setText(QStringLiteral("箱に名前をつけてください。"));
        m_ok->setText(QStringLiteral("作る！"));
    }
    m_szRoot = joined(m_host->DialogBoxes().GetDataRoot(FALSE), QString());
    if (m_bNewBox) {
        m_choose->show();
        m_path->show();
        m_crTray = GetPaletteColor(-1);
        m_icon->setPixmap(BoxImages::OfType(0, m_crTray, 32));
    } else {
        // The name may grow until the path it sits in reaches 264.
        m_nNameMax = std::max<int>(int(m_strName.size()), 264 + int(m_strName.size()) - int(m_strPath.size()));
        m_icon->setPixmap(QFileIconProvider().icon(QFileInfo(m_strPath)).pixmap(32, 32));
    }
    UpdateData(false);
    // The name given is selected, so typing replaces it.
    m_name->selectAll();
}

// save reads the widgets into the fields; the path field is read only for a new box, since only
// that mode shows it.
void CTitleChangeDlg::UpdateData(bool save)
{
    if (save) {
        m_strName = m_name->text();
        if (m_bNewBox)
            m_strPath = m_path->text();
        return;
    }
    m_name->setMaxLength(m_nNameMax);
    // Text set only when it changed, so typing keeps its caret.
    if (m_name->text() != m_strName)
        m_name->setText(m_strName);
    m_path->setText(m_strPath);
}

QString CTitleChangeDlg::TargetPath() const
{
    // A new box's folder is the path already built from the name or chosen.
    if (m_bNewBox)
        return m_strPath;
    const QString name = safeName(BoxFolderRules::WithoutTrailingSpace(m_strName));
    if (m_bSubBox)
        return joined(BoxFolderRules::Normalized(m_strPath), name);
    if (m_bRenameFolder)
        return joined(parentOf(m_strPath), name);
    const QString file = QFileInfo(m_strPath).fileName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // A renamed paper keeps its extension: "note.txt" named "memo" becomes parent/memo.txt; a
    // leading dot as in ".profile" is not taken as an extension.
    return joined(parentOf(m_strPath), name + (dot > 0 ? file.mid(dot) : QString()));
}

void CTitleChangeDlg::OnChangeName()
{
    UpdateData(true);
    // Only a new box's folder follows its name; the other modes keep the
    // path they were given and name what lies beside or in it.
    if (m_bNewBox && !m_bFolderChosen)
        m_strPath = m_szRoot + safeName(m_strName);
    UpdateData(false);
}

void CTitleChangeDlg::OnChooseFolder()
{
    const QString folder = m_host->ChooseFolder(this, QStringLiteral("保存先フォルダを選択してください。"),
                                                m_host->DialogBoxes().GetDataRoot(FALSE));
    // An empty answer is a cancelled chooser and changes nothing.
    if (folder.isEmpty())
        return;
    // The typed fields are read first so the following UpdateData(false) does not lose them.
    UpdateData(true);
    m_strPath = BoxFolderRules::Normalized(folder);
    m_strName = BoxFolderRules::BoxNameOf(m_strPath);
    // From here typing no longer moves the path, and Refusal checks only that no other box uses
    // the folder.
    m_bFolderChosen = 1;
    UpdateData(false);
}

// Returns -1 with its text in text, a string id (with the using box's name in text for a folder in
// use), or 0 when the name is taken.
int CTitleChangeDlg::Refusal(QString &text) const
{
    const QString target = TargetPath();
    if (BoxFolderRules::IsTooLong(target, 6)) {
        text = QStringLiteral("名前が保存可能な長さを超えているため保存できません。");
        return -1;
    }
    const CFolderSet &boxes = m_host->DialogBoxes();
    if (m_bNewBox && m_bFolderChosen) {
        const int user = BoxFolderRules::BoxUsingFolder(target, boxes);
        if (user >= 0)
            text = boxes.GetTopic(user)->GetName();
        return user >= 0 ? IDS_FOLDER_IN_USE : 0;
    }
    if (m_bSubBox && m_strName.isEmpty())
        return 0; // the caller names it after the day
    // The folder the target must stay in: the data root for a new box, the sub-box folder for a
    // sub-box, else the folder of the renamed item.
    const QString parent = m_bNewBox ? m_szRoot : m_bSubBox ? m_strPath : parentOf(m_strPath);
    const int refusal = BoxFolderRules::FolderRefusal(parent, target, boxes);
    // Only a box folder is kept to one box; a paper may be named freely.
    if (refusal == IDS_FOLDER_IN_USE && (m_bNewBox || m_bSubBox || m_bRenameFolder)) {
        text = boxes.GetTopic(BoxFolderRules::BoxUsingFolder(target, boxes))->GetName();
        return refusal;
    }
    return refusal == IDS_FOLDER_IN_USE ? 0 : refusal;
}

void CTitleChangeDlg::Tell(int stringId, const QString &argument)
{
    // The string's %s is replaced by the argument, such as the name of the box that uses the
    // folder.
    Tell(LoadString(stringId).replace(QStringLiteral("%s"), argument));
}

void CTitleChangeDlg::Tell(const QString &text)
{
    Prompt::Information(this, text);
}

void CTitleChangeDlg::accept()
{
    // Lets accept run without the dialog ever being shown.
    if (!m_initialised)
        OnInitDialog();
    UpdateData(true);
    m_strPath = BoxFolderRules::WithoutTrailingSpace(m_strPath);
    m_strName = BoxFolderRules::WithoutTrailingSpace(m_strName);
    // Only a sub-box may be left unnamed.
    if (!m_bSubBox && m_strName.isEmpty()) {
        Tell(QStringLiteral("名前を入力してください。"));
        return;
    }
    QString text;
    if (const int refusal = Refusal(text)) {
        // A negative refusal carries its own text; a positive one is a string id.
        if (refusal < 0)
            Tell(text);
        else
            Tell(refusal, text);
        return;
    }
    // Modes other than a new box only name something; the caller does the work after acceptance.
    if (!m_bNewBox) {
        QDialog::accept();
        return;
    }
    // Shows the trimmed fields before any message.
    UpdateData(false);
    if (m_bFolderChosen) {
        QDialog::accept();
    } else if (QFileInfo(m_strPath).isDir()) {
        Tell(QStringLiteral("指定された箱は、以前に一度作られていますので、それを利用します。"));
        QDialog::accept();
    } else if (FileOps::makeFolder(m_strPath).status == FileOps::Status::Failed) {
        Tell(QStringLiteral("保存先フォルダの作成に失敗しました。"));
    } else {
        QDialog::accept();
    }
}

void CTitleChangeDlg::ApplyDefaultFormat(CTopic *box) const
{
    if (!box)
        return;
    const int count = m_host->DialogBoxes().GetCount();
    // A list of 2 to 6 boxes takes preset count - 2, so 4 boxes give the third preset; any other
    // count takes the profile's EditColor and KeikoColor, with 0 and 0xC080FF when they are
    // absent.
    if (count >= 2 && count <= 6) {
        box->SetEditColor(kPresets[size_t(count - 2)].editColor);
        box->SetKeikoColor(kPresets[size_t(count - 2)].keiko);
    } else {
        box->SetEditColor(__GetProfileInt(kDefault, QStringLiteral("EditColor"), 0));
        box->SetKeikoColor(COLORREF(__GetProfileInt(kDefault, QStringLiteral("KeikoColor"), 0xC080FF)));
    }
    if (__GetProfileInt(kDefault, QStringLiteral("Enable"), 0))
        CFolderSet::ReadDefaultFormat(*box);
    // Name, folder and tab colour are set last, so nothing read before them overrides the dialog's
    // values.
    box->SetName(m_strName);
    box->SetPath(m_strPath);
    box->SetTrayColor(m_crTray);
}
