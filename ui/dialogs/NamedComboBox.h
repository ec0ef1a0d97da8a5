#pragma once
// A drop-down list that a screen reader knows by its own accessible name.
// Qt's interface for combo boxes gives, on this platform, the current item
// as the name as well as the value, so "Стиль" would be heard as "Свой";
// here the name is the accessible name and the value the current item.
#include <QComboBox>

class TNamedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TNamedComboBox(QWidget* parent = nullptr);
};
