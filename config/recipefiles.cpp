/*
 * Wraps the platform's open and save dialogs around the reading and writing that Recipe does
 * itself, with one filter for both directions. An empty file name means the operator cancelled,
 * and that ends either call without a message.
 */
#include "config/recipefiles.h"

#include <QCoreApplication>
#include <QFileDialog>

#include "app/helpers/messagebox.h"
#include "storage/recipe.h"

namespace RecipeFiles {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("RecipeFiles", text);
}

} // namespace

QString fileFilter()
{
    return tr("Quellmar Recipe files (*.qmr);;All files (*.*)");
}

OpenResult open(QWidget *parent, Recipe &recipe)
{
    const QString fileName =
        QFileDialog::getOpenFileName(parent, tr("Open Recipe File"), QString(), fileFilter());
    if (fileName.isEmpty())
        return OpenResult::Cancelled;
    // Reading goes into a local recipe, so a file that fails partway cannot leave the caller's
    // recipe half replaced.
    Recipe read;
    if (!read.readFromFile(fileName)) {
        showWarning(parent, QString(), tr("Failed to open recipe file."));
        return OpenResult::Failed;
    }
    recipe = read;
    return OpenResult::Opened;
}

bool save(QWidget *parent, Recipe &recipe, const QString &name)
{
    const QString fileName =
        QFileDialog::getSaveFileName(parent, tr("Save Recipe File"), QString(), fileFilter());
    if (fileName.isEmpty())
        return false;
    // The name is the file's first line: a line break in it would make the file unreadable.
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) {
        showWarning(parent, QString(), tr("The recipe name cannot contain a line break."));
        return false;
    }
    // From here the caller's recipe carries the new name, even if the write then fails; a
    // cancelled dialog or a refused name leaves it unchanged.
    recipe.setName(name);
    if (recipe.writeToFile(fileName))
        return true;
    showWarning(parent, QString(), tr("Failed to save recipe file."));
    return false;
}

} // namespace RecipeFiles
