/*
 * Searches, selects and replaces text in a browser's page by running one script with an operation
 * name and a JSON argument array through WebBridge::run, answering through callbacks. Requests
 * made while the page loads are parked in one pending slot and run when the browser emits
 * DocumentComplete. Kinds 1 to 3 index kOps for next, previous and occurrence; kind 0 marks that
 * nothing is pending.
 */
#include "editors/web/PageFind.h"

#include "editors/web/CWebBrowser.h"
#include "editors/web/WebBridge.h"

#include <QJsonArray>
#include <QWebEngineView>
#include <QJsonDocument>

namespace {

// The page's text is its text nodes in order; offsets into it stand for
// places in the page. Case is folded one unit at a time, so offsets agree.
// Returns true or false, or the selected text for "text" and "html".
const QString kFindScript = QStringLiteral(R"JS(
(function (op, a) {
  var text = a[0], keep = a[1], n = a[2];
  var root = document.body || document.documentElement;
  if (!root) return op === 'text' || op === 'html' ? '' : false;
  var sel = window.getSelection();
  function fold(s) {
    var o = '';
    for (var i = 0; i < s.length; ++i) { var l = s[i].toLowerCase(); o += l.length === 1 ? l : s[i]; }
    return o;
  }
  if (op === 'text' || op === 'html') {
    if (!sel || sel.rangeCount === 0) return '';
    var r0 = sel.getRangeAt(0), out;
    if (op === 'html') { var d = document.createElement('div'); d.appendChild(r0.cloneContents()); out = d.innerHTML; }
    else out = sel.toString();
    return out.replace(/^\s+|\s+$/g, '');
  }
  if (op === 'replace') {
    if (!sel || sel.rangeCount === 0 || sel.isCollapsed) return false;
    var rr = sel.getRangeAt(0);
    rr.deleteContents();
    var node = document.createTextNode(text);
    rr.insertNode(node);
    var nr = document.createRange();
    nr.selectNodeContents(node);
    sel.removeAllRanges();
    sel.addRange(nr);
    return true;
  }
  var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, null), nodes = [], all = '', t;
  while ((t = walker.nextNode())) { nodes.push([t, all.length]); all += t.data; }
  function offsetOf(container, offset) {
    var r = document.createRange();
    r.setStart(root, 0);
    try { r.setEnd(container, offset); } catch (e) { return 0; }
    return r.toString().length;
  }
  function place(offset, atEnd) {
    for (var i = nodes.length - 1; i >= 0; --i) {
      var s = nodes[i][1];
      if (s < offset || (s === offset && !atEnd)) return [nodes[i][0], offset - s];
    }
    return nodes.length ? [nodes[0][0], 0] : null;
  }
  function select(start, length) {
    var a = place(start, false), b = place(start + length, true);
    if (!a || !b) return false;
    var r = document.createRange();
    r.setStart(a[0], a[1]);
    r.setEnd(b[0], b[1]);
    sel.removeAllRanges();
    sel.addRange(r);
    var e = a[0].parentElement;
    if (e && e.scrollIntoView) e.scrollIntoView({block: 'nearest'});
    return true;
  }
  var hay = fold(all), needle = fold(text);
  var has = sel && sel.rangeCount > 0, collapsed = !has || sel.isCollapsed;
  var selStart = has ? offsetOf(sel.getRangeAt(0).startContainer, sel.getRangeAt(0).startOffset) : 0;
  var selEnd = has ? offsetOf(sel.getRangeAt(0).endContainer, sel.getRangeAt(0).endOffset) : 0;
  if (op === 'occurrence') {
    if (n === 0) {
      sel.removeAllRanges();
      var top = document.createRange();
      top.setStart(root, 0);
      sel.addRange(top);
      return true;
    }
    var at = -1, from = 0;
    for (var k = 0; k < n; ++k) {
      at = hay.indexOf(needle, from);
      if (at < 0) return false;
      from = at + needle.length;
    }
    return select(at, needle.length);
  }
  if (!needle.length) return false;
  if (op === 'next') {
    var start = collapsed ? selStart : (keep ? selStart : selStart + text.length);
    var found = hay.indexOf(needle, start);
    return found >= 0 && select(found, needle.length);
  }
  var end = collapsed ? hay.length : (keep ? selEnd : selEnd - text.length);
  if (end - needle.length < 0) return false;
  var last = hay.lastIndexOf(needle, end - needle.length);
  return last >= 0 && select(last, needle.length);
})
)JS");

