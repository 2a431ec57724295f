#pragma once

#include "channels/valuedisplayframe.h"

// The slim value display of a summary tile: the title and the value side by side.
class ValueDispThinWidget : public ValueDisplayFrame
{
    Q_OBJECT
public:
    explicit ValueDispThinWidget(bool ledVisible, QWidget *parent = nullptr);
};
