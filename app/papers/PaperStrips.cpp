/*
 * Builds the main child's strips (the menu box with the address box it makes, and the page
 * slider), all sharing one StripHost owned here, and registers the paper index, label menu and
 * character information commands. The index dialog is made on first request under the address box
 * and held by a QPointer, so once it is destroyed the next request makes a new one. A colour
 * choice travels through m_applyColor: ShowColorList stores the callback, and the dialog's
 * colorChosen signal takes it out and runs it.
 */
#include "app/papers/PaperStrips.h"

#include "app/frame/CMainChild.h"
#include "app/frame/FrameSettings.h"
#include "app/hosts/FrameHost.h"
#include "app/hosts/StripHost.h"
#include "app/papers/PaperRoad.h"
#include "common/CommandIds.h"
#include "editors/CEditEx.h"
#include "panes/CAddressBox.h"
#include "panes/CIndexDlg.h"
#include "panes/CInfoDlg.h"
#include "panes/CMenuBox.h"
#include "panes/CPageSlideBox.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"

namespace {

// The label menu opens a little inside the address strip.
const QPoint kLabelMenuOffset(8, 9);

} // namespace

// StripHost gets the frame and the command table; every strip made in Create receives this single
// host.
PaperStrips::PaperStrips(const FrameContext &frame, CommandTable &commands)
    : m_frame(frame)
    , m_host(std::make_unique<StripHost>(frame, commands))
{
}

PaperStrips::~PaperStrips() = default;

void PaperStrips::Create(FramePanes &panes)
{
    CMainChild *child = panes.child;
    panes.menuBox = new CMenuBox(m_host.get(), child);
    // The menu box makes the address box itself; panes only records the pointer.
    panes.addressBox = panes.menuBox->AddressBox();
    panes.slider = new CPageSlideBox(m_host.get(), child);
    panes.menuBox->SetSlider(panes.slider);
    child->SetPane(CMainChild::MenuRow, panes.menuBox);
    child->SetPane(CMainChild::Slider, panes.slider);
    // The slider starts shown or hidden according to the child's m_bShowSlider, the flag
    // ShowSlider writes.
    panes.slider->setVisible(child->m_bShowSlider);
}

void PaperStrips::ShowSlider(bool on)
{
    m_frame.panes.child->m_bShowSlider = on ? 1 : 0;
    // The editor's slim margin and the slider change together; each pane is checked, since either
    // may be missing.
    if (m_frame.panes.editor)
        m_frame.panes.editor->SetSlimMargin(on);
    if (m_frame.panes.slider)
        m_frame.panes.slider->setVisible(on);
}

CIndexDlg *PaperStrips::IndexDialog()
{
    // Made when first asked for: both its lists drop down only on a
    // command, and its colour list's style sheet has no place on the way to
    // the first paint.
    CAddressBox *address = m_frame.panes.addressBox;
    // Returns null while there is no address strip; repeated calls return the same dialog.
    if (m_indexDlg || !address)
        return m_indexDlg;
    // Parented to the address box, so it goes with it and the QPointer then reads null.
    m_indexDlg = new CIndexDlg(m_host.get(), address);
    // It stands in the strip as if made with it: shown whenever the strip is.
    m_indexDlg->show();
    QObject::connect(m_indexDlg, &CIndexDlg::closedUp, address, &CAddressBox::Refresh);
    QObject::connect(m_indexDlg, &CIndexDlg::colorChosen, m_indexDlg, [this](const QString &text) {
        // std::exchange empties m_applyColor before the call, so a callback runs at most once and
        // a later colorChosen without a new ShowColorList does nothing.
        if (const auto apply = std::exchange(m_applyColor, {}))
            apply(text);
    });
    return m_indexDlg;
}

void PaperStrips::RegisterCommands(CommandTable &commands)
{
    const auto key = [](int k) { return QKeySequence(k); };
    commands.Add(ID_PAPER_INDEX, {{}, {key(Qt::ALT | Qt::Key_D), key(Qt::CTRL | Qt::Key_Space)}, {}, {}, {},
                                  [this] { ShowPaperIndex(); }});
    // The label menu's condition allows it only for a paper that is not new and only outside link
    // box mode.
    commands.Add(ID_LABEL_MENU, {QStringLiteral("重要度をつける\tCtrl+L"), {key(Qt::CTRL | Qt::Key_L), key(Qt::ALT | Qt::Key_A)},
                                 [this] { return !m_frame.files.IsNewPaper() && !m_frame.settings.m_bLinkBoxMode; }, {},
                                 {}, [this] { ShowLabelMenu(); }});
    commands.Add(ID_CHARACTER_INFO, {QStringLiteral("文字情報...\tCtrl+I"),
                                     {key(Qt::CTRL | Qt::Key_I), key(Qt::ALT | Qt::Key_Return)}, {}, {}, {},
                                     [this] { ShowCharacterInfo(); }});
}

void PaperStrips::UpdateButtons()
{
    if (m_frame.panes.menuBox)
        m_frame.panes.menuBox->UpdateButtons(false);
    if (m_frame.panes.slider)
        m_frame.panes.slider->update();
}

void PaperStrips::UpdateViewTabs()
{
    if (m_frame.panes.menuBox)
        m_frame.panes.menuBox->UpdateButtons(true);
}

void PaperStrips::ShowPaperIndex()
{
    if (CIndexDlg *index = IndexDialog())
        index->ShowPaperList(true, m_frame.panes.addressBox->GetTitleRect());
}

void PaperStrips::ShowPaperIndexAt(const QPoint &at, int width)
{
    if (CIndexDlg *index = IndexDialog())
        index->ShowPaperList(false, QRect(m_frame.panes.addressBox->mapFromGlobal(at), QSize(width, 0)));
}

void PaperStrips::ShowColorList(bool background, std::function<void(const QString &)> apply)
{
    // Stored before the dialog is fetched; if none can be made, it stays stored until the next
    // call replaces it.
    m_applyColor = std::move(apply);
    if (CIndexDlg *index = IndexDialog())
        index->ShowColorList(background);
}

void PaperStrips::ShowLabelMenu()
{
    CAddressBox *address = m_frame.panes.addressBox;
    if (!address)
        return;
    const QPoint at = address->mapToGlobal(kLabelMenuOffset);
    address->ShowLabelMenu(&at);
}

void PaperStrips::ShowCharacterInfo()
{
    CEditEx *editor = m_frame.panes.editor;
    if (!editor)
        return;
    // A visible but disabled editor beeps instead; a hidden editor still answers, for the
    // browser's paper.
    if (editor->isVisible() && !editor->isEnabled()) {
        MessageBeep();
        return;
    }
    QString text;
    // An empty selection counts as none, so the whole text is shown.
    const bool selection = editor->GetSelText(text) && !text.isEmpty();
    if (!selection)
        editor->GetText(text);
    CInfoDlg dialog(text, selection, m_frame.parts.papers->Loader().m_strOpenCharset, m_frame.converter,
                    m_frame.host.Window());
    Prompt::Run(dialog);
}
