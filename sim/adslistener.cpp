/*
 * Emits each accepted descriptor as a signal, creating no QTcpSocket.
 */
#include "sim/adslistener.h"

void AdsListener::incomingConnection(qintptr descriptor)
{
    emit connectionAccepted(descriptor);
}
