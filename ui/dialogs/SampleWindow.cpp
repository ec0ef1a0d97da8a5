/*
 * Builds the options dialog's miniature main window from nested frames and box layouts: a toolbar
 * of icon buttons, then a sunken inner panel with the dialog area and its three sample paragraphs
 * above a read-only input line, then a status bar. Every widget is created with its parent and
 * every layout with its owner, so Qt deletes them all with the window. The public members keep the
 * frames and widgets so that the owner can colour and fill them. No button here has a connection.
 */
#include "ui/dialogs/SampleWindow.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolButton>

#include "ui/dialogs/Pictures.h"
#include "ui/dialogs/SampleParagraph.h"

namespace {

// Shared by every frame of the miniature: object name, shape and shadow from the caller, and
// always a line width of 1.
QFrame* MakePanel(QWidget* parent, const char* name, QFrame::Shape shape,
                  QFrame::Shadow shadow) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(shape);
    panel->setFrameShadow(shadow);
    panel->setLineWidth(1);
    return panel;
}

// The margin keeps children inside the frame's border, and rows touch with no spacing between
// them.
QVBoxLayout* Column(QWidget* owner, int margin) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}

// Each button is 40 by 40 with a 32-pixel picture and takes no focus, so clicking the miniature
// does not move the keyboard focus.
QToolButton* ToolButton(QWidget* parent, const char* picture, const char* hint) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(40, 40);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(QIcon(DialogPicture(picture, QSize(32, 32))));
    button->setIconSize(QSize(32, 32));
    button->setToolTip(QString::fromUtf8(hint));
    // A screen reader names the picture's buttons by what they stand for.
    button->setAccessibleName(QString::fromUtf8(hint));
    return button;
}

TSampleParagraph* Paragraph(TSettings& settings, QWidget* parent, const char* name) {
    auto* paragraph = new TSampleParagraph(settings, parent);
    paragraph->setObjectName(name);
    return paragraph;
}

}  // namespace

TSampleWindow::TSampleWindow(TSettings& settings, QWidget* parent) : QFrame(parent) {
    setObjectName("SamplePanel");
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    auto* column = Column(this, 2);  // border width 2

    // 41 is the 40-pixel buttons plus the 1-pixel bottom margin set below.
    SamplePanelToolBar = MakePanel(this, "SamplePanelToolBar", QFrame::NoFrame, QFrame::Plain);
    SamplePanelToolBar->setFixedHeight(41);
    auto* tools = new QHBoxLayout(SamplePanelToolBar);
    tools->setContentsMargins(0, 0, 0, 1);
    tools->setSpacing(0);
    tools->addWidget(ToolButton(SamplePanelToolBar, "settings", "Настройки"));
    tools->addWidget(ToolButton(SamplePanelToolBar, "teaching", "Обучение включить/выключить"));
    tools->addWidget(ToolButton(SamplePanelToolBar, "newdialog", "Новый диалог"));
    tools->addWidget(ToolButton(SamplePanelToolBar, "log", "Просмотреть лог"));
    // The stretch pushes the last button to the right end of the row.
    tools->addStretch(1);
    tools->addWidget(ToolButton(SamplePanelToolBar, "exit", "Выход"));
    column->addWidget(SamplePanelToolBar);

    SamplePanelInner = MakePanel(this, "SamplePanelInner", QFrame::Panel, QFrame::Sunken);
    auto* inner = Column(SamplePanelInner, 0);
    // Stretch 1 gives the inner panel all the height the toolbar and status bar leave.
    column->addWidget(SamplePanelInner, 1);

    SamplePanelDialog = MakePanel(SamplePanelInner, "SamplePanelDialog", QFrame::NoFrame,
                                  QFrame::Plain);
    auto* dialogColumn = Column(SamplePanelDialog, 1);  // border width 1
    inner->addWidget(SamplePanelDialog, 1);

    SamplePanelDialogInner = MakePanel(SamplePanelDialog, "SamplePanelDialogInner",
                                       QFrame::Box, QFrame::Plain);
    auto* paragraphs = Column(SamplePanelDialogInner, 0);
    dialogColumn->addWidget(SamplePanelDialogInner);
    // The paragraphs start as kind 2 with no text. The owner gives them their kinds and texts, and
    // each then sizes itself to its text.
    FrameParagraphSystemMessage = Paragraph(settings, SamplePanelDialogInner, "FrameParagraphSystemMessage");
    FrameParagraphReplySystem = Paragraph(settings, SamplePanelDialogInner, "FrameParagraphReplySystem");
    FrameParagraphReplyUser = Paragraph(settings, SamplePanelDialogInner, "FrameParagraphReplyUser");
    paragraphs->addWidget(FrameParagraphSystemMessage);
    paragraphs->addWidget(FrameParagraphReplySystem);
    paragraphs->addWidget(FrameParagraphReplyUser);
    // The trailing stretch keeps the three paragraphs together at the top, however tall the dialog
    // area grows.
    paragraphs->addStretch(1);

    SamplePanelEdit = MakePanel(SamplePanelInner, "SamplePanelEdit", QFrame::NoFrame,
                                QFrame::Plain);
    auto* editColumn = Column(SamplePanelEdit, 1);  // border width 1
    SampleEdit = new QLineEdit(SamplePanelEdit);
    SampleEdit->setObjectName("SampleEdit");
    SampleEdit->setReadOnly(true);
    SampleEdit->setFocusPolicy(Qt::NoFocus);
    editColumn->addWidget(SampleEdit);
    // Without a stretch, the input line keeps its natural height below the dialog area.
    inner->addWidget(SamplePanelEdit);

    PanelStatusBar = MakePanel(this, "PanelStatusBar", QFrame::NoFrame, QFrame::Plain);
    auto* statusColumn = Column(PanelStatusBar, 0);
    SampleStatusBar = new QStatusBar(PanelStatusBar);
    SampleStatusBar->setObjectName("SampleStatusBar");
    // No size grip, since this bar sits inside a dialog and not at a window's corner.
    SampleStatusBar->setSizeGripEnabled(false);
    SampleStatusBar->setFixedHeight(16);
    statusColumn->addWidget(SampleStatusBar);
    column->addWidget(PanelStatusBar);
}
