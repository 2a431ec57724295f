#pragma once

#include <QString>

class AdsController;
class QWidget;

// The About box of the station: its name and version, the controller's serial number and
// code version, and the maker's logo.

// The controller's serial number and code version; when the controller has neither (no
// connection since the start), the ones saved at the last data-ready (settings keys
// "serial_number" and "code_version").
void aboutBoxValues(const AdsController *controller, QString *serialNumber,
                    QString *codeVersion);

// The box's rich text. The two controller texts are shown as plain text.
QString aboutBoxText(const QString &applicationName, const QString &serialNumber,
                     const QString &codeVersion);

// Runs the About box modally over parent; its title is "About" and the application name.
void showAboutBox(QWidget *parent, const AdsController *controller,
                  const QString &applicationName);
