#include "ui/dialogs/TeachingTools.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <stdexcept>

#include "engine/UHelper.h"
#include "platform/CodePages.h"
#include "ui/core/Texts.h"

QString WinText(const std::string& win) { return QString::fromStdString(Cp1251ToUtf8(win)); }
std::string TextWin(const QString& text) { return Utf8ToCp1251(text.toStdString()); }

namespace {

QString T(const char* utf8) { return QString::fromUtf8(utf8); }

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* description) {
    auto* b = new QPushButton(T(caption), parent);
    b->setObjectName(name);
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

TErrorReporter BoxReporter(QWidget* owner) {
    return [owner](const std::string& message) { ShowErrorBox(owner, message); };
}

// Lines of a memory block as one list item: the answer last, marked.
QString BlockText(const TMemoryBlock& b) {
    QString text;
    for (std::size_t k = 0; k < b.Lines.size(); ++k) {
        if (k) text += '\n';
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
    resize(460, sizeHint().height());
}

void TFormTeach::Prefill(const std::string& phraseWin) {
    EditBefore->clear();
    EditAnswer->clear();
    LabelHint->clear();
    EditPhrase->setText(WinText(phraseWin));
    (phraseWin.empty() ? EditPhrase : EditAnswer)->setFocus();
}

void TFormTeach::ButtonTeachClick() {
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

void TFormWhy::SetText(const std::string& win) { MemoWhy->setPlainText(WinText(win)); }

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
    ListBlocks = new QListWidget(this);
    ListBlocks->setObjectName("ListBlocks");
    ListBlocks->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBlocks->setAccessibleName(T("Выученные блоки, новые сверху"));
    // A line under every block, so that the blocks of several lines each
    // read as one.
    ListBlocks->setStyleSheet(QStringLiteral("QListWidget::item { border-bottom: 1px solid palette(mid); padding: 2px; }"));
    column->addWidget(ListBlocks, 1);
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
    connect(EditSearch, &QLineEdit::textChanged, this, &TFormLearned::Reload);
    connect(ButtonForget, &QPushButton::clicked, this, &TFormLearned::ButtonForgetClick);
    ButtonForget->setEnabled(false);
    connect(ListBlocks, &QListWidget::itemSelectionChanged, this,
            [this] { ButtonForget->setEnabled(!ListBlocks->selectedItems().isEmpty()); });
    Confirm = [this](int count) {
        return QMessageBox::question(this, T("Забыть"),
                                     T("Забыть выбранные блоки (%1)? Вернуть их будет нельзя.").arg(count),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 420);
}

void TFormLearned::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Reload();
}

void TFormLearned::Reload() {
    RunGuarded(Report, [&] {
        Listing = Lessons.List(TextWin(EditSearch->text()));
        ListBlocks->clear();
        for (std::size_t k : Listing.Shown) {
            auto* item = new QListWidgetItem(BlockText(Listing.Blocks[k]), ListBlocks);
            item->setData(Qt::UserRole, static_cast<qulonglong>(k));
        }
        LabelState->setText(Listing.Older ? WinText(Texts::OlderBlocksNotListed())
                                          : T("Блоков: %1 из %2").arg(Listing.Shown.size()).arg(Listing.Blocks.size()));
    });
}

void TFormLearned::ButtonForgetClick() {
    std::vector<std::size_t> chosen;
    for (QListWidgetItem* item : ListBlocks->selectedItems())
        chosen.push_back(static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong()));
    if (chosen.empty() || (Confirm && !Confirm(static_cast<int>(chosen.size())))) return;
    RunGuarded(Report, [&] {
        const auto result = Lessons.Forget(Listing, chosen);
        Reload();
        if (result == TLessons::TForget::FileChanged)
            LabelState->setText(T("Файл изменился, пока был открыт список: список обновлен, ничего не забыто."));
    });
}

TUnansweredPage::TUnansweredPage(QWidget* parent) : QWidget(parent) {
    setObjectName("PageUnanswered");
    Report = BoxReporter(this);
    auto* column = new QVBoxLayout(this);
    ListPhrases = new QListWidget(this);
    ListPhrases->setObjectName("ListPhrases");
    ListPhrases->setAccessibleName(T("Фразы без хорошего ответа, новые сверху"));
    column->addWidget(ListPhrases, 1);
    LabelOlder = new QLabel(T("Показаны %1 самых новых фраз; более старые остаются в файле.").arg(kShown), this);
    LabelOlder->setObjectName("LabelOlder");
    LabelOlder->setVisible(false);
    column->addWidget(LabelOlder);
    auto* buttons = new QHBoxLayout;
    ButtonTeach = Button(this, "ButtonTeachUnanswered", "Научить ответу…", "Научить ответу на выбранную фразу");
    ButtonRemove = Button(this, "ButtonRemove", "Убрать", "Убрать выбранную фразу из списка");
    buttons->addWidget(ButtonTeach);
    buttons->addWidget(ButtonRemove);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(ButtonTeach, &QPushButton::clicked, this, &TUnansweredPage::ButtonTeachClick);
    connect(ButtonRemove, &QPushButton::clicked, this, &TUnansweredPage::ButtonRemoveClick);
}

void TUnansweredPage::Reload() {
    RunGuarded(Report, [&] {
        // The newest ones, read from the end of the list: a long list opens
        // at once and takes little memory.
        const TUnanswered::TNewest newest = File.Newest(kShown);
        Entries = newest.Entries;
        ListPhrases->clear();
        for (const auto& e : Entries)
            new QListWidgetItem(QString::fromStdString(e.When + "  " + e.Phrase), ListPhrases);
        LabelOlder->setVisible(newest.Older);
        if (!Entries.empty()) ListPhrases->setCurrentRow(0);
    });
}

void TUnansweredPage::ButtonTeachClick() {
    const int row = ListPhrases->currentRow();
    if (row < 0 || row >= static_cast<int>(Entries.size()) || !OnTeach) return;
    const TUnanswered::TEntry entry = Entries[static_cast<std::size_t>(row)];
    if (!OnTeach(Utf8ToCp1251(entry.Phrase))) return;
    // Taught: no longer a phrase without an answer.
    RunGuarded(Report, [&] {
        File.Remove(entry);
        Reload();
    });
}

void TUnansweredPage::ButtonRemoveClick() {
    const int row = ListPhrases->currentRow();
    if (row < 0 || row >= static_cast<int>(Entries.size())) return;
    RunGuarded(Report, [&] {
        File.Remove(Entries[static_cast<std::size_t>(row)]);
        Reload();
    });
}
