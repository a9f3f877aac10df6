#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The rules that keep the browser a viewer of papers: what happens to a
// navigation the page starts, to a page that wants a new window, and how an
// address leaves for the desktop. Pure functions, so that every rule can be
// checked without a browser.
namespace NavigationPolicy {

enum class Action {
    Allow,       // the browser goes there
    OpenPaper,   // cancel; the local file or folder opens as a paper
    OpenOutside, // cancel; the desktop's handler gets the address
    Refuse,      // cancel; nothing happens
};

struct Decision
{
    Action action = Action::Allow;
    QString target; // the local path or the address
};

// How a navigation came about.
struct Request
{
    QUrl url;
    QUrl current;          // what the browser shows now
    bool pageComplete = false;
    bool userAction = false; // a click on a link or a sent form
};

// A navigation that the page started (not the program). While the page is
// still loading everything is allowed (frames, parts of the page). Then an
// existing local file or folder opens as a paper and a web, ftp or mail
// address goes to the desktop, both only when the user clicked; anything
// else the page does on its own stays inside the page.
Decision forPageNavigation(const Request &request, const std::function<bool(const QString &)> &pathExists);

// Whether an address may be handed to the desktop at all.
bool leavesForDesktop(const QUrl &url);

// The address a new window wanted, as it goes to the desktop: a link inside a
// saved web archive ("mhtml:...mht!address") gives its own address; empty
// when the address may not leave.
QString newWindowTarget(const QString &url);

// A web or ftp address as the desktop may get it: http, https or ftp,
// parsed strictly, with a host; nothing for any other text.
std::optional<QUrl> webAddress(const QString &text);

// A mail address as a mail program may get it: local part and domain of
// letters, digits and the usual marks, never led by "-" or "."; headers may
// follow a "?" (no control characters).
bool isMailAddress(const QString &address);

// How an address reaches the desktop.
struct Launch
{
    enum Kind { None, Desktop, Program } kind = None;
    QString program;
    QStringList arguments;
    QUrl url; // what the desktop gets
};

// Web and ftp addresses (strictly parsed), and mail addresses without a
// mail command, go to the desktop's handler; other addresses, and mail
// addresses that fail isMailAddress, go nowhere. A mail command (Option/Mailer) holding "%1" or "%s"
// is split into its program and arguments first, and the address (without
// "mailto:") replaces the marks inside the arguments, so it always stays one
// argument and never meets a shell; any other mail command gets the whole
// address as its only argument.
Launch launchFor(const QString &url, const QString &mailer);

} // namespace NavigationPolicy
