#pragma once
// A list model over the records of a file of any size (RecordPages.h):
// newest first, the file's end shown at once, every record reachable by
// scrolling, a search's finds added as they come. All reading happens on
// threads of the model's own, never on the window's: a row whose page is
// not read yet shows kPending and is filled in when its page arrives. What
// stays in memory is the index, the rows and at most kCachedPages pages.
//
// Errors of the reading threads are caught there and reach the window's
// thread as Failed (text for the person); nothing is thrown across the
// event loop.
#include <QAbstractListModel>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/core/RecordPages.h"

class TRecordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // How a record shows in the list (one line) and in its tooltip.
    struct TLook {
        std::function<QString(const TRecord&)> Line;
        std::function<QString(const TRecord&)> Whole;
    };
    TRecordListModel(TRecordKind kind, TLook look, QObject* parent = nullptr);
    ~TRecordListModel() override;

    void SetFile(const std::string& path);
    const std::string& File() const { return Path; }

    // Lists the file anew. Without match: its last records at once, then
    // every record once the file is scanned. With match: the records that
    // match, newest first, as the search finds them. rescan: read where the
    // records are again (the file changed); otherwise the last scan serves
    // a new search.
    void Reload(std::function<bool(const TRecord&)> match = {}, bool rescan = true);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The record of row, once its page is read (nullptr before).
    const TRecord* Record(int row) const;
    // Reads the records of rows, on whatever thread calls it: for work
    // given to RunAside. A record shown is given as it was shown (what is
    // taken out is checked against what the person saw); a row not read
    // yet is read from the file then.
    std::function<std::vector<TRecord>()> Reader(std::vector<std::uint64_t> rows) const;

    // What the model is doing, for a line under the list.
    enum class TState { Reading, Searching, Ready, Working };
    TState State() const { return Now; }
    // How far the current scan or search is, 0..100.
    int Percent() const { return Done; }
    // Records in the file when scanned (0 before).
    std::uint64_t Total() const { return Index ? Index->Count : 0; }

    // Runs work (a change of the file) on the model's thread for long work,
    // stopping any scan or search first, then calls done with its answer on
    // the window's thread. work's error becomes Failed, and done is then
    // not called.
    void RunAside(std::function<bool()> work, std::function<void(bool)> done);

    // The text of a row whose record is not read yet.
    static QString Pending() { return QStringLiteral("…"); }
    // At most this many pages are kept read.
    static constexpr std::size_t kCachedPages = 256;
    // How much of the file's end is read before the scan, in bytes.
    static constexpr std::size_t kTailBytes = 64 * 1024;

signals:
    void StateChanged();
    void Failed(const QString& message);

private:
    class TWorker;
    using TMatch = std::function<bool(const TRecord&)>;
    void StartScanAndSearch(unsigned generation, TMatch match, bool scan);
    void RequestPage(std::size_t page, int row) const;
    // Runs f on the window's thread unless a newer listing came meanwhile.
    void Post(unsigned generation, std::function<void()> f);
    void TailRead(TRecordTail tail);
    void IndexRead(std::shared_ptr<const TRecordIndex> index, bool searching);
    void PageRead(std::size_t page, std::vector<TRecord> records);
    void Found(const std::vector<std::pair<std::size_t, std::uint64_t>>& pages);
    void SetState(TState state, int percent);

    TRecordKind Kind;
    TLook Look;
    std::string Path;
    std::unique_ptr<TWorker> Long;   // scans, searches, changes of the file
    std::unique_ptr<TWorker> Pages;  // pages for the rows in view
    std::atomic<unsigned> Generation{0};
    TState Now = TState::Ready;
    int Done = 0;

    // Window's thread only.
    std::vector<TRecord> Tail;  // the newest records, before the scan and after it while they match it
    std::uint64_t TailEnd = 0;
    bool Filtered = false;
    std::shared_ptr<const TRecordIndex> Index;
    TRecordRows Rows;
    std::uint64_t RowCount = 0;
    struct TCached {
        std::vector<TRecord> Records;
        std::list<std::size_t>::iterator Age;
    };
    mutable std::map<std::size_t, TCached> Cache;
    mutable std::list<std::size_t> Ages;  // the pages read, most recently used first
    mutable std::map<std::size_t, std::pair<int, int>> Asked;  // pages asked for: the rows that wait for them
};
