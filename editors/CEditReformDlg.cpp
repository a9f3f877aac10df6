/*
 * Runs one of three TextReform passes over the text below the heading line of the attached
 * CEditCore, or over the selected part of it, and writes the result back as one undo step.
 * showEvent loads the last way and the InsSpace flag from the Setting profile section. accept
 * saves the way, finds the range with Range, transforms a copy of that text and hands it to Apply.
 * The Wrap way first opens CEditLineDlg for the line length, kinsoku and space options, seeded
 * from and saved to the same section.
 */
#include "editors/CEditReformDlg.h"

#include "common/StringIds.h"
#include "editors/CEditCore.h"
#include "editors/CEditLineDlg.h"
#include "editors/TextReform.h"
#include "platform/VopaSet.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/Prompt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kSetting = QStringLiteral("Setting");

// Reads an integer under key in the Setting section, passing fallback along.
int setting(const char *key, int fallback)
{
    return __GetProfileInt(kSetting, QString::fromLatin1(key), fallback);
}

} // namespace

CEditReformDlg::CEditReformDlg(CEditCore *editor, QWidget *parent)
    : QDialog(parent)
    , m_editor(editor)
    , m_join(new QRadioButton(QStringLiteral("不要な改行と左余白を除去(&I)"), this))
    , m_indent(new QRadioButton(QStringLiteral("不要な左余白を除去(&K)"), this))
    , m_wrap(new QRadioButton(QStringLiteral("指定された文字数で改行する(&M)"), this))
    , m_selection(new QCheckBox(QStringLiteral("選択された範囲のみ整形する(&R)"), this))
    , m_insSpace(new QCheckBox(QStringLiteral("欧文単語のスペースを考慮する(&E)"), this))
{
    setWindowTitle(QStringLiteral("整形"));
    m_join->setObjectName(QString::number(IDC_JOIN));
    m_indent->setObjectName(QString::number(IDC_INDENT));
    m_wrap->setObjectName(QString::number(IDC_WRAP));
    m_selection->setObjectName(QString::number(IDC_SELECTION));
    m_insSpace->setObjectName(QString::number(IDC_INSSPACE));
    // Joining lines reads Setting/InsSpace; this box shows and sets it.
    connect(m_insSpace, &QCheckBox::clicked, this,
            [](bool on) { __WriteProfileInt(kSetting, QStringLiteral("InsSpace"), on); });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("実行"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    for (QWidget *control : {static_cast<QWidget *>(m_join), static_cast<QWidget *>(m_indent),
                             static_cast<QWidget *>(m_wrap), static_cast<QWidget *>(m_selection),
                             static_cast<QWidget *>(m_insSpace)})
        layout->addWidget(control);
    layout->addWidget(buttons);
}

void CEditReformDlg::showEvent(QShowEvent *event)
{
    // Any stored value other than 0 or 1 selects Wrap.
    const int way = setting("ReformType", 0);
    (way == Join ? m_join : way == Indent ? m_indent : m_wrap)->setChecked(true);
    // Without a selection the box is unchecked and disabled, so only whole-text reformatting can
    // be chosen.
    const bool selection = m_editor->HasSelection();
    m_selection->setChecked(selection);
    m_selection->setEnabled(selection);
    m_insSpace->setChecked(setting("InsSpace", 0));
    QDialog::showEvent(event);
}

int CEditReformDlg::ChosenWay() const
{
    // With no radio button checked, Wrap is returned.
    return m_join->isChecked() ? Join : m_indent->isChecked() ? Indent : Wrap;
}

bool CEditReformDlg::Range(bool selectionOnly, int &start, int &end) const
{
    // The heading is the first hard line, also when it wraps.
    if (m_editor->HardLineCount() < 2)
        return false;
    // For "Title\r\nbody" the heading ends at the break and reformatting starts at 7.
    const int heading = m_editor->HardLineStart(1);
    if (!selectionOnly) {
        start = heading;
        end = m_editor->GetWindowTextLength();
        return true;
    }
    m_editor->GetSel(start, end);
    // A selection ending at or before the heading start has nothing to reformat. [3, 10) is
    // trimmed to [7, 10).
    if (start == end || end <= heading)
        return false;
    start = std::max(start, heading);
    return true;
}

void CEditReformDlg::accept()
{
    m_bSelectionOnly = m_selection->isChecked();
    const int way = ChosenWay();
    __WriteProfileInt(kSetting, QStringLiteral("ReformType"), way);
    int start = 0, end = 0;
    // No range: the dialog beeps and closes without touching the text.
    if (!Range(m_bSelectionOnly, start, end)) {
        MessageBeep(0xFFFFFFFF);
        QDialog::accept();
        return;
    }
    QString text = m_editor->GetTextRange(start, end);
    if (way == Join) {
        // Join strips left margins first, then joins lines, reading InsSpace for how the joined
        // words meet.
        TextReform::RemoveIndent(text);
        TextReform::JoinLines(text, setting("InsSpace", 0));
    } else if (way == Indent) {
        TextReform::RemoveIndent(text);
    } else {
        CEditLineDlg lines(this);
        lines.m_nLength = setting("ALineCount", 60);
        lines.m_bInsSpace = setting("InsSpace", 0);
        lines.m_bKinsoku = setting("SelectKinsoku", 1);
        const bool confirmed = Prompt::Run(lines) == QDialog::Accepted;
        // The range 1 to 1000 is checked only after a confirmed line dialog. Returning here keeps
        // this dialog open with nothing applied.
        if (confirmed && (lines.m_nLength < 1 || lines.m_nLength > 1000)) {
            Prompt::Information(this, IDS_LINE_LENGTH_RANGE);
            return;
        }
        __WriteProfileInt(kSetting, QStringLiteral("ALineCount"), lines.m_nLength);
        // A cancelled line dialog leaves text equal to the range, so Apply does nothing.
        if (confirmed)
            TextReform::Wrap(text, lines.m_nLength, lines.m_bKinsoku == 1, lines.m_bInsSpace);
    }
    Apply(start, end, text);
    QDialog::accept();
}

void CEditReformDlg::Apply(int start, int end, const QString &text)
{
    // Unchanged text adds no undo step and keeps the selection.
    if (text == m_editor->GetTextRange(start, end))
        return;
    int selStart, selEnd;
    m_editor->GetSel(selStart, selEnd);
    // FALSE keeps the view from scrolling to the replaced range.
    m_editor->SetSel(start, end, FALSE);
    // BeginUndo, ReplaceSel, SetInsertedText and AddUndo together record the replacement as a
    // single plain undo step.
    m_editor->BeginUndo();
    m_editor->ReplaceSel(text);
    m_editor->SetInsertedText(text);
    m_editor->AddUndo(CUndo::KindPlain);
    // Only the old selection start is restored, as a caret.
    m_editor->SetSel(selStart, selStart, TRUE);
}
