// The dialogs' own captions in the desktop's normal type size.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <algorithm>
#include <vector>

#include "DialogsFixture.h"
#include "ui/dialogs/FormAboutImpl.h"
#include "ui/dialogs/FormLogImpl.h"
#include "ui/dialogs/FormOptionsImpl.h"
#include "ui/dialogs/SampleWindow.h"

namespace {

using TypeSizeTest = DialogsFixture;

// Regression: the options dialog, the log viewer's pages and the About box's
// paths were set in type of 7 and 8 points (capitals about 7 pixels high)
// beside 10-point text elsewhere.
TEST_F(TypeSizeTest, DialogCaptionsWereSmallerThanTheDesktopsType) {
    WriteIni(TwoStylesIni);
    const qreal normal = QApplication::font().pointSizeF();
    TFormOptions options(Store());
    TFormLog log(Store());
    TFormAbout about;
    about.SetLocations(QString::fromUtf8("Режим: переносной\nНастройки: /tmp/velmora.ini\n"));
    // What shows a style's own font (the samples, the memo, the log's text)
    // follows the style, not this rule.
    const std::vector<QWidget*> styled = {options.SamplePanel, options.MemoSample, log.RichEditLog, log.PanelLogInner,
                                          about.Memo2};
    for (QWidget* dialog : {static_cast<QWidget*>(&options), static_cast<QWidget*>(&log), static_cast<QWidget*>(&about)}) {
        int checked = 0;
        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            const bool follows = std::any_of(styled.begin(), styled.end(),
                                             [w](QWidget* s) { return s == w || s->isAncestorOf(w); });
            if (follows || w->font().pointSizeF() <= 0) continue;
            ++checked;
            EXPECT_GE(w->font().pointSizeF(), normal)
                << dialog->objectName().toStdString() << "/" << w->objectName().toStdString();
        }
        EXPECT_GT(checked, 0) << dialog->objectName().toStdString();
    }
    EXPECT_GE(about.Locations->font().pointSizeF(), normal);
}

}  // namespace
