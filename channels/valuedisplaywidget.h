#pragma once

#include "channels/valuedisplayframe.h"

// A value display of the channel panel: the title above the value, centred. The style sheet
// selects it by class name and by the object names "SET_POINT_WIDGET", "CURRENT_WIDGET",
// "NORMAL_TC_WIDGET" and "OPEN_TC_WIDGET" that its owner gives it.
class ValueDisplayWidget : public ValueDisplayFrame
{
    Q_OBJECT
public:
    explicit ValueDisplayWidget(bool ledVisible, QWidget *parent = nullptr);

    // Lets a new object name take effect: the style sheet is applied when a widget is polished.
    void repolish();
};
