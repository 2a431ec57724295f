#pragma once

#include <QString>

class QWidget;
class Recipe;

// The recipe file dialogs that the recipe editor and the channel settings share.
namespace RecipeFiles {

QString fileFilter();

enum class OpenResult { Cancelled, Opened, Failed };
// Asks for a recipe file and reads it into `recipe`. A file that cannot be read is reported
// to the operator and leaves `recipe` as it was.
OpenResult open(QWidget *parent, Recipe &recipe);

// Asks where to save; the recipe takes `name` and is written there. Failures are reported
// to the operator. True when the file was written.
bool save(QWidget *parent, Recipe &recipe, const QString &name);

} // namespace RecipeFiles
