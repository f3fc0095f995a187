#pragma once

#include <QString>

class QWidget;

// The program's one way of reporting a failure: a beep, then a modal box with
// the warning icon, the text, one OK button and the application's name.
void Exclamation(QWidget* parent, const QString& text);
