/*
 * Builds the About box in three steps: aboutBoxValues() picks the controller's texts,
 * aboutBoxText() puts them into markup, and showAboutBox() hands the result to the shared message
 * box. The first two show nothing themselves, so values and text can be had without a window.
 */
#include "app/dialogs/aboutbox.h"

#include <QCoreApplication>

#include "app/helpers/messagebox.h"
#include "controller/adscontroller.h"
#include "storage/settingsstore.h"

namespace {

constexpr int VersionMajor = 1;
constexpr int VersionMinor = 30;
constexpr int VersionPatch = 1;

QString text(const char *source)
{
    // Texts are looked up in the "MainWindow" translation context, so their translations must be
    // filed there.
    return QCoreApplication::translate("MainWindow", source);
}

} // namespace

void aboutBoxValues(const AdsController *controller, QString *serialNumber,
                    QString *codeVersion)
{
    QString serial = controller ? controller->hardwareSerialNumber() : QString();
    QString version = controller ? controller->plcCodeVersion() : QString();
    // The saved pair replaces the controller's only when both texts are empty. If just one is
    // missing it stays empty, so a live value is not mixed with a saved one.
    if (serial.isEmpty() && version.isEmpty()) {
        serial = SettingsStore::instance().serialNumber();
        version = SettingsStore::instance().codeVersion();
    }
    *serialNumber = serial;
    *codeVersion = version;
}

QString aboutBoxText(const QString &applicationName, const QString &serialNumber,
                     const QString &codeVersion)
{
    // The controller's texts come from outside: markup in them is shown, not obeyed.
    return QStringLiteral("<b>%1 - v%2.%3.%4</b>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;")
               .arg(applicationName, QString::number(VersionMajor),
                    QString::number(VersionMinor), QString::number(VersionPatch))
           + text("Controller serial number: <b>") + serialNumber.toHtmlEscaped()
           + QStringLiteral("</b><br>\n") + text("Controller code version: <b>")
           + codeVersion.toHtmlEscaped() + QStringLiteral("</b><br><br>\n") + text("From:")
           + QStringLiteral("<br>\n<img src=\":/images/norvane-controls.png\" />\n");
}

void showAboutBox(QWidget *parent, const AdsController *controller,
                  const QString &applicationName)
{
    QString serial;
    QString version;
    aboutBoxValues(controller, &serial, &version);
    MessageBoxSpec spec;
    spec.title = text("About") + QLatin1Char(' ') + applicationName;
    spec.text = aboutBoxText(applicationName, serial, version);
    spec.textFormat = Qt::RichText;
    spec.buttons = QMessageBox::Ok;
    showMessageBox(parent, spec);
}
