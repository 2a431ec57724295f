/*
 * Lays out the recipe name, the step list and a column of buttons, and turns button clicks into
 * signals without acting on them. showRecipe() rebuilds the list from a recipe, with the curve
 * blend as an extra row after the steps, and markRow() then puts one row in bold. Rebuilding
 * discards selection and bold, so the caller has to mark the row again afterwards.
 */
#include "config/channelrecipegroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "storage/recipe.h"

namespace {

// Both weights are on QFont's scale of 0 to 99.
constexpr int BoldWeight = 75;
constexpr int NormalWeight = 50;

} // namespace

ChannelRecipeGroup::ChannelRecipeGroup(QWidget *parent) : QGroupBox(tr("Recipe"), parent)
{
    setObjectName(QStringLiteral("recipeGroup"));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("Name:"), this));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("recipeNameEdit"));
    nameRow->addWidget(m_nameEdit);

    m_steps = new QListWidget(this);
    m_steps->setObjectName(QStringLiteral("recipeStepList"));
    auto *stepsRow = new QHBoxLayout;
    stepsRow->addWidget(m_steps, 1);
    stepsRow->addLayout(createButtonColumn());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(stepsRow);
}

// The column has no parent when it is returned; the constructor's addLayout() call takes it over.
// Open and Save need no member, because their state is not changed later.
QLayout *ChannelRecipeGroup::createButtonColumn()
{
    auto *column = new QVBoxLayout;
    connect(addButton(column, tr("Open File..."), QStringLiteral("openFileButton")),
            &QPushButton::clicked, this, &ChannelRecipeGroup::openFileClicked);
    connect(addButton(column, tr("Save File..."), QStringLiteral("saveFileButton")),
            &QPushButton::clicked, this, &ChannelRecipeGroup::saveFileClicked);
    column->addSpacing(10);
    m_writeButton = addButton(column, tr("Write to Controller"), QStringLiteral("writeButton"));
    connect(m_writeButton, &QPushButton::clicked, this, &ChannelRecipeGroup::writeClicked);
    column->addSpacing(10);
    m_previousButton =
        addButton(column, tr("Previous step"), QStringLiteral("previousStepButton"));
    connect(m_previousButton, &QPushButton::clicked, this,
            &ChannelRecipeGroup::previousStepClicked);
    m_nextButton = addButton(column, tr("Next step"), QStringLiteral("nextStepButton"));
    connect(m_nextButton, &QPushButton::clicked, this, &ChannelRecipeGroup::nextStepClicked);
    column->addSpacing(5);
    m_editButton = addButton(column, tr("Edit step"), QStringLiteral("editStepButton"));
    connect(m_editButton, &QPushButton::clicked, this, &ChannelRecipeGroup::editStepClicked);
    column->addStretch();
    return column;
}

QPushButton *ChannelRecipeGroup::addButton(QLayout *column, const QString &text,
                                           const QString &name)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    // A push button inside a dialog is auto-default otherwise, and Enter in the name field could
    // then press one of these.
    button->setAutoDefault(false);
    column->addWidget(button);
    return button;
}

void ChannelRecipeGroup::showRecipe(const Recipe &recipe, bool fahrenheit)
{
    m_nameEdit->setText(recipe.name());
    m_steps->clear();
    for (const RecipeStep &step : recipe.steps())
        m_steps->addItem(step.stepText(fahrenheit));
    // This row's index equals the step count: with three steps the rows are 0 to 2 and the curve
    // is row 3. The 'g' format drops trailing zeros, so 12.50 shows as "12.5 %" and 40 as "40 %".
    auto *curve = new QListWidgetItem(
        tr("Curve Blend: ") + QString::number(recipe.curvePercent(), 'g', 6)
        + QStringLiteral(" %"));
    QFont font = curve->font();
    font.setItalic(true);
    curve->setFont(font);
    m_steps->addItem(curve);
}

// Changes nothing but the weight, so the curve row stays italic. A row outside the list, such as
// -1, leaves no row in bold.
void ChannelRecipeGroup::markRow(int row)
{
    for (int i = 0; i < m_steps->count(); ++i) {
        QListWidgetItem *item = m_steps->item(i);
        QFont font = item->font();
        font.setWeight(i == row ? BoldWeight : NormalWeight);
        item->setFont(font);
    }
}

int ChannelRecipeGroup::rowCount() const
{
    return m_steps->count();
}

int ChannelRecipeGroup::selectedRow() const
{
    const QList<QListWidgetItem *> selected = m_steps->selectedItems();
    return selected.isEmpty() ? -1 : m_steps->row(selected.first());
}

QString ChannelRecipeGroup::recipeName() const
{
    // A name made of blanks comes back empty, so callers can test for a missing name with
    // isEmpty().
    return m_nameEdit->text().trimmed();
}

void ChannelRecipeGroup::setWriteEnabled(bool enabled)
{
    m_writeButton->setEnabled(enabled);
}

void ChannelRecipeGroup::setStepButtonsVisible(bool visible)
{
    // Hiding them leaves the space to the rest of the column; the other buttons are enabled or
    // disabled instead.
    m_previousButton->setVisible(visible);
    m_nextButton->setVisible(visible);
}

void ChannelRecipeGroup::setEditEnabled(bool enabled)
{
    m_editButton->setEnabled(enabled);
}
