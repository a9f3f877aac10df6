#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <utility>
#include <vector>

// The thread of one run of the link converter: it converts the files of the
// list one after the other in the mode of the run and reports each result
// and the end of the run with queued signals. In the relative mode the
// results come a batch of pages at a time (RelativeBatch). It works on its own copy of
// the list; the dialog owns the list, its labels and the counters.
class ConvertWorker : public QThread
{
    Q_OBJECT

public:
    enum Mode { Zone = 0, Relative = 1 };

    // One file of the list as the run starts: its index, path and the result
    // an earlier run of the same tab gave it.
    struct Item
    {
        int index = 0;
        QString path;
        int result = 0;
    };

    // "<!-- saved from url=(0014)about:internet -->" and CR LF.
    static const QByteArray ZONE_MARK;

    ConvertWorker(int mode, std::vector<Item> items, QString centralFolder, QObject *parent = nullptr);
    ~ConvertWorker() override;

    // Asks the run to end after the file in progress (in the relative
    // mode: after the batch in progress; pages not started stay as they
    // are).
    void RequestStop() { m_stop = true; }

    // The conversions of one file, each giving its result code.
    static int ConvertZoneFile(const QString &path);
    static int ConvertRelativeFile(const QString &path, const QString &centralFolder);

signals:
    // A file got its result (0 ends the run).
    void FileDone(int index, int result);
    // The run ended: stopped on request, or cut short by an error.
    void RunDone(bool stopped, bool error);

protected:
    void run() override;

private:
    void Convert();
    // Converts the pages in the relative mode, as one batch; false when a
    // result ended the run.
    bool ConvertBatch(std::vector<const Item *> &pages);
    // Tells the results; false, with the run's end told, when one of them
    // ends the run.
    bool Report(const std::vector<std::pair<int, int>> &results);

    const int m_mode;
    const std::vector<Item> m_items;
    const QString m_centralFolder;
    std::atomic_bool m_stop = false;
};
