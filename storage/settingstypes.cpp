/*
 * Serialises the report rows, channel sets and channel maps for QDataStream and hooks the
 * functions into the meta-type system, so that a QVariant holding one of these containers can be
 * streamed. Each container is a quint32 count followed by its elements. Reading stops at the first
 * stream error and then yields an empty container, so callers get the whole value or nothing.
 */
#include "storage/settingstypes.h"

// The containers are read element by element and never sized from the count in the stream:
// a damaged or hostile settings value must not make the station allocate gigabytes.

QDataStream &operator<<(QDataStream &out, const InfoRecord &record)
{
    return out << record.name << record.value;
}

QDataStream &operator>>(QDataStream &in, InfoRecord &record)
{
    return in >> record.name >> record.value;
}

namespace {

bool streamOk(const QDataStream &stream)
{
    return stream.status() == QDataStream::Ok;
}

// QSet has no defined iteration order, so equal sets may produce different bytes; compare sets
// after reading, not their stored form.
void writeChannelsSet(QDataStream &out, const ChannelsSet &set)
{
    out << quint32(set.size());
    for (int channel : set)
        out << qint32(channel);
}

ChannelsSet readChannelsSet(QDataStream &in)
{
    ChannelsSet set;
    quint32 count = 0;
    in >> count;
    // The status check bounds the loop by the data present. With a count of 4000000000 and 8 bytes
    // left, two channels are read, the third read fails and the set ends up empty.
    for (quint32 i = 0; i < count && streamOk(in); ++i) {
        qint32 channel = 0;
        in >> channel;
        if (!streamOk(in))
            break;
        set.insert(channel);
    }
    if (!streamOk(in))
        set.clear();
    return set;
}

void saveInfoRecords(QDataStream &out, const void *data)
{
    const auto &records = *static_cast<const InfoRecords *>(data);
    out << quint32(records.size());
    for (const InfoRecord &record : records)
        out << record;
}

void loadInfoRecords(QDataStream &in, void *data)
{
    auto &records = *static_cast<InfoRecords *>(data);
    records.clear();
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && streamOk(in); ++i) {
        InfoRecord record;
        in >> record;
        if (!streamOk(in))
            break;
        records.append(record);
    }
    if (!streamOk(in))
        records.clear();
}

void saveChannelsSet(QDataStream &out, const void *data)
{
    writeChannelsSet(out, *static_cast<const ChannelsSet *>(data));
}

void loadChannelsSet(QDataStream &in, void *data)
{
    *static_cast<ChannelsSet *>(data) = readChannelsSet(in);
}

void saveChannelsMap(QDataStream &out, const void *data)
{
    const auto &map = *static_cast<const ChannelsMap *>(data);
    out << quint32(map.size());
    // Largest key first, as the framework's own map operator writes it.
    auto it = map.constEnd();
    // constEnd() is no element, so the iterator steps back before each access. Keys 0 and 3 are
    // written as 3, then 0; an empty map writes its count alone.
    while (it != map.constBegin()) {
        --it;
        out << qint32(it.key());
        writeChannelsSet(out, it.value());
    }
}

void loadChannelsMap(QDataStream &in, void *data)
{
    auto &map = *static_cast<ChannelsMap *>(data);
    map.clear();
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && streamOk(in); ++i) {
        qint32 channel = 0;
        in >> channel;
        // A failure inside the nested set stays in the stream status, so the one check below
        // covers both key and set.
        const ChannelsSet set = readChannelsSet(in);
        if (!streamOk(in))
            break;
        // A repeated key (only in a damaged value) keeps the entry read last.
        map.insert(channel, set);
    }
    if (!streamOk(in))
        map.clear();
}

} // namespace

void registerSettingsTypes()
{
    qRegisterMetaType<InfoRecord>("InfoRecord");
    const int records = qRegisterMetaType<InfoRecords>("InfoRecords");
    const int set = qRegisterMetaType<ChannelsSet>("ChannelsSet");
    const int map = qRegisterMetaType<ChannelsMap>("ChannelsMap");
    // The save and load functions take untyped pointers, so each id must be paired with the
    // functions that cast to its own type.
    QMetaType::registerStreamOperators(records, saveInfoRecords, loadInfoRecords);
    QMetaType::registerStreamOperators(set, saveChannelsSet, loadChannelsSet);
    QMetaType::registerStreamOperators(map, saveChannelsMap, loadChannelsMap);
}
