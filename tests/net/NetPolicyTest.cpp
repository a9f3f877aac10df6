/*
 * Tests NetPolicy's checks on host text, the server host read from the settings, the https address
 * built from it, and the two address tests IsOnHost and IsWebUrl.
 */
#include "platform/net/NetPolicy.h"

#include "platform/VopaSet.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Host text is a name, an IPv4 address or a bracketed IPv6 address with an optional port. A
// scheme, path, user, query, space, leading hyphen, empty text, port 0 or port 70000 makes it no
// host.
TEST(NetPolicyTest, HostsAreANameOrAddressWithAnOptionalPortAndNothingElse)
{
    const struct
    {
        const char *text;
        bool host;
    } cases[] = {
        {"updates.example.com", true},
        {"127.0.0.1:8443", true},
        {"[::1]:8443", true},
        {"localhost", true},
        {"", false},
        {"https://updates.example.com", false},
        {"updates.example.com/path", false},
        {"user@updates.example.com", false},
        {"updates.example.com:0", false},
        {"updates.example.com:70000", false},
        {"updates example.com", false},
        {"-bad.example.com", false},
        {"updates.example.com:443?x", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NetPolicy::IsHostText(QString::fromUtf8(c.text)), c.host) << c.text;
}

TEST(NetPolicyTest, AServerIsNamedInTheSettingsAndEmptyUntilThen)
{
    QTemporaryDir dir;
    // Points the settings at a fresh file in the temporary folder, so no earlier value of the host
    // key is seen.
    VopaSet::useFile(dir.filePath(QStringLiteral("registry.ini")));
    EXPECT_TRUE(NetPolicy::ServerHost(NetPolicy::kUpdateHostKey).isEmpty());
    VopaSet::instance().writeString(NetPolicy::kSection, NetPolicy::kUpdateHostKey, QStringLiteral("http://x"));
    EXPECT_TRUE(NetPolicy::ServerHost(NetPolicy::kUpdateHostKey).isEmpty());
    VopaSet::instance().writeString(NetPolicy::kSection, NetPolicy::kUpdateHostKey, QStringLiteral(" up.example:9 "));
    // Spaces around the stored host are trimmed before it is checked and returned.
    EXPECT_EQ(NetPolicy::ServerHost(NetPolicy::kUpdateHostKey), QStringLiteral("up.example:9"));

    // ServerUrl always builds an https address from host and port, path and query; an empty host
    // gives an invalid QUrl.
    const QUrl url = NetPolicy::ServerUrl(QStringLiteral("up.example:9"), QStringLiteral("version_auto.txt"),
                                          QStringLiteral("p=ab"));
    EXPECT_EQ(url.toString(), QStringLiteral("https://up.example:9/version_auto.txt?p=ab"));
    EXPECT_FALSE(NetPolicy::ServerUrl(QString(), QStringLiteral("x")).isValid());
}

// IsOnHost compares hosts regardless of case and treats port 443 as no port, but 8443 differs, and
// a host that merely starts with the name does not match. IsWebUrl accepts only http and https, so
// a relative "httpfoo/bar.html" fails.
TEST(NetPolicyTest, AddressesOnTheServerAndAddressesForTheBrowser)
{
    const QString host = QStringLiteral("up.example");
    EXPECT_TRUE(NetPolicy::IsOnHost(QUrl(QStringLiteral("https://up.example/a.exe")), host));
    EXPECT_TRUE(NetPolicy::IsOnHost(QUrl(QStringLiteral("https://UP.example:443/a.exe")), host));
    EXPECT_FALSE(NetPolicy::IsOnHost(QUrl(QStringLiteral("https://up.example:8443/a.exe")), host));
    EXPECT_FALSE(NetPolicy::IsOnHost(QUrl(QStringLiteral("https://evil.example/a.exe")), host));
    EXPECT_FALSE(NetPolicy::IsOnHost(QUrl(QStringLiteral("https://up.example.evil.example/a")), host));

    EXPECT_TRUE(NetPolicy::IsWebUrl(QUrl(QStringLiteral("http://example.com/"))));
    EXPECT_TRUE(NetPolicy::IsWebUrl(QUrl(QStringLiteral("https://example.com/"))));
    EXPECT_FALSE(NetPolicy::IsWebUrl(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(NetPolicy::IsWebUrl(QUrl(QStringLiteral("javascript:alert(1)"))));
    EXPECT_FALSE(NetPolicy::IsWebUrl(QUrl(QStringLiteral("httpfoo/bar.html"))));
}
