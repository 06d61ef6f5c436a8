#pragma once

// Finding the program's windows as the user meets them: among the
// application's top-level widgets, by their kind and what they show, without
// asking the code that made them.

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include <vector>

namespace wraithly::test_support {

// The top-level widgets of type T (visible or not) that `matches` accepts, in
// no particular order.
template <typename T, typename Predicate>
std::vector<T*> topLevelWidgets(Predicate&& matches) {
    std::vector<T*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* candidate = qobject_cast<T*>(widget);
        if (candidate && matches(*candidate)) found.push_back(candidate);
    }
    return found;
}

// The message boxes on screen with that window title.
inline std::vector<QMessageBox*> visibleMessageBoxesTitled(const QString& title) {
    return topLevelWidgets<QMessageBox>(
        [&](const QMessageBox& box) { return box.isVisible() && box.windowTitle() == title; });
}

}  // namespace wraithly::test_support
