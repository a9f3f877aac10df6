#pragma once

#include "editors/IHtmlEditing.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWebEnginePage;

// The HTML editing commands over one page: document commands and
// selection work as scripts of the application world (WebBridge), the
// browser's own commands as the page's actions. The states of the
// commands are read by one script, after every command and every few
// hundred milliseconds while the page is in design mode, so that menus and
// the tool box never wait for the engine.
class HtmlEditing : public QObject, public IHtmlEditing
{
    Q_OBJECT

public:
    explicit HtmlEditing(QWebEnginePage *page, QObject *parent = nullptr);

    bool ExecCommand(const QString &name, const QString &value = {}, bool showUi = false) override;
    CommandState QueryCommand(const QString &name) const override;
    std::optional<QString> QueryValue(const QString &name) override;
    bool CollapseSelection() override;
    std::optional<QString> SelectionHtml() override;
    bool PasteHtml(const QString &html) override;
    bool IsPageCommandEnabled(PageCommand command) const override;
    void RunPageCommand(PageCommand command) override;

    // Reads the commands' states again (answers come later).
    void RefreshStates();

    // The commands whose states are kept.
    static const QStringList &StateNames();

private:
    std::optional<QVariant> Evaluate(const QString &script);

    QPointer<QWebEnginePage> m_page;
    QHash<QString, CommandState> m_states;
    QTimer m_refresh;
};
