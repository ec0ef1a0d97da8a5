/*
 * Builds the teaching dialogs: a form that stores a new answer, a window showing where the last
 * answer came from, a searchable list of learned memory blocks that can be forgotten, and a page
 * of phrases left without a good answer. Both lists are TRecordListModel views over files, so the
 * window's thread only lists and shows. Changes to a file run through the model's RunAside, and
 * their done callback lists the file anew. Exceptions in handlers go through RunGuarded to a
 * Report callback that shows a message box, and the models' Failed signal reaches the same Report.
 */
#include "ui/dialogs/TeachingTools.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <memory>
#include <stdexcept>

#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "ui/core/Texts.h"
#include "ui/dialogs/LongListView.h"
#include "ui/dialogs/RecordListModel.h"

// Converts Windows-1251 text to QString through UTF-8, and TextWin below converts back.
QString WinText(const std::string& win) { return QString::fromStdString(Cp1251ToUtf8(win)); }
std::string TextWin(const QString& text) { return Utf8ToCp1251(text.toStdString()); }

namespace {

QString T(const char* utf8) { return QString::fromUtf8(utf8); }

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* description) {
    auto* b = new QPushButton(T(caption), parent);
    b->setObjectName(name);
    // The accessible name drops '&', the mnemonic marker, so a screen reader reads the plain
    // caption.
    b->setAccessibleName(T(caption).remove('&'));
    b->setAccessibleDescription(T(description));
    return b;
}

QLineEdit* Edit(QWidget* parent, const char* name, const char* label) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAccessibleName(T(label));
    return e;
}

// The reporter holds owner as a raw pointer, so it must not outlive the widget that made it.
TErrorReporter BoxReporter(QWidget* owner) {
    return [owner](const std::string& message) { ShowErrorBox(owner, message); };
}

// Lines of a memory block as one list item: the answer last, marked.
QString BlockText(const TMemoryBlock& b) {
    QString text;
    for (std::size_t k = 0; k < b.Lines.size(); ++k) {
        if (k) text += '\n';
        // Each line passes through DosToWin first. Example: lines a, b give three spaces then a, a
        // newline, then the arrow and b, so the arrow marks the answer.
        text += (k + 1 == b.Lines.size() ? T("→ ") : T("   ")) + WinText(DosToWin(b.Lines[k]));
    }
    return text;
}

}  // namespace

