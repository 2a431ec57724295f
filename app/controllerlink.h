#pragma once

#include <QObject>
#include <QString>

class AdsController;
class QThread;

// Owns the controller thread and the AdsController that lives in it: creates both, moves the
// controller over, starts the thread and stops it again with a bounded wait. It also keeps the
// one derived state of the link that the window's actions follow.
class ControllerLink : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Closed,     // not wanted
        Connecting, // wanted, no answer yet (or the link dropped and is being re-opened)
        Connected,  // the first reads succeeded
        DataReady,  // a complete polling cycle has been read
    };
    Q_ENUM(State)

    // Creates the controller for the counts and starts its thread; the controller initializes
    // itself there (queued), so it may be used at once.
    ControllerLink(int channels, int tcCount, QObject *parent = nullptr);
    // Stops the thread (stop()).
    ~ControllerLink() override;

    AdsController *controller() const { return m_controller; }
    State state() const { return m_state; }
    bool isRunning() const;

    // Points the controller at the address and queues openConnection.
    void open(const QString &address);
    // Queues closeConnection; the link is no longer wanted.
    void close();
    // Aborts a running recall, closes the link and ends the thread, waiting at most
    // waitMs. True when the thread has ended; a thread that does not end in time is left to
    // the end of the process (the controller with it), so no caller ever blocks for good.
    bool stop(int waitMs = 10000);

signals:
    void stateChanged(ControllerLink::State state);

private:
    void setState(State state);

    QThread *m_thread = nullptr;
    AdsController *m_controller = nullptr;
    State m_state = State::Closed;
};
