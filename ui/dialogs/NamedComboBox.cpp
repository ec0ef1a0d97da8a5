/*
 * Gives TNamedComboBox its own accessibility interface. A factory, installed with Qt when the
 * first box is built, answers for TNamedComboBox objects with TNamedComboAccessible. That
 * interface reports the current item only as the value, leaves name and description to the
 * widget's, and adds the expanded state and an action that opens the list.
 */
#include "ui/dialogs/NamedComboBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>

namespace {
class TNamedComboAccessible : public QAccessibleWidget {
public:
    explicit TNamedComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Box()->currentText();
        return QAccessibleWidget::text(t);  // the accessible name and description
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // Expanded while the popup's view is visible.
        s.expanded = Box()->view() && Box()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    // Opening the list, beside the widget's own actions.
    QStringList actionNames() const override { return QStringList{showMenuAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override {
        if (name == showMenuAction())
            Box()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

// Returning nullptr leaves every other class to Qt's other factories.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("TNamedComboBox") && object->isWidgetType())
        return new TNamedComboAccessible(static_cast<QComboBox*>(object));
    return nullptr;
}
}  // namespace

TNamedComboBox::TNamedComboBox(QWidget* parent) : QComboBox(parent) {
    // The static runs once per process, so the factory is installed once however many boxes are
    // built.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}
