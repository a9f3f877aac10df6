// The editing commands of a page edited in the browser: formats, font
// sizes, markers, colours, pictures, the date, tables and links. All of
// them reach the page through the browser's IHtmlEditing.

#include "app/editing/EditCommands.h"

#include "app/hosts/FrameHost.h"
#include "app/frame/FrameSettings.h"
#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/CEditFrame.h"
#include "editors/CEditLinkDlg.h"
#include "editors/CEditTableDlg.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "editors/HtmlEditMarkup.h"
#include "editors/IHtmlEditing.h"
#include "panes/CColorComboBox.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

#include <QAction>
#include <QCursor>
#include <QFileDialog>
#include <QMenu>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Links a command id to the browser command name that goes to QueryCommand and ExecCommand, and to
// its menu text.
struct Format
{
    UINT id;
    const char *name;
    const char16_t *text;
};

// Each entry becomes one command that is enabled and checked according to QueryCommand of its
// name, and that runs ExecFormat with that name.
const Format kFormats[] = {
    {ID_BOLD, "Bold", u"字を太字にする/戻す"},
    {ID_ITALIC, "Italic", u"字を斜体にする/戻す"},
    {ID_UNDERLINE, "Underline", u"字に下線を引く/消す"},
    {ID_INDENT, "Indent", u"段落を字下げする"},
    {ID_OUTDENT, "Outdent", u"段落の字下げを戻す"},
    {ID_ALIGN_LEFT, "JustifyLeft", u"段落を左に寄せる"},
    {ID_ALIGN_CENTER, "JustifyCenter", u"段落を中央に配置"},
    {ID_ALIGN_RIGHT, "JustifyRight", u"段落を右に寄せる"},
};

// Links a command id to the value handed to BackColor, and to its menu text.
struct Marker
{
    UINT id;
    const char *colour;
    const char16_t *text;
};

// The marker that is taken off paints the page's own background again.
const Marker kMarkers[] = {
    {ID_MARKER_PINK, "#ff40ff", u"ピンクマーカで塗る"},
    {ID_MARKER_BLUE, "#00ffff", u"水色マーカで塗る"},
    {ID_MARKER_ERASE, "transparent", u"マーカを消す"},
};

} // namespace

EditCommands::Rule EditCommands::QueryRule(const QString &name) const
{
    // The rule calls Html() each time it is evaluated, so it follows whatever page is current at
    // that moment; it gives false when there is no editing interface.
    return [this, name] {
        IHtmlEditing *html = Html();
        return html && html->QueryCommand(name).enabled;
    };
}

EditCommands::Rule EditCommands::PageCommandRule(int command, bool linkBoxMatters) const
{
    return [this, command, linkBoxMatters] {
        // When linkBoxMatters is set, link box mode disables the command before the browser is
        // asked.
        if (linkBoxMatters && m_frame.settings.m_bLinkBoxMode)
            return false;
        IHtmlEditing *html = Html();
        return html && html->IsPageCommandEnabled(IHtmlEditing::PageCommand(command));
    };
}

