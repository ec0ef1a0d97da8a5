/*
 * Lists the records of one file without holding them all. A long job on one worker thread reads
 * the newest records at the file's end, indexes the file and, given a match, searches it page by
 * page; a second worker reads single pages on demand into a small cache kept in use order. Results
 * reach the model only through Post, which queues them on the model's thread and drops any whose
 * generation is no longer Generation, so Reload and RunAside make all older results vanish.
 * Unfiltered, the first rows are the Tail and the rest come from Rows, which places a row at a
 * page and slot of the index.
 */
#include "ui/dialogs/RecordListModel.h"

#include <QMetaObject>
#include <bit>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/CodePages.h"
#include "platform/Files.h"
#include "ui/core/TurnCycle.h"

// One thread that runs jobs in the order posted.
class TRecordListModel::TWorker {
public:
    TWorker() : Thread([this] { Run(); }) {}
    // Jobs not begun are dropped; a job under way runs to its end before join returns, so a long
    // job must see its generation end to stop early.
    ~TWorker() {
        {
            std::lock_guard<std::mutex> hold(Lock);
            Stop = true;
            Jobs.clear();
        }
        Wake.notify_one();
        Thread.join();
    }
    void Post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> hold(Lock);
            Jobs.push_back(std::move(job));
        }
        Wake.notify_one();
    }
    // Drops the jobs not begun.
    void Clear() {
        std::lock_guard<std::mutex> hold(Lock);
        Jobs.clear();
    }

private:
    // Stop is checked before the queue, so nothing more runs once it is set; the job runs outside
    // the lock, so Post and Clear do not wait for it.
    void Run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> hold(Lock);
                Wake.wait(hold, [this] { return Stop || !Jobs.empty(); });
                if (Stop) return;
                job = std::move(Jobs.front());
                Jobs.pop_front();
            }
            job();  // catches its own errors
        }
    }
    std::mutex Lock;
    std::condition_variable Wake;
    std::deque<std::function<void()>> Jobs;
    bool Stop = false;
    std::thread Thread;  // last: starts when the rest is ready
};

namespace {
// The person's wording of what stopped a reading thread.
QString ErrorText(std::exception_ptr error) {
    return QString::fromStdString(Cp1251ToUtf8(TTurnCycle::ErrorText(error)));
}
}  // namespace

// Two workers, so a page asked for while scrolling does not wait behind a scan or search.
TRecordListModel::TRecordListModel(TRecordKind kind, TLook look, QObject* parent)
    : QAbstractListModel(parent), Kind(kind), Look(std::move(look)), Long(std::make_unique<TWorker>()),
      Pages(std::make_unique<TWorker>()) {}

TRecordListModel::~TRecordListModel() {
    // Stops the long job at its next piece; the threads end before the
    // object does, so no job posts to a model that is gone.
    ++Generation;
    Long.reset();
    Pages.reset();
}

// Takes effect with the next job posted: each job copies Path when posted.
void TRecordListModel::SetFile(const std::string& path) { Path = path; }

// Runs f on the model's own thread through its event queue; a result from an older generation is
// dropped, and an error f throws becomes Failed.
void TRecordListModel::Post(unsigned generation, std::function<void()> f) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, f = std::move(f)] {
            if (generation != Generation) return;
            try {
                f();
            } catch (...) {
                emit Failed(ErrorText(std::current_exception()));
            }
        },
        Qt::QueuedConnection);
}

void TRecordListModel::SetState(TState state, int percent) {
    Now = state;
    Done = percent;
    emit StateChanged();
}

void TRecordListModel::Reload(TMatch match, bool rescan) {
    // The new generation makes every result still on its way from older jobs be dropped.
    const unsigned generation = ++Generation;
    Long->Clear();
    Pages->Clear();
    // E.g. an unfiltered reload with an index: no scan, rows straight from the index, Ready at
    // once. A filter or a missing index goes to the worker.
    const bool scan = rescan || !Index;
    beginResetModel();
    Tail.clear();
    TailEnd = 0;
    Filtered = static_cast<bool>(match);
    if (scan) Index.reset();
    Rows = TRecordRows();
    RowCount = 0;
    // Cached pages and pending asks belong to the old rows, so they go with them.
    Cache.clear();
    Ages.clear();
    Asked.clear();
    if (!scan && !Filtered) {
        Rows = TRecordRows::All(*Index);
        RowCount = Rows.Count();
    }
    endResetModel();
    if (!scan && !Filtered) {
        SetState(TState::Ready, 100);
        return;
    }
    SetState(scan ? TState::Reading : TState::Searching, 0);
    StartScanAndSearch(generation, std::move(match), scan);
}

