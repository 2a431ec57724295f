#pragma once

#include <QGroupBox>

class QLineEdit;
class QListWidget;
class QPushButton;
class Recipe;

// The "Recipe" group of the channel settings: the recipe's name, one row per step and a last
// row with the curve blend, and the buttons that act on it. It only draws and reports its
// buttons; the dialog decides.
class ChannelRecipeGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit ChannelRecipeGroup(QWidget *parent = nullptr);

    void showRecipe(const Recipe &recipe, bool fahrenheit);
    // The row in bold, every other row in normal weight.
    void markRow(int row);
    int rowCount() const;
    // The selected row, -1 when none is.
    int selectedRow() const;
    QString recipeName() const;

    void setWriteEnabled(bool enabled);
    void setStepButtonsVisible(bool visible);
    void setEditEnabled(bool enabled);

signals:
    void openFileClicked();
    void saveFileClicked();
    void writeClicked();
    void previousStepClicked();
    void nextStepClicked();
    void editStepClicked();

private:
    QLayout *createButtonColumn();
    QPushButton *addButton(QLayout *column, const QString &text, const QString &name);

    QLineEdit *m_nameEdit = nullptr;
    QListWidget *m_steps = nullptr;
    QPushButton *m_writeButton = nullptr;
    QPushButton *m_previousButton = nullptr;
    QPushButton *m_nextButton = nullptr;
    QPushButton *m_editButton = nullptr;
};