TFormTeach::TFormTeach(TLessons& lessons, QWidget* parent) : QDialog(parent), Lessons(lessons) {
    setObjectName("FormTeach");
    setWindowTitle(T("Научить ответу"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Report = BoxReporter(this);
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    EditBefore = Edit(this, "EditBefore", "Строка перед ней (не обязательно)");
    EditPhrase = Edit(this, "EditPhrase", "Когда мне говорят");
    EditAnswer = Edit(this, "EditAnswer", "я отвечаю");
    EditBefore->setPlaceholderText(T("не обязательно"));
    form->addRow(T("Строка перед ней:"), EditBefore);
    form->addRow(T("Когда мне говорят:"), EditPhrase);
    form->addRow(T("я отвечаю:"), EditAnswer);
    column->addLayout(form);
    LabelHint = new QLabel(this);
    LabelHint->setObjectName("LabelHint");
    LabelHint->setWordWrap(true);
    column->addWidget(LabelHint);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonTeach = Button(this, "ButtonTeach", "Научить", "Запомнить этот ответ в моей памяти");
    ButtonCancel = Button(this, "ButtonCancel", "Отменить", "Закрыть, ничего не запоминая");
    ButtonTeach->setDefault(true);
    buttons->addWidget(ButtonTeach);
    buttons->addWidget(ButtonCancel);
    column->addLayout(buttons);
    connect(ButtonTeach, &QPushButton::clicked, this, &TFormTeach::ButtonTeachClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Width 460 with the height from the size hint, so the form rows and buttons just fit.
    resize(460, sizeHint().height());
}

void TFormTeach::Prefill(const std::string& phraseWin) {
    EditBefore->clear();
    EditAnswer->clear();
    LabelHint->clear();
    // With no phrase given, focus goes to the phrase field, otherwise straight to the answer. The
    // other fields and the hint are cleared so that an earlier use leaves nothing behind.
    EditPhrase->setText(WinText(phraseWin));
    (phraseWin.empty() ? EditPhrase : EditAnswer)->setFocus();
}

void TFormTeach::ButtonTeachClick() {
    // An invalid_argument from TeachAnswer is taken as a missing phrase or answer. The hint is
    // shown, focus goes to the phrase field if it is blank and otherwise to the answer, and the
    // dialog stays open. Any other exception reaches Report through RunGuarded, and only success
    // accepts.
    RunGuarded(Report, [&] {
        try {
            Lessons.TeachAnswer(TextWin(EditBefore->text()), TextWin(EditPhrase->text()),
                                TextWin(EditAnswer->text()));
        } catch (const std::invalid_argument&) {
            LabelHint->setText(T("Напишите и фразу, и ответ на нее."));
            (EditPhrase->text().trimmed().isEmpty() ? EditPhrase : EditAnswer)->setFocus();
            return;
        }
        accept();
    });
}

TFormWhy::TFormWhy(QWidget* parent) : QDialog(parent) {
    setObjectName("FormWhy");
    setWindowTitle(T("Почему так?"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* column = new QVBoxLayout(this);
    MemoWhy = new QPlainTextEdit(this);
    MemoWhy->setObjectName("MemoWhy");
    MemoWhy->setReadOnly(true);
    MemoWhy->setAccessibleName(T("Откуда взят последний ответ"));
    column->addWidget(MemoWhy, 1);
    ButtonOk = Button(this, "ButtonOk", "Готово", "Закрыть окно");
    ButtonOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    column->addLayout(buttons);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 320);
}

// Plain text, so any markup in the explanation shows as typed.
void TFormWhy::SetText(const std::string& win) { MemoWhy->setPlainText(WinText(win)); }

namespace {
// A block on one line of the list: the lines before the answer, then the
// answer after an arrow.
QString BlockLine(const TRecord& r) {
    const std::vector<std::string>& lines = r.Block.Lines;
    QString text;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Example: lines a, b, c give "a  /  b  →  c", while a single line shows without a
        // separator.
        if (k) text += k + 1 == lines.size() ? T("  →  ") : T("  /  ");
        text += WinText(DosToWin(lines[k]));
    }
    return text;
}

QString PhraseLine(const TRecord& r) {
    const TUnanswered::TEntry e = TUnanswered::EntryOf(r);
    // When and Phrase are joined as they stand, with no code-page conversion.
    return QString::fromStdString(e.When + "  " + e.Phrase);
}

TLongListView* LongList(QWidget* parent, const char* name, const char* label, TRecordListModel* model) {
    auto* view = new TLongListView(model, parent);
    view->setObjectName(name);
    view->setAccessibleName(T(label));
    return view;
}

// "12 345" with a thin space between thousands, as Russian text writes it.
QString Count(std::uint64_t n) {
    QString digits = QString::number(n);
    // Spaces go in from the right every three digits. "1234567" gets one at position 4, giving
    // "1234 567", then one at position 1, giving "1 234 567". Three digits or fewer get none.
    for (int at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QChar(0x202F));
    return digits;
}
}  // namespace

TFormLearned::TFormLearned(TLessons& lessons, QWidget* parent) : QDialog(parent), Lessons(lessons) {
    setObjectName("FormLearned");
    setWindowTitle(T("Чему я научился"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Report = BoxReporter(this);
    auto* column = new QVBoxLayout(this);
    EditSearch = Edit(this, "EditSearch", "Поиск");
    EditSearch->setPlaceholderText(T("Поиск..."));
    EditSearch->setClearButtonEnabled(true);
    column->addWidget(EditSearch);
    // The model shows each block on one line with BlockLine and in full with BlockText, and it
    // reads the lessons file itself.
    Blocks = new TRecordListModel(TRecordKind::MemoryBlock, {BlockLine, [](const TRecord& r) { return BlockText(r.Block); }}, this);
    Blocks->SetFile(Lessons.FileName());
    ListBlocks = LongList(this, "ListBlocks", "Выученные блоки, новые сверху", Blocks);
    ListBlocks->SetSelectionMode(TLongListView::TSelection::Ranges);
    column->addWidget(ListBlocks, 1);
    LabelBlock = new QLabel(this);
    LabelBlock->setObjectName("LabelBlock");
    LabelBlock->setWordWrap(true);
    LabelBlock->setTextFormat(Qt::PlainText);
    LabelBlock->setAccessibleName(T("Выбранный блок"));
    column->addWidget(LabelBlock);
    LabelState = new QLabel(this);
    LabelState->setObjectName("LabelState");
    column->addWidget(LabelState);
    auto* buttons = new QHBoxLayout;
    ButtonForget = Button(this, "ButtonForget", "Забыть", "Удалить выбранные блоки из моей памяти");
    ButtonClose = Button(this, "ButtonClose", "Закрыть", "Закрыть окно");
    buttons->addWidget(ButtonForget);
    buttons->addStretch(1);
    buttons->addWidget(ButtonClose);
    column->addLayout(buttons);
    // Typing searches again with rescan false, so the last scan of the file is reused and only the
    // matching runs again.
    connect(EditSearch, &QLineEdit::textChanged, this, [this] { Reload(false); });
    connect(ButtonForget, &QPushButton::clicked, this, &TFormLearned::ButtonForgetClick);
    ButtonForget->setEnabled(false);
    // Forget is enabled only while rows are selected and no forgetting is under way.
    connect(ListBlocks, &TLongListView::SelectionChanged, this, [this] {
        ButtonForget->setEnabled(ListBlocks->HasSelection() && Blocks->State() != TRecordListModel::TState::Working);
    });
    connect(ListBlocks, &TLongListView::CurrentChanged, this, &TFormLearned::ShowCurrent);
    // The label follows the current row, and it also follows dataChanged and modelReset, because a
    // row's record can arrive after the row became current.
    connect(Blocks, &QAbstractItemModel::dataChanged, this, &TFormLearned::ShowCurrent);
    connect(Blocks, &QAbstractItemModel::modelReset, this, &TFormLearned::ShowCurrent);
    connect(Blocks, &TRecordListModel::StateChanged, this, &TFormLearned::ShowState);
    connect(Blocks, &QAbstractItemModel::rowsInserted, this, [this] {
        ShowState();
        // When rows first arrive and nothing is current, the newest block, row 0, becomes current.
        if (ListBlocks->CurrentRow() < 0 && Blocks->rowCount() > 0) ListBlocks->SetCurrentRow(0, false);
    });
    connect(Blocks, &TRecordListModel::Failed, this, [this](const QString& text) { Report(text.toStdString()); });
    // No is the default button, so Enter alone does not forget anything.
    Confirm = [this](int count) {
        return QMessageBox::question(this, T("Забыть"),
                                     T("Забыть выбранные блоки (%1)? Вернуть их будет нельзя.").arg(count),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(560, 440);
}

void TFormLearned::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing lists the file anew.
    Reload();
}

void TFormLearned::Reload(bool rescan) {
    // The note of an earlier forgetting is cleared, and an empty search lists every block through
    // an empty match function.
    Note.clear();
    const std::string needle = TextWin(EditSearch->text());
    Blocks->Reload(needle.empty() ? std::function<bool(const TRecord&)>() : TLessons::Matcher(needle), rescan);
    ShowState();
}

void TFormLearned::ShowState() {
    using S = TRecordListModel::TState;
    // Row counts get thin-space thousands separators, and each model state maps to one text below.
    const QString rows = Count(static_cast<std::uint64_t>(Blocks->rowCount()));
    QString state;
    switch (Blocks->State()) {
    case S::Reading:
        state = T("Читаю память... %1 %").arg(Blocks->Percent());
        break;
    case S::Searching:
        state = T("Ищу... %1 %, найдено блоков: %2").arg(Blocks->Percent()).arg(rows);
        break;
    case S::Working:
        state = T("Забываю...");
        break;
    case S::Ready:
        // Ready with a search shows the found count against Total, the records of the last scan.
        // Without a search it shows the block count or the empty-memory text.
        if (!EditSearch->text().isEmpty())
            state = Blocks->rowCount() ? T("Найдено блоков: %1 из %2").arg(rows, Count(Blocks->Total()))
                                       : T("Ничего не найдено.");
        else
            state = Blocks->rowCount() ? T("Блоков: %1, новые сверху").arg(rows) : T("Я пока ничему не научился.");
        break;
    }
    LabelState->setText(Note.isEmpty() ? state : Note + ' ' + state);
    if (Blocks->State() == S::Working) ButtonForget->setEnabled(false);
}

void TFormLearned::ShowCurrent() {
    const TRecord* record = Blocks->Record(ListBlocks->CurrentRow());
    // Record gives nullptr before the row's page is read, so the label stays empty until
    // dataChanged brings the record.
    LabelBlock->setText(record ? BlockText(record->Block) : QString());
}

void TFormLearned::ButtonForgetClick() {
    std::vector<std::uint64_t> rows;
    // Collection stops one row past kMostForgotten. That is enough to tell the selection is too
    // large without walking a selection of millions of rows.
    for (const auto& [first, last] : ListBlocks->Selection())
        for (int row = first; row <= last && rows.size() <= kMostForgotten; ++row) rows.push_back(static_cast<std::uint64_t>(row));
    if (rows.empty()) return;
    if (rows.size() > kMostForgotten) {
        Report(Utf8ToCp1251("Можно забыть не больше ") + std::to_string(kMostForgotten) +
               Utf8ToCp1251(" блоков за раз: выберите меньше."));
        return;
    }
    // Without a Confirm callback, blocks are forgotten without asking.
    if (Confirm && !Confirm(static_cast<int>(rows.size()))) return;
    RunGuarded(Report, [&] {
        auto forgotten = std::make_shared<TLessons::TForgotten>();
        // The reader is made here, on the window's thread, from the rows as shown. The work runs
        // on the model's thread, reads those records and hands them to ForgetInFile. Its result
        // goes back through the shared forgotten that both lambdas hold, and done is true only for
        // Forgotten.
        Blocks->RunAside(
            [read = Blocks->Reader(rows), file = Lessons.FileName(), journal = Lessons.Journal(), forgotten] {
                const std::vector<TRecord> blocks = read();
                *forgotten = blocks.empty() ? TLessons::TForgotten{}
                                            : TLessons::ForgetInFile(file, journal, blocks);
                return forgotten->Result == TLessons::TForget::Forgotten;
            },
            [this, forgotten](bool done) {
                // LessonsGone runs on the window's thread whatever the result. Reload then clears
                // Note, so the note for a forget that did not happen is set after it and shown by
                // a second ShowState.
                Lessons.LessonsGone(*forgotten);
                Reload();
                if (!done) {
                    Note = T("Файл изменился, пока был открыт список: список обновлен, ничего не забыто.");
                    ShowState();
                }
            });
    });
}

TUnansweredPage::TUnansweredPage(QWidget* parent) : QWidget(parent) {
    setObjectName("PageUnanswered");
    Report = BoxReporter(this);
    auto* column = new QVBoxLayout(this);
    // Each phrase uses PhraseLine for both its row and its tooltip.
    Phrases = new TRecordListModel(TRecordKind::Line, {PhraseLine, PhraseLine}, this);
    // SetFile later points both File and the model at another file.
    Phrases->SetFile(File.FileName());
    ListPhrases = LongList(this, "ListPhrases", "Фразы без хорошего ответа, новые сверху", Phrases);
    column->addWidget(ListPhrases, 1);
    LabelState = new QLabel(this);
    LabelState->setObjectName("LabelState");
    column->addWidget(LabelState);
    auto* buttons = new QHBoxLayout;
    ButtonTeach = Button(this, "ButtonTeachUnanswered", "Научить ответу…", "Научить ответу на выбранную фразу");
    ButtonRemove = Button(this, "ButtonRemove", "Убрать", "Убрать выбранную фразу из списка");
    buttons->addWidget(ButtonTeach);
    buttons->addWidget(ButtonRemove);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(ButtonTeach, &QPushButton::clicked, this, &TUnansweredPage::ButtonTeachClick);
    connect(ButtonRemove, &QPushButton::clicked, this, &TUnansweredPage::ButtonRemoveClick);
    connect(Phrases, &TRecordListModel::StateChanged, this, &TUnansweredPage::ShowState);
    connect(Phrases, &QAbstractItemModel::rowsInserted, this, [this] {
        ShowState();
        // The row to be current once there are rows enough (the first, or
        // the place of a phrase just removed).
        if (WantedRow >= 0 && Phrases->rowCount() > 0 &&
            (WantedRow < Phrases->rowCount() || Phrases->State() == TRecordListModel::TState::Ready)) {
            // The wanted row waits until the list holds it or the listing is Ready, and is then
            // clamped to the last row. Example: removing row 5, the last of six, makes row 4
            // current once the list is Ready.
            ListPhrases->SetCurrentRow(std::min(WantedRow, Phrases->rowCount() - 1));
            WantedRow = -1;
        }
    });
    connect(Phrases, &TRecordListModel::Failed, this, [this](const QString& text) { Report(text.toStdString()); });
}

void TUnansweredPage::SetFile(const std::string& fileName) {
    File = TUnanswered(fileName);
    Phrases->SetFile(fileName);
}

void TUnansweredPage::Reload() {
    Note.clear();
    // Row 0 becomes current when the first rows arrive. Remove overwrites this after calling
    // Reload.
    WantedRow = 0;
    Phrases->Reload();
    ShowState();
}

void TUnansweredPage::ShowState() {
    using S = TRecordListModel::TState;
    QString state;
    switch (Phrases->State()) {
    case S::Reading:
        state = T("Читаю список... %1 %").arg(Phrases->Percent());
        break;
    case S::Working:
        state = T("Убираю...");
        break;
    case S::Searching:
    case S::Ready:
        state = Phrases->rowCount() ? T("Фраз: %1, новые сверху").arg(Count(static_cast<std::uint64_t>(Phrases->rowCount())))
                                    : T("Фраз без ответа нет.");
        break;
    }
    LabelState->setText(Note.isEmpty() ? state : Note + ' ' + state);
    // Both buttons are off while a removal runs, so a second change cannot start on a list that is
    // about to be relisted.
    const bool idle = Phrases->State() != S::Working;
    ButtonTeach->setEnabled(idle);
    ButtonRemove->setEnabled(idle);
}

void TUnansweredPage::ButtonTeachClick() {
    // Nothing happens with no current row, an unread row or no OnTeach callback, and the phrase is
    // removed only when OnTeach returns true.
    const TRecord* shown = Phrases->Record(ListPhrases->CurrentRow());
    if (!shown || !OnTeach) return;
    const TRecord record = *shown;  // the dialog may change the model meanwhile
    if (!OnTeach(Utf8ToCp1251(TUnanswered::EntryOf(record).Phrase))) return;
    // Taught: no longer a phrase without an answer.
    Remove(record);
}

void TUnansweredPage::ButtonRemoveClick() {
    if (const TRecord* record = Phrases->Record(ListPhrases->CurrentRow())) Remove(*record);
}

void TUnansweredPage::Remove(const TRecord& record) {
    // The row is taken before the work runs, so that the phrase below the removed one can become
    // current after the relisting.
    const int row = ListPhrases->CurrentRow();
    RunGuarded(Report, [&] {
        // The work opens its own TUnanswered on the file name and removes the record as it was
        // shown. When that removal does not happen, removed is false and the relisted page shows a
        // note.
        Phrases->RunAside([name = File.FileName(), record] { return TUnanswered(name).Remove(record); },
                          [this, row](bool removed) {
                              // Reload resets WantedRow and clears Note, so both are set after it.
                              Reload();
                              // The phrase below the one removed takes its place.
                              WantedRow = row;
                              if (!removed) {
                                  Note = T("Список изменился: ничего не убрано.");
                                  ShowState();
                              }
                          });
    });
}
