/*
 * Runs HTML editing commands on one page and keeps a cached table of their enabled and checked
 * states. Document commands, value queries and selection work go through WebBridge::evaluate as
 * scripts whose arguments travel as one JSON array. Cut, copy and the like use the page's own
 * actions instead. A timer and every command call RefreshStates, whose later answer replaces the
 * table, so QueryCommand reads only the cache and never waits on the engine.
 */
#include "editors/web/HtmlEditing.h"

#include "editors/web/WebBridge.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVariantMap>
#include <QWebEnginePage>

namespace {

// Interval of the state refresh; each tick runs the states script once, and only while the page is
// visible.
constexpr int kRefreshMs = 400;

// The arguments of a script as one JSON array: whatever they hold, they
// stay data.
QString arguments(const QJsonArray &values)
{
    // Compact JSON escapes quotes and backslashes, so a value holding a quote cannot end the
    // script's literal; for example {"Bold", "", false} becomes ["Bold","",false].
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

// BackGroundColor and BackGround are not execCommand names and are set directly here; BackGround
// fails while the document has no body.
const QString kExec = QStringLiteral(
    "(function (a) {"
    "  var name = a[0], value = a[1], ui = a[2];"
    "  if (name === 'BackGroundColor') { document.bgColor = value; return true; }"
    "  if (name === 'BackGround') {"
    "    if (!document.body) return false;"
    "    document.body.setAttribute('background', value); return true;"
    "  }"
    "  return document.execCommand(name, ui, value);"
    "})(%1)");

// Outside design mode the answer is an empty object, which empties the cache; a name the engine
// rejects throws and is kept as [false, false].
const QString kStates = QStringLiteral(
    "(function (names) {"
    "  var out = {};"
    "  if (document.designMode !== 'on') return out;"
    "  names.forEach(function (n) {"
    "    var e = false, s = false;"
    "    try { e = document.queryCommandEnabled(n); s = document.queryCommandState(n); } catch (x) {}"
    "    out[n] = [e, s];"
    "  });"
    "  return out;"
    "})(%1)");

const QString kValue = QStringLiteral(
    "(function (a) { try { return String(document.queryCommandValue(a[0])); } catch (x) { return null; } })(%1)");

const QString kCollapse = QStringLiteral(
    "(function () {"
    "  var s = window.getSelection();"
    "  if (!s || !s.rangeCount || s.isCollapsed) return false;"
    "  s.collapseToEnd(); return true;"
    "})()");

const QString kSelectionHtml = QStringLiteral(
    "(function () {"
    "  var s = window.getSelection();"
    "  if (!s || !s.rangeCount) return null;"
    "  var d = document.createElement('div');"
    "  d.appendChild(s.getRangeAt(0).cloneContents());"
    "  return d.innerHTML;"
    "})()");

QWebEnginePage::WebAction webAction(IHtmlEditing::PageCommand command)
{
    switch (command) {
    case IHtmlEditing::Cut: return QWebEnginePage::Cut;
    case IHtmlEditing::Copy: return QWebEnginePage::Copy;
    case IHtmlEditing::Paste: return QWebEnginePage::Paste;
    case IHtmlEditing::Undo: return QWebEnginePage::Undo;
    case IHtmlEditing::Redo: return QWebEnginePage::Redo;
    case IHtmlEditing::SelectAll: return QWebEnginePage::SelectAll;
    }
    // Reached only for a value outside the enum.
    return QWebEnginePage::NoWebAction;
}

} // namespace

HtmlEditing::HtmlEditing(QWebEnginePage *page, QObject *parent)
    : QObject(parent)
    , m_page(page)
{
    m_refresh.setInterval(kRefreshMs);
    // Only a page on the screen can be edited.
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        if (m_page && m_page->isVisible())
            RefreshStates();
    });
    m_refresh.start();
}

const QStringList &HtmlEditing::StateNames()
{
    static const QStringList names = {
        QStringLiteral("FontSize"),     QStringLiteral("ForeColor"),    QStringLiteral("Bold"),
        QStringLiteral("Italic"),       QStringLiteral("Underline"),    QStringLiteral("Indent"),
        QStringLiteral("Outdent"),      QStringLiteral("JustifyLeft"),  QStringLiteral("JustifyCenter"),
        QStringLiteral("JustifyRight"), QStringLiteral("InsertImage"),  QStringLiteral("Delete"),
    };
    return names;
}

std::optional<QVariant> HtmlEditing::Evaluate(const QString &script)
{
    if (!m_page)
        return std::nullopt;
    return WebBridge::evaluate(m_page, script);
}

bool HtmlEditing::ExecCommand(const QString &name, const QString &value, bool showUi)
{
    const std::optional<QVariant> done = Evaluate(kExec.arg(arguments({name, value, showUi})));
    // States are read again after every command, so a toolbar reflects the change once the answer
    // arrives.
    RefreshStates();
    return done && done->toBool();
}

void HtmlEditing::RefreshStates()
{
    if (!m_page)
        return;
    // The answer comes after this call returns, and the object may be deleted by then; the guard
    // drops such an answer.
    const QPointer<HtmlEditing> guard(this);
    WebBridge::run(m_page, kStates.arg(arguments(QJsonArray::fromStringList(StateNames()))),
                   [guard](const QVariant &result) {
                       if (!guard)
                           return;
                       const QVariantMap states = result.toMap();
                       // The table is replaced, not merged: a name missing from the answer, or an
                       // entry that is not a pair, falls back to the default state.
                       guard->m_states.clear();
                       for (auto it = states.constBegin(); it != states.constEnd(); ++it) {
                           const QVariantList pair = it.value().toList();
                           if (pair.size() == 2)
                               guard->m_states.insert(it.key(), {pair[0].toBool(), pair[1].toBool()});
                       }
                   });
}

IHtmlEditing::CommandState HtmlEditing::QueryCommand(const QString &name) const
{
    // A name never read, or read outside design mode, yields a default-constructed CommandState.
    return m_states.value(name);
}

std::optional<QString> HtmlEditing::QueryValue(const QString &name)
{
    const std::optional<QVariant> value = Evaluate(kValue.arg(arguments({name})));
    // Null means queryCommandValue threw for this name; a failed evaluation also gives nullopt.
    if (!value || value->isNull())
        return std::nullopt;
    return value->toString();
}

bool HtmlEditing::CollapseSelection()
{
    const std::optional<QVariant> collapsed = Evaluate(kCollapse);
    // False when there is no selection or it is already a caret; otherwise the caret moves to the
    // selection's end.
    return collapsed && collapsed->toBool();
}

std::optional<QString> HtmlEditing::SelectionHtml()
{
    const std::optional<QVariant> html = Evaluate(kSelectionHtml);
    if (!html || html->isNull())
        return std::nullopt;
    return html->toString();
}

bool HtmlEditing::PasteHtml(const QString &html)
{
    return ExecCommand(QStringLiteral("insertHTML"), html, false);
}

bool HtmlEditing::IsPageCommandEnabled(PageCommand command) const
{
    return m_page && m_page->action(webAction(command))->isEnabled();
}

void HtmlEditing::RunPageCommand(PageCommand command)
{
    if (m_page)
        m_page->triggerAction(webAction(command));
    RefreshStates();
}
