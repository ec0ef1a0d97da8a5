// How long the main window keeps its event loop waiting during turns: the
// longest gap between two ticks of a 1 ms timer while phrases are said to
// the real engine over a memory, with teaching on and simple output.
//
//   cmake --build build --target velmora_window_bench
//   QT_QPA_PLATFORM=offscreen build/bench/velmora_window_bench [--blocking] [MEMORY [PHRASES]]
//
// --blocking: the window as it was, the engine on the window's thread and no
// message handled during a pause, for comparison.
//
// MEMORY: a CP866 memory file (default: the shipped Chat.mem of the build),
// PHRASES: UTF-8, one a line, '#' lines skipped (default:
// data/typical-phrases.txt). The run is on the real clock in a temporary
// folder; the thinking time is 0, so a turn is only its own work.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/CodePages.h"
#include "settings/USettings.h"
#include "ui/FormMainImpl.h"

namespace {
class TBlockingForm : public TFormMain {
public:
    using TFormMain::TFormMain;
    bool Responsive() override { return false; }
    void RunAside(const std::function<void()>& work) override { work(); }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool blocking = !args.empty() && args[0] == "--blocking";
    if (blocking) args.erase(args.begin());
    const std::string memory = args.size() > 0 ? args[0] : VELMORA_SHIPPED_CHAT_MEM;
    const std::string phrasesFile = args.size() > 1 ? args[1] : VELMORA_TYPICAL_PHRASES;
    std::vector<std::string> phrases;
    std::ifstream in(phrasesFile);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') phrases.push_back(line);
    if (phrases.empty()) {
        std::fprintf(stderr, "no phrases in %s\n", phrasesFile.c_str());
        return 2;
    }

    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    TSettings settings(folder + "/velmora.ini");
    settings.SetReplyOutputMethod(2);
    settings.SetTeachingOnStart(0);
    TTurnOptions options;
    options.ThinkingMs = 0;
    options.Seed = 1;
    options.Files.SystemMemory = memory;
    options.Files.UserMemory = folder + "/User.mem";
    options.Files.Log = folder + "/Chat.log";
    std::vector<std::string> errors;
    const auto report = [&errors](const std::string& e) { errors.push_back(e); };
    std::unique_ptr<TFormMain> window = blocking ? std::make_unique<TBlockingForm>(settings, options, report)
                                                 : std::make_unique<TFormMain>(settings, options, report);
    TFormMain& form = *window;
    form.show();
    form.FormActivate();

    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.elapsed(), longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start(1);
    std::vector<qint64> gaps;
    for (const std::string& phrase : phrases) {
        QApplication::processEvents();
        last = clock.elapsed();
        longest = 0;
        form.Edit->setText(QString::fromStdString(phrase));
        form.SpeedButtonSayClick();
        QApplication::processEvents();
        longest = std::max(longest, clock.elapsed() - last);
        gaps.push_back(longest);
    }
    std::sort(gaps.begin(), gaps.end());
    std::printf("%s window, turns %zu, memory %s\n", blocking ? "blocking" : "live", gaps.size(), memory.c_str());
    std::printf("longest gap in the event loop per turn: median %lld ms, 90%% %lld ms, worst %lld ms\n",
                static_cast<long long>(gaps[gaps.size() / 2]), static_cast<long long>(gaps[gaps.size() * 9 / 10]),
                static_cast<long long>(gaps.back()));
    for (const std::string& e : errors) std::printf("error: %s\n", Cp1251ToUtf8(e).c_str());
    return errors.empty() ? 0 : 1;
}
