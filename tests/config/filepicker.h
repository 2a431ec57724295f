#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>

#include "tests/support/screentest.h"

// Arms the file dialog that the next file button opens: it takes `path` (empty cancels).
inline void pickFile(const QString &path)
{
    whenModal([path](QWidget *modal) {
        auto *files = qobject_cast<QFileDialog *>(modal);
        if (files == nullptr || path.isEmpty()) {
            modal->close();
            return;
        }
        // The whole path goes into the name field as a person would type it (selectFile
        // leaves the field alone while it has the focus).
        if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        static_cast<QDialog *>(files)->accept();
    });
}
