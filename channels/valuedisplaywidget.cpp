/*
 * Stacks the base class's title and value labels in a centred column and leaves the LED to the
 * base class, which positions it outside the layout.
 */
#include "channels/valuedisplaywidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

ValueDisplayWidget::ValueDisplayWidget(bool ledVisible, QWidget *parent)
    : ValueDisplayFrame(ledVisible, 6, parent)
{
    setContentsMargins(3, 0, 3, 0);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *labels = new QVBoxLayout;
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(3);
    labels->addWidget(titleLabel(), 0, Qt::AlignCenter);
    labels->addWidget(valueLabel(), 0, Qt::AlignCenter);
    // Equal stretches on both sides keep the column in the middle as the widget widens.
    outer->addStretch(1);
    outer->addLayout(labels);
    outer->addStretch(1);
}

void ValueDisplayWidget::repolish()
{
    // The old rules have to go before polish() applies those for the new name.
    style()->unpolish(this);
    style()->polish(this);
}
