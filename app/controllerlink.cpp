/*
 * Runs the controller in a thread of its own and turns its signals into one link state. Requests
 * such as openConnection and closeConnection are queued to that thread, so open() and close()
 * return before the work is done. The controller's signals come back to this object's thread,
 * where setState() filters out repeats before it emits. stop() clears both pointers, after which
 * open() and close() do nothing.
 */
#include "app/controllerlink.h"

#include <QDebug>
#include <QMetaObject>
#include <QThread>

#include "controller/adscontroller.h"
#include "controller/controllertypes.h"

// The thread gets no parent, because deleting this object would otherwise delete a thread that may
// still run, which Qt treats as fatal. The controller has none either: moveToThread refuses an
// object with a parent.
ControllerLink::ControllerLink(int channels, int tcCount, QObject *parent)
    : QObject(parent), m_thread(new QThread)
{
    registerControllerTypes();
    m_thread->setObjectName(QStringLiteral("controller"));
    m_controller = new AdsController(channels, tcCount);
    m_controller->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_controller, &QObject::deleteLater);

    connect(m_controller, &AdsController::connected, this,
            [this]() { setState(State::Connected); });
    connect(m_controller, &AdsController::dataReady, this,
            [this]() { setState(State::DataReady); });
    // After close() the state is already Closed, and the disconnect that follows must not turn it
    // back to Connecting.
    connect(m_controller, &AdsController::disconnected, this, [this]() {
        setState(m_state == State::Closed ? State::Closed : State::Connecting);
    });

    m_thread->start(QThread::InheritPriority);
    QMetaObject::invokeMethod(m_controller, &AdsController::initialize, Qt::QueuedConnection);
}

ControllerLink::~ControllerLink()
{
    stop();
}

bool ControllerLink::isRunning() const
{
    return m_thread != nullptr && m_thread->isRunning();
}

void ControllerLink::open(const QString &address)
{
    if (m_controller == nullptr)
        return;
    // The address is set before openConnection is queued, so that the connection finds the new
    // one.
    m_controller->setNetId(address);
    setState(State::Connecting);
    QMetaObject::invokeMethod(m_controller, &AdsController::openConnection,
                              Qt::QueuedConnection);
}

void ControllerLink::close()
{
    if (m_controller == nullptr)
        return;
    setState(State::Closed);
    QMetaObject::invokeMethod(m_controller, &AdsController::closeConnection,
                              Qt::QueuedConnection);
}

bool ControllerLink::stop(int waitMs)
{
    // A repeated stop, such as the destructor's after an explicit one, ends here.
    if (m_thread == nullptr)
        return true;
    if (m_thread->isRunning()) {
        // A recall holds the controller thread in its loop until it sees the abort.
        m_controller->abortUpload();
        QMetaObject::invokeMethod(m_controller, &AdsController::closeConnection,
                                  Qt::QueuedConnection);
        m_thread->quit();
        if (!m_thread->wait(waitMs)) {
            qWarning() << "The controller thread did not end within" << waitMs
                       << "ms; it is left to the end of the process";
            m_thread = nullptr; // deliberately not deleted: it still runs
            m_controller = nullptr;
            setState(State::Closed);
            return false;
        }
    }
    delete m_thread; // the controller went with the thread's finished (deleteLater)
    m_thread = nullptr;
    m_controller = nullptr;
    setState(State::Closed);
    return true;
}

void ControllerLink::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}
