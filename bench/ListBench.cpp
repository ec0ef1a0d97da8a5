// How the windows' long lists behave on large files: "Чему я научился" over
// a user memory and the page "Без ответа" of the log viewer over a list of
// unanswered phrases. For each: when the first rows show, when every row is
// there, and the longest gap between two ticks of a 1 ms timer (how long the
// window could not paint) while the list loads, is scrolled to its oldest
// row and back, searched (the memory), and while one record in the middle
// is taken out of the file.
//
//   cmake --build build --target velmora_list_bench
//   QT_QPA_PLATFORM=offscreen build/bench/velmora_list_bench USER.MEM UNANSWERED.TXT [NEEDLE]
//
// The files are changed (one block and one phrase go): run it on copies.
// Peak memory: run it under /usr/bin/time -f "%M KB".
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "platform/CodePages.h"
#include "settings/USettings.h"
#include "ui/core/Lessons.h"
#include "ui/dialogs/FormLogImpl.h"
#include "ui/dialogs/LongListView.h"
#include "ui/dialogs/RecordListModel.h"
#include "ui/dialogs/TeachingTools.h"

namespace {
QElapsedTimer Clock;
qint64 Last = 0, Longest = 0;

void StartGaps() {
    QCoreApplication::processEvents();
    Last = Clock.elapsed();
    Longest = 0;
}

// Handles events until done says yes; the milliseconds it took. Gives up
// after a minute, saying so, with what describe tells of the state.
qint64 Until(const std::function<bool()>& done, const std::function<std::string()>& describe = {}) {
    const qint64 start = Clock.elapsed();
    while (!done()) {
        QTest::qWait(1);
        if (Clock.elapsed() - start > 60000) {
            std::fprintf(stderr, "gave up waiting: %s\n", describe ? describe().c_str() : "");
            std::exit(1);
        }
    }
    return Clock.elapsed() - start;
}

bool Ready(const TRecordListModel* m) { return m->State() == TRecordListModel::TState::Ready; }

// The top row on screen has its text.
bool Shown(const TLongListView* view) {
    const TRecordListModel* m = view->Model();
    return m->rowCount() > 0 && m->data(m->index(view->TopRow())).toString() != TRecordListModel::Pending();
}

void Row(const char* what, qint64 ms) { std::printf("  %-44s %7lld ms   longest gap %4lld ms\n", what, static_cast<long long>(ms), static_cast<long long>(Longest)); }

// The current row is row, on screen, with its text.
bool CurrentShown(const TLongListView* view, int row) {
    const int current = view->CurrentRow();
    return current == row && current >= view->TopRow() &&
           current < view->TopRow() + view->viewport()->height() / view->RowHeight() &&
           view->Model()->data(view->Model()->index(current)).toString() != TRecordListModel::Pending();
}

void Scroll(TLongListView* view, const char* name) {
    StartGaps();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    const int last = view->Model()->rowCount() - 1;
    const auto state = [&] {
        const TRecordListModel* m = view->Model();
        return "current " + std::to_string(view->CurrentRow()) + ", top " + std::to_string(view->TopRow()) +
               ", rows " + std::to_string(m->rowCount()) + ", seen " +
               std::to_string(view->viewport()->height() / view->RowHeight()) + ", text \"" +
               m->data(m->index(view->CurrentRow())).toString().toStdString() + "\"";
    };
    Row((std::string(name) + ": Ctrl+End, oldest row shown").c_str(),
        Until([&] { return CurrentShown(view, last); }, state));
    StartGaps();
    for (int k = 0; k < 20; ++k) {
        QTest::keyClick(view, Qt::Key_PageUp);
        QCoreApplication::processEvents();
    }
    Row((std::string(name) + ": 20 x PageUp, each page shown").c_str(),
        Until([&] { return CurrentShown(view, view->CurrentRow()); }));
    StartGaps();
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    Row((std::string(name) + ": Ctrl+Home, newest row shown").c_str(), Until([&] { return CurrentShown(view, 0); }));
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: velmora_list_bench USER.MEM UNANSWERED.TXT [NEEDLE]\n");
        return 2;
    }
    const std::string memory = argv[1], unanswered = argv[2];
    const QString needle = QString::fromUtf8(argc > 3 ? argv[3] : "zzz");
    Clock.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [] {
        const qint64 now = Clock.elapsed();
        Longest = std::max(Longest, now - Last);
        Last = now;
    });
    tick.start(1);

    std::printf("%s\n", memory.c_str());
    TLessons lessons(memory);
    TFormLearned learned(lessons);
    learned.Confirm = [](int) { return true; };
    learned.SetErrorReporter([](const std::string& e) { std::fprintf(stderr, "error: %s\n", Cp1251ToUtf8(e).c_str()); });
    learned.resize(560, 440);
    StartGaps();
    learned.show();
    const qint64 first = Until([&] { return Shown(learned.ListBlocks); });
    Row("open: newest rows shown", first);
    const qint64 all = Until([&] { return Ready(learned.Blocks); });
    Row(("open: every row (" + std::to_string(learned.Blocks->rowCount()) + ")").c_str(), first + all);
    Scroll(learned.ListBlocks, "blocks");
    StartGaps();
    learned.EditSearch->setText(needle);
    const qint64 found = Until([&] { return Ready(learned.Blocks); });
    Row(("search \"" + needle.toStdString() + "\": " + std::to_string(learned.Blocks->rowCount()) + " found").c_str(), found);
    learned.EditSearch->clear();
    Until([&] { return Ready(learned.Blocks) && Shown(learned.ListBlocks); });
    const int middle = learned.Blocks->rowCount() / 2;
    learned.ListBlocks->SetCurrentRow(middle);
    Until([&] { return learned.Blocks->Record(middle) != nullptr; });
    StartGaps();
    learned.ButtonForgetClick();
    const qint64 forgot = Until([&] { return Ready(learned.Blocks) && learned.Blocks->rowCount() > 0 && learned.Blocks->Total() > 0; });
    Row("forget the middle block, listed again", forgot);
    learned.hide();

    std::printf("%s\n", unanswered.c_str());
    QTemporaryDir folder;
    TSettings settings(folder.path().toStdString() + "/velmora.ini");
    TFormLog log(settings);
    log.SetLogFile(folder.path().toStdString() + "/Chat.log");
    std::ofstream(folder.path().toStdString() + "/Chat.log");  // an empty log
    log.SetErrorReporter([](const std::string& e) { std::fprintf(stderr, "error: %s\n", e.c_str()); });
    log.PageUnanswered->SetFile(unanswered);
    log.Tabs->setCurrentWidget(log.PageUnanswered);
    log.resize(536, 347);
    StartGaps();
    log.show();
    TLongListView* phrases = log.PageUnanswered->ListPhrases;
    const qint64 firstPhrases = Until([&] { return Shown(phrases); });
    Row("open: newest rows shown", firstPhrases);
    const qint64 allPhrases = Until([&] { return Ready(log.PageUnanswered->Phrases); });
    Row(("open: every row (" + std::to_string(log.PageUnanswered->Phrases->rowCount()) + ")").c_str(),
        firstPhrases + allPhrases);
    Scroll(phrases, "phrases");
    const int half = log.PageUnanswered->Phrases->rowCount() / 2;
    phrases->SetCurrentRow(half);
    Until([&] { return log.PageUnanswered->Phrases->Record(half) != nullptr; });
    StartGaps();
    log.PageUnanswered->ButtonRemoveClick();
    const qint64 removed = Until([&] {
        return Ready(log.PageUnanswered->Phrases) && log.PageUnanswered->Phrases->rowCount() > 0;
    });
    Row("remove the middle phrase, listed again", removed);
    return 0;
}
