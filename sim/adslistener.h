#pragma once

#include <QTcpServer>

// Listens like QTcpServer but hands every accepted connection over as a bare descriptor:
// each ADS connection is then served by blocking calls in a thread of its own.
class AdsListener : public QTcpServer
{
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;

signals:
    void connectionAccepted(qintptr descriptor);

protected:
    void incomingConnection(qintptr descriptor) override;
};
