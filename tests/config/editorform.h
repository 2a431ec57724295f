/*
 * Gives tests direct access to the recipe editor's controls and to popup menus. The EditorForm
 * constructor looks up each control once and leaves a null pointer for what it does not find, so
 * complete() belongs before any other use. whenPopup() is armed before the action that opens a
 * menu, since its timer still fires while the menu runs its own event loop.
 */
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <memory>

#include "config/recipeeditordialog.h"

// The recipe editor's controls as a person finds them: buttons by their texts, the rest by
// the names the editor gives them.
struct EditorForm
{
    // The pointers are borrowed from the dialog and dangle once it is destroyed.
    explicit EditorForm(RecipeEditorDialog *dialog)
    {
        name = dialog->findChild<QLineEdit *>(QStringLiteral("recipeNameEdit"));
        list = dialog->findChild<QListWidget *>(QStringLiteral("recipeStepList"));
        rateRow = dialog->findChild<QWidget *>(QStringLiteral("rateRow"));
        soakRow = dialog->findChild<QWidget *>(QStringLiteral("soakRow"));
        rate = dialog->findChild<QSpinBox *>(QStringLiteral("rateSpinBox"));
        endTemperature = dialog->findChild<QSpinBox *>(QStringLiteral("endTemperatureSpinBox"));
        days = dialog->findChild<QSpinBox *>(QStringLiteral("daysSpinBox"));
        hours = dialog->findChild<QSpinBox *>(QStringLiteral("hoursSpinBox"));
        minutes = dialog->findChild<QSpinBox *>(QStringLiteral("minutesSpinBox"));
        slider = dialog->findChild<QSlider *>(QStringLiteral("curveSlider"));
        // The conditional picks the member to assign: a radio button with the text RATE goes to
        // rateButton, any other to soakButton.
        for (QRadioButton *radio : dialog->findChildren<QRadioButton *>())
            (radio->text() == QStringLiteral("RATE") ? rateButton : soakButton) = radio;
        newStep = button(dialog, QStringLiteral("New"));
        up = button(dialog, QStringLiteral("Up"));
        down = button(dialog, QStringLiteral("Down"));
        newRecipe = button(dialog, QStringLiteral("New recipe"));
        openFile = button(dialog, QStringLiteral("Open file"));
        saveFile = button(dialog, QStringLiteral("Save file"));
        // The blanks at both ends are part of the button's text, and button() compares it exactly.
        read = button(dialog, QStringLiteral(" Read from controller "));
        write = button(dialog, QStringLiteral(" Write to controller "));
    }

    static QPushButton *button(QWidget *dialog, const QString &text)
    {
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
            // An exact match keeps "New" from finding "New recipe".
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    bool complete() const
    {
        return name && list && rateRow && soakRow && rate && endTemperature && days && hours
               && minutes && slider && rateButton && soakButton && newStep && up && down
               && newRecipe && openFile && saveFile && read && write;
    }

    // Uses list without a check, so complete() must have been true.
    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    QLineEdit *name = nullptr;
    QListWidget *list = nullptr;
    QWidget *rateRow = nullptr;
    QWidget *soakRow = nullptr;
    QSpinBox *rate = nullptr;
    QSpinBox *endTemperature = nullptr;
    QSpinBox *days = nullptr;
    QSpinBox *hours = nullptr;
    QSpinBox *minutes = nullptr;
    QSlider *slider = nullptr;
    // Assigned only if the constructor's loop meets such a button; otherwise the null stays and
    // complete() reports it.
    QRadioButton *rateButton = nullptr;
    QRadioButton *soakButton = nullptr;
    QPushButton *newStep = nullptr;
    QPushButton *up = nullptr;
    QPushButton *down = nullptr;
    QPushButton *newRecipe = nullptr;
    QPushButton *openFile = nullptr;
    QPushButton *saveFile = nullptr;
    QPushButton *read = nullptr;
    QPushButton *write = nullptr;
};

// Calls f with the open popup menu as soon as one is up; gives up after `timeoutMs`. The
// returned timer may be deleted to stop waiting.
inline QPointer<QTimer> whenPopup(const std::function<void(QMenu *)> &f, int timeoutMs)
{
    auto *timer = new QTimer(qApp);
    // Shared with the lambda, because the count has to outlive this call.
    auto waited = std::make_shared<int>(0);
    timer->setInterval(20);
    // The timer is also the context object, so deleting it ends the connection and frees the
    // lambda.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, f, timeoutMs]() {
        // A popup that is not a QMenu gives null here, and the waiting goes on.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        *waited += 20;
        // With a timeout of 100 the ticks at 20 to 100 keep waiting and the one at 120 gives up,
        // without calling f.
        if (menu || *waited > timeoutMs) {
            // Stopped before f runs: f may enter an event loop of its own, where another tick
            // would call it again. deleteLater() keeps the timer alive until this slot has
            // returned.
            timer->stop();
            timer->deleteLater();
            if (menu)
                f(menu);
        }
    });
    timer->start();
    // As a QPointer the result turns null once the timer is gone, so a caller can delete it at any
    // time.
    return timer;
}
