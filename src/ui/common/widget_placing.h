#pragma once

#include <QAbstractButton>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRect>

namespace quorlin {

// Creates a control with its object name at a fixed place, with its caption when it has one.
template <typename T>
T* place(QWidget* parent, const char* name, const QRect& at, const QString& caption = {})
{
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(at);
    if constexpr (std::is_base_of_v<QAbstractButton, T> || std::is_base_of_v<QLabel, T> ||
                  std::is_base_of_v<QLineEdit, T>) {
        widget->setText(caption);
    } else if constexpr (requires { widget->setTitle(caption); }) {
        widget->setTitle(caption);
    }
    return widget;
}

// An edit box that takes whole numbers from 0 to `top`.
inline QLineEdit* placeDigits(QWidget* parent, const char* name, const QRect& at,
                              const QString& text, int top)
{
    auto* edit = place<QLineEdit>(parent, name, at, text);
    edit->setValidator(new QIntValidator(0, top, edit));
    return edit;
}

} // namespace quorlin