void TRecordListModel::StartScanAndSearch(unsigned generation, TMatch match, bool scan) {
    // Path, kind and index are copied in, so the job works on what was current when it was posted.
    Long->Post([this, generation, match = std::move(match), scan, path = Path, kind = Kind,
                index = Index] {
        const auto current = [this, generation] { return generation == Generation; };
        try {
            std::shared_ptr<const TRecordIndex> scanned = index;
            if (scan) {
                // A search scans the whole file; a plain listing reads the newest records first
                // and scans only up to where they end.
                std::uint64_t upTo = UINT64_MAX;
                if (!match) {
                    // The newest records first, as the log shows its end.
                    TRecordTail tail = ReadTailRecords(path, kind, kTailBytes);
                    upTo = tail.End;
                    Post(generation, [this, tail = std::move(tail)]() mutable { TailRead(std::move(tail)); });
                }
                std::uint64_t size = 0;
                // A failed size lookup leaves 0, which reports 100 percent.
                FileSizeOf(path, size);
                const TRecordIndex made = ScanRecords(path, kind, upTo, [&](std::uint64_t done) {
                    // E.g. 50 of 200 megabytes done: 25. The min keeps a file that grew from
                    // passing 100.
                    const int percent = size ? static_cast<int>(100 * std::min(done, size) / size) : 100;
                    Post(generation, [this, percent] { SetState(TState::Reading, percent); });
                    // Returning false ends the scan once a newer generation has begun.
                    return current();
                });
                if (!current()) return;
                scanned = std::make_shared<const TRecordIndex>(made);
                Post(generation, [this, scanned, searching = static_cast<bool>(match)] {
                    IndexRead(scanned, searching);
                });
            }
            if (!match) return;
            std::vector<std::pair<std::size_t, std::uint64_t>> found;
            const std::uint64_t size = scanned->End;
            SearchPages(
                path, *scanned, match, [&](std::size_t page, std::uint64_t mask) { found.emplace_back(page, mask); },
                [&](std::uint64_t done) {
                    const int percent = size ? static_cast<int>(100 * std::min(done, size) / size) : 100;
                    // Each progress report carries the pages found since the last one; the batch
                    // then starts anew.
                    Post(generation, [this, found = std::move(found), percent] {
                        Found(found);
                        SetState(TState::Searching, percent);
                    });
                    found.clear();
                    return current();
                });
            Post(generation, [this] { SetState(TState::Ready, 100); });
        } catch (...) {
            const QString text = ErrorText(std::current_exception());
            Post(generation, [this, text] {
                SetState(TState::Ready, 100);
                emit Failed(text);
            });
        }
    });
}

void TRecordListModel::TailRead(TRecordTail tail) {
    // An empty tail leaves TailEnd at 0, so IndexRead lists the file anew unless the index also
    // ends at 0.
    if (tail.Newest.empty()) return;
    TailEnd = tail.End;
    beginInsertRows(QModelIndex(), 0, static_cast<int>(tail.Newest.size()) - 1);
    Tail = std::move(tail.Newest);
    RowCount = Tail.size();
    endInsertRows();
}

void TRecordListModel::IndexRead(std::shared_ptr<const TRecordIndex> index, bool searching) {
    Index = std::move(index);
    if (searching) return;  // the rows come as the search finds them
    TRecordRows all = TRecordRows::All(*Index);
    // The scan read the file up to where the end shown first ends: the same
    // records, so the rows shown stay and the older ones come below them.
    // A file that changed in between (a NUL byte before that end, say) is
    // listed anew.
    if (TailEnd == Index->End && all.Count() >= Tail.size()) {
        Rows = std::move(all);
        // Only rows past the tail are inserted; the first Tail.size() rows still come from Tail in
        // Record. E.g. a tail of 500 and an index of 80,000 inserts rows 500 to 79,999.
        if (Rows.Count() > RowCount) {
            beginInsertRows(QModelIndex(), static_cast<int>(RowCount), static_cast<int>(Rows.Count()) - 1);
            RowCount = Rows.Count();
            endInsertRows();
        }
    } else {
        beginResetModel();
        Tail.clear();
        Rows = std::move(all);
        RowCount = Rows.Count();
        endResetModel();
    }
    SetState(TState::Ready, 100);
}

void TRecordListModel::Found(const std::vector<std::pair<std::size_t, std::uint64_t>>& pages) {
    std::uint64_t added = 0;
    // Each bit set in a page's mask is one matching record there, e.g. masks 1011 and 1 add four
    // rows.
    for (const auto& page : pages) added += static_cast<std::uint64_t>(std::popcount(page.second));
    if (added == 0) return;
    beginInsertRows(QModelIndex(), static_cast<int>(RowCount), static_cast<int>(RowCount + added) - 1);
    for (const auto& [page, mask] : pages) Rows.Add(page, mask);
    RowCount = Rows.Count();
    endInsertRows();
}

int TRecordListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // A list view counts rows in int: past that many, the oldest are not
    // shown (some two billion records: far beyond any file read here).
    return static_cast<int>(std::min<std::uint64_t>(RowCount, INT32_MAX));
}

