/*
 * Table tests for the NavigationPolicy functions. forPageNavigation decides what a page's own
 * navigation may do, from its URL, whether the page is complete and whether the user acted.
 * newWindowTarget gives the address a new window may leave for, or an empty string. launchFor
 * turns an address and a mail command line into a desktop open, a program with its arguments, or
 * nothing. Each case is checked on its own and prints its name or URL on failure.
 */
#include "editors/NavigationPolicy.h"

#include <gtest/gtest.h>

using namespace NavigationPolicy;

TEST(NavigationPolicy, DecidesWhatAPageMayDoOnItsOwn)
{
    const QUrl page = QUrl::fromLocalFile("/box/page.html");
    // Replaces the file system: only these two paths exist, so "/box/missing.txt" takes the branch
    // for a clicked local file that is not there.
    const auto exists = [](const QString &path) { return path == u"/box/other.txt" || path == u"/elsewhere"; };
    struct Case
    {
        const char *name;
        QString url;
        bool complete;
        bool userAction;
        Action action;
        // Compared only for actions other than Allow and Refuse, so the URL given in the
        // web-refresh row is never checked.
        QString target;
    } cases[] = {
        {"loading: frames and parts load", "http://example.com/frame", false, false, Action::Allow, ""},
        {"loading: a local file loads in place", "file:///box/other.txt", false, false, Action::Allow, ""},
        {"clicked local file opens as a paper", "file:///box/other.txt", true, true, Action::OpenPaper,
         "/box/other.txt"},
        {"clicked local folder opens as a paper", "file:///elsewhere", true, true, Action::OpenPaper, "/elsewhere"},
        {"a refresh to a local file does nothing", "file:///box/other.txt", true, false, Action::Refuse, ""},
        {"missing local file stays in the browser", "file:///box/missing.txt", true, true, Action::Allow, ""},
        {"an anchor in the page itself", "file:///box/page.html#part", true, true, Action::Allow, ""},
        {"clicked web link leaves", "https://example.com/a?b", true, true, Action::OpenOutside,
         "https://example.com/a?b"},
        {"clicked ftp link leaves", "FTP://example.com/f", true, true, Action::OpenOutside, "ftp://example.com/f"},
        {"clicked mail link leaves", "mailto:a@example.com", true, true, Action::OpenOutside,
         "mailto:a@example.com"},
        {"a refresh to the web does nothing", "http://example.com/", true, false, Action::Refuse,
         "http://example.com/"},
        {"other schemes stay inside the page", "data:text/plain,x", true, true, Action::Allow, ""},
    };
    for (const auto &c : cases) {
        Request request;
        request.url = QUrl(c.url);
        // Every request comes from the same local page, so "#part" on that page's own path counts
        // as an anchor and is allowed.
        request.current = page;
        request.pageComplete = c.complete;
        request.userAction = c.userAction;
        // While the page is incomplete, both web and local addresses are allowed. Once it is
        // complete, userAction decides between opening and refusing. The ftp row shows the target
        // comes back with a lower-case scheme.
        const Decision decision = forPageNavigation(request, exists);
        EXPECT_EQ(decision.action, c.action) << c.name;
        if (decision.action != Action::Allow && decision.action != Action::Refuse) {
            EXPECT_EQ(decision.target, c.target) << c.name;
        }
    }
}

// For an mhtml address, the part after "!" is what may leave, and only if its own scheme is
// allowed. The saved web address leaves, while a file address inside the archive gives "".
TEST(NavigationPolicy, ANewWindowLeavesOnlyWithAnAllowedScheme)
{
    struct Case
    {
        const char *url;
        const char *target;
    } cases[] = {
        {"https://example.com/x", "https://example.com/x"},
        {"mailto:a@example.com", "mailto:a@example.com"},
        {"mhtml:file:///box/page.mht!http://example.com/saved", "http://example.com/saved"},
        {"mhtml:file:///box/page.mht!file:///etc/passwd", ""},
        {"file:///box/page.html", ""},
        {"javascript:alert(1)", ""},
        {"vopa-custom:run", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(newWindowTarget(c.url), QString(c.target)) << c.url;
}

// With %1 or %s in the mailer, the mark becomes one argument holding the address without
// "mailto:". The other words split on blanks, and quotes keep "/opt/my mail/bin" whole. Without a
// mark, the full address including its scheme is appended. Marks inside the address are not filled
// a second time.
TEST(NavigationPolicy, TheMailCommandGetsTheAddressAsOneArgument)
{
    struct Case
    {
        const char *name;
        QString url;
        QString mailer;
        // The rows show ';' and blanks refused before the '?' but kept after it. A leading dash or
        // a control character gives None, with or without a mailer. File, host-less,
        // blank-containing and other-scheme addresses also give None.
        Launch::Kind kind;
        QString program;
        QStringList arguments;
    } cases[] = {
        {"web address", "http://example.com/", "mailer %1", Launch::Desktop, "", {}},
        {"mail without a command", "mailto:a@example.com", "", Launch::Desktop, "", {}},
        {"command with %1", "mailto:a@example.com?subject=hi there", "/usr/bin/mailer --to %1 -x",
         Launch::Program, "/usr/bin/mailer", {"--to", "a@example.com?subject=hi there", "-x"}},
        {"shell characters stay in the headers' argument", "mailto:a@b?subject=`x` $(y);rm", "mailer %s",
         Launch::Program, "mailer", {"a@b?subject=`x` $(y);rm"}},
        {"an address that is none goes nowhere", "mailto:a@b;rm -rf ~", "mailer %s", Launch::None, "", {}},
        {"an address led by a dash is no option", "mailto:-oProxyCommand=x@b.c", "mailer %1", Launch::None, "",
         {}},
        {"a dash address goes nowhere without a command too", "mailto:--help@b.c", "", Launch::None, "", {}},
        {"control characters in the headers", "mailto:a@b?subject=x\ny", "mailer %1", Launch::None, "", {}},
        {"marks inside the address are not filled", "mailto:x%1y%s@b.c", "mailer to=%1", Launch::Program, "mailer",
         {"to=x%1y%s@b.c"}},
        {"quoted program path", "mailto:a@b", "\"/opt/my mail/bin\" \"%1\"", Launch::Program,
         "/opt/my mail/bin", {"a@b"}},
        {"command without marks gets the whole address", "mailto:a@b", "/opt/my mail/bin", Launch::Program,
         "/opt/my mail/bin", {"mailto:a@b"}},
        {"a file address never leaves", "file:///etc/passwd", "", Launch::None, "", {}},
        {"ftp leaves", "FTP://files.example.com/a.txt", "", Launch::Desktop, "", {}},
        {"an address without a host stays", "http:/etc/passwd", "", Launch::None, "", {}},
        {"blanks break the strict parse", "http://example.com/a b", "", Launch::None, "", {}},
        {"other schemes stay", "javascript:alert(1)", "", Launch::None, "", {}},
        {"a smuggled scheme stays", "https:javascript:alert(1)", "", Launch::None, "", {}},
    };
    for (const auto &c : cases) {
        const Launch launch = launchFor(c.url, c.mailer);
        EXPECT_EQ(launch.kind, c.kind) << c.name;
        EXPECT_EQ(launch.program, c.program) << c.name;
        // Compared as lists, so a different split into words fails even when the joined text is
        // the same.
        EXPECT_EQ(launch.arguments, c.arguments) << c.name;
    }
}