void EditCommands::RegisterPageCommands(CommandTable &table)
{
    for (const Format &format : kFormats) {
        const QString name = QString::fromLatin1(format.name);
        table.Add(format.id, {QString::fromUtf16(format.text), {}, QueryRule(name),
                              [this, name] {
                                  IHtmlEditing *html = Html();
                                  return html && html->QueryCommand(name).checked;
                              },
                              {}, [this, name] { ExecFormat(name); }});
    }
    // Written as ::Marker because inside this member function the bare name Marker refers to the
    // member function EditCommands::Marker, which hides the type.
    for (const ::Marker &marker : kMarkers) {
        const QString colour = QString::fromLatin1(marker.colour);
        table.Add(marker.id, {QString::fromUtf16(marker.text), {}, QueryRule(QStringLiteral("ForeColor")), {}, {},
                              [this, colour] { Marker(colour); }});
    }
    // One rule is shared by the font size, table and link commands, so all four are enabled only
    // while FontSize is enabled in the browser.
    const Rule fontSize = QueryRule(QStringLiteral("FontSize"));
    table.Add(ID_FONT_LARGER, {QStringLiteral("字を大きくする"), {}, fontSize, {}, {}, [this] { FontStep(true); }});
    table.Add(ID_FONT_SMALLER, {QStringLiteral("字を小さくする"), {}, fontSize, {}, {}, [this] { FontStep(false); }});
    table.Add(ID_INSERT_TABLE, {QStringLiteral("表を作る..."), {}, fontSize, {}, {}, [this] { InsertTable(); }});
    table.Add(ID_INSERT_LIST, {QStringLiteral("リンクを作る..."), {}, fontSize, {}, {}, [this] { InsertLink(); }});
    table.Add(ID_FONT_COLOR, {QStringLiteral("字に色をつける"), {}, QueryRule(QStringLiteral("ForeColor")), {}, {},
                              [this] { ShowColorList(false); }});
    // Changing the page background depends on PageComplete, not on a browser command query.
    table.Add(ID_PAGE_BACKGROUND, {QStringLiteral("文書の背景を変える"), {}, [this] { return PageComplete(); }, {},
                                   {}, [this] { ShowColorList(true); }});
    table.Add(ID_INSERT_PICTURE, {QStringLiteral("写真や絵を貼る"), {}, QueryRule(QStringLiteral("InsertImage")), {},
                                  {}, [this] { PickImage(false); }});
}

void EditCommands::PageCommand(int command)
{
    IHtmlEditing *html = Html();
    // A missing browser and a disabled command both end in a beep, and nothing runs.
    if (!html || !html->IsPageCommandEnabled(IHtmlEditing::PageCommand(command))) {
        MessageBeep(0xFFFFFFFF);
        return;
    }
    html->RunPageCommand(IHtmlEditing::PageCommand(command));
}

void EditCommands::ExecFormat(const QString &name)
{
    if (IHtmlEditing *html = Html())
        html->ExecCommand(name, QString(), true);
}

void EditCommands::DeleteSelection()
{
    ExecFormat(QStringLiteral("Delete"));
}

void EditCommands::Marker(const QString &colour)
{
    IHtmlEditing *html = Html();
    // The selection is collapsed only when BackColor reports success, so a failed paint leaves the
    // selection as it was.
    if (html && html->ExecCommand(QStringLiteral("BackColor"), colour, true))
        html->CollapseSelection();
}

void EditCommands::FontStep(bool up)
{
    IHtmlEditing *html = Html();
    if (!html)
        return;
    // Nothing happens when no current size can be read, or when FontSizeStep gives no next size.
    const std::optional<QString> size = html->QueryValue(QStringLiteral("FontSize"));
    if (!size)
        return;
    if (const std::optional<int> next = HtmlEditMarkup::FontSizeStep(*size, up))
        html->ExecCommand(QStringLiteral("FontSize"), QString::number(*next), false);
}

void EditCommands::ShowColorList(bool background)
{
    // The colours of the list as a popup under the pointer.
    CColorComboBox colours;
    // The argument 1 fills the list with page background choices and 0 with text colours.
    colours.Fill(background ? 1 : 0);
    QMenu menu(m_frame.host.Window());
    for (int i = 0; i < colours.count(); ++i)
        menu.addAction(colours.itemIcon(i), colours.itemText(i))->setData(i);
    // When the menu is dismissed the result is null, and no colour is applied.
    const QAction *chosen = Prompt::RunMenu(menu, QCursor::pos());
    COLORREF colour = 0;
    QString value;
    if (chosen && colours.GetItemColor(chosen->data().toInt(), &colour, value))
        ApplyColor(value);
}

void EditCommands::ApplyColor(const QString &value)
{
    IWebBrowser *browser = Browser();
    IHtmlEditing *html = Html();
    if (!browser || !html)
        return;
    browser->setFocus();
    // Values that start with "d-" are page backgrounds: "d-image" opens the picture picker for the
    // background, and any other value, such as "d-#ffffff", sends the rest ("#ffffff") to
    // BackGroundColor. All other values colour the text.
    if (value.startsWith(QLatin1String("d-"))) {
        const QString page = value.mid(2);
        if (page == u"image")
            PickImage(true);
        else
            html->ExecCommand(QStringLiteral("BackGroundColor"), page, true);
        // Changes to the page background mark the browser as modified by the program. Text colour
        // changes do not.
        browser->m_bModifiedByProgram = 1;
        return;
    }
    if (html->ExecCommand(QStringLiteral("ForeColor"), value, true))
        html->CollapseSelection();
}

