#pragma once

// Where the alarm sounds. The station plays "Alarm.mp3" through the platform's audio
// (AlarmSound); tests put a sink of their own in its place.
class AlarmSink
{
public:
    virtual ~AlarmSink() = default;
    virtual void play() = 0;
};
