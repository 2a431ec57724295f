#include "channels/valuedispthinwidget.h"

#include <QHBoxLayout>
#include <QLabel>

ValueDispThinWidget::ValueDispThinWidget(bool ledVisible, QWidget *parent)
    : ValueDisplayFrame(ledVisible, 12, parent)
{
    // The title starts at the left edge; the LED left of it needs room there to be seen.
    setContentsMargins(ledVisible ? ledRoom() : 0, 0, 0, 0);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *labels = new QHBoxLayout;
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(0);
    labels->addWidget(titleLabel(), 0, Qt::AlignCenter);
    labels->addWidget(valueLabel(), 0, Qt::AlignCenter);
    outer->addLayout(labels, 0);
    outer->addStretch(1);
}
