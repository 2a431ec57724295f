/*
 * Gives channel tests a shared setting: a history database, channel types and names, and on
 * request a live simulated controller. Models made by model() use these shared objects and are
 * wired to the controller if one is running, so start() comes before model() when a test needs
 * live data. Values pass from the simulator through the controller's cache to the models by queued
 * signals, and what the database recorded is read back through a separate SQL reader.
 */
#include "tests/channels/panelrig.h"

#include <QTest>

#include <algorithm>

#include "channels/channelmodel.h"

namespace {

const QString BaseName = QStringLiteral("panel");

} // namespace

PanelRig::PanelRig() : m_database(QStringLiteral("main"))
{
    for (int i = 0; i < 30; ++i)
        m_channelTypes.append(ChannelTypeInfo());
    m_database.openDatabase(BaseName);
}

// The reader is closed first, then the controller is stopped, and the database goes last. m_live
// is null if start() was not called.
PanelRig::~PanelRig()
{
    m_plain.reset();
    if (m_live)
        m_live->stop();
    m_database.close();
}

bool PanelRig::start(QString *why)
{
    m_live = std::make_unique<LiveController>(
        QStringList{QStringLiteral("--channels"), QStringLiteral("6"), QStringLiteral("--speed"),
                    QStringLiteral("0")});
    return m_live->start(why);
}

QString PanelRig::historyFile() const
{
    // Built from the same BaseName that openDatabase() receives, so the two must change together.
    return m_folder.filePath(BaseName + QStringLiteral("-DB.db"));
}

// Channel n gets thermocouple n: a count of 3 gives {0, 1, 2}.
QVector<int> PanelRig::ownThermocouples(int count)
{
    QVector<int> assignments;
    for (int tc = 0; tc < count; ++tc)
        assignments.append(tc);
    return assignments;
}

std::unique_ptr<ChannelModel> PanelRig::model(int channel, bool fahrenheit,
                                              const QVector<int> &thermocouples)
{
    // The setup carries pointers to the rig's members, so the rig must outlive the models it
    // makes.
    ChannelModel::Setup setup;
    setup.channel = channel;
    setup.fahrenheit = fahrenheit;
    setup.controller = controller();
    setup.tcAssignments = thermocouples;
    setup.database = &m_database;
    setup.names = &m_names;
    setup.channelTypes = &m_channelTypes;
    auto model = std::make_unique<ChannelModel>(setup);
    connectModel(model.get());
    return model;
}

void PanelRig::connectModel(ChannelModel *model)
{
    AdsController *c = controller();
    // Without a controller the model stays unconnected, and a later start() does not connect it.
    if (c == nullptr)
        return;
    // Queued slots run only when the model's thread processes events, so a test has to let the
    // event loop run before it checks the model. The connections end when either object is
    // destroyed.
    const auto queued = Qt::QueuedConnection;
    QObject::connect(c, &AdsController::disconnected, model,
                     &ChannelModel::onControllerDisconnected, queued);
    QObject::connect(c, &AdsController::dataReady, model, &ChannelModel::onDataReady, queued);
    QObject::connect(c, &AdsController::channelVariableChanged, model,
                     &ChannelModel::onChannelVariableChanged, queued);
    QObject::connect(c, &AdsController::channelTCVariableChanged, model,
                     &ChannelModel::onChannelTCVariableChanged, queued);
    QObject::connect(c, &AdsController::channelModeChanged, model,
                     &ChannelModel::onChannelModeChanged, queued);
    QObject::connect(c, &AdsController::recipeChanged, model, &ChannelModel::onRecipeChanged,
                     queued);
    QObject::connect(c, &AdsController::channelFaultsChanged, model,
                     &ChannelModel::onChannelFaultsChanged, queued);
    QObject::connect(c, &AdsController::channelBackupDataRead, model,
                     &ChannelModel::onChannelBackupDataRead, queued);
}

// Needs a started controller. List a channel and variable once only: with two different values the
// cache can match just one, and the wait cannot succeed.
bool PanelRig::setChannelValues(const QList<ChannelValue> &values)
{
    for (const ChannelValue &v : values) {
        if (!m_live->sim().set(AdsController::channelVariableName(v.var, v.channel), v.value))
            return false;
    }
    AdsController *c = controller();
    const auto cached = [c](const ChannelValue &v) {
        const QVariant value = c->channelValue(v.channel, v.var);
        if (AdsController::variableType(v.var) == AdsController::String)
            return value.toString() == v.value;
        // qFuzzyCompare is relative and fails near zero: 0 and 1e-15 differ, but 1 and 1 + 1e-15
        // count as equal.
        return qFuzzyCompare(value.toDouble() + 1.0, v.value.toDouble() + 1.0);
    };
    return m_live->waitUntil([&]() { return std::all_of(values.begin(), values.end(), cached); })
           && settle();
}

bool PanelRig::settle()
{
    // True without a controller, so tests that run without one can call it too.
    return m_live ? m_live->settle() : true;
}

QStringList PanelRig::rows(const QString &statement)
{
    // Opened at the first query and then kept until the rig is destroyed.
    if (!m_plain)
        m_plain = std::make_unique<PlainSql>(historyFile());
    return m_plain->rows(statement);
}

int PanelRig::count(const QString &table, int channel, const QString &where)
{
    QString statement =
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE channel=%2").arg(table).arg(channel);
    // The condition is appended as it is, so one containing OR needs its own parentheses; AND
    // binds tighter and the channel filter would cover only the first part.
    if (!where.isEmpty())
        statement += QStringLiteral(" AND ") + where;
    const QStringList result = rows(statement);
    // COUNT(*) yields a row even for no matches, so an empty result means the query failed: -1, as
    // opposed to a count of 0.
    return result.isEmpty() ? -1 : result.first().toInt();
}