const TRecord* TRecordListModel::Record(int row) const {
    if (row < 0 || static_cast<std::uint64_t>(row) >= RowCount) return nullptr;
    if (!Filtered && static_cast<std::size_t>(row) < Tail.size()) return &Tail[static_cast<std::size_t>(row)];
    if (!Index) return nullptr;
    const TRecordRows::TPlace place = Rows.At(static_cast<std::uint64_t>(row));
    const auto cached = Cache.find(place.Page);
    if (cached == Cache.end()) {
        // Until the page arrives the caller gets null, and data shows Pending.
        RequestPage(place.Page, row);
        return nullptr;
    }
    // Moves the page to the front of the use order, so eviction takes the one unused longest.
    Ages.splice(Ages.begin(), Ages, cached->second.Age);
    const std::vector<TRecord>& records = cached->second.Records;
    return place.Slot < records.size() ? &records[place.Slot] : nullptr;
}

QVariant TRecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole))
        return {};
    const TRecord* record = Record(index.row());
    if (!record) return Pending();
    // The display line is the short form; the tooltip and the screen reader get the whole record.
    return role == Qt::DisplayRole ? Look.Line(*record) : Look.Whole(*record);
}

void TRecordListModel::RequestPage(std::size_t page, int row) const {
    auto asked = Asked.find(page);
    // A page already asked for is not read twice; the span of rows to repaint widens instead, e.g.
    // rows 40 and 45 give 40 to 45.
    if (asked != Asked.end()) {
        asked->second.first = std::min(asked->second.first, row);
        asked->second.second = std::max(asked->second.second, row);
        return;
    }
    Asked.emplace(page, std::make_pair(row, row));
    auto* self = const_cast<TRecordListModel*>(this);  // the request changes no row
    const unsigned generation = Generation;
    Pages->Post([self, generation, page, path = Path, index = Index] {
        // A job whose generation ended before it began reads nothing.
        if (generation != self->Generation) return;
        try {
            std::vector<TRecord> records = ReadPage(path, *index, page);
            self->Post(generation, [self, page, records = std::move(records)]() mutable {
                self->PageRead(page, std::move(records));
            });
        } catch (...) {
            const QString text = ErrorText(std::current_exception());
            self->Post(generation, [self, text] { emit self->Failed(text); });
        }
    });
}

void TRecordListModel::PageRead(std::size_t page, std::vector<TRecord> records) {
    const auto asked = Asked.find(page);
    // A page no longer asked for, after Reload or RunAside cleared the asks, is dropped.
    if (asked == Asked.end()) return;
    const auto [first, last] = asked->second;
    Asked.erase(asked);
    Ages.push_front(page);
    Cache[page] = TCached{std::move(records), Ages.begin()};
    // Evicts from the back of Ages, the least recently used, down to kCachedPages.
    while (Cache.size() > kCachedPages) {
        Cache.erase(Ages.back());
        Ages.pop_back();
    }
    emit dataChanged(index(first), index(last));
}

// Runs work on the long worker with the list as it stands. The rows stay, a scan or search under
// way is stopped, and pages still being read are asked for again when next needed. done gets
// work's answer on the model's thread after Ready; an error gives Failed instead.
void TRecordListModel::RunAside(std::function<bool()> work, std::function<void(bool)> done) {
    const unsigned generation = ++Generation;  // stops a scan or search under way
    Long->Clear();
    Pages->Clear();
    Asked.clear();
    SetState(TState::Working, 0);
    Long->Post([this, generation, work = std::move(work), done = std::move(done)] {
        try {
            const bool answer = work();
            Post(generation, [this, done, answer] {
                SetState(TState::Ready, 100);
                done(answer);
            });
        } catch (...) {
            const QString text = ErrorText(std::current_exception());
            Post(generation, [this, text] {
                SetState(TState::Ready, 100);
                emit Failed(text);
            });
        }
    });
}

std::function<std::vector<TRecord>()> TRecordListModel::Reader(std::vector<std::uint64_t> rows) const {
    // A record shown is taken as it was shown, so that what is removed is
    // checked against what the person saw; a row never shown (one of a
    // long selection) is read from the file when the work runs.
    std::vector<TRecord> shown;
    std::vector<std::uint64_t> unseen;
    for (const std::uint64_t row : rows) {
        // Rows past the end are skipped; without an index, a row not shown is dropped.
        if (row >= RowCount) continue;
        const TRecord* record = nullptr;
        if (!Filtered && row < Tail.size()) {
            record = &Tail[static_cast<std::size_t>(row)];
        } else if (Index) {
            const TRecordRows::TPlace place = Rows.At(row);
            if (const auto cached = Cache.find(place.Page); cached != Cache.end() && place.Slot < cached->second.Records.size())
                record = &cached->second.Records[place.Slot];
        }
        if (record)
            shown.push_back(*record);
        else if (Index)
            unseen.push_back(row);
    }
    // The row map is copied only when a row must be read. Shown records come first, then the ones
    // read, so the order is not the rows' order.
    return [path = Path, index = Index, listed = unseen.empty() ? TRecordRows() : Rows, shown = std::move(shown),
            unseen = std::move(unseen)] {
        std::vector<TRecord> records = shown;
        if (!unseen.empty())
            for (TRecord& r : ReadRows(path, *index, listed, unseen)) records.push_back(std::move(r));
        return records;
    };
}
