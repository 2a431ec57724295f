/*
 * Keeps a flat list of symbols and uses list positions as handles: a caller turns a name into an
 * index once, then reads or writes by index. Scalars own their bytes, and the typed, text and raw
 * access methods all work on those same bytes. An array owns no bytes; it holds the indexes of its
 * elements and gathers or spreads their bytes on access, so both views agree. Elements must
 * therefore be added before their array. Indexes are not checked here, so the -1 of a failed name
 * lookup must not be passed on.
 */
#include "sim/symboltable.h"

#include <QStringList>
#include <QtEndian>
#include <cstring>

namespace {

// Returned by writeRaw() for data of the wrong length, before anything is written.
constexpr quint32 AdsErrorSize = 0x705;

// A STRING(n) takes n + 1 bytes, the last for the terminating zero: STRING(80) is 81 bytes.
int sizeOf(SymbolTable::Type type, int stringLength)
{
    switch (type) {
    case SymbolTable::Type::Bool: return 1;
    case SymbolTable::Type::UInt16: return 2;
    case SymbolTable::Type::UInt32: return 4;
    case SymbolTable::Type::LReal: return 8;
    case SymbolTable::Type::String: return stringLength + 1;
    }
    return 1;
}

// On any other text *value is left alone.
bool parseBool(const QString &text, bool *value)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1")) {
        *value = true;
        return true;
    }
    if (t == QLatin1String("false") || t == QLatin1String("0")) {
        *value = false;
        return true;
    }
    return false;
}

} // namespace

// Symbols are only appended, so an index stays valid, but references from at() do not outlive an
// add, since the vector may move its storage. If a name is added twice, in whatever case, lookups
// find the newer symbol.
int SymbolTable::add(const QString &name, Type type, int stringLength)
{
    Symbol symbol;
    symbol.name = name;
    symbol.type = type;
    symbol.value = QByteArray(sizeOf(type, stringLength), '\0');
    m_symbols.push_back(symbol);
    const int index = int(m_symbols.size()) - 1;
    m_byLowerName.insert(name.toLower(), index);
    return index;
}

// elements must not be empty: the type comes from the first one, and an empty list is what marks a
// scalar. size() and writeRaw() count on every element having the first one's size.
int SymbolTable::addArray(const QString &name, const std::vector<int> &elements, int lowBound)
{
    Symbol symbol;
    symbol.name = name;
    symbol.type = at(elements.front()).type;
    symbol.elements = elements;
    symbol.lowBound = lowBound;
    m_symbols.push_back(symbol);
    const int index = int(m_symbols.size()) - 1;
    m_byLowerName.insert(name.toLower(), index);
    return index;
}

QByteArray SymbolTable::bytes(int index) const
{
    const Symbol &symbol = at(index);
    if (symbol.elements.empty())
        return symbol.value;
    QByteArray all;
    all.reserve(size(index));
    for (int element : symbol.elements)
        all.append(at(element).value);
    return all;
}

int SymbolTable::size(int index) const
{
    const Symbol &symbol = at(index);
    if (symbol.elements.empty())
        return symbol.value.size();
    return int(symbol.elements.size()) * at(symbol.elements.front()).value.size();
}

int SymbolTable::indexOf(const QString &name) const
{
    return m_byLowerName.value(name.toLower(), -1);
}

QString SymbolTable::typeName(int index) const
{
    const Symbol &symbol = at(index);
    if (!symbol.elements.empty()) {
        // With lowBound 1 and 10 elements the upper bound is 1 + 10 - 1 = 10, giving ARRAY
        // [1..10].
        const int high = symbol.lowBound + int(symbol.elements.size()) - 1;
        return QStringLiteral("ARRAY [%1..%2] OF %3")
            .arg(symbol.lowBound)
            .arg(high)
            .arg(typeName(symbol.elements.front()));
    }
    switch (symbol.type) {
    case Type::Bool: return QStringLiteral("BOOL");
    case Type::UInt16: return QStringLiteral("UINT");
    case Type::UInt32: return QStringLiteral("UDINT");
    case Type::LReal: return QStringLiteral("LREAL");
    case Type::String: return QStringLiteral("STRING(%1)").arg(symbol.value.size() - 1);
    }
    return QString();
}

bool SymbolTable::boolAt(int index) const
{
    return at(index).value.at(0) != 0;
}

// The width comes from the byte count, so a BOOL reads as its single byte. An array has no bytes
// of its own and must not be passed.
quint32 SymbolTable::uintAt(int index) const
{
    const QByteArray &v = at(index).value;
    if (v.size() == 2)
        return qFromLittleEndian<quint16>(v.constData());
    if (v.size() == 4)
        return qFromLittleEndian<quint32>(v.constData());
    return quint8(v.at(0));
}