void EditCommands::PickImage(bool background)
{
    IWebBrowser *browser = Browser();
    IHtmlEditing *html = Html();
    if (!browser || !html)
        return;
    // The filter label is the part of the string resource before the first '|', followed by a
    // fixed list of picture extensions.
    const QString filter = LoadString(IDS_PICTURE_FILTER).section(u'|', 0, 0)
                           + QStringLiteral(" (*.gif *.jpg *.jpeg *.png)");
    QFileDialog dialog(browser, QString(), QString(), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (Prompt::Run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The chosen local file is passed to the browser as a file: URL.
    const QString picture = QUrl::fromLocalFile(dialog.selectedFiles().constFirst()).toString();
    // No return comes between this call and the matching SetOffline(FALSE), so offline mode is
    // switched back once the picture is in.
    IWebBrowser::SetOffline(TRUE);
    if (background) {
        // A background picture marks the page modified only when the command reports success. The
        // result of InsertImage is not checked.
        if (html->ExecCommand(QStringLiteral("BackGround"), picture, false))
            browser->m_bModifiedByProgram = 1;
    } else {
        html->ExecCommand(QStringLiteral("InsertImage"), picture, false);
    }
    html->CollapseSelection();
    IWebBrowser::SetOffline(FALSE);
}

void EditCommands::InsertDate()
{
    IHtmlEditing *html = Html();
    if (html && PageComplete() && m_frame.panes.editor->GetFrame())
        html->PasteHtml(m_frame.panes.editor->GetFrame()->FormatDateString().toHtmlEscaped());
}

void EditCommands::InsertTable()
{
    CEditTableDlg dialog(m_frame.panes.mainHost->width(), m_frame.host.Window());
    // Sizes that fall outside HtmlEditMarkup's accepted range are dropped before the page is
    // touched at all.
    if (Prompt::Run(dialog) != QDialog::Accepted
        || !HtmlEditMarkup::IsTableInRange(dialog.m_nColumns, dialog.m_nRows, dialog.m_nBorder))
        return;
    IHtmlEditing *html = Html();
    // When SelectionHtml returns no value, the table is not pasted.
    if (!html || !PageComplete() || !html->SelectionHtml())
        return;
    html->PasteHtml(HtmlEditMarkup::TableHtml(dialog.m_nColumns, dialog.m_nRows, dialog.m_nBorder, dialog.m_nWidth,
                                              dialog.m_nUnit == 1, dialog.m_strTitle));
}

void EditCommands::InsertLink()
{
    IHtmlEditing *html = Html();
    if (!html || !PageComplete())
        return;
    const std::optional<QString> selection = html->SelectionHtml();
    // When no selection value can be read, the method ends silently. An empty selection, by
    // contrast, asks the user to select text.
    if (!selection)
        return;
    QWidget *window = m_frame.host.Window();
    if (selection->isEmpty()) {
        Prompt::Information(window, IDS_SELECT_LINK_TEXT);
        return;
    }
    QString linked = *selection;
    // Existing links in the selection are removed only after the user confirms, so the new link
    // does not wrap old ones.
    if (HtmlEditMarkup::HoldsLink(linked)) {
        if (Prompt::Question(window, LoadString(IDS_ASK_REPLACE_LINK), Prompt::OkCancel, Prompt::Ok)
            != Prompt::Ok)
            return;
        linked = HtmlEditMarkup::RemoveLinks(linked);
    }
    const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent);
    // The link dialog starts from the current box's path, or an empty path when there is no box,
    // and also gets the user's documents folder.
    CEditLinkDlg dialog(box ? box->GetCurrentPath() : QString(),
                        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), window);
    if (Prompt::Run(dialog) != QDialog::Accepted)
        return;
    html->PasteHtml(HtmlEditMarkup::LinkHtml(dialog.m_strLink, linked));
}
