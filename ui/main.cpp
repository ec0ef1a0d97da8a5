// Program entry of the window program: RunProgram with the main window, its
// dialogs and the display probe; the rest of the entry is shared with
// velmora-console.
#include <QString>
#include <utility>

#include "ui/Application.h"
#include "ui/DisplayProbe.h"
#include "ui/FormMainImpl.h"
#include "ui/core/ProgramEntry.h"

#ifdef VELMORA_HAVE_DIALOGS
#include "ui/dialogs/FormAboutImpl.h"
#include "ui/dialogs/FormLogImpl.h"
#include "ui/dialogs/FormManualImpl.h"
#include "ui/dialogs/FormOptionsImpl.h"
#include "ui/dialogs/TeachingTools.h"
#endif

namespace {
// Builds the application, the main window and, when dialogs are compiled in, each dialog with the
// main window as parent, then runs the event loop. The lambdas hold references to these locals,
// which stay alive until app.exec returns.
int RunWindow(int argc, char** argv, const TCommandLine& cl, const TFileLocations& locations, TTurnFiles files,
              TSettings& settings) {
    TApplication app(argc, argv);
    TTurnOptions options;
    options.Seed = cl.Seed;
    options.Files = std::move(files);
    TFormMain form(settings, options);
#ifdef VELMORA_HAVE_DIALOGS
    TFormAbout about(&form);
    about.SetLocations(QString::fromStdString(LocationsTextRu(locations)));
    TFormOptions formOptions(settings, &form);
    TFormLog log(settings, &form);
    TFormManual manual(&form);
    manual.SetLocations(QString::fromStdString(LocationsTextRu(locations)));
    form.ShowOptions = [&formOptions] { return formOptions.ShowModal(); };
    form.ShowLog = [&log] { return log.ShowModal(); };
    form.ShowAbout = [&about] { return about.ShowModal(); };
    form.ShowManual = [&manual] { return manual.ShowModal(); };
    // The teaching and learned-blocks windows share the one TLessons owned by the main window's
    // cycle, so a block taught in one shows in the other after a reload.
    TFormTeach teach(form.Cycle().Lessons(), &form);
    TFormWhy why(&form);
    TFormLearned learned(form.Cycle().Lessons(), &form);
    form.ShowTeach = [&teach](const std::string& phraseWin) {
        teach.Prefill(phraseWin);
        return teach.exec();
    };
    form.ShowWhy = [&why](const std::string& whyWin) {
        why.SetText(whyWin);
        return why.exec();
    };
    form.ShowLearned = [&learned] { return learned.exec(); };
    log.SetLogFile(locations.Log);
    // The "Без ответа" page reads the same file that the cycle's unanswered list writes.
    log.PageUnanswered->SetFile(form.Cycle().UnansweredList().FileName());
    // Returns true only when "Научить" accepted the dialog. The main window is then told of the
    // new lesson, and the page drops the phrase; Cancel leaves the phrase listed.
    log.PageUnanswered->OnTeach = [&teach, &form](const std::string& phraseWin) {
        teach.Prefill(phraseWin);
        if (teach.exec() != QDialog::Accepted) return false;
        form.NoteNewestLesson();
        return true;
    };
#else
    (void)locations;
#endif
    form.show();
    const int code = app.exec();
    form.FormDestroy();  // the closing dialog break, while the application still exists
    return code;
}
}  // namespace

// RunProgram does the shared start-up and calls RunWindow back with the parsed command line,
// locations, files and settings.
int main(int argc, char** argv) { return RunProgram(argc, argv, RunWindow, SystemDisplayProbe()); }
