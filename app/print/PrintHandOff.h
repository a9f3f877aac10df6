#pragma once

#include "platform/ipc/IpcMessage.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

class CFileSet;
class CTextCodeConverter;
class IpcEndpoint;

// The main program's side of printing a text paper: it writes the print
// file (the runtime folder, "QORBIN" and the paper's file name, created
// exclusively), starts the print tool with the file, the code of its
// bytes and the paper's title as separate arguments, waits for the tool's window to answer (it
// reads the file before it can be found, so the answer is the
// acknowledgement and the file is removed then), and gives the tool its
// orders. The tool's replies arrive at this object's own window.
class PrintHandOff : public QObject
{
    Q_OBJECT

public:
    // The two callers of the print tool: the preview command writes the file
    // with a closing NUL and asks for the preview as soon as the tool
    // answers; the print dialog writes it without and gives its orders from
    // its buttons.
    enum class Caller { PreviewCommand, PrintDialog };
    enum class Launch { Started, FileFailed, StartFailed };

    // What the print file is made of: the paper's file name (empty for the
    // new paper), the bytes and the code they are in.
    struct PrintFile
    {
        QString paperName;
        QByteArray bytes;
        QString charset;
    };

    explicit PrintHandOff(QObject *parent = nullptr);
    ~PrintHandOff() override;

    // The editor's text as it is printed: with markers (a text paper's),
    // ｢ and ｣ become the highlight marks U+0001 and U+0002, and trailing
    // white space and line ends go.
    static QString PrintText(const QString &editorText, bool markers);
    // The code for the print file: the one remembered for the paper's path,
    // else the one the text declares, else the detected one, else the
    // default; "ascii" and "us-ascii" become the default.
    static QString ChooseCharset(const CFileSet &files, CTextCodeConverter &converter, const QString &path,
                                 const QString &text);
    // The print file's bytes in charset. Where that code cannot carry the
    // text (UTF-16 would put zero bytes in the file; other codes would print
    // "?" for characters they lack) the bytes are UTF-8 and charset says so:
    // the code used is the one the tool is told.
    static QByteArray PrintBytes(CTextCodeConverter &converter, const QString &text, QString &charset);
    // The print file of the open paper: path is empty for the new paper,
    // markers is true for a ".txt" paper and the new paper, unless the
    // paper's file holds brackets of its own.
    static PrintFile MakePrintFile(const CFileSet &files, CTextCodeConverter &converter, const QString &path,
                                   bool markers, const QString &editorText);

    // The preview command's rules: it is enabled for a saved paper of an
    // HTML kind or ".txt"; the print tool previews a ".txt" paper, and an
    // HTML paper while the editor shows it (the browser previews the rest).
    static bool CanPreview(bool newPaper, const QString &ext);
    static bool UsesPrintTool(const QString &ext, bool editorShowsPaper);

    // The print file's name: "QORBIN" and the paper's file name, the title
    // cut (never its extension) where the whole would not fit a file name.
    static QString PrintFileName(const QString &paperName);

    // The messages of a failed hand-off.
    static QString FileFailedMessage();
    static QString LinkFailedMessage();
    // The tool is still making ready after the answer bound.
    static QString StillStartingMessage();
    // With no printer the pages went to a PDF file at path.
    static QString PdfFileMessage(const QString &path);

    // Ends a tool this object started, writes the print file and starts a
    // new tool. Started means the tool was started; Ready or StartFailed
    // follow, and StillStarting first when the tool, still running, has not
    // answered within the bound (it goes on being waited for).
    Launch LaunchPrintTool(const PrintFile &file, Caller caller);
    // Posts an order (PRINT_ORDER_...) to the tool; while it is starting the
    // order waits for its answer. False when no tool of this object runs.
    bool Order(WPARAM order);
    // Ends the tool this object started and removes the print file.
    void ClosePrintTool();

    bool IsRunning() const { return m_pid != 0; }
    // The tool's window once it answered, else 0.
    WindowId Tool() const { return m_tool; }
    WindowId Window();
    QString PrintFilePath() const { return m_printFile; }
    // The tool to start; the program folder's "qorbin" unless a test says.
    void SetProgram(const QString &program) { m_program = program; }

signals:
    // The tool answered: it has read the print file.
    void Ready();
    // The tool ended without answering.
    void StartFailed();
    // The tool runs but has not answered within the bound.
    void StillStarting();
    void SetupDone();
    // A real print starts; pdfPath names the PDF file the pages go to when
    // the tool chose one (no printer), else it is empty.
    void PrintStarted(const QString &pdfPath);
    // The print did not reach its printer (or its PDF file): message says
    // which, why and where the pages were kept.
    void PrintFailed(const QString &message);

protected:
    bool event(QEvent *event) override;

private:
    void PollTool();
    void Forget();

    IpcEndpoint *m_endpoint = nullptr;
    QString m_program;
    QString m_printFile;
    qint64 m_pid = 0;
    int m_pidfd = -1; // the started tool, however its pid is reused later
    WindowId m_tool = 0;
    QList<WPARAM> m_pending;
    QTimer m_poll;
    QElapsedTimer m_waited;
    bool m_toldStillStarting = false;
};
