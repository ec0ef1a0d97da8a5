#pragma once
// The live miniature of the main window in the options dialog: a toolbar with
// five inert buttons, the dialog area with three sample paragraphs, the input
// line and a status bar. It only holds the widgets; the options dialog
// colours them from the settings.
#include <QFrame>

class QLineEdit;
class QStatusBar;
class TSampleParagraph;
class TSettings;

class TSampleWindow : public QFrame {
    Q_OBJECT
public:
    // Builds the miniature (object name "SamplePanel"). Reads no settings;
    // its paragraphs read settings at every layout.
    explicit TSampleWindow(TSettings& settings, QWidget* parent = nullptr);

    QFrame* SamplePanelToolBar = nullptr;
    QFrame* SamplePanelInner = nullptr;
    QFrame* SamplePanelDialog = nullptr;
    QFrame* SamplePanelDialogInner = nullptr;
    QFrame* SamplePanelEdit = nullptr;
    QLineEdit* SampleEdit = nullptr;
    QFrame* PanelStatusBar = nullptr;
    QStatusBar* SampleStatusBar = nullptr;
    TSampleParagraph* FrameParagraphSystemMessage = nullptr;
    TSampleParagraph* FrameParagraphReplySystem = nullptr;
    TSampleParagraph* FrameParagraphReplyUser = nullptr;
};