// For next, a selection covering a match at offsets 10 to 13 with keep false starts the search at
// 13, so that match is skipped; keep true starts at 10 and finds it again. Previous with keep
// false ends at 10, so a match must start at 7 or earlier. A match's start on a boundary between
// text nodes "ab" and "cd" goes to offset 0 of "cd", and its end to offset 2 of "ab".
const char *const kOps[] = {"", "next", "previous", "occurrence"};

// Builds "(script)('op',[text,keep,n])": op is one of the fixed names placed in quotes as is,
// while text travels as JSON so any quote in it stays data.
QString call(const QString &op, const QString &text, bool keep, int n)
{
    const QJsonArray args{text, keep, n};
    return kFindScript + QStringLiteral("('%1',").arg(op) + QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact))
        + QLatin1Char(')');
}

} // namespace

PageFind::PageFind(CWebBrowser *browser)
    : QObject(browser)
    , m_browser(browser)
{
    // The browser emits DocumentComplete for a failed load as well as a successful one, so a
    // parked search runs after either.
    connect(browser, &CWebBrowser::DocumentComplete, this, &PageFind::RunPending);
}

bool PageFind::IsLoading() const
{
    // Without a browser the page counts as not loading, so requests go straight to Run, which
    // answers false.
    return m_browser && m_browser->IsLoading();
}

void PageFind::FindNext(const QString &text, bool keep, Done done)
{
    Request(1, text, keep, 0, std::move(done));
}

void PageFind::FindPrevious(const QString &text, bool keep, Done done)
{
    Request(2, text, keep, 0, std::move(done));
}

void PageFind::SelectOccurrence(const QString &text, int n, Done done)
{
    // n counts matches from the page's start without overlap; 0 puts a caret at the top instead of
    // selecting.
    Request(3, text, false, n, std::move(done));
}

void PageFind::Request(int kind, const QString &text, bool keep, int n, Done done)
{
    if (!IsLoading()) {
        Run(kind, text, keep, n, std::move(done));
        return;
    }
    // The page is still loading: the search waits for it, and the caller
    // takes it as found.
    m_nPendingFind = kind;
    m_strPendingText = text;
    m_bPendingKeep = keep;
    m_nPendingIndex = n;
    m_browser->view()->setCursor(Qt::BusyCursor);
    done(true);
}

void PageFind::RunPending()
{
    if (!m_nPendingFind)
        return;
    const int kind = m_nPendingFind;
    m_nPendingFind = 0;
    m_browser->view()->unsetCursor();
    // The parked request's caller was answered when it was parked, so this result is dropped.
    Run(kind, m_strPendingText, m_bPendingKeep, m_nPendingIndex, [](bool) {});
}

void PageFind::Run(int kind, const QString &text, bool keep, int n, Done done)
{
    if (!m_browser) {
        done(false);
        return;
    }
    WebBridge::run(m_browser->page(), call(QString::fromLatin1(kOps[kind]), text, keep, n),
                   [done = std::move(done)](const QVariant &found) { done(found.toBool()); });
}

void PageFind::GetSelectionText(bool html, std::function<void(const QString &)> done)
{
    // While the page loads the caller gets an empty string at once, the same answer as for no
    // selection.
    if (!m_browser || IsLoading()) {
        done(QString());
        return;
    }
    WebBridge::run(m_browser->page(), call(html ? QStringLiteral("html") : QStringLiteral("text"), {}, false, 0),
                   [done = std::move(done)](const QVariant &text) { done(text.toString()); });
}

void PageFind::ReplaceSelection(const QString &text, Done done)
{
    if (!m_browser) {
        done(false);
        return;
    }
    // Replaces the first range with a plain text node and selects it; false when nothing is
    // selected or the selection is a caret.
    WebBridge::run(m_browser->page(), call(QStringLiteral("replace"), text, false, 0),
                   [done = std::move(done)](const QVariant &found) { done(found.toBool()); });
}
