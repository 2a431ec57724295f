// The summary tile as the operator sees it: it mirrors a real channel panel fed by a
// controller linked to its simulator, opens the channel settings of its channel, and the
// built-in style sheet colours each state.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <vector>

#include "channels/channelmodel.h"
#include "channels/channelsummarywidget.h"
#include "channels/channelwidget.h"
#include "channels/valuedispthinwidget.h"
#include "config/channelsettingsdialog.h"
#include "tests/channels/panelrig.h"

namespace {

using A = AdsController;

// Reads the sheet from the Qt resources compiled into the program. If the resource can't be opened
// the result is a null string and the window simply stays unstyled, so the failure first shows up
// in the spacing and colour checks of columnOfTiles().
QString builtInStyleSheet()
{
    QFile file(QStringLiteral(":/styles/stylesheet.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Panels of the simulator's channels and a column of their tiles in a window with the
// station's style sheet, wired as the main window wires them.
class SummaryRig
{
public:
    // The style sheet is on the window before the first tile exists, so every tile added later
    // inherits it as a child of that window.
    SummaryRig()
    {
        m_window.setStyleSheet(builtInStyleSheet());
        auto *column = new QVBoxLayout(&m_window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
    }

    // Must succeed before add(): until the rig has started, its controller() is null, and live(),
    // which set(), refresh() and waitUntil() go through, has nothing to return.
    bool start(QString *why) { return m_rig.start(why); }
    PanelRig &rig() { return m_rig; }
    QWidget &window() { return m_window; }
    // Throws std::out_of_range for a channel above the highest one added and gives null for a gap
    // below it. tile() gives null in both cases, because QMap::value() falls back to a null
    // pointer.
    ChannelWidget *panel(int channel) const { return m_panels.at(size_t(channel)).get(); }
    ChannelSummaryWidget *tile(int channel) const { return m_tiles.value(channel); }

    // A panel of the channel with its tile at the foot of the column.
    ChannelSummaryWidget *add(int channel)
    {
        // Pads the vector with nulls so that the index is the channel number. After add(4) on an
        // empty rig there are five slots: 0 to 3 are null and 4 holds the panel.
        while (m_panels.size() <= size_t(channel))
            m_panels.push_back(nullptr);
        m_panels[size_t(channel)] = std::make_unique<ChannelWidget>(
            channel, true, m_rig.controller(), PanelRig::ownThermocouples(), &m_rig.database(),
            m_rig.names(), m_rig.channelTypes());
        // The window is the tile's parent and deletes it; m_tiles only keeps a plain pointer for
        // lookup. The panel has to exist first because the tile takes it as its source.
        auto *tile = new ChannelSummaryWidget(channel, true, panel(channel), m_rig.controller(),
                                              &m_window);
        m_window.layout()->addWidget(tile);
        m_tiles.insert(channel, tile);
        return tile;
    }

    // Every panel's heat-cycle names go to every tile.
    void relayCycleNames()
    {
        // Connects only what exists at the time of the call, so it belongs after the last add().
        // Every slot of m_panels should be filled by then, since a padded null slot is no valid
        // sender. Six channels give 36 connections, and each tile decides for itself whether a
        // name concerns it.
        for (const auto &panel : m_panels) {
            for (ChannelSummaryWidget *tile : qAsConst(m_tiles)) {
                QObject::connect(panel.get(), &ChannelWidget::event_new_heat_cycle_name, tile,
                                 &ChannelSummaryWidget::onNewHeatCycleName);
            }
        }
    }

    // Changes the value in the simulator only and does not wait for the controller to read it.
    // Follow it with refresh() or waitUntil() before looking at a tile.
    bool set(int channel, A::Variable var, const QString &value)
    {
        return m_rig.live().sim().set(A::channelVariableName(var, channel), value);
    }

    // Resets the controller's caches: every value is signalled again and the panels become
    // data-ready with the next complete poll cycle.
    bool refresh()
    {
        // The count is taken before refresh() is called. Taken afterwards, it could already
        // include the new dataReady, and the wait would then be for one more. settle() then brings
        // the queued signals to the GUI thread, so the tiles are up to date on return.
        const int before = m_rig.live().count(QStringLiteral("dataReady"));
        m_rig.controller()->refresh();
        return m_rig.live().waitFor(QStringLiteral("dataReady"), before + 1) && m_rig.settle();
    }

    bool waitUntil(const std::function<bool()> &condition)
    {
        return m_rig.live().waitUntil(condition);
    }

private:
    // Declared first and therefore destroyed last: the panels and tiles hold pointers to its
    // controller, and the panels also to its database, name table and type list.
    PanelRig m_rig;
    std::vector<std::unique_ptr<ChannelWidget>> m_panels;
    // Owns the tiles; goes before the panels they mirror.
    QWidget m_window;
    QMap<int, ChannelSummaryWidget *> m_tiles;
};

// Looks at the tile's direct children only, so a label inside one of the value displays can't be
// picked up by mistake. Null if there is none of that name.
QLabel *label(ChannelSummaryWidget *tile, const char *name)
{
    return tile->findChild<QLabel *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

// A missing label yields a text that names it, so a failing comparison says which label was not
// found instead of crashing on a null pointer.
QString labelText(ChannelSummaryWidget *tile, const char *name)
{
    QLabel *l = label(tile, name);
    return l ? l->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

// Uses isHidden() and not isVisible(): most tests never show the window, and isVisible() is false
// for every child of an unshown window, whatever the tile has decided.
bool badgeShown(ChannelSummaryWidget *tile, const char *name)
{
    QLabel *l = label(tile, name);
    return l && !l->isHidden();
}

QList<ValueDispThinWidget *> displays(ChannelSummaryWidget *tile)
{
    return {tile->temperatureDisplay(), tile->backupDisplay(), tile->setPointDisplay(),
            tile->currentDisplay()};
}

} // namespace

// Each test function, and each row of a data-driven one, builds its own SummaryRig with its own
// simulator and controller, so no channel value carries over from one to the next. The usual order
// is start(), add(), set(), refresh() and then the checks.
class TestChannelSummaryWidget : public QObject
{
    Q_OBJECT
private slots:
    void mirrorsItsPanel();
    void slaveBadge();
    void channelLabel_data();
    void channelLabel();
    void setPointDisplay_data();
    void setPointDisplay();
    void displayVisibility_data();
    void displayVisibility();
    void heatCycleNames();
    void settingsOpenForItsChannel();
    void columnOfTiles();
};

void TestChannelSummaryWidget::mirrorsItsPanel()
{
    SummaryRig s;
    QString why;
    QVERIFY2(s.start(&why), qPrintable(why));
    // Channels count from 0 in the code and from 1 on screen, so channel 4 reads "CH 5" here and
    // "Channel 5" once its name has arrived.
    ChannelSummaryWidget *tile = s.add(4);

    // Not yet data-ready: the number, no values, no badges, no settings.
    QCOMPARE(labelText(tile, "channelName"), QStringLiteral("CH 5"));
    for (ValueDispThinWidget *display : displays(tile))
        QCOMPARE(display->valueText(), QStringLiteral("--"));
    QVERIFY(tile->settingsButton()->isHidden());
    QVERIFY(!badgeShown(tile, "slave"));
    QVERIFY(!badgeShown(tile, "faults"));

    QVERIFY(s.set(4, A::Actual_Temperature, QStringLiteral("412.4")));
    QVERIFY(s.set(4, A::Actual_Current, QStringLiteral("37")));
    QVERIFY(s.set(4, A::Output, QStringLiteral("true")));
    QVERIFY(s.set(4, A::IsSlave, QStringLiteral("true")));
    QVERIFY(s.set(4, A::SlaveToChannel, QStringLiteral("0")));
    QVERIFY(s.rig().live().sim().command(QStringLiteral("fault 4 Fault_Thermocouple_Unplugged")));
    // Waits until the controller itself knows of the fault, so that the refresh below does not run
    // ahead of it.
    QVERIFY(s.waitUntil([&]() { return !s.rig().controller()->channelFaults(4).isEmpty(); }));
    QVERIFY(s.refresh());

    QCOMPARE(labelText(tile, "channelName"), QStringLiteral("Channel 5"));
    // The display shows whole degrees: 412.4 becomes 412. The unit comes from the true passed as
    // the second argument in add().
    QCOMPARE(tile->temperatureDisplay()->valueText(), QStringLiteral("412°F"));
    QCOMPARE(tile->currentDisplay()->valueText(), QStringLiteral("37 A"));
    QVERIFY(tile->currentDisplay()->ledLit());
    QVERIFY(!tile->settingsButton()->isHidden());
    QVERIFY(badgeShown(tile, "slave"));
    QVERIFY(badgeShown(tile, "faults"));
    // The fault's symbol Fault_Thermocouple_Unplugged is shown without its prefix and with a space
    // for the underscore.
    QCOMPARE(labelText(tile, "faults"), QStringLiteral("Thermocouple Unplugged"));
    QCOMPARE(tile->property("faulted").toBool(), true);

    // The link goes: the tile keeps nothing the controller no longer vouches for.
    const int before = s.rig().live().count(QStringLiteral("disconnected"));
    // Closing the link is the only change made here. The simulator's values are not touched, so
    // whatever disappears from the tile does so because of the disconnect.
    s.rig().live().close();
    QVERIFY(s.rig().live().waitFor(QStringLiteral("disconnected"), before + 1));
    QVERIFY(s.rig().settle());
    for (ValueDispThinWidget *display : displays(tile))
        QCOMPARE(display->valueText(), QStringLiteral("--"));
    QVERIFY(!tile->currentDisplay()->ledLit());
    QVERIFY(tile->settingsButton()->isHidden());
    QVERIFY(!badgeShown(tile, "slave"));
    QVERIFY(!badgeShown(tile, "faults"));
    QCOMPARE(tile->property("faulted").toBool(), false);
}

void TestChannelSummaryWidget::slaveBadge()
{
    SummaryRig s;
    QString why;
    QVERIFY2(s.start(&why), qPrintable(why));
    ChannelSummaryWidget *tile = s.add(1);
    // The master is set before the slave flag. A poll falling between the two sees an ordinary
    // channel, not a slave with an outdated master.
    QVERIFY(s.set(1, A::SlaveToChannel, QStringLiteral("2")));
    QVERIFY(s.set(1, A::IsSlave, QStringLiteral("true")));
    QVERIFY(s.refresh());
    QVERIFY(badgeShown(tile, "slave"));
    // The badge shows the master's number counted from 1 and padded to two digits, so channel 2
    // becomes 03, while masterChannel() keeps the index 2.
    QCOMPARE(labelText(tile, "slave"), QStringLiteral("Slave 03"));
    QCOMPARE(tile->masterChannel(), 2);

    QVERIFY(s.set(1, A::IsSlave, QStringLiteral("false")));
    // No refresh this time: the change has to arrive through ordinary polling, hence the wait.
    QVERIFY(s.waitUntil([&]() { return !badgeShown(tile, "slave"); }));
    // 99 means no master. SlaveToChannel is still 2 in the simulator, so the value must follow the
    // slave flag and not the stored master.
    QCOMPARE(tile->masterChannel(), 99);
}

void TestChannelSummaryWidget::channelLabel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    QTest::newRow("named") << "Oven 3" << "Oven 3";
    // An empty name falls back to the short form with the channel's number, index 2 plus 1.
    QTest::newRow("name cleared") << "" << "CH 3";
}

void TestChannelSummaryWidget::channelLabel()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);

    SummaryRig s;
    QString why;
    QVERIFY2(s.start(&why), qPrintable(why));
    ChannelSummaryWidget *tile = s.add(2);
    QVERIFY(s.refresh());
    // The simulator's own name must be showing before it is changed. A tile that is not data-ready
    // already reads "CH 3", and the "name cleared" row would then pass without any change having
    // arrived.
    QCOMPARE(labelText(tile, "channelName"), QStringLiteral("Channel 3"));
    QVERIFY(s.set(2, A::Channel_Name, name));
    QVERIFY2(s.waitUntil([&]() { return labelText(tile, "channelName") == shown; }),
             qPrintable(labelText(tile, "channelName")));
}

void TestChannelSummaryWidget::setPointDisplay_data()
{
    QTest::addColumn<bool>("percentageTimer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("value");

    // In this row only the actual temperature of 250 matters, and the set-point display is
    // expected to read the same 250°F. In the next row the display shows the timer's 40 percent,
    // while the temperature display stays at 250°F.
    QTest::newRow("automatic") << false << "Set Point:" << "250°F";
    QTest::newRow("percentage timer") << true << "Percent:" << "40%";
}

void TestChannelSummaryWidget::setPointDisplay()
{
    QFETCH(bool, percentageTimer);
    QFETCH(QString, title);
    QFETCH(QString, value);

    SummaryRig s;
    QString why;
    QVERIFY2(s.start(&why), qPrintable(why));
    ChannelSummaryWidget *tile = s.add(0);
    // Before the first refresh the title ends in a space; the titles expected afterwards do not.
    // QCOMPARE is exact, so the two are different texts.
    QCOMPARE(tile->setPointDisplay()->titleText(), QStringLiteral("Set Point: "));
    QVERIFY(s.set(0, A::Actual_Temperature, QStringLiteral("250")));
    QVERIFY(s.set(0, A::Percentage_Timer_Percent, QStringLiteral("40")));
    if (percentageTimer) {
        // One mode is switched off before the other goes on, so no poll can find both set.
        QVERIFY(s.set(0, A::Mode_Automatic, QStringLiteral("false")));
        QVERIFY(s.set(0, A::Mode_Percentage_Timer, QStringLiteral("true")));
    }
    QVERIFY(s.refresh());
    QCOMPARE(tile->setPointDisplay()->titleText(), title);
    QCOMPARE(tile->setPointDisplay()->valueText(), value);
    QCOMPARE(tile->temperatureDisplay()->valueText(), QStringLiteral("250°F"));
}

void TestChannelSummaryWidget::displayVisibility_data()
{
    QTest::addColumn<bool>("output");
    QTest::addColumn<int>("monitoring");
    QTest::addColumn<bool>("backupShown");
    QTest::addColumn<bool>("outputShown");

    // The backup display depends on the monitoring channel being a real index, 0 to 23. Rows 0 and
    // 23 are the two ends of that range, 24 is the first value beyond it, and 99 lies well
    // outside. The output flag governs the set-point and current displays together.
    QTest::newRow("no monitoring channel") << true << 99 << false << true;
    QTest::newRow("monitored by channel 1") << true << 0 << true << true;
    QTest::newRow("monitored by channel 24") << true << 23 << true << true;
    QTest::newRow("monitoring 24 is no channel") << true << 24 << false << true;
    QTest::newRow("not an output channel") << false << 99 << false << false;
}

void TestChannelSummaryWidget::displayVisibility()
{
    QFETCH(bool, output);
    QFETCH(int, monitoring);
    QFETCH(bool, backupShown);
    QFETCH(bool, outputShown);

    SummaryRig s;
    QString why;
    QVERIFY2(s.start(&why), qPrintable(why));
    ChannelSummaryWidget *tile = s.add(3);
    QVERIFY(tile->backupDisplay()->isHidden());
    QVERIFY(s.set(3, A::channel_type_output, QLatin1String(output ? "true" : "false")));
    QVERIFY(s.set(3, A::ui_monitoring_channel, QString::number(monitoring)));
    QVERIFY(s.set(3, A::Redundant_Temperature, QStringLiteral("318")));
    QVERIFY(s.refresh());
    QCOMPARE(!tile->backupDisplay()->isHidden(), backupShown);
    QCOMPARE(!tile->setPointDisplay()->isHidden(), outputShown);
    QCOMPARE(!tile->currentDisplay()->isHidden(), outputShown);
    QVERIFY(!tile->temperatureDisplay()->isHidden());
    // The backup value is kept up to date even in the rows where its display is hidden.
    QCOMPARE(tile->backupDisplay()->valueText(), QStringLiteral("318°F"));
}

void TestChannelSummaryWidget::heatCycleNames()
{
    SummaryRig s;
    QString why;
    QVERIFY2(s.start(&why), qPrintable(why));
    // All six channels are added without a gap, so relayCycleNames() meets no null panel.
    for (int channel = 0; channel < 6; ++channel)
        s.add(channel);
    s.relayCycleNames();
    // Channels 1 and 3 are slaves of channel 4, channel 5 of channel 0; all of them run.
    for (int channel : {0, 1, 3, 4, 5})
        QVERIFY(s.set(channel, A::Running, QStringLiteral("true")));
    for (int slave : {1, 3}) {
        QVERIFY(s.set(slave, A::SlaveToChannel, QStringLiteral("4")));
        QVERIFY(s.set(slave, A::IsSlave, QStringLiteral("true")));
    }
    QVERIFY(s.set(5, A::SlaveToChannel, QStringLiteral("0")));
    QVERIFY(s.set(5, A::IsSlave, QStringLiteral("true")));
    QVERIFY(s.refresh());
    // The slave's master must be known before the name is given, because that is how a tile tells
    // whether the name is for it.
    QCOMPARE(s.tile(3)->masterChannel(), 4);

    QVERIFY(s.panel(4)->model()->setHeatCycleName(QStringLiteral("Vessel 7 PWHT")));
    for (int channel = 0; channel < 6; ++channel) {
        // The master 4 and its slaves 1 and 3 take the name. Channel 5 is a slave too, but of
        // channel 0, and channels 0 and 2 have no tie to 4. Comparing the match with named also
        // fails a tile that shows the name when it should not.
        const bool named = channel == 4 || channel == 1 || channel == 3;
        QVERIFY2((labelText(s.tile(channel), "heatCycleName")
                  == QStringLiteral("Vessel 7 PWHT")) == named,
                 qPrintable(QStringLiteral("channel %1: %2")
                                .arg(channel)
                                .arg(labelText(s.tile(channel), "heatCycleName"))));
    }
}

void TestChannelSummaryWidget::settingsOpenForItsChannel()
{
    SummaryRig s;
    QString why;
    QVERIFY2(s.start(&why), qPrintable(why));
    s.add(0);
    ChannelSummaryWidget *tile = s.add(3);
    QVERIFY(s.refresh());
    // Clears the log after the setup, so that a write found at the end can only stem from the
    // dialog.
    s.rig().live().sim().clearLog();

    int shownChannel = -1;
    QWidget *shownParent = nullptr;
    QString title;
    // Has to be arranged before the click, because click() does not return until the modal dialog
    // has closed.
    whenModal([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<ChannelSettingsDialog *>(modal)) {
            shownChannel = dialog->channel();
            shownParent = dialog->parentWidget();
            title = dialog->windowTitle();
        }
        // Closes whatever modal window appeared, even one of another type. The test then fails on
        // shownChannel, still -1, and does not hang.
        modal->close();
    });
    tile->settingsButton()->click();

    QCOMPARE(shownChannel, 3);
    QCOMPARE(shownParent, tile);
    QCOMPARE(title, QStringLiteral("Channel 04 Settings - Stopped"));
    // Run for one showing and gone after it; closed, it wrote nothing.
    QVERIFY(tile->findChildren<ChannelSettingsDialog *>().isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(s.rig().settle());
    QCOMPARE(s.rig().live().logLines(QStringLiteral("write")), QStringList());
}

void TestChannelSummaryWidget::columnOfTiles()
{
    SummaryRig s;
    QString why;
    QVERIFY2(s.start(&why), qPrintable(why));
    for (int channel = 0; channel < 4; ++channel)
        s.add(channel);
    QVERIFY(s.set(0, A::Running, QStringLiteral("true")));
    QVERIFY(s.set(1, A::Running, QStringLiteral("true")));
    QVERIFY(s.set(1, A::Paused, QStringLiteral("true")));
    QVERIFY(s.rig().live().sim().command(QStringLiteral("fault 2 Fault_Thermocouple_Unplugged")));
    QVERIFY(s.set(3, A::SlaveToChannel, QStringLiteral("0")));
    QVERIFY(s.set(3, A::IsSlave, QStringLiteral("true")));
    QVERIFY(s.waitUntil([&]() { return !s.rig().controller()->channelFaults(2).isEmpty(); }));
    QVERIFY(s.refresh());
    // Built after the last complete poll cycle: not data-ready yet.
    s.add(4);
    // Takes the height the five tiles ask for, so none is squeezed and each shows enough
    // background to measure.
    s.window().resize(640, s.window().sizeHint().height());
    s.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window()));
    QCoreApplication::processEvents();

    // The style sheet sets the spacing properties.
    QCOMPARE(s.tile(0)->horizontalSpacing(), 10);
    QCOMPARE(s.tile(0)->verticalSpacing(), 3);
    QCOMPARE(s.tile(0)->margin(), 3);

    const QImage image = grabScreenshot(&s.window(), QStringLiteral("channelsummary-column"));
    QVERIFY(!isBlank(image));
    const struct
    {
        int channel;
        const char *state;
        // A slave and a tile that is not data-ready share one background, so five states give four
        // distinct colours.
        QColor background;
    } tiles[] = {
        {0, "running", QColor(0xAA, 0xFF, 0xAA)},
        {1, "paused", QColor(0xFF, 0xFF, 0xAA)},
        {2, "faulted", QColor(0xDF, 0x57, 0x3A)},
        {3, "slave", QColor(0xAF, 0xC2, 0xD8)},
        {4, "not data-ready", QColor(0xAF, 0xC2, 0xD8)},
    };
    const QList<QColor> stateColours{QColor(0xAA, 0xFF, 0xAA), QColor(0xFF, 0xFF, 0xAA),
                                     QColor(0xDF, 0x57, 0x3A), QColor(0xAF, 0xC2, 0xD8)};
    for (const auto &t : tiles) {
        // The tiles are direct children of the window, so their geometry is already in the
        // coordinates of the window's image.
        const QImage part = image.copy(s.tile(t.channel)->geometry());
        const double share = colourShare(part, t.background, 3);
        QVERIFY2(share > 0.2, qPrintable(QStringLiteral("%1: %2 in %3")
                                             .arg(QLatin1String(t.state))
                                             .arg(share)
                                             .arg(t.background.name())));
        // Every other state's colour must stay below one percent of the tile. The comparison is by
        // colour and not by state, which lets the two tiles with the shared colour pass.
        for (const QColor &other : stateColours) {
            if (other != t.background)
                QVERIFY2(colourShare(part, other, 3) < 0.01,
                         qPrintable(QLatin1String(t.state) + QLatin1Char(' ') + other.name()));
        }
    }
    // The faults badge is white on red; the slave badge white.
    const QImage faulted = image.copy(s.tile(2)->geometry());
    QVERIFY(colourShare(faulted, Qt::red, 3) > 0.01);
    const QImage slave = image.copy(s.tile(3)->geometry());
    QVERIFY(colourShare(slave, Qt::white, 3) > 0.01);
    QCOMPARE(labelText(s.tile(3), "slave"), QStringLiteral("Slave 01"));
    QVERIFY(s.tile(4)->settingsButton()->isHidden());
    QVERIFY(!s.tile(0)->settingsButton()->isHidden());
}

QTEST_MAIN(TestChannelSummaryWidget)
#include "tst_channelsummarywidget.moc"