double SymbolTable::doubleAt(int index) const
{
    const QByteArray &v = at(index).value;
    if (v.size() != 8)
        return double(uintAt(index));
    double d;
    quint64 bits = qFromLittleEndian<quint64>(v.constData());
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

QString SymbolTable::stringAt(int index) const
{
    const QByteArray &v = at(index).value;
    // writeRaw() may fill a string to its last byte and leave no zero; the text is then the whole
    // value.
    const int end = v.indexOf('\0');
    return QString::fromUtf8(v.constData(), end < 0 ? v.size() : end);
}

void SymbolTable::setBool(int index, bool value)
{
    m_symbols[size_t(index)].value[0] = value ? 1 : 0;
}

void SymbolTable::setUInt(int index, quint32 value)
{
    QByteArray &v = m_symbols[size_t(index)].value;
    if (v.size() == 2)
        qToLittleEndian<quint16>(quint16(value), v.data());
    else if (v.size() == 4)
        qToLittleEndian<quint32>(value, v.data());
    else
        v[0] = char(value);
}

void SymbolTable::setDouble(int index, double value)
{
    QByteArray &v = m_symbols[size_t(index)].value;
    if (v.size() != 8) {
        // Integer symbols get the nearest whole number and zero for anything negative: 2.5 becomes
        // 3, -4 becomes 0.
        setUInt(index, value <= 0 ? 0u : quint32(value + 0.5));
        return;
    }
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian<quint64>(bits, v.data());
}

void SymbolTable::setString(int index, const QString &value)
{
    QByteArray &v = m_symbols[size_t(index)].value;
    // The limit counts UTF-8 bytes, not characters, and keeps the last byte for the zero.
    const QByteArray utf8 = value.toUtf8().left(v.size() - 1);
    v.fill('\0');
    std::memcpy(v.data(), utf8.constData(), size_t(utf8.size()));
}

QString SymbolTable::text(int index) const
{
    if (isArray(index)) {
        QStringList texts;
        for (int element : at(index).elements)
            texts << text(element);
        return texts.join(QLatin1Char(','));
    }
    switch (at(index).type) {
    case Type::Bool: return boolAt(index) ? QStringLiteral("true") : QStringLiteral("false");
    case Type::UInt16:
    case Type::UInt32: return QString::number(uintAt(index));
    // 17 significant digits are enough for setText() to read back the same double.
    case Type::LReal: return QString::asprintf("%.17g", doubleAt(index));
    case Type::String: return stringAt(index);
    }
    return QString();
}

// Each case checks the text before it calls a setter, so a refused text leaves the symbol
// unchanged. error may be null.
bool SymbolTable::setText(int index, const QString &text, QString *error)
{
    const Symbol &symbol = at(index);
    if (isArray(index)) {
        if (error)
            *error = QStringLiteral("%1 is a whole array: set its elements").arg(symbol.name);
        return false;
    }
    bool ok = false;
    switch (symbol.type) {
    case Type::Bool: {
        bool b = false;
        ok = parseBool(text, &b);
        if (ok)
            setBool(index, b);
        break;
    }
    case Type::UInt16:
    case Type::UInt32: {
        const qulonglong n = text.trimmed().toULongLong(&ok);
        // 65535 still fits a UINT; 65536 is refused here, where setUInt() would keep only its low
        // 16 bits.
        const qulonglong max = symbol.type == Type::UInt16 ? 0xFFFFull : 0xFFFFFFFFull;
        ok = ok && n <= max;
        if (ok)
            setUInt(index, quint32(n));
        break;
    }
    case Type::LReal: {
        const double d = text.trimmed().toDouble(&ok);
        if (ok)
            setDouble(index, d);
        break;
    }
    case Type::String:
        // Strictly less, so the terminating zero still fits: STRING(80) has 81 bytes and takes up
        // to 80. Longer text is refused, not cut.
        ok = text.toUtf8().size() < symbol.value.size();
        if (ok)
            setString(index, text);
        break;
    }
    if (!ok && error)
        *error = QStringLiteral("bad value for %1 %2").arg(typeName(index), symbol.name);
    return ok;
}

quint32 SymbolTable::writeRaw(int index, const QByteArray &data)
{
    if (isArray(index)) {
        if (data.size() != size(index))
            return AdsErrorSize;
        const int elementSize = at(at(index).elements.front()).value.size();
        int offset = 0;
        // The total length was checked above, so every slice is full: 6 bytes for three UINTs are
        // cut at 0, 2 and 4.
        for (int element : m_symbols[size_t(index)].elements) {
            m_symbols[size_t(element)].value = data.mid(offset, elementSize);
            offset += elementSize;
        }
        return 0;
    }
    QByteArray &v = m_symbols[size_t(index)].value;
    if (m_symbols[size_t(index)].type == Type::String) {
        if (data.size() > v.size())
            return AdsErrorSize;
        v.fill('\0');
        std::memcpy(v.data(), data.constData(), size_t(data.size()));
        return 0;
    }
    if (data.size() != v.size())
        return AdsErrorSize;
    v = data;
    return 0;
}
